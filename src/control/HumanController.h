#pragma once
#include "simulation/AthleteController.h"

#include <glm/glm.hpp>

namespace Dodgeball {

// The player: the HUD's stick walks the controlled athlete (its throws, swipes, catches and dodges arrive from the
// HUD's buttons and swipes between steps).
class HumanController : public AthleteController {
public:
    void Act(const MatchView& match, const MatchState::Athlete& athlete, AthleteTurn& turn) override;
    // The walk a stick in the picture's frame (length at most 1 counts) asks for, as the HUD's stick does.
    static AthleteCommand Walk(const MatchView& match, glm::vec2 stick);
};

} // namespace Dodgeball
