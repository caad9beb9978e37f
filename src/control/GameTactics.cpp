// DodgeballGame team tactics: the volley clock and planned target of each team, recovery assignments of free
// balls, and the team pass orders and their receivers.
#include "athlete/AthleteBody.h"
#include "common/Court.h"
#include "common/Math.h"
#include "simulation/DodgeballGame.h"

#include <algorithm>
#include <cmath>

namespace Dodgeball {

namespace {
// How near the ball a collector stops, so that standing still within the movement's 0.15 m tolerance still
// leaves the ball inside the 0.8 m pick-up reach (measured to the ball's centre, 0.18 m up).
constexpr float CollectorStandOff = 0.55f;
} // namespace

// Clamps the ball's spot into the team's half and sends the collector there. Depth is measured
// from the centre line as -d * z, positive on the team's own side. A ball already inside the
// limits is its own destination.
glm::vec3 DodgeballGame::RecoveryDestination(const Athlete& athlete, glm::vec3 ball) const {
    const float d = Direction(athlete.Team);
    const float x = std::clamp(ball.x, -3.85f, 3.85f);
    const float depth = std::clamp(-d * ball.z, 0.5f, 8.4f);
    glm::vec3 dest(x, 0.0f, -d * depth);
    const glm::vec2 off(dest.x - ball.x, dest.z - ball.z);
    const float len = std::sqrt(off.x * off.x + off.y * off.y);
    // When the clamp leaves the spot too far from the ball to pick it up, the spot moves back
    // along the same line to the stand-off. A ball at x 4.6 and a legal depth clamps to 3.85, 0.75
    // m short, so the collector goes to 4.05.
    if (len > CollectorStandOff) {
        dest.x = ball.x + off.x / len * CollectorStandOff;
        dest.z = ball.z + off.y / len * CollectorStandOff;
    }
    return dest;
}

void DodgeballGame::PlanTeam(TeamSide team) {
    TeamIntent& intent = state.Intents[ToIndex(team)];
    // The wave rolls over 0.95 s after WaveAt, and that tail is taken off the new WaveAt so
    // rollovers stay one interval apart. With a 3 s interval, a rollover at 10.0 sets WaveAt to
    // 12.05 and the next comes at 13.0.
    if (state.Now >= intent.WaveAt + 0.95f) {
        intent.Target = nullptr;
        intent.Wave += 1;
        intent.FiredMask = 0;
        intent.WaveAt = state.Now + (TacticalVolleyInterval(team) - 0.95f);
    }
    // Covers both a fresh wave, whose target was just cleared, and a target put out in mid-wave;
    // otherwise the whole team keeps one target.
    if (!intent.Target || !Alive(*AthleteAt(intent.Target))) intent.Target = RefTo(ChooseTeamTarget(team, intent.Wave));
    if (state.Now >= intent.NextAssignment) {
        intent.NextAssignment = state.Now + 0.18f;
        AssignRecovery(team);
    }
}

DodgeballGame::Athlete* DodgeballGame::ChooseTeamTarget(TeamSide team, int wave) {
    Athlete* best = nullptr;
    float bestScore = 0.0f;
    for (Athlete& a : state.Athletes) {
        if (a.Team == team || !Alive(a)) continue;
        const glm::vec3 p = a.Position();
        // On Hard, opponents of a person single out his athlete: he feels the setting in the balls coming at him.
        const bool singledOut = &a == ControlledAthlete() && team == TeamSide::Coral && playerController != nullptr &&
                                DifficultyOf(TeamSide::Coral) == GameDifficulty::Hard;
        // Empty-handed opponents score far higher, then those out wide and near the centre line.
        // The sine term varies the pick from wave to wave but can shift two scores apart by at
        // most 0.48, so it never outweighs the 2.1 by itself.
        const float score = (a.Held ? 0.0f : 2.1f) + (singledOut ? HardPlayerTargetBonus : 0.0f) +
                            0.2f * std::abs(p.x) - 0.09f * std::abs(p.z) +
                            0.24f * Math::Sin(1.7f * static_cast<float>(wave) + 2.1f * static_cast<float>(a.Index + 1));
        // Scores can be negative, so the first candidate is taken whatever its score; a tie keeps
        // the earlier athlete.
        if (!best || score > bestScore) {
            best = &a;
            bestScore = score;
        }
    }
    return best;
}

// Rebuilds the team's assignments from nothing, giving each free ball in list order to the nearest
// athlete still available. An earlier ball can therefore take an athlete who stands closer to a
// later one.
void DodgeballGame::AssignRecovery(TeamSide team) {
    const int base = ToIndex(team) * 6;
    for (int i = 0; i < 6; ++i) {
        state.Athletes[base + i].RecoveryBall = nullptr;
        state.Athletes[base + i].RecoveryAssigned = false;
    }
    for (Ball& b : state.Balls) {
        // A ball whose retriever has moved past stage 0 is left to that retrieval.
        if (b.Holder || b.Live || b.InFlight || (b.Retriever && b.RetrievalStage != 0)) continue;
        if (!state.Rules.CanRetrieveRushBall(team, b.Id)) continue;
        const glm::vec3 p = b.Position();
        if (!InRecoveryArea(p)) continue;
        // During the opening rush both teams may go for balls near the centre line, whichever side
        // they lie on.
        if (!(OnSide(p, team) || (state.Rules.OpeningRush() && std::abs(p.z) < Court::RushCentreHalfDepth))) continue;
        Athlete* best = nullptr;
        float bestD2 = 0.0f;
        glm::vec3 root;
        for (int i = 0; i < 6; ++i) {
            Athlete& a = state.Athletes[base + i];
            if (state.Athletes[base + i].RecoveryAssigned || !TacticalAIEligible(a) || ReceivingPass(a, root)) continue;
            const glm::vec3 off = a.Position() - p;
            const float d2 = glm::dot(off, off);
            if (!best || d2 < bestD2) {
                best = &a;
                bestD2 = d2;
            }
        }
        if (best) {
            best->RecoveryBall = b.Id;
            // Marks him taken for the remaining balls, so nobody is given two.
            state.Athletes[best->Slot()].RecoveryAssigned = true;
        }
    }
}

DodgeballGame::Ball* DodgeballGame::AssignedRecoveryBall(const Athlete* athlete) {
    return athlete ? BallAt(athlete->RecoveryBall) : nullptr;
}

// True from the moment a pass is ordered until its flight entry is gone; root gets the receiver's
// stored spot, or zero when there is no pass.
bool DodgeballGame::ReceivingPass(const Athlete& athlete, glm::vec3& root) const {
    for (const std::optional<PassOrder>& order : state.PassOrders)
        if (order && order->To == athlete.Slot()) {
            root = order->ReceiverRoot;
            return true;
        }
    for (const std::optional<PassFlight>& flight : state.PassFlights)
        if (flight && flight->Recipient == athlete.Slot()) {
            root = flight->ReceiverRoot;
            return true;
        }
    root = glm::vec3(0.0f);
    return false;
}

DodgeballGame::Athlete* DodgeballGame::ChoosePassRecipient(const Athlete& from) {
    if (!state.Rules.ThrowingAllowed() || state.Rules.BurdenSecondsRemaining() < 3.0f) return nullptr;
    const float d = Direction(from.Team);
    const glm::vec3 fp = from.Position();
    // Only a passer at least 3.15 m behind the centre line looks for a receiver.
    if (-fp.z * d < 3.15f) return nullptr;
    Athlete* best = nullptr;
    float bestScore = 0.0f;
    glm::vec3 root;
    for (Athlete& to : state.Athletes) {
        if (&to == &from || to.Team != from.Team || !Alive(to) || to.Held || HasPendingHit(to) ||
            ReceivingPass(to, root))
            continue;
        const glm::vec3 tp = to.Position();
        const float dist = glm::length(tp - fp);
        if (dist < 1.15f || dist > 5.5f) continue;
        const float advance = tp.z * d - fp.z * d;
        if (advance < 0.75f) continue;
        // Rewards ground gained toward the opponents and charges for length: 3 m straight ahead
        // scores 3 - 0.54 = 2.46. A teammate 0.8 m ahead but 1.2 m away scores 0.584 and fails the
        // final 0.65 threshold.
        const float score = advance - 0.18f * dist;
        if (!best || score > bestScore) {
            best = &to;
            bestScore = score;
        }
    }
    return best && bestScore > 0.65f ? best : nullptr;
}

// Makes every check before changing anything, so a refusal leaves both athletes as they were. The
// distance limits are wider than those in ChoosePassRecipient.
bool DodgeballGame::TryTeamPass(Athlete* from, Athlete* to) {
    if (!from || !to || from == to || Paused || from->Team != to->Team) return false;
    if (!Alive(*from) || !Alive(*to) || !state.Rules.ThrowingAllowed() || state.Rules.OpeningRush()) return false;
    if (HasPendingHit(*from) || HasBoundaryFault(*from) || HasBoundaryFault(*to)) return false;
    if (!from->Held || !state.Rules.GetBallActivation(from->Held)) return false;
    glm::vec3 root;
    if (to->Held || ReceivingPass(*to, root)) return false;
    if (from->QueuedBall || state.Now < from->ThrowUntil || state.Now < from->CatchUntil ||
        state.Now < from->DodgeUntil)
        return false;
    const glm::vec3 fp = from->Position(), tp = to->Position();
    const float dist = glm::length(tp - fp);
    if (dist < 0.9f || dist > 6.0f) return false;
    if (!OnSide(fp, from->Team) || !OnSide(tp, from->Team)) return false;
    // Only the wind-up starts here: the ball stays in Held and is queued for ReleaseAt. The order
    // keeps the receiver's present position, and while it stands ReceivingPass keeps him out of
    // recovery work and other passes.
    from->QueuedBall = from->Held;
    from->ThrowTarget = nullptr;
    from->ReleaseAt = state.Now + ThrowWindupSeconds;
    from->ThrowUntil = state.Now + ThrowDuration;
    state.PassOrders[from->Slot()] = PassOrder{from->Slot(), to->Slot(), from->Held, tp};
    return true;
}

} // namespace Dodgeball
