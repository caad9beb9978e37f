// DodgeballGame balls: held balls at the hand, resting balls rolling and picked up, flying balls swept against
// catch bars, held balls, bodies and retrievers, landings that settle pending hits, disarms, ball against ball.
#include "athlete/AthleteBody.h"
#include "common/Court.h"
#include "simulation/BallRetrieverAgent.h"
#include "simulation/DodgeballGame.h"

#include <algorithm>
#include <cmath>

namespace Dodgeball {

namespace {
// A ball at rest on the centre line after the opening rush lies in neither team's half, so neither could ever
// pick it up: it settles this far into the half of the team that did not play it last.
constexpr float CentreBand = Court::OnSideMargin;
constexpr float CentreSettleDepth = 0.05f;
} // namespace

// Moves each ball by the first state that fits: pass or retrieval, held, resting, flying. Pairs
// are compared after all six have moved, so both ends of every path are known.
void DodgeballGame::UpdateBalls(float dt) {
    // Advanced before any ball moves, so that Disarm stamps this step's number and the pair loop
    // below can recognise it.
    state.Step += 1;
    for (Ball& ball : state.Balls) {
        ball.PreviousPosition = ball.Position();
        if (UpdateTeamPass(ball, dt) || UpdateRetrievalBall(ball, dt)) continue;
        if (ball.Holder) {
            Athlete& holder = *AthleteAt(ball.Holder);
            if (Alive(holder)) {
                SetBallPosition(ball, Hand(holder));
                TryActivate(ball, holder.Team);
                continue;
            }
            // Once dropped, the ball carries on below as a resting one in this same step.
            Drop(holder);
        }
        ShowBall(ball, true);
        ball.PreviousPosition = ball.Position();

        if (!ball.InFlight && !ball.Live) {
            glm::vec3 p = ball.Position();
            p.x += ball.Velocity.x * dt;
            p.z += ball.Velocity.z * dt;
            // Rolling drag, capped so a long step stops the ball instead of reversing it: dt 0.02
            // keeps 90% of the speed, dt 0.3 would give 1.5 and is held at 1.
            const float k = std::min(5.0f * dt, 1.0f);
            ball.Velocity.x *= 1.0f - k;
            ball.Velocity.z *= 1.0f - k;
            ball.Velocity.y = 0.0f;
            p.x = std::clamp(p.x, -5.8f, 5.8f);
            p.z = std::clamp(p.z, -10.7f, 10.7f);
            p.y = RestingBallHeight;
            if (!state.Rules.OpeningRush() && std::abs(p.z) <= CentreBand &&
                state.Rules.Phase() == MatchPhase::Playing) {
                const TeamSide receiver = OtherTeam(ball.Team);
                p.z = -Direction(receiver) * CentreSettleDepth;
            }
            SetBallPosition(ball, p);
            TryActivate(ball, ball.Team);
            const bool centreZone = std::abs(p.z) < Court::RushCentreHalfDepth && state.Rules.OpeningRush();
            for (Athlete& a : state.Athletes) {
                if (!Alive(a) || a.Held || !state.Rules.CanRetrieveRushBall(a.Team, ball.Id)) continue;
                const bool ownHalf = OnSide(p, a.Team);
                // Outside the opening rush a ball can be picked up only from the athlete's own
                // half; during it, the centre zone is open to both teams.
                if (!ownHalf && !centreZone) continue;
                // Nobody takes a ball off the centre line before everybody has stepped in, on either side of it.
                if (centreZone && !AllPlayersEntered()) continue;
                const glm::vec3 d = a.Position() - p;
                // Reach is 0.8 units, compared squared. The first athlete in list order within
                // reach gets the ball, not the nearest, and a refused Give passes the chance on.
                if (glm::dot(d, d) >= 0.64f) continue;
                if (Give(a, ball)) break;
            }
            continue;
        }

        ball.AirTime += dt;
        ball.Velocity.y -= Gravity * dt;
        TryActivate(ball, ball.Team);
        const glm::vec3 from = ball.Position();
        glm::vec3 to = from + ball.Velocity * dt;
        // Tested before Live because Disarm sets both flags: a ball knocked loose can be saved by
        // a living, empty-handed player of its own team, with no catch window needed, and cannot
        // hit anyone.
        if (ball.IsDisarmedFlight) {
            for (Athlete& a : state.Athletes) {
                if (a.Team != ball.Team || !Alive(a) || a.Held) continue;
                if (!Figure(a).CanCatchBallSweep(from, to, BallRadius)) continue;
                // Land eliminates whoever is named here, so clearing it is what spares the
                // disarmed player.
                ball.DisarmedPlayer = nullptr;
                if (Give(a, ball)) {
                    Say("DISARM SAVED", 1.0f);
                    break;
                }
            }
        } else if (ball.Live) {
            for (Athlete& a : state.Athletes) {
                if (a.Team == ball.Team || !Alive(a)) continue;
                // Catching comes before the pending check and the hit tests, so an open window
                // beats being struck, and a player this ball has already hit can still catch it.
                if (!HasBoundaryFault(a) && a.CatchUntil > state.Now &&
                    Figure(a).CanCatchBallSweep(from, to, BallRadius)) {
                    CompleteCatch(a, ball);
                    break;
                }
                // Each athlete is marked once per flight, and a ball that has hit them no longer
                // bounces off the one they hold.
                if (ball.IsPending(a)) continue;
                if (a.Held) {
                    const glm::vec3 hand = Hand(a);
                    const float d = DistanceToSegment(hand, from, to);
                    // Within 0.34 of the hand the held ball blocks. A contact more than 0.18 off
                    // centre and faster than 8 also disarms: 0.25 at speed 12 does, 0.1 at speed
                    // 12 does not.
                    if (d < 0.34f) {
                        if (state.Rules.NoBlocking()) {
                            ball.AddPending(a);
                            Record(MatchEvent::Kind::Hit, hand, &a, &ball);
                        } else if (d > 0.18f && glm::length(ball.Velocity) > 8.0f)
                            Disarm(a, ball);
                        const glm::vec3 n(0.0f, 0.0f, -Direction(a.Team));
                        // Mirrors the velocity along z and keeps 65% of it, then sets a fixed
                        // upward speed: (2, -1, 10) becomes (1.3, 1.8, -6.5).
                        ball.Velocity = (ball.Velocity - 2.0f * glm::dot(ball.Velocity, n) * n) * 0.65f;
                        ball.Velocity.y = 1.8f;
                        const float speed = glm::length(ball.Velocity);
                        // The path now ends half a unit from the hand in the bounce direction, and
                        // athletes later in the loop are tested against this new path. The speed
                        // check avoids dividing by zero.
                        to = speed > 0.00001f ? hand + 0.5f * ball.Velocity / speed : hand;
                        Record(MatchEvent::Kind::Block, hand, &a, &ball);
                        // Skips the body test, so a blocked ball does not also strike the
                        // blocker's body.
                        continue;
                    }
                }
                if (Figure(a).IntersectsBallSweep(from, to, BallRadius)) {
                    // A hit is only noted here and becomes an elimination when the ball lands. The
                    // ball flies on at 70% speed and can mark further players.
                    ball.AddPending(a);
                    Record(MatchEvent::Kind::Hit, from, &a, &ball);
                    ball.Velocity *= 0.7f;
                }
            }
        }
        // A caught or saved ball now belongs to a holder, so the flight position must not be
        // written over it.
        if (ball.Holder) continue;
        SetBallPosition(ball, to);
        if (ball.Live) {
            bool struck = false;
            for (const BallRetrieverAgent* r : retrievers)
                if (r->Avatar && r->Avatar->IntersectsBallSweep(from, to, BallRadius)) struck = true;
            if (struck) {
                Land(ball);
                continue;
            }
        }
        if (to.y <= RestingBallHeight || std::abs(to.x) > 5.9f || std::abs(to.z) > 10.8f || ball.AirTime > 5.0f)
            Land(ball);
    }

    for (int i = 0; i < 6; ++i) {
        for (int j = i + 1; j < 6; ++j) {
            Ball& a = state.Balls[i];
            Ball& b = state.Balls[j];
            if (a.Holder || b.Holder || !(a.Live || b.Live)) continue;
            // A ball just knocked loose starts right beside the one that struck it, so this pair
            // is ignored for that single step.
            if ((a.DisarmBirthStep == state.Step && a.DisarmSource == b.Id) ||
                (b.DisarmBirthStep == state.Step && b.DisarmSource == a.Id))
                continue;
            if (a.Live && b.Live && a.Team == b.Team) continue;
            // Uses the motion of a relative to b, so fast balls cannot pass through each other
            // between steps: if they swap places 2 units apart, the offset runs from -2 to 2
            // through zero and the distance is 0.
            const float d = DistanceToSegment(glm::vec3(0.0f), a.PreviousPosition - b.PreviousPosition,
                                              a.Position() - b.Position());
            if (d < 0.34f) {
                const bool aLive = a.Live, bLive = b.Live;
                if (aLive) Land(a);
                if (bLive) Land(b);
            }
        }
    }
}

// Ends a flight and settles its outcome: pending hits and an unsaved disarm are queued as
// eliminations, which must happen before those marks are cleared.
void DodgeballGame::Land(Ball& ball) {
    for (Athlete& a : state.Athletes)
        if (ball.IsPending(a)) QueueElimination(a);
    if (Athlete* disarmed = AthleteAt(ball.DisarmedPlayer)) QueueEliminationReason(*disarmed, DisarmedOut);
    ball.DisarmedPlayer = nullptr;
    ball.IsDisarmedFlight = false;
    ball.Pending = 0;
    ball.InFlight = ball.Live = false;
    StopTrail(ball, false);
    // It stays where it touched, kept inside the area resting balls are held in (a ball landing past the
    // playing space's edge would otherwise rest outside it until its next roll).
    glm::vec3 p = ball.Position();
    p = {std::clamp(p.x, -5.8f, 5.8f), RestingBallHeight, std::clamp(p.z, -10.7f, 10.7f)};
    SetBallPosition(ball, p);
    ball.Velocity = glm::vec3(0.0f);
    Record(MatchEvent::Kind::Landing, p, nullptr, &ball);
}

void DodgeballGame::Disarm(Athlete& player, Ball& incoming) {
    Ball* held = BallAt(player.Held);
    if (!held) return;
    // Without its queued ball, a throw already winding up finds nothing to release.
    player.QueuedBall = nullptr;
    player.Held = nullptr;
    Figure(player).SetHolding(false);
    held->Holder = nullptr;
    held->DisarmedPlayer = player.Slot();
    held->IsDisarmedFlight = true;
    held->DisarmSource = incoming.Id;
    // With no thrower, CompleteCatch would turn this ball down.
    held->Thrower = nullptr;
    held->DisarmBirthStep = state.Step;
    held->Team = player.Team;
    held->InFlight = held->Live = true;
    held->AirTime = 0.0f;
    const glm::vec3 h = Hand(player);
    SetBallPosition(*held, h);
    held->PreviousPosition = h;
    // The loose ball takes 35% of the incoming velocity plus a lift of 2.5, which gives teammates
    // time to reach it: (0, 0, 10) becomes (0, 2.5, 3.5).
    held->Velocity = incoming.Velocity * 0.35f + glm::vec3(0.0f, 2.5f, 0.0f);
    ShowBall(*held, true);
    StartTrail(*held, false);
    Record(MatchEvent::Kind::Disarm, h, &player, held);
}

} // namespace Dodgeball
