// The computer's decisions for a team: the volley clock and planned target, recovery assignments of free balls,
// where each athlete runs, when it passes or throws with its team's volley, and how it answers a ball about to
// hit it, with the delay and chance of its team's difficulty.
#include "control/TacticalController.h"

#include "common/Athletics.h"
#include "common/Court.h"
#include "common/Math.h"
#include "simulation/MatchQueries.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Dodgeball {

namespace {

// One difficulty's figures: Reaction, Volley and Lead in seconds, AimError in metres, Chance as a
// share from 0 to 1.
struct DifficultyRow {
    float Reaction, AimError, Volley, Lead, Chance;
};
// Indexed by the numeric value of GameDifficulty, so the rows must keep the enum's order and the
// value must be 0, 1 or 2. Each row down reacts sooner, errs less and throws volleys more often.
constexpr DifficultyRow Rows[3] = {
    {0.29f, 1.05f, 3.8f, 0.05f, 0.42f},
    {0.18f, 0.62f, 3.15f, 0.11f, 0.66f},
    {0.10f, 0.26f, 2.6f, 0.17f, 0.86f},
};

const DifficultyRow& Row(GameDifficulty level) {
    return Rows[static_cast<int>(level)];
}

// How near the ball a collector stops, so that standing still within the movement's 0.15 m tolerance still
// leaves the ball inside the 0.8 m pick-up reach (measured to the ball's centre, 0.18 m up).
constexpr float CollectorStandOff = 0.55f;

using Ball = MatchState::Ball;
using TeamIntent = MatchState::TeamIntent;
using ThreatObservation = MatchState::ThreatObservation;

} // namespace

float TacticalController::ReactionSeconds(GameDifficulty level) {
    return Row(level).Reaction;
}
float TacticalController::AimErrorMetres(GameDifficulty level) {
    return Row(level).AimError;
}
float TacticalController::VolleyInterval(GameDifficulty level) {
    return Row(level).Volley;
}
float TacticalController::AimLeadSeconds(GameDifficulty level) {
    return Row(level).Lead;
}
float TacticalController::ReactionChance(GameDifficulty level) {
    return Row(level).Chance;
}

// ---------------------------------------------------------------------------------------------------------------
// Team plans
// ---------------------------------------------------------------------------------------------------------------

void TacticalController::PlanStep(const MatchView& match, TeamSide team, TeamPlanning& plan) {
    // Rolls the volley clock first, so that a new wave picks its target with the new wave number,
    // then hands out the loose balls.
    const float now = match.Now();
    TeamIntent& intent = plan.Intent(team);
    // A wave ends 0.95 s after WaveAt, and the wait that follows is shortened by the same 0.95 s
    // to keep the full period. With an interval of 2.6 s, a wave at 10.0 ends at 10.95 and the
    // next WaveAt is 10.95 + 1.65 = 12.6.
    if (now >= intent.WaveAt + 0.95f) {
        intent.Target = nullptr;
        intent.Wave += 1;
        intent.FiredMask = 0;
        intent.WaveAt = now + (VolleyInterval(match.DifficultyOf(team)) - 0.95f);
    }
    // A target that goes out in the middle of a wave is replaced on the next step, without waiting
    // for the next wave.
    if (!intent.Target || !match.Alive(*match.AthleteAt(intent.Target)))
        intent.Target = ChooseTeamTarget(match, team, intent.Wave);
    // Reassigning at most once per 0.18 s lets collectors run towards one ball for a while instead
    // of being dealt anew each step.
    if (now >= intent.NextAssignment) {
        intent.NextAssignment = now + 0.18f;
        AssignRecovery(match, team, plan);
    }
}

// Scores every opponent on court and returns the highest, or a null reference when there is none.
// Empty hands weigh most: at x 2, z 5 an empty-handed opponent gets 2.1 + 0.4 - 0.45 = 2.05 before
// the sine, a ball holder -0.05. The sine adds up to 0.24 either way by wave and index, which
// varies the choice among near equals without a random draw.
MatchState::Ref TacticalController::ChooseTeamTarget(const MatchView& match, TeamSide team, int wave) {
    const Athlete* best = nullptr;
    float bestScore = 0.0f;
    for (const Athlete& a : match.State().Athletes) {
        if (a.Team == team || !match.Alive(a)) continue;
        const glm::vec3 p = a.Position();
        // On Hard, opponents of a person single out his athlete: he feels the setting in the balls coming at him.
        const bool singledOut = &a == match.Controlled() && team == TeamSide::Coral && match.PlayerHasController() &&
                                match.DifficultyOf(TeamSide::Coral) == GameDifficulty::Hard;
        const float score = (a.Held ? 0.0f : 2.1f) + (singledOut ? HardPlayerTargetBonus : 0.0f) +
                            0.2f * std::abs(p.x) - 0.09f * std::abs(p.z) +
                            0.24f * Math::Sin(1.7f * static_cast<float>(wave) + 2.1f * static_cast<float>(a.Index + 1));
        // Scores can be negative, so the first candidate is taken whatever its score; on a tie the
        // earlier athlete stays.
        if (!best || score > bestScore) {
            best = &a;
            bestScore = score;
        }
    }
    return best ? MatchState::Ref(best->Slot()) : MatchState::Ref();
}

bool TacticalController::Eligible(const MatchView& match, const Athlete& athlete) {
    if (!match.Alive(athlete) || athlete.Held) return false;
    // The player's own controller decides for the player's athlete.
    if (match.PlayersOwn(athlete)) return false;
    return !match.HasPendingHit(athlete);
}

// Clears the team's assignments, then lets each free ball in list order take the nearest eligible
// athlete. The choice is greedy: an earlier ball may take an athlete who stands closer to a later
// one. The RecoveryAssigned test keeps an athlete from being given two balls.
void TacticalController::AssignRecovery(const MatchView& match, TeamSide team, TeamPlanning& plan) {
    const MatchState& state = match.State();
    // Athletes are stored six to a team, so the team with index 1 starts at slot 6.
    const int base = ToIndex(team) * 6;
    for (int i = 0; i < 6; ++i)
        plan.SetRecovery(state.Athletes[base + i], nullptr);
    for (const Ball& b : state.Balls) {
        // A ball that a retriever is still walking to (stage 0) stays open to collectors; from the
        // next stage on it is not.
        if (b.Holder || b.Live || b.InFlight || (b.Retriever && b.RetrievalStage != 0)) continue;
        if (!state.Rules.CanRetrieveRushBall(team, b.Id)) continue;
        const glm::vec3 p = b.Position();
        if (!InRecoveryArea(p)) continue;
        // During the opening rush, balls near the centre line are open to both teams, although
        // they may lie on the other side of it.
        if (!(match.OnSide(p, team) || (state.Rules.OpeningRush() && std::abs(p.z) < Court::RushCentreHalfDepth)))
            continue;
        const Athlete* best = nullptr;
        float bestD2 = 0.0f;
        glm::vec3 root;
        for (int i = 0; i < 6; ++i) {
            const Athlete& a = state.Athletes[base + i];
            // Only the answer of ReceivingPass matters here; root is filled in and ignored.
            if (a.RecoveryAssigned || !Eligible(match, a) || ReceivingPass(state, a, root)) continue;
            const glm::vec3 off = a.Position() - p;
            const float d2 = glm::dot(off, off);
            if (!best || d2 < bestD2) {
                best = &a;
                bestD2 = d2;
            }
        }
        if (best) plan.SetRecovery(*best, b.Id);
    }
}

// Clamps the spot to the team's own half, 0.5 to 8.4 m behind the centre line and 3.85 m to either
// side. With direction 1 and a ball at x 4.6, z -3, the clamped spot is x 3.85, 0.75 m away, so it
// moves out to x 4.05, 0.55 m from the ball.
glm::vec3 TacticalController::RecoveryDestination(const MatchState& state, const Athlete& athlete, glm::vec3 ball) {
    const float d = TeamDirection(state, athlete.Team);
    const float x = std::clamp(ball.x, -3.85f, 3.85f);
    const float depth = std::clamp(-d * ball.z, 0.5f, 8.4f);
    glm::vec3 dest(x, 0.0f, -d * depth);
    const glm::vec2 off(dest.x - ball.x, dest.z - ball.z);
    const float len = std::sqrt(off.x * off.x + off.y * off.y);
    // This test also keeps the divisions below away from a zero length.
    if (len > CollectorStandOff) {
        dest.x = ball.x + off.x / len * CollectorStandOff;
        dest.z = ball.z + off.y / len * CollectorStandOff;
    }
    return dest;
}

// Looks for a free teammate further forward and scores the ground gained less 0.18 per metre of
// pass. A gain of 2 m over a 3 m pass scores 1.46 and is taken; 0.8 m over 2 m scores 0.44 and
// falls short of 0.65. Returns null when nobody qualifies.
const MatchState::Athlete* TacticalController::ChoosePassRecipient(const MatchView& match, const Athlete& from) {
    const MatchState& state = match.State();
    if (!state.Rules.ThrowingAllowed() || state.Rules.BurdenSecondsRemaining() < 3.0f) return nullptr;
    const float d = match.Direction(from.Team);
    const glm::vec3 fp = from.Position();
    // The left side is the passer's depth behind the centre line: someone already near it throws
    // rather than passes.
    if (-fp.z * d < 3.15f) return nullptr;
    const Athlete* best = nullptr;
    float bestScore = 0.0f;
    glm::vec3 root;
    for (const Athlete& to : state.Athletes) {
        if (&to == &from || to.Team != from.Team || !match.Alive(to) || to.Held || match.HasPendingHit(to) ||
            ReceivingPass(state, to, root))
            continue;
        const glm::vec3 tp = to.Position();
        const float dist = glm::length(tp - fp);
        if (dist < 1.15f || dist > 5.5f) continue;
        const float advance = tp.z * d - fp.z * d;
        if (advance < 0.75f) continue;
        const float score = advance - 0.18f * dist;
        if (!best || score > bestScore) {
            best = &to;
            bestScore = score;
        }
    }
    return best && bestScore > 0.65f ? best : nullptr;
}

// ---------------------------------------------------------------------------------------------------------------
// An athlete's turn
// ---------------------------------------------------------------------------------------------------------------

void TacticalController::Act(const MatchView& match, const Athlete& player, AthleteTurn& turn) {
    // Settles where the athlete should stand, then whether he passes or throws, then moves him,
    // and leaves the answer to a threat until last. The branches for the place are in order of
    // priority: an incoming pass, a ball in hand, an assigned loose ball, and otherwise home.
    const MatchState& state = match.State();
    const float now = state.Now;
    const glm::vec3 p = player.Position();
    const TeamIntent& intent = state.Intents[ToIndex(player.Team)];
    const GameDifficulty level = match.DifficultyOf(player.Team);
    const float d = match.Direction(player.Team);
    float x = player.Home.x, z = player.Home.z;
    bool mayAct = false;
    glm::vec3 root;
    if (ReceivingPass(state, player, root)) {
        x = root.x;
        z = root.z;
    } else if (player.Held && state.Rules.GetBallActivation(player.Held)) {
        x = player.Home.x + 0.18f * Math::Sin(0.5f * now + static_cast<float>(player.Index));
        // Steps up 1.1 m from the home depth within limits: a home 6 m behind the centre line
        // gives 4.9 m.
        const float depth = std::clamp(-1.1f - d * player.Home.z, 2.5f, 5.5f);
        z = -d * depth;
        mayAct = true;
    } else if (player.Held) {
        x = player.Home.x;
        z = -d * 4.05f;
    } else if (const Ball* b = match.BallAt(player.RecoveryBall);
               b && !b->Holder && !b->Live && !b->InFlight && !(b->Retriever && b->RetrievalStage != 0)) {
        // The assignment can be older than this step, which is why the ball's state is tested
        // again before running to it.
        const glm::vec3 dest = RecoveryDestination(state, player, b->Position());
        x = dest.x;
        z = dest.z;
    }

    if (mayAct && now >= player.ThinkAt && !player.QueuedBall && now >= player.CatchUntil && now >= player.DodgeUntil &&
        now >= player.ThrowUntil) {
        bool passed = false;
        if (now >= intent.PassReadyAt) {
            const Athlete* r = ChoosePassRecipient(match, player);
            if (r && turn.Do(AthleteCommand::PassTo(r->Slot()))) {
                // The pause belongs to the whole team and starts only when the pass was accepted,
                // so a refused one can be tried again.
                turn.Intent(player.Team).PassReadyAt = now + 3.2f;
                passed = true;
            }
        }
        if (!passed && state.Rules.ThrowingAllowed()) {
            // With less than 2.2 s of the burden left, the holder throws whatever the volley clock
            // says. Passing has stopped by then, as it needs 3 s.
            const bool burden = state.Rules.BurdenTeam() == player.Team && state.Rules.BurdenSecondsRemaining() < 2.2f;
            // Starts are staggered by 0, 0.13 or 0.26 s according to index, and the FiredMask bit
            // allows one volley throw per athlete and wave. The window closes at 0.9 s, before
            // PlanStep clears the mask at 0.95 s.
            const bool volley = now <= intent.WaveAt + 0.9f &&
                                now >= intent.WaveAt + 0.13f * static_cast<float>(player.Index % 3) &&
                                !((intent.FiredMask >> player.Index) & 1);
            if (burden || volley) {
                const Athlete* planned = match.AthleteAt(intent.Target);
                const Athlete* t =
                    planned && match.Alive(*planned) ? planned : match.AthleteAt(NearestOpponent(state, player));
                if (t) {
                    const glm::vec3 b = match.Body(*t);
                    const glm::vec3 v = t->Velocity;
                    const float lead = AimLeadSeconds(level);
                    // Sideways in the thrower's own frame, so both colours get mirror-equal errors.
                    const float e = AimErrorMetres(level) * d;
                    // The error is a sine of wave and index, so it needs no random draw and stays
                    // within the difficulty's limit. The lead follows the target's present
                    // velocity: 3 m/s with 0.17 s aims 0.51 m ahead.
                    const glm::vec3 aim(b.x + v.x * lead +
                                            e * Math::Sin(2.7f * static_cast<float>(intent.Wave) +
                                                          3.1f * static_cast<float>(player.Index)),
                                        b.y + v.y * lead, b.z + v.z * lead);
                    if (turn.Do(AthleteCommand::ThrowAt(aim))) {
                        TeamIntent& plan = turn.Intent(player.Team);
                        // Compared before LastShotAt is overwritten, or every shot would count as
                        // following itself.
                        if (now - plan.LastShotAt <= 0.9f) turn.CountCoordinatedAttack();
                        plan.LastShotAt = now;
                        plan.FiredMask |= 1 << player.Index;
                        turn.SetThinkAt(player, now + 1.1f);
                    }
                }
            }
        }
    }

    const glm::vec3 delta(x - p.x, -p.y, z - p.z);
    const float len = glm::length(delta);
    // Within 0.15 m he stands still, which also keeps the division away from zero. The step asked
    // for has length 0.64 however far the goal is.
    if (len > 0.15f) turn.Do(AthleteCommand::MoveBy(0.64f * delta / len));
    React(match, player, turn);
}

// Picks the opposing live ball that will reach the athlete soonest and keeps one observation of it
// until another ball takes its place or none qualifies. The delay and the chance are measured
// against that observation.
void TacticalController::React(const MatchView& match, const Athlete& player, AthleteTurn& turn) {
    const MatchState& state = match.State();
    const float now = state.Now;
    const glm::vec3 P = match.Body(player);
    const Ball* threat = nullptr;
    float best = std::numeric_limits<float>::infinity();
    for (const Ball& b : state.Balls) {
        if (!b.Live || b.Team == player.Team || b.IsPending(player)) continue;
        const glm::vec3 B = b.Position();
        const glm::vec3 U = b.Velocity;
        const float u2 = glm::dot(U, U);
        // Skipping slow balls also keeps the division by u2 well away from zero.
        if (u2 < 1.0f) continue;
        const glm::vec3 PB = P - B;
        // 30.25 is 5.5 m squared.
        if (glm::dot(PB, PB) > 30.25f) continue;
        // Time until the ball is closest on a straight line; negative when it is moving away. A
        // ball 4 m off coming straight on at 10 m/s gives 0.4 s, and the fall taken off below is
        // then 4.9 * 0.16 = 0.78 m.
        const float t = glm::dot(PB, U) / u2;
        if (!(t > 0.0f && t <= 0.65f && t < best)) continue;
        const glm::vec3 Q = B + U * t - glm::vec3(0.0f, 4.9f * t * t, 0.0f);
        if (glm::length(Q - P) > 0.82f) continue;
        best = t;
        threat = &b;
    }
    std::optional<ThreatObservation>& seen = turn.Threat(player);
    if (!threat) {
        seen.reset();
        return;
    }
    const MatchState::Ref watched = threat->Id;
    // The roll is drawn once per observation. Drawing it on each step would give the athlete many
    // chances at the same ball.
    if (!seen || seen->WatchedBall != watched) {
        seen = ThreatObservation{watched, now, turn.Roll(), false};
        turn.Count(TeamPlanning::ThreatCount::Seen, player.Team);
    }
    if (seen->Responded) return;
    const GameDifficulty level = match.DifficultyOf(player.Team);
    if (now - seen->SeenAt < ReactionSeconds(level)) return;
    // Set before the chance is tested, so a failed roll is final for this ball.
    seen->Responded = true;
    // The reaction chance is the share of decisions that answer the ball. Observations that end before the delay
    // (the ball hits first, goes dead or stops qualifying) never reach a decision, so they count only as seen.
    turn.Count(TeamPlanning::ThreatCount::Decided, player.Team);
    if (seen->DecisionRoll > ReactionChance(level)) return;
    turn.Count(TeamPlanning::ThreatCount::Answered, player.Team);
    // An answer can still find the athlete unable to act: winding up a throw, or (below) still recovering.
    if (player.QueuedBall) return;
    // Only athletes whose index is a multiple of 3 try to catch, and only with empty hands; the
    // others dodge.
    if (!player.Held && now >= player.CatchReadyAt && now >= player.DodgeUntil && player.Index % 3 == 0) {
        turn.Do(AthleteCommand::OpenCatch());
    } else {
        if (now < player.DodgeReadyAt || now < player.CatchUntil) return;
        const glm::vec3 B = threat->Position();
        float s = P.x < B.x ? -1.0f : 1.0f;
        // Turns the dodge round when a quarter of a second at 2.1 times running speed would carry
        // him more than 3.8 m from the middle.
        if (std::abs(P.x + s * RunSpeed * 2.1f * 0.25f) > 3.8f) s = -s;
        turn.Do(AthleteCommand::DodgeToward({s, 0.0f, 0.0f}));
    }
    turn.CountReaction(player.Team);
}

} // namespace Dodgeball
