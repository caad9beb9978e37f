#pragma once
#include "simulation/AthleteController.h"

namespace Dodgeball {

// The player: the HUD's stick walks the controlled athlete (its throws, swipes, catches and dodges arrive from the
// HUD's buttons and swipes between steps).
class HumanController : public AthleteController {
public:
    void Act(DodgeballGame& game, DodgeballGame::Athlete& athlete, float dt) override;
};

} // namespace Dodgeball
