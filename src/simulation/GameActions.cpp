// DodgeballGame actions: starting and releasing throws, catch windows and catches, dodges, taking hold of a ball
// and letting it go.
#include "athlete/AthleteBody.h"
#include "simulation/BallRetrieverAgent.h"
#include "simulation/DodgeballGame.h"
#include "simulation/MatchQueries.h"

#include <algorithm>
#include <cmath>

namespace Dodgeball {

// Only starts the throw: the ball stays in hand until ReleaseThrow, which reads QueuedBall,
// ThrowAim and ThrowTarget. A refused call returns false with nothing changed.
bool DodgeballGame::Throw(Athlete& athlete, glm::vec3 aim) {
    if (!state.Rules.ThrowingAllowed() || HasPendingHit(athlete) || !Alive(athlete) || !athlete.Held) return false;
    if (athlete.ThrowUntil > state.Now || state.Now < athlete.DodgeUntil || state.Now < athlete.CatchUntil)
        return false;
    // ReleaseThrow lets a stored swipe override the aim, so a leftover one must go; a swipe set
    // before this call is lost.
    athlete.SwipeShot.reset();
    athlete.QueuedBall = athlete.Held;
    athlete.ThrowAim = aim;
    athlete.ThrowTarget = nullptr;
    // Squared radius, 1.45 * 1.45. As best shrinks with each match, the living opponent nearest
    // the aim point wins: at distances 1.2 and 1.0 the squares 1.44 and then 1.0 are both taken,
    // leaving the second. With nobody inside, the target stays null.
    float best = 2.1025f;
    for (Athlete& o : state.Athletes) {
        if (o.Team == athlete.Team || !Alive(o)) continue;
        const glm::vec3 d = Figure(o).BodyWorldPosition() - aim;
        const float d2 = glm::dot(d, d);
        if (d2 < best) {
            best = d2;
            athlete.ThrowTarget = o.Slot();
        }
    }
    athlete.ReleaseAt = state.Now + ThrowWindupSeconds;
    athlete.ThrowUntil = state.Now + ThrowDuration;
    return true;
}

// A team pass gets the first chance to use up the throw. Otherwise the swipe and the queued ball
// are cleared before the checks, so an abandoned release leaves nothing to fire later.
void DodgeballGame::ReleaseThrow(Athlete& athlete) {
    if (TryReleaseTeamPass(athlete)) {
        athlete.SwipeShot.reset();
        return;
    }
    const std::optional<SwipeShot> shot = athlete.SwipeShot;
    athlete.SwipeShot.reset();
    Ball* ball = BallAt(athlete.QueuedBall);
    athlete.QueuedBall = nullptr;
    // The ball may have been lost since Throw queued it, so athlete and ball must still point at
    // each other.
    if (!Alive(athlete) || !ball || athlete.Held != ball->Id || ball->Holder != athlete.Slot()) return;

    athlete.Held = nullptr;
    Figure(athlete).SetHolding(false);
    ball->Holder = nullptr;
    ball->Thrower = athlete.Slot();
    ball->InFlight = true;
    ball->Team = athlete.Team;
    ball->AirTime = 0.0f;
    ball->Pending = 0;
    ball->Live = state.Rules.GetBallActivation(ball->Id) && !state.Rules.AwaitingLull();

    const glm::vec3 h = Hand(athlete);
    glm::vec3 aim = athlete.ThrowAim;
    if (shot) {
        // A swipe aims from the hand as it is now: direction and distance work on the floor plane,
        // while the height is absolute.
        aim = {h.x + shot->Direction.x * shot->Distance, shot->Height, h.z + shot->Direction.z * shot->Distance};
        athlete.ThrowAim = aim;
    }
    const float dx = aim.x - h.x, dz = aim.z - h.z;
    // Flight time at 13 units per second along the floor: 6.5 units take 0.5 s. The 0.18 s minimum
    // keeps the divisions below away from zero when the aim is at the hand.
    const float t = std::max(std::sqrt(dx * dx + dz * dz) / 13.0f, 0.18f);
    const float y = std::clamp(aim.y, 0.35f, 2.0f);
    // Solves y = h.y + v * t - Gravity * t * t / 2 for v, so the arc passes the clamped aim height
    // at time t.
    ball->Velocity = {dx / t, (y - h.y + 0.5f * Gravity * t * t) / t, dz / t};

    SetBallPosition(*ball, h);
    ball->PreviousPosition = h;
    ShowBall(*ball, true);
    if (ball->Live)
        StartTrail(*ball, true);
    else
        StopTrail(*ball, true);

    const Athlete* aimedAt = AthleteAt(athlete.ThrowTarget);
    // The target was picked in Throw and may have gone out during the windup, so it is checked
    // again.
    const bool valid = ball->Live && aimedAt && aimedAt->Team != athlete.Team && Alive(*aimedAt);
    state.Rules.RecordThrow(athlete.Team, valid);
    ThrowsMade += 1;
    Record(MatchEvent::Kind::ThrowReleased, h, &athlete, ball);
}

// Opens a 0.36 s window that UpdateBalls tests against each live ball's path. The cooldown runs
// from the opening, not from the end of the window, and a queued throw blocks the catch.
void DodgeballGame::BeginCatch(Athlete& athlete) {
    if (!Alive(athlete) || athlete.CatchReadyAt > state.Now || state.Now < athlete.DodgeUntil || athlete.QueuedBall)
        return;
    athlete.CatchUntil = state.Now + 0.36f;
    athlete.CatchReadyAt = state.Now + CatchCooldown;
    if (&athlete == ControlledAthlete()) Say("CATCH READY", 0.36f);
}

void DodgeballGame::BeginDodge(Athlete& athlete, glm::vec3 direction) {
    if (!Alive(athlete) || athlete.DodgeReadyAt > state.Now || state.Now < athlete.CatchUntil || athlete.QueuedBall)
        return;
    athlete.DodgeDirection = direction;
    DodgesMade += 1;
    athlete.DodgeUntil = state.Now + 0.25f;
    athlete.DodgeReadyAt = state.Now + DodgeCooldown;
    Record(MatchEvent::Kind::Dodge, athlete.Position(), &athlete, nullptr);
}

// The rules are asked first, so a refusal leaves ball and athlete untouched. On success, pending
// hits are dropped without eliminating anyone, unlike in Land.
bool DodgeballGame::Give(Athlete& athlete, Ball& ball) {
    if (!state.Rules.RecordRushPickup(athlete.Team, ball.Id)) return false;
    if (BallRetrieverAgent* r = RetrieverAt(ball.Retriever)) r->SetHolding(false);
    ball.Retriever = nullptr;
    ball.RetrievalStage = 0;
    ball.Pending = 0;
    ball.InFlight = ball.Live = ball.IsDisarmedFlight = false;
    ball.DisarmedPlayer = nullptr;
    ball.Team = athlete.Team;
    ball.Holder = athlete.Slot();
    athlete.Held = ball.Id;
    ball.Velocity = glm::vec3(0.0f);
    StopTrail(ball, true);
    Figure(athlete).SetHolding(true);
    ShowBall(ball, false);
    // Delays the next decision to at least 0.6 s from now, but never brings a later one forward.
    athlete.ThinkAt = std::max(athlete.ThinkAt, state.Now + 0.6f);
    TryActivate(ball, athlete.Team);
    return true;
}

// Cancels any queued throw even when the hands are empty. Otherwise it unlinks both sides and
// leaves a resting ball beside the athlete.
void DodgeballGame::Drop(Athlete& athlete) {
    athlete.SwipeShot.reset();
    athlete.QueuedBall = nullptr;
    athlete.ReleaseAt = 0.0f;
    Ball* ball = BallAt(athlete.Held);
    if (!ball) return;
    ball->Holder = nullptr;
    ball->InFlight = ball->Live = false;
    glm::vec3 p = athlete.Position() + glm::vec3(0.45f, 0.18f, 0.0f);
    const float d = Direction(athlete.Team);
    // An eliminated athlete's ball goes back to their own half, at least 0.65 from the centre:
    // with d = 1, a rejected z of 2.0 becomes -2.0 and 0.2 becomes -0.65.
    if (!Alive(athlete) && !OnSide(p, athlete.Team)) p.z = -d * std::max(std::abs(p.z), 0.65f);
    SetBallPosition(*ball, p);
    ball->PreviousPosition = p;
    ShowBall(*ball, true);
    athlete.Held = nullptr;
    Figure(athlete).SetHolding(false);
}

glm::vec3 DodgeballGame::Hand(const Athlete& athlete) const {
    return Figure(athlete).HandWorldPosition();
}

void DodgeballGame::CompleteCatch(Athlete& catcher, Ball& ball) {
    const Athlete* thrower = AthleteAt(ball.Thrower);
    if (!Alive(catcher) || !thrower || thrower->Team == catcher.Team || !ball.Live ||
        !state.Rules.GetBallActivation(ball.Id) || HasBoundaryFault(catcher))
        return;
    // One catch per ball and step, so the six places always suffice.
    if (const auto n = static_cast<unsigned char>(state.CatchCount); n < MatchState::BallCount) {
        // The count is read as unsigned, so a negative one such as -1 becomes 255 and fails the
        // same bound check as a full list.
        state.Catches[n] = {static_cast<std::int8_t>(ball.Id), catcher.Team, catcher.Index, thrower->Team,
                            thrower->Index};
        state.CatchCount = static_cast<std::int8_t>(n + 1);
    }
    // Any ball already in hand must be dropped first, since Give overwrites Held and would leave
    // the old ball still naming this holder.
    Drop(catcher);
    // Cleared here as well as in Give, because Give can refuse and return early; the caught ball's
    // earlier hits are void either way.
    ball.Pending = 0;
    Give(catcher, ball);
}

bool DodgeballGame::HasPendingHit(const Athlete& athlete) const {
    return PendingHit(state, athlete);
}

bool DodgeballGame::HasLiveBall() const {
    for (const Ball& b : state.Balls)
        if (b.Live) return true;
    return false;
}

} // namespace Dodgeball
