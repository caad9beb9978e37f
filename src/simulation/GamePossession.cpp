// DodgeballGame possession: which half holds how many balls (the burden rule), whether a play is still
// unresolved, and ball activation behind the attack line.
#include "common/Court.h"
#include "simulation/BallRetrieverAgent.h"
#include "simulation/DodgeballGame.h"

#include <cmath>

namespace Dodgeball {

// Claims are tried in order: a living holder, then a retriever carrying the ball, then the half it
// rests in. A moving ball, or one on the centre line, counts for neither team.
OptionalTeam DodgeballGame::ControllingTeam(const Ball& b) const {
    if (b.Holder && Alive(*b.Holder)) return b.Holder->Team;
    if (b.Retriever && b.RetrievalStage == 1) return b.Retriever->Team;
    const glm::vec3 p = b.Position();
    // The dot product is squared speed, so a loose ball counts as resting below 0.2.
    const bool moving = b.InFlight || b.Live || b.RetrievalStage == 2 || glm::dot(b.Velocity, b.Velocity) >= 0.04f;
    if (moving || std::abs(p.z) <= Court::CentreLineHalfWidth) return std::nullopt;
    return OnSide(p, TeamSide::Blue) ? TeamSide::Blue : TeamSide::Coral;
}

void DodgeballGame::UpdatePossession() {
    int blue = 0, coral = 0;
    for (const Ball& b : balls) {
        const OptionalTeam side = ControllingTeam(b);
        if (side == TeamSide::Blue) ++blue;
        if (side == TeamSide::Coral) ++coral;
    }
    rules->SetBurdenPossession(blue, coral);
}

bool DodgeballGame::HasUnresolvedAction() const {
    for (const Ball& b : balls)
        if (b.Live) return true;
    for (const Athlete& a : players) {
        // A queued ball counts even for an athlete who is out; catch and throw windows count only
        // for the living.
        if (a.QueuedBall) return true;
        if (Alive(a) && (a.CatchUntil > now || now < a.ThrowUntil)) return true;
    }
    return false;
}

void DodgeballGame::TryActivate(Ball& ball, TeamSide team) {
    if (rules->GetBallActivation(ball.Id)) return;
    // Direction mirrors the court so a team's own half is negative. With direction 1, z = -3.2
    // gives -3.03 and passes, while z = -3.1 gives -2.93 and fails.
    const bool fully = ball.Position().z * Direction(team) + 0.17f < -3.025f;
    if (rules->TryActivateBall(team, ball.Id, fully) && team == TeamSide::Blue) Say("BALL ACTIVATED", 0.8f);
}

} // namespace Dodgeball
