// DodgeballGame movement: Move with teammate spacing and the court clamp, the line-fault test on the planted
// soles, and the small geometric helpers the ball simulation shares (segment distance, forgetting, entry walk).
#include "athlete/AthleteBody.h"
#include "common/Athletics.h"
#include "common/Court.h"
#include "simulation/DodgeballGame.h"
#include "simulation/MatchQueries.h"

#include <algorithm>
#include <cmath>

namespace Dodgeball {

namespace {
// Farther than any sole point of a standing, running or dodging athlete lies from its root (legs about 0.9 m).
constexpr float SoleReachMetres = 1.3f;
} // namespace

void DodgeballGame::Move(Athlete& athlete, glm::vec3 direction, float delta) {
    if (!Alive(athlete) || state.Rules.Phase() != MatchPhase::Playing) return;
    const float f = athlete.QueuedBall ? 0.55f : 1.0f;
    const glm::vec3 p = athlete.Position();
    float x = p.x + direction.x * RunSpeed * delta * f;
    float z = p.z + direction.z * RunSpeed * delta * f;
    const float s = std::min(8.0f * delta, 1.0f);
    for (const Athlete& other : state.Athletes) {
        if (&other == &athlete || other.Team != athlete.Team || !Alive(other)) continue;
        const glm::vec3 o = other.Position();
        const float dx = x - o.x, dz = z - o.z;
        const float d = std::sqrt(dx * dx + dz * dz);
        if (d > 0.001f && d < 0.72f) {
            const float push = (0.72f - d) * s / d;
            x += dx * push;
            z += dz * push;
        }
    }
    x = std::clamp(x, -Court::ClampHalfWidth, Court::ClampHalfWidth);
    z = std::clamp(z, -Court::ClampHalfLength, Court::ClampHalfLength);
    PlaceAthlete(athlete, {x, 0.0f, z});
}

namespace {

// The part of a push an athlete at p can take: no component that carries the root into the margin along a line
// it could fault on (side lines, its own back line, the centre line) or out of the clamp area. Components away
// from the lines always pass.
glm::vec2 SafePush(glm::vec3 p, glm::vec2 push, float direction, float margin) {
    const float sideLimit = std::min(Court::InnerHalfWidth - margin, Court::ClampHalfWidth);
    const float x = p.x + push.x;
    if (std::abs(x) > sideLimit && std::abs(x) > std::abs(p.x)) push.x = 0.0f;
    // Depth into the own half: positive, from the centre line to the back line.
    const float depth = -p.z * direction;
    const float newDepth = -(p.z + push.y) * direction;
    const float nearest = Court::CentreLineHalfWidth + margin;
    const float farthest = std::min(Court::InnerHalfLength - margin, Court::ClampHalfLength);
    if ((newDepth < nearest && newDepth < depth) || (newDepth > farthest && newDepth > depth)) push.y = 0.0f;
    return push;
}

} // namespace

void DodgeballGame::SeparateTeammates(float delta) {
    if (state.Rules.Phase() != MatchPhase::Playing || state.Rules.OpeningRush() || !(delta > 0.0f)) return;
    const float share = std::min(SeparationRate * delta, 1.0f);
    for (std::size_t i = 0; i < state.Athletes.size(); ++i) {
        Athlete& a = state.Athletes[i];
        if (!Alive(a)) continue;
        for (std::size_t j = i + 1; j < state.Athletes.size(); ++j) {
            Athlete& b = state.Athletes[j];
            if (b.Team != a.Team || !Alive(b)) continue;
            const bool aFree = state.Now >= a.CatchUntil, bFree = state.Now >= b.CatchUntil;
            if (!aFree && !bFree) continue;
            const glm::vec3 pa = a.Position(), pb = b.Position();
            glm::vec2 away{pa.x - pb.x, pa.z - pb.z};
            const float d = std::sqrt(away.x * away.x + away.y * away.y);
            if (d >= TeammateSpacingMetres) continue;
            // Two roots on the same spot part sideways, the lower index to the left, so runs stay reproducible.
            away = d > 0.0001f ? away / d : glm::vec2(-1.0f, 0.0f);
            // Eased toward the spacing, but never left inside each other: two athletes running into each other close
            // faster than any easing.
            const float amount = std::max((TeammateSpacingMetres - d) * share, TeammateMinimumMetres - d);
            const float aShare = aFree && bFree ? 0.5f : (aFree ? 1.0f : 0.0f);
            const float direction = Direction(a.Team);
            glm::vec2 pushA = SafePush(pa, away * (amount * aShare), direction, SeparationLineMarginMetres);
            glm::vec2 pushB = SafePush(pb, -away * (amount * (1.0f - aShare)), direction, SeparationLineMarginMetres);
            // What a line held back, the other one takes if he may move.
            const float left = amount - glm::dot(pushA - pushB, away);
            if (left > 0.0001f && bFree)
                pushB += SafePush(pb + glm::vec3(pushB.x, 0.0f, pushB.y), -away * left, direction,
                                  SeparationLineMarginMetres);
            const float stillLeft = amount - glm::dot(pushA - pushB, away);
            if (stillLeft > 0.0001f && aFree)
                pushA += SafePush(pa + glm::vec3(pushA.x, 0.0f, pushA.y), away * stillLeft, direction,
                                  SeparationLineMarginMetres);
            if (pushA.x != 0.0f || pushA.y != 0.0f) PlaceAthlete(a, {pa.x + pushA.x, 0.0f, pa.z + pushA.y});
            if (pushB.x != 0.0f || pushB.y != 0.0f) PlaceAthlete(b, {pb.x + pushB.x, 0.0f, pb.z + pushB.y});
        }
    }
}

glm::vec3 DodgeballGame::ReturnSpot(const Athlete& athlete) const {
    const float z = -Court::ReturnDepth * Direction(athlete.Team);
    const float limit = Court::InnerHalfWidth - SeparationLineMarginMetres;
    constexpr float StepMetres = 0.7f;
    for (int k = 0; k < 16; ++k) {
        // 0, +1, -1, +2, -2 ... steps from home.
        const int steps = (k + 1) / 2; // whole steps out from home
        const float offset = static_cast<float>(steps) * (k % 2 == 1 ? StepMetres : -StepMetres);
        const float x = athlete.Home.x + offset;
        if (std::abs(x) > limit) continue;
        bool free = true;
        for (const Athlete& other : state.Athletes) {
            if (&other == &athlete || other.Team != athlete.Team || !Alive(other)) continue;
            const glm::vec3 o = other.Position();
            if ((o.x - x) * (o.x - x) + (o.z - z) * (o.z - z) < TeammateSpacingMetres * TeammateSpacingMetres) {
                free = false;
                break;
            }
        }
        if (free) return {x, 0.0f, z};
    }
    return {athlete.Home.x, 0.0f, z};
}

bool DodgeballGame::GroundContactOutside(glm::vec3 foot, TeamSide team, bool center) const {
    if (foot.y > 0.04f) return false;
    const float depth = foot.z * Direction(team);
    if (center) return depth >= -Court::CentreLineHalfWidth;
    return std::abs(foot.x) >= Court::InnerHalfWidth || depth <= -Court::InnerHalfLength;
}

void DodgeballGame::CheckBoundary(Athlete& athlete) {
    if (!Alive(athlete) || state.Now < state.IngressUntil) return;
    bool rushRetrieval = false;
    if (state.Rules.OpeningRush()) {
        const glm::vec3 p = athlete.Position();
        for (const Ball& b : state.Balls) {
            if (!state.Rules.CanRetrieveRushBall(athlete.Team, b.Id) || state.Rules.GetBallActivation(b.Id)) continue;
            if (b.Holder == athlete.Slot()) {
                rushRetrieval = true;
                break;
            }
            const glm::vec3 bp = b.Position();
            const glm::vec3 d = bp - p;
            if (!b.Holder && std::abs(bp.z) < Court::RushCentreHalfDepth && glm::dot(d, d) < 1.5f) {
                rushRetrieval = true;
                break;
            }
        }
    }
    // Soles stay within a stride of the root: an athlete this far from every line it could fault on cannot touch
    // one, and the sole copy is the dearest part of the test.
    {
        const glm::vec3 p = athlete.Position();
        const float depth = -p.z * Direction(athlete.Team);
        const float margin = SoleReachMetres * Figure(athlete).RootScale().x;
        if (std::abs(p.x) < Court::InnerHalfWidth - margin && depth > Court::CentreLineHalfWidth + margin &&
            depth < Court::InnerHalfLength - margin)
            return;
    }
    const int n = Figure(athlete).CopyGroundContactPoints(groundContacts.data(), groundContacts.size(), 0.04f);
    if (n <= 0) return;
    bool outer = false, centre = false;
    for (int i = 0; i < n; ++i) {
        outer = outer || GroundContactOutside(groundContacts[i], athlete.Team, false);
        centre = centre || GroundContactOutside(groundContacts[i], athlete.Team, true);
    }
    bool fault = false;
    if (outer) {
        fault = state.Rules.IsBoundaryFault(athlete.Team, athlete.Index, false, false);
        if (!fault && centre) fault = state.Rules.IsBoundaryFault(athlete.Team, athlete.Index, true, rushRetrieval);
    } else if (centre) {
        fault = state.Rules.IsBoundaryFault(athlete.Team, athlete.Index, true, rushRetrieval);
    }
    if (!fault) return;
    QueueEliminationReason(athlete, LineContactOut);
    if (!HasBoundaryFault(athlete)) LineFaults += 1;
    (athlete.Team == TeamSide::Blue ? state.BoundaryBlueOut : state.BoundaryCoralOut) |= 1 << athlete.Index;
    if (&athlete == ControlledAthlete()) Say(LineContactOut, 1.6f);
}

bool DodgeballGame::HasBoundaryFault(const Athlete& athlete) const {
    return BoundaryFault(state, athlete);
}

// Projects p onto the line and clamps t to the ends. For a = (0,0,0), b = (2,0,0), p = (3,0,0), t
// is 1.5, clamped to 1, and the distance is 1. A segment of almost no length is treated as the
// point a.
float DodgeballGame::DistanceToSegment(glm::vec3 p, glm::vec3 a, glm::vec3 b) {
    const glm::vec3 d = b - a;
    const float len2 = glm::dot(d, d);
    const float t = len2 > 0.00001f ? std::clamp(glm::dot(p - a, d) / len2, 0.0f, 1.0f) : 0.0f;
    return glm::length(p - (a + d * t));
}

void DodgeballGame::ForgetOldContacts(Athlete& athlete) {
    for (Ball& b : state.Balls) {
        b.RemovePending(athlete);
        if (b.DisarmedPlayer == athlete.Slot()) b.DisarmedPlayer = nullptr;
    }
}

bool DodgeballGame::AllPlayersEntered() const {
    for (const Athlete& a : state.Athletes)
        if (Alive(a) && a.Position().z * Direction(a.Team) < -Court::EntryDepth) return false;
    return true;
}

} // namespace Dodgeball
