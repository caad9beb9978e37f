#pragma once
#include "simulation/AthleteController.h"

namespace Dodgeball {

// The player: the HUD's stick walks the controlled athlete (its throws, swipes, catches and dodges arrive from the
// HUD's buttons and swipes between steps).
class HumanController : public AthleteController {
public:
    void Act(DodgeballGame& game, DodgeballGame::Athlete& athlete, float dt) override;
    // Walks the athlete by a stick in the picture's frame (length at most 1 counts), as the HUD's stick does.
    static void Walk(DodgeballGame& game, DodgeballGame::Athlete& athlete, glm::vec2 stick, float dt);
};

} // namespace Dodgeball
