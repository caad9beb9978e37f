// DodgeballGame team passes and the computer's records: ordering a pass, voiding orders whose passer lost the
// ball, the release of an ordered pass at the end of its wind-up, its flight to the receiver's hands or the floor, the
// recovery area, and clearing the team plans when a court is set up.
#include "athlete/AthleteBody.h"
#include "common/Court.h"
#include "common/Math.h"
#include "simulation/DodgeballGame.h"
#include "simulation/MatchQueries.h"

#include <algorithm>
#include <cmath>

namespace Dodgeball {

bool DodgeballGame::InRecoveryArea(glm::vec3 p) {
    return Dodgeball::InRecoveryArea(p);
}

void DodgeballGame::VoidStalePassOrders() {
    for (std::optional<PassOrder>& order : state.PassOrders) {
        if (!order) continue;
        Athlete& from = *AthleteAt(order->From);
        if (!Alive(from) || from.QueuedBall != order->PassBall || from.Held != order->PassBall) order.reset();
    }
}

void DodgeballGame::ResetTeamTactics() {
    state.PassOrders.fill(std::nullopt);
    state.PassFlights.fill(std::nullopt);
    state.Threats.fill(std::nullopt);
    for (Athlete& a : state.Athletes) {
        a.RecoveryBall = nullptr;
        a.RecoveryAssigned = false;
    }
    // Each set's volleys are numbered on from a point its set and half give, not from 0: restarting every set
    // replayed the same deterministic aim errors against the same formation, so at equal levels one colour took
    // most sets. The count still restarts identically for a given set, so a seeded match replays exactly.
    const int firstWave = 7 * state.Rules.SetNumber() + 3 * (state.Rules.HalfNumber() - 1);
    for (TeamIntent& intent : state.Intents)
        intent = TeamIntent{nullptr, 0.0f, state.Now + 1.2f, -100.0f, state.Now + 0.8f, firstWave, 0};
}

bool DodgeballGame::TryTeamPass(Athlete* from, Athlete* to) {
    if (!from || !to || from == to || Paused || from->Team != to->Team) return false;
    if (!Alive(*from) || !Alive(*to) || !state.Rules.ThrowingAllowed() || state.Rules.OpeningRush()) return false;
    if (HasPendingHit(*from) || HasBoundaryFault(*from) || HasBoundaryFault(*to)) return false;
    if (!from->Held || !state.Rules.GetBallActivation(from->Held)) return false;
    glm::vec3 root;
    if (to->Held || ReceivingPass(state, *to, root)) return false;
    if (from->QueuedBall || state.Now < from->ThrowUntil || state.Now < from->CatchUntil ||
        state.Now < from->DodgeUntil)
        return false;
    const glm::vec3 fp = from->Position(), tp = to->Position();
    const float dist = glm::length(tp - fp);
    if (dist < 0.9f || dist > 6.0f) return false;
    if (!OnSide(fp, from->Team) || !OnSide(tp, from->Team)) return false;
    from->QueuedBall = from->Held;
    from->ThrowTarget = nullptr;
    from->ReleaseAt = state.Now + ThrowWindupSeconds;
    from->ThrowUntil = state.Now + ThrowDuration;
    state.PassOrders[from->Slot()] = PassOrder{from->Slot(), to->Slot(), from->Held, tp};
    return true;
}

bool DodgeballGame::TryReleaseTeamPass(Athlete& from) {
    std::optional<PassOrder>& slot = state.PassOrders[from.Slot()];
    if (!slot) return false;
    const PassOrder order = *slot;
    slot.reset();
    Ball* ball = BallAt(from.QueuedBall);
    from.QueuedBall = nullptr;
    if (!Alive(from) || !ball || ball->Id != order.PassBall || from.Held != ball->Id || ball->Holder != from.Slot())
        return true;
    Athlete& to = *AthleteAt(order.To);
    if (!state.Rules.ThrowingAllowed() || !Alive(to) || to.Held) {
        from.ThinkAt = state.Now + 0.5f;
        return true;
    }
    from.Held = nullptr;
    Figure(from).SetHolding(false);
    ball->DisarmedPlayer = nullptr;
    ball->IsDisarmedFlight = false;
    ball->DisarmSource = nullptr;
    ball->DisarmBirthStep = -1;
    ball->Thrower = ball->Holder = nullptr;
    ball->Retriever = nullptr;
    ball->RetrievalStage = 0;
    ball->Pending = 0;
    ball->Live = false;
    ball->InFlight = true;
    ball->Team = from.Team;
    ball->AirTime = 0.0f;
    const glm::vec3 a = Hand(from);
    const glm::vec3 b = Hand(to);
    const float c = std::clamp(glm::length(b - a) / 6.5f, 0.22f, 0.9f);
    SetBallPosition(*ball, a);
    ball->PreviousPosition = a;
    ball->Velocity = (b - a) / c + glm::vec3(0.0f, 0.5f * Gravity * c, 0.0f);
    ShowBall(*ball, true);
    StopTrail(*ball, true);
    state.PassFlights[ball->Id] = PassFlight{to.Slot(), order.ReceiverRoot, state.Now + c + 0.24f};
    from.ThinkAt = state.Now + 1.2f;
    PassesMade += 1;
    to.ThinkAt = std::max(to.ThinkAt, state.Now + c + 0.35f);
    Record(MatchEvent::Kind::ThrowReleased, a, &from, ball);
    if (from.Team == TeamSide::Blue) Say("TEAM PASS", 0.9f);
    return true;
}

bool DodgeballGame::UpdateTeamPass(Ball& ball, float dt) {
    std::optional<PassFlight>& flight = state.PassFlights[ball.Id];
    if (!flight) return false;
    if (ball.Holder || !ball.InFlight || ball.Live || state.Rules.BallResetPending()) {
        flight.reset();
        return false;
    }
    const glm::vec3 p = ball.Position();
    ball.AirTime += dt;
    ball.Velocity.y -= Gravity * dt;
    const glm::vec3 n = p + ball.Velocity * dt;
    Athlete* r = AthleteAt(flight->Recipient);
    if (r && Alive(*r) && r->Team == ball.Team && !r->Held && !HasBoundaryFault(*r) &&
        (Figure(*r).CanCatchBallSweep(p, n, BallRadius) || DistanceToSegment(Hand(*r), p, n) < 0.38f)) {
        flight.reset();
        if (Give(*r, ball)) {
            PassesCompleted += 1;
            if (r->Team == TeamSide::Blue) Say("PASS RECEIVED", 0.7f);
            return true;
        }
    }
    SetBallPosition(ball, n);
    if (n.y <= RestingBallHeight || state.Now >= (flight ? flight->ExpiresAt : state.Now) || std::abs(n.x) > 4.1f ||
        !OnSide(n, ball.Team)) {
        flight.reset();
        if (n.y <= RestingBallHeight) Land(ball);
    }
    return true;
}

bool DodgeballGame::IsTeamPassInProgress(const Ball* ball) const {
    return ball && state.PassFlights[ball->Id].has_value();
}

} // namespace Dodgeball
