#pragma once
#include "simulation/AthleteController.h"

namespace Dodgeball {

// The computer for one team at the team's difficulty: plans its volleys, targets and recoveries, and moves,
// throws, passes, catches and dodges for each of its athletes.
class TacticalController : public AthleteController {
public:
    void PlanStep(DodgeballGame& game, TeamSide team) override;
    void Act(DodgeballGame& game, DodgeballGame::Athlete& athlete, float dt) override;
    // The part of Act that watches the live ball coming at the athlete and, after the team's reaction delay,
    // decides once whether to catch or dodge it.
    void React(DodgeballGame& game, DodgeballGame::Athlete& athlete);
};

} // namespace Dodgeball
