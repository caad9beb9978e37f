// DodgeballGame possession: which half holds how many balls (the burden rule), whether a play is still
// unresolved, and ball activation behind the attack line.
#include "common/Court.h"
#include "simulation/BallRetrieverAgent.h"
#include "simulation/DodgeballGame.h"

#include <cmath>

namespace Dodgeball {

OptionalTeam DodgeballGame::ControllingTeam(const Ball& b) const {
    if (const Athlete* holder = AthleteAt(b.Holder); holder && Alive(*holder)) return holder->Team;
    if (const BallRetrieverAgent* r = RetrieverAt(b.Retriever); r && b.RetrievalStage == 1) return r->Team;
    const glm::vec3 p = b.Position();
    const bool moving = b.InFlight || b.Live || b.RetrievalStage == 2 || glm::dot(b.Velocity, b.Velocity) >= 0.04f;
    if (moving || std::abs(p.z) <= Court::CentreLineHalfWidth) return std::nullopt;
    return OnSide(p, TeamSide::Blue) ? TeamSide::Blue : TeamSide::Coral;
}

void DodgeballGame::UpdatePossession() {
    int blue = 0, coral = 0;
    for (const Ball& b : state.Balls) {
        const OptionalTeam side = ControllingTeam(b);
        if (side == TeamSide::Blue) ++blue;
        if (side == TeamSide::Coral) ++coral;
    }
    state.Rules.SetBurdenPossession(blue, coral);
}

bool DodgeballGame::HasUnresolvedAction() const {
    for (const Ball& b : state.Balls)
        if (b.Live) return true;
    for (const Athlete& a : state.Athletes) {
        if (a.QueuedBall) return true;
        if (Alive(a) && (a.CatchUntil > state.Now || state.Now < a.ThrowUntil)) return true;
    }
    return false;
}

void DodgeballGame::TryActivate(Ball& ball, TeamSide team) {
    if (state.Rules.GetBallActivation(ball.Id)) return;
    const bool fully = ball.Position().z * Direction(team) + 0.17f < -3.025f;
    if (state.Rules.TryActivateBall(team, ball.Id, fully) && team == TeamSide::Blue) Say("BALL ACTIVATED", 0.8f);
}

} // namespace Dodgeball
