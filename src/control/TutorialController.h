#pragma once
#include "simulation/AthleteController.h"

namespace Dodgeball {

// The tutorial's other athletes: they stand where the lesson put them (its practice balls are scripted by the
// lesson itself), while the player's athlete keeps its own controller.
class TutorialController : public AthleteController {
public:
    void Act(const MatchView& match, const MatchState::Athlete& athlete, AthleteTurn& turn) override {}
};

} // namespace Dodgeball
