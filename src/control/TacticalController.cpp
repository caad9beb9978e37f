#include "control/TacticalController.h"

namespace Dodgeball {

void TacticalController::PlanStep(DodgeballGame& game, TeamSide team) {
    game.PlanTeam(team);
}

void TacticalController::Act(DodgeballGame& game, DodgeballGame::Athlete& athlete, float dt) {
    game.ThinkTactically(athlete, dt);
}

void TacticalController::React(DodgeballGame& game, DodgeballGame::Athlete& athlete) {
    game.ReactToObservedThreat(athlete);
}

} // namespace Dodgeball
