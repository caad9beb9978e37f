// DodgeballGame opponent decisions: where each computer athlete runs, when it passes or throws with its team's
// volley, and how it answers a ball about to hit it, with the delay and chance of its team's difficulty.
#include "athlete/AthleteBody.h"
#include "common/Athletics.h"
#include "common/Math.h"
#include "simulation/DodgeballGame.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Dodgeball {

namespace {

struct DifficultyRow {
    float Reaction, AimError, Volley, Lead, Chance;
};
// Indexed by the integer value of the team's difficulty, so row order must follow that enum. Down
// the rows, delay, aim error and volley interval shrink while lead and reaction chance grow.
constexpr DifficultyRow Rows[3] = {
    {0.29f, 1.05f, 3.8f, 0.05f, 0.42f},
    {0.18f, 0.62f, 3.15f, 0.11f, 0.66f},
    {0.10f, 0.26f, 2.6f, 0.17f, 0.86f},
};

} // namespace

float DodgeballGame::TacticalReactionSeconds(TeamSide team) const {
    return Rows[static_cast<int>(DifficultyOf(team))].Reaction;
}
float DodgeballGame::TacticalAimErrorMetres(TeamSide team) const {
    return Rows[static_cast<int>(DifficultyOf(team))].AimError;
}
float DodgeballGame::TacticalVolleyInterval(TeamSide team) const {
    return Rows[static_cast<int>(DifficultyOf(team))].Volley;
}
float DodgeballGame::TacticalAimLeadSeconds(TeamSide team) const {
    return Rows[static_cast<int>(DifficultyOf(team))].Lead;
}
float DodgeballGame::TacticalReactionChance(TeamSide team) const {
    return Rows[static_cast<int>(DifficultyOf(team))].Chance;
}

// Picks one destination by priority (incoming pass, held ball, assigned loose ball, home), then
// may pass or throw, then moves, and last checks for threats. Only an athlete holding an activated
// ball may act.
void DodgeballGame::ThinkTactically(Athlete& player, float dt) {
    const glm::vec3 p = player.Position();
    TeamIntent& intent = state.Intents[ToIndex(player.Team)];
    const float d = Direction(player.Team);
    float x = player.Home.x, z = player.Home.z;
    bool mayAct = false;
    glm::vec3 root;
    if (ReceivingPass(player, root)) {
        x = root.x;
        z = root.z;
    } else if (player.Held && state.Rules.GetBallActivation(player.Held)) {
        x = player.Home.x + 0.18f * Math::Sin(0.5f * state.Now + static_cast<float>(player.Index));
        // Stands 1.1 nearer the centre line than home, kept between 2.5 and 5.5 from it. With d =
        // 1 and Home.z = -5, depth is 3.9 and z is -3.9.
        const float depth = std::clamp(-1.1f - d * player.Home.z, 2.5f, 5.5f);
        z = -d * depth;
        mayAct = true;
    } else if (player.Held) {
        x = player.Home.x;
        z = -d * 4.05f;
    } else if (Ball* b = AssignedRecoveryBall(&player);
               b && !b->Holder && !b->Live && !b->InFlight && !(b->Retriever && b->RetrievalStage != 0)) {
        const glm::vec3 dest = RecoveryDestination(player, b->Position());
        x = dest.x;
        z = dest.z;
    }

    if (mayAct && state.Now >= player.ThinkAt && !player.QueuedBall && state.Now >= player.CatchUntil &&
        state.Now >= player.DodgeUntil && state.Now >= player.ThrowUntil) {
        bool passed = false;
        // A pass is tried before a throw and rules one out for this step. The 3.2 second wait is
        // shared by the team and starts only after a successful pass.
        if (state.Now >= intent.PassReadyAt) {
            Athlete* r = ChoosePassRecipient(player);
            if (r && TryTeamPass(&player, r)) {
                intent.PassReadyAt = state.Now + 3.2f;
                passed = true;
            }
        }
        if (!passed && state.Rules.ThrowingAllowed()) {
            // With under 2.2 seconds of burden left, the athlete throws without waiting for the
            // volley window.
            const bool burden = state.Rules.BurdenTeam() == player.Team && state.Rules.BurdenSecondsRemaining() < 2.2f;
            // Each wave's window closes 0.9 seconds after WaveAt and opens staggered by index:
            // index 5 waits 2 * 0.13 = 0.26 seconds. The mask bit limits each athlete to one
            // volley throw while it stays set.
            const bool volley = state.Now <= intent.WaveAt + 0.9f &&
                                state.Now >= intent.WaveAt + 0.13f * static_cast<float>(player.Index % 3) &&
                                !((intent.FiredMask >> player.Index) & 1);
            if (burden || volley) {
                Athlete* planned = AthleteAt(intent.Target);
                Athlete* t = planned && Alive(*planned) ? planned : NearestOpponent(player);
                if (t) {
                    const glm::vec3 b = Figure(*t).BodyWorldPosition();
                    const glm::vec3 v = t->Velocity;
                    const float lead = TacticalAimLeadSeconds(player.Team);
                    // Sideways in the thrower's own frame, so both colours get mirror-equal errors.
                    const float e = TacticalAimErrorMetres(player.Team) * d;
                    // The sideways error comes from wave and index, not from random draws, so it
                    // is repeatable. In the middle row, wave 1 and index 0 give 0.62 * sin(2.7),
                    // about 0.26 m, times d.
                    const glm::vec3 aim(b.x + v.x * lead +
                                            e * Math::Sin(2.7f * static_cast<float>(intent.Wave) +
                                                          3.1f * static_cast<float>(player.Index)),
                                        b.y + v.y * lead, b.z + v.z * lead);
                    if (Throw(player, aim)) {
                        // Must run before LastShotAt is overwritten, or every throw would look
                        // coordinated with itself.
                        if (state.Now - intent.LastShotAt <= 0.9f) CoordinatedAttacks += 1;
                        intent.LastShotAt = state.Now;
                        intent.FiredMask |= 1 << player.Index;
                        player.ThinkAt = state.Now + 1.1f;
                    }
                }
            }
        }
    }

    const glm::vec3 delta(x - p.x, -p.y, z - p.z);
    const float len = glm::length(delta);
    // The 0.15 dead zone stops the athlete from jittering around a destination already reached.
    if (len > 0.15f) Move(player, 0.64f * delta / len, dt);
    ReactToObservedThreat(player);
}

// Finds the soonest enemy ball due to hit, remembers it per athlete, and after the reaction delay
// makes one decision about it.
void DodgeballGame::ReactToObservedThreat(Athlete& player) {
    const glm::vec3 P = Figure(player).BodyWorldPosition();
    Ball* threat = nullptr;
    float best = std::numeric_limits<float>::infinity();
    for (Ball& b : state.Balls) {
        if (!b.Live || b.Team == player.Team || b.IsPending(player)) continue;
        const glm::vec3 B = b.Position();
        const glm::vec3 U = b.Velocity;
        const float u2 = glm::dot(U, U);
        if (u2 < 1.0f) continue;
        const glm::vec3 PB = P - B;
        if (glm::dot(PB, PB) > 30.25f) continue;
        // Time of closest approach along a straight path: a ball 5 m away coming straight on at 10
        // m/s gives 50 / 100 = 0.5 seconds.
        const float t = glm::dot(PB, U) / u2;
        if (!(t > 0.0f && t <= 0.65f && t < best)) continue;
        // Adds the fall under gravity over that time, 4.9 * 0.25 = 1.225 m for half a second,
        // before measuring the miss distance.
        const glm::vec3 Q = B + U * t - glm::vec3(0.0f, 4.9f * t * t, 0.0f);
        if (glm::length(Q - P) > 0.82f) continue;
        best = t;
        threat = &b;
    }
    std::optional<ThreatObservation>& seen = state.Threats[player.Slot()];
    if (!threat) {
        seen.reset();
        return;
    }
    if (!seen || seen->WatchedBall != RefTo(threat)) {
        // The chance is rolled once, when the ball is first noticed. Rolling on every step would
        // make an answer almost certain.
        seen = ThreatObservation{RefTo(threat), state.Now, state.Rng.Value(), false};
        ThreatsSeen[ToIndex(player.Team)] += 1;
    }
    if (seen->Responded) return;
    if (state.Now - seen->SeenAt < TacticalReactionSeconds(player.Team)) return;
    // Set before the chance is tested, so a failed roll is final for this observation.
    seen->Responded = true;
    // The reaction chance is the share of decisions that answer the ball. Observations that end before the delay
    // (the ball hits first, goes dead or stops qualifying) never reach a decision, so they count only as seen.
    ThreatsDecided[ToIndex(player.Team)] += 1;
    if (seen->DecisionRoll > TacticalReactionChance(player.Team)) return;
    ThreatsAnswered[ToIndex(player.Team)] += 1;
    // An answer can still find the athlete unable to act: winding up a throw, or (below) still recovering.
    if (player.QueuedBall) return;
    // Only indexes divisible by 3 try to catch, and only with free hands and the catch ready;
    // everyone else dodges.
    if (!player.Held && state.Now >= player.CatchReadyAt && state.Now >= player.DodgeUntil && player.Index % 3 == 0) {
        BeginCatch(player);
    } else {
        if (state.Now < player.DodgeReadyAt || state.Now < player.CatchUntil) return;
        const glm::vec3 B = threat->Position();
        float s = P.x < B.x ? -1.0f : 1.0f;
        // Dodges away from the ball's x unless the estimated end point lies more than 3.8 from the
        // centre, in which case the direction flips.
        if (std::abs(P.x + s * RunSpeed * 2.1f * 0.25f) > 3.8f) s = -s;
        BeginDodge(player, {s, 0.0f, 0.0f});
    }
    // Reached only once a catch or dodge has been started, so these counts can stay below
    // ThreatsAnswered.
    DefensiveReactions += 1;
    ThreatReactions[ToIndex(player.Team)] += 1;
}

bool DodgeballGame::TacticalAIEligible(const Athlete& player) const {
    if (!Alive(player) || player.Held) return false;
    // The player's own controller decides for the player's athlete.
    if (&player == ControlledAthlete() && playerController) return false;
    // An athlete with an unresolved hit is left out too. The controlled athlete is skipped only
    // while playerController is set; without it the computer may decide for that athlete as well.
    return !HasPendingHit(player);
}

} // namespace Dodgeball
