#pragma once
#include "simulation/AthleteController.h"

namespace Dodgeball {

// The tutorial's other athletes: they stand where the lesson put them (its practice balls are scripted by the
// lesson itself), while the player's athlete keeps its own controller.
class TutorialController : public AthleteController {
public:
    void Act(DodgeballGame& game, DodgeballGame::Athlete& athlete, float dt) override {}
};

} // namespace Dodgeball
