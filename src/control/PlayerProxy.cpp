// PlayerProxy: what a person on the phone sees and does, one frame at a time, through the touch commands.
#include "control/PlayerProxy.h"

#include "athlete/AthleteBody.h"
#include "control/HumanController.h"
#include "control/TacticalController.h"
#include "platform/render/Camera.h"
#include "simulation/DodgeballGame.h"

#include <algorithm>
#include <cmath>

namespace Dodgeball {

namespace {

constexpr float DegreesToRadians = 3.14159265358979f / 180.0f;

using Athlete = DodgeballGame::Athlete;
using Ball = DodgeballGame::Ball;

bool ReadyToThrow(const DodgeballGame& game, const Athlete& a, float now) {
    const MatchRules& rules = game.Rules();
    return rules.ThrowingAllowed() && a.Held && rules.GetBallActivation(a.Held) && !a.QueuedBall &&
           a.ThrowUntil <= now && a.CatchUntil <= now && a.DodgeUntil <= now;
}

// A free ball on Blue's own side he may pick up: the same balls the computer's recovery would send someone to.
bool Fetchable(const DodgeballGame& game, const Ball& b) {
    if (b.Holder || b.Live || b.InFlight || b.Retriever) return false;
    const MatchRules& rules = game.Rules();
    if (!rules.CanRetrieveRushBall(TeamSide::Blue, b.Id)) return false;
    const glm::vec3 p = b.Position();
    if (!DodgeballGame::InRecoveryArea(p)) return false;
    const float d = game.Direction(TeamSide::Blue);
    return p.z * d < -0.03f || (rules.OpeningRush() && std::abs(p.z) < 0.35f);
}

const Ball* NearestFetchable(const DodgeballGame& game, const Athlete& a) {
    const Ball* best = nullptr;
    float bestD2 = 0.0f;
    const glm::vec3 p = a.Position();
    for (const Ball& b : game.Balls()) {
        if (!Fetchable(game, b)) continue;
        const glm::vec3 d = b.Position() - p;
        const float d2 = d.x * d.x + d.z * d.z;
        if (!best || d2 < bestD2) {
            best = &b;
            bestD2 = d2;
        }
    }
    return best;
}

} // namespace

// ---------------------------------------------------------------------------------------------------------------
// Kinds
// ---------------------------------------------------------------------------------------------------------------

PlayerProxy::Limits PlayerProxy::LimitsOf(Kind kind) {
    Limits l;
    switch (kind) {
    case Kind::Idle:
        break;
    case Kind::Novice:
        l.ReactionMinSeconds = 0.30f;
        l.ReactionMaxSeconds = 0.50f;
        l.AimNoiseDegrees = 10.0f;
        l.AimNoiseMaxDegrees = 22.0f;
        l.MissChance = 0.45f;
        l.LateChance = 0.30f;
        l.LateMaxSeconds = 0.30f;
        l.WrongSideChance = 0.30f;
        l.CatchShare = 0.4f;
        l.CatchLeadSeconds = 0.0f;
        l.LeadSeconds = 0.0f;
        l.ThrowDepthMetres = 7.0f;
        l.MaxHoldSeconds = 0.6f;
        l.Switches = false;
        break;
    case Kind::Skilled:
        l.ReactionMinSeconds = 0.18f;
        l.ReactionMaxSeconds = 0.28f;
        l.AimNoiseDegrees = 3.0f;
        l.AimNoiseMaxDegrees = 7.5f;
        l.MissChance = 0.12f;
        l.LateChance = 0.10f;
        l.LateMaxSeconds = 0.15f;
        l.WrongSideChance = 0.05f;
        l.CatchShare = 0.7f;
        l.CatchLeadSeconds = 0.22f;
        l.LeadSeconds = 0.12f;
        l.ThrowDepthMetres = 3.4f;
        l.MaxHoldSeconds = 0.0f;
        l.Switches = true;
        break;
    }
    return l;
}

std::string_view PlayerProxy::Name(Kind kind) {
    switch (kind) {
    case Kind::Idle:
        return "idle";
    case Kind::Novice:
        return "novice";
    case Kind::Skilled:
        return "skilled";
    }
    return "idle";
}

std::optional<PlayerProxy::Kind> PlayerProxy::Parse(std::string_view name) {
    for (Kind k : {Kind::Idle, Kind::Novice, Kind::Skilled})
        if (name == Name(k)) return k;
    return std::nullopt;
}

std::uint64_t PlayerProxy::SeedFor(std::uint64_t matchSeed) {
    // splitmix64 of the seed, so the proxy's stream shares nothing with the match's.
    std::uint64_t z = matchSeed + 0x9E3779B97F4A7C15ull;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

PlayerProxy::PlayerProxy(Kind kindValue, std::uint64_t seed)
    : kind(kindValue), limits(LimitsOf(kindValue)), random(seed) {}

float PlayerProxy::DrawReactionSeconds() {
    return random.Range(limits.ReactionMinSeconds, limits.ReactionMaxSeconds);
}

float PlayerProxy::DrawAimNoiseRadians() {
    if (!(limits.AimNoiseDegrees > 0.0f)) return 0.0f;
    // A sum of twelve uniforms less six: near enough normal with a spread of one, and made of nothing but
    // additions, so every build draws the same errors. Redrawn beyond the cut, where the hand never goes.
    for (;;) {
        float g = -6.0f;
        for (int i = 0; i < 12; ++i)
            g += random.Value();
        const float degrees = g * limits.AimNoiseDegrees;
        if (std::abs(degrees) <= limits.AimNoiseMaxDegrees) return degrees * DegreesToRadians;
    }
}

// ---------------------------------------------------------------------------------------------------------------
// One frame
// ---------------------------------------------------------------------------------------------------------------

void PlayerProxy::Forget() {
    targetSlot = -1;
    warned = false;
    answer = Answer::None;
    readySince = throwAt = -1.0f;
    goalAt = -1.0f;
    hasGoal = false;
    switchAt = -1.0f;
}

void PlayerProxy::Update(const DodgeballGame& game, TouchCommands& touch) {
    if (kind == Kind::Idle) {
        touch.Stick({0.0f, 0.0f});
        return;
    }
    const Athlete* me = game.ControlledAthlete();
    const MatchRules& rules = game.Rules();
    if (!me || !game.SessionAcceptsInput() || game.Paused || rules.Phase() != MatchPhase::Playing ||
        rules.BallResetPending() || !game.Alive(*me)) {
        // Nothing to play: his thumb rests, and the next look at the court starts afresh.
        touch.Stick({0.0f, 0.0f});
        Forget();
        attended = me;
        return;
    }
    if (me != attended) {
        // Another athlete under his thumb (switched, or his own went out): a fresh look.
        Forget();
        attended = me;
    }
    const float now = game.SimulationTime();
    Defend(game, touch, now);
    Attack(game, touch, now);
    Steer(game, touch, now);
    if (limits.Switches) MaybeSwitch(game, touch, now);
}

void PlayerProxy::Defend(const DodgeballGame& game, TouchCommands& touch, float now) {
    const Athlete& me = *game.ControlledAthlete();
    float screenX = 0.5f, seconds = 0.0f;
    const bool threat = HumanController::IncomingThreat(game, screenX, seconds);
    if (threat && !warned && answer == Answer::None) {
        // The warning lights up: one decision about this ball.
        warned = true;
        ThreatsSeen += 1;
        dueAt = now + seconds;
        const float reaction = DrawReactionSeconds();
        if (random.Value() < limits.MissChance) {
            ThreatsMissed += 1;
        } else {
            const bool catchIt = !me.Held && random.Value() < limits.CatchShare;
            answer = catchIt ? Answer::Catch : Answer::Dodge;
            answerAt = now + reaction;
            if (catchIt && limits.CatchLeadSeconds > 0.0f)
                answerAt = std::max(answerAt, dueAt - limits.CatchLeadSeconds);
            if (random.Value() < limits.LateChance) answerAt += random.Range(0.0f, limits.LateMaxSeconds);
            // Away from the ball: a ball warned on the left sends him right.
            side = screenX < 0.5f ? 1.0f : -1.0f;
            if (random.Value() < limits.WrongSideChance) side = -side;
        }
    }
    if (!threat) warned = false;
    if (answer == Answer::None || now < answerAt) return;
    if (answerAt > dueAt)
        ThreatsLate += 1;
    else
        ThreatsInTime += 1;
    if (answer == Answer::Catch)
        touch.CatchPress();
    else
        touch.DodgeSwipe(side);
    answer = Answer::None;
}

void PlayerProxy::Attack(const DodgeballGame& game, TouchCommands& touch, float now) {
    const Athlete& me = *game.ControlledAthlete();
    if (!ReadyToThrow(game, me, now)) {
        readySince = throwAt = -1.0f;
        return;
    }
    if (readySince < 0.0f) readySince = now;
    const float d = game.Direction(TeamSide::Blue);
    const float depth = -me.Position().z * d;
    const bool held = now - readySince >= limits.MaxHoldSeconds;
    if (!held && depth > limits.ThrowDepthMetres + 0.4f) return;
    if (throwAt < 0.0f) throwAt = now + DrawReactionSeconds();
    if (now < throwAt) return;
    throwAt = -1.0f;
    const Camera* camera = game.GameCamera();
    if (!camera) return;

    // His eye is on one opponent until that one is out (or, for a player who looks for empty hands, picks a
    // ball up); a new one is the nearest, of the empty-handed ones first when he looks for them.
    const auto& players = game.Players();
    const auto armed = [&](const Athlete& o) { return limits.PrefersEmptyHanded && static_cast<bool>(o.Held); };
    if (targetSlot < 0 || !game.Alive(players[static_cast<std::size_t>(targetSlot)]) ||
        armed(players[static_cast<std::size_t>(targetSlot)])) {
        targetSlot = -1;
        float best = 0.0f;
        for (const Athlete& o : players) {
            if (o.Team == me.Team || !game.Alive(o)) continue;
            const glm::vec3 off = o.Position() - me.Position();
            // Holding a ball counts as standing 100 m further off.
            const float d2 = off.x * off.x + off.z * off.z + (armed(o) ? 10000.0f : 0.0f);
            if (targetSlot < 0 || d2 < best) {
                targetSlot = o.Slot();
                best = d2;
            }
        }
    }
    if (targetSlot < 0) return;
    const Athlete& target = players[static_cast<std::size_t>(targetSlot)];
    const glm::vec3 aimAt = game.Figure(target).BodyWorldPosition() + limits.LeadSeconds * target.Velocity;
    const glm::vec3 from = camera->WorldToScreenPoint(game.Hand(me));
    const glm::vec3 to = camera->WorldToScreenPoint(aimAt);
    glm::vec2 stroke(to.x - from.x, to.y - from.y);
    const float length = glm::length(stroke);
    if (!(length > 1.0f) || from.z <= 0.0f || to.z <= 0.0f) return;
    stroke /= length;
    const float e = DrawAimNoiseRadians();
    const float c = std::cos(e), s = std::sin(e);
    stroke = {c * stroke.x - s * stroke.y, s * stroke.x + c * stroke.y};
    Strokes += 1;
    if (stroke.y < 0.5f) {
        // An opponent too far to the side to reach with an upward stroke: look for another one next time.
        StrokesImpossible += 1;
        targetSlot = -1;
        return;
    }
    touch.ThrowSwipe(stroke);
}

void PlayerProxy::Steer(const DodgeballGame& game, TouchCommands& touch, float now) {
    const Athlete& me = *game.ControlledAthlete();
    const float d = game.Direction(TeamSide::Blue);
    const glm::vec3 p = me.Position();
    if (now >= goalAt) {
        // A new look at the court: where to run until the next one.
        goalAt = now + DrawReactionSeconds();
        hasGoal = true;
        if (me.Held) {
            const bool active = game.Rules().GetBallActivation(me.Held);
            const float depth = active ? limits.ThrowDepthMetres : 4.2f;
            goalX = std::clamp(p.x, -3.5f, 3.5f);
            goalZ = -d * std::max(depth, 0.8f);
        } else if (const Ball* b = NearestFetchable(game, me)) {
            const glm::vec3 g = TacticalController::RecoveryDestination(game.State(), me, b->Position());
            goalX = g.x;
            goalZ = g.z;
        } else {
            goalX = me.Home.x;
            goalZ = me.Home.z;
        }
    }
    if (!hasGoal) {
        touch.Stick({0.0f, 0.0f});
        return;
    }
    const float wx = goalX - p.x, wz = goalZ - p.z;
    const float distance = std::sqrt(wx * wx + wz * wz);
    if (distance < 0.2f) {
        touch.Stick({0.0f, 0.0f});
        return;
    }
    // The stick's up is toward the opponents' half whichever end Blue plays.
    const float push = std::min(1.0f, distance / 0.6f);
    touch.Stick({wx * d / distance * push, wz * d / distance * push});
}

void PlayerProxy::MaybeSwitch(const DodgeballGame& game, TouchCommands& touch, float now) {
    const Athlete& me = *game.ControlledAthlete();
    bool teammateHolds = false;
    for (const Athlete& a : game.Players())
        if (a.Team == TeamSide::Blue && &a != &me && game.Alive(a) && a.Held && game.Rules().GetBallActivation(a.Held))
            teammateHolds = true;
    const bool want = !me.Held && answer == Answer::None && teammateHolds && !NearestFetchable(game, me);
    if (!want) {
        switchAt = -1.0f;
        return;
    }
    if (switchAt < 0.0f) switchAt = now + DrawReactionSeconds();
    if (now < switchAt) return;
    switchAt = -1.0f;
    touch.SwitchPress();
}

} // namespace Dodgeball
