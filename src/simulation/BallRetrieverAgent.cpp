// BallRetrieverAgent: a court-side retriever's figure, its walkways outside the court and its walk to a ball
// and back home. The game drives the fetch and the lob (GameRetrievers.cpp).
#include "simulation/BallRetrieverAgent.h"

#include "common/Court.h"
#include "common/Math.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace Dodgeball {

namespace {
// How far from its nearest walkway point a retriever still reaches a ball it cannot walk nearer to.
constexpr float PocketReach = 1.3f;
// How near the projected walkway point counts as standing on it; the pocket reach applies only
// from there.
constexpr float PocketArrival = 0.05f;
} // namespace

std::unique_ptr<BallRetrieverAgent> BallRetrieverAgent::Create(TeamSide team, int side, int direction,
                                                               MatchState::Retriever& record) {
    const int d = direction < 0 ? -1 : 1;
    const glm::vec3 home(side < 0 ? -LaneClearance : LaneClearance, 0.0f,
                         -Court::Retrievers::HomeDepth * static_cast<float>(d));
    const int number = side < 0 ? 31 : 32;
    auto agent = std::make_unique<BallRetrieverAgent>();
    AthleteBody& body = agent->body;
    body = AthleteBody(team, number, home);
    // Turned along its lane and smaller than the athletes.
    body.SetRootRotation(Math::LookRotation({0.0f, 0.0f, static_cast<float>(d)}));
    body.SetRootScale(glm::vec3(0.78f));
    agent->Avatar = &body;
    agent->Team = team;
    agent->home = home;
    agent->record = &record;
    // Overwrites whatever the record held, so a captured position or holding flag has to be put
    // back after Create.
    record = {home, false};
    agent->laneSide = side < 0 ? -1 : 1;
    agent->playingDirection = d;
    body.SetSelected(false);
    body.SetHolding(false);
    body.ResetPose();
    return agent;
}

// Makes no Safe check: from a point outside the walkways, Advance refuses each step that does not
// land back inside them.
void BallRetrieverAgent::Place(glm::vec3 point) {
    record->Position = point;
    Avatar->SetRootPosition(point);
}

glm::vec3 BallRetrieverAgent::Position() const {
    return record->Position;
}

glm::vec3 BallRetrieverAgent::HandWorldPosition() const {
    return Avatar ? Avatar->HandWorldPosition() : Position() + glm::vec3(0.0f, 1.0f, 0.0f);
}

float BallRetrieverAgent::PlanarDistance(glm::vec3 a, glm::vec3 b) {
    const float dx = a.x - b.x, dz = a.z - b.z;
    return std::sqrt(dx * dx + dz * dz);
}

// Depth is z along the playing direction: 0 at the centre line, more negative toward the team's
// own end. With direction 1, (5.5, 0, -3) passes as lane and (2, 0, -10) as corridor, but (2, 0,
// -3) fails. The limit of 0.6799 is a hair looser than the 0.68 in Advance, so rounding at the
// edge does not block a step.
bool BallRetrieverAgent::Safe(glm::vec3 p) const {
    const float depth = p.z * static_cast<float>(playingDirection);
    return depth <= -0.6799f && (std::abs(p.x) >= 5.2499f || depth <= -9.6499f);
}

glm::vec3 BallRetrieverAgent::ProjectTarget(glm::vec3 target) const {
    const float d = static_cast<float>(playingDirection);
    const float z = std::min(target.z * d, -CenterClearance);
    if (std::abs(target.x) >= LaneClearance || z <= -BackClearance) return {target.x, home.y, z * d};
    // Balls on or over the end line's inner edge are fetched from the corridor behind it.
    if (z < -Court::InnerHalfLength) return {target.x, home.y, -BackClearance * d};
    // A ball near the middle line goes to the retriever's own lane, so a tiny change in x cannot
    // flip the side.
    const float sign = std::abs(target.x) < 0.01f ? static_cast<float>(laneSide) : (target.x < 0.0f ? -1.0f : 1.0f);
    return {LaneClearance * sign, home.y, z * d};
}

// Routes around the court, never across it. From (6, 0, -3) to (-6, 0, -3) with direction 1, it
// goes back down the lane, crosses at its current z once depth reaches -9.9499, then heads
// straight for the goal when x passes -5.2499.
glm::vec3 BallRetrieverAgent::NextWaypoint(glm::vec3 current, glm::vec3 goal) const {
    const float d = static_cast<float>(playingDirection);
    const float b = -CornerClearance * d;
    const bool inCorridor = current.z * d <= -9.9499f;
    const bool currentLane = std::abs(current.x) >= 5.2499f;
    if (currentLane && std::abs(goal.x) >= 5.2499f && (current.x < 0.0f) == (goal.x < 0.0f)) return goal;
    if (currentLane && !inCorridor) return {current.x, home.y, b};
    if (current.z * d <= -9.6499f && goal.z * d <= -9.6499f) return goal;
    if (inCorridor) return {goal.x, home.y, current.z};
    return {current.x, home.y, b};
}

bool BallRetrieverAgent::MoveTo(glm::vec3 target, float dt) {
    // For a target across the centre line the figure idles and never reports arrival.
    if (target.z * static_cast<float>(playingDirection) > 0.0f) {
        Animate(glm::vec3(0.0f), dt, 0.0f);
        return false;
    }
    if (Advance(target, dt, PickupReach)) return true;
    const glm::vec3 goal = ProjectTarget(target);
    return PlanarDistance(Position(), goal) <= PocketArrival && PlanarDistance(Position(), target) <= PocketReach;
}

void BallRetrieverAgent::ReturnHome(float dt) {
    Advance(home, dt, HomeReach);
}

bool BallRetrieverAgent::Advance(glm::vec3 target, float dt, float reach) {
    const glm::vec3 current = Position();
    const float distance = PlanarDistance(current, target);
    // Caps one step at 0.1 s, or 0.245 m at full speed; a negative time becomes zero, which
    // returns below before the division by dt.
    dt = std::clamp(dt, 0.0f, 0.1f);
    if (distance <= reach) {
        Animate(glm::vec3(0.0f), dt, PickupLoad(target, reach));
        return true;
    }
    if (dt == 0.0f || !Avatar) return false;
    const glm::vec3 goal = ProjectTarget(target);
    const glm::vec3 w = NextWaypoint(current, goal);
    const float d = static_cast<float>(playingDirection);
    glm::vec3 next = current;
    const float dx = w.x - current.x, dz = w.z - current.z;
    const float len = std::sqrt(dx * dx + dz * dz);
    if (len > 0.0f) {
        float speed = MoveSpeed;
        // Slows only when walking toward the centre line: 1.95 m/s at depth -1.68, down to 0.35 at
        // -0.68.
        if (dz * d > 0.0f) {
            const float slow = 0.35f + 1.6f * std::max(0.0f, -0.68f - current.z * d);
            if (slow <= MoveSpeed) speed = slow;
        }
        const float s = dt * speed;
        if (len > s) {
            next.x += dx / len * s;
            next.z += dz / len * s;
        } else {
            // Lands exactly on the waypoint instead of overshooting, so the next call can choose
            // the following leg.
            next.x = w.x;
            next.z = w.z;
        }
    }
    next.y = home.y;
    // An unsafe step is dropped whole, leaving record and figure where they were.
    if (!Safe(next)) {
        Animate(glm::vec3(0.0f), dt, 0.0f);
        return false;
    }
    record->Position = next;
    Avatar->SetRootPosition(next);
    Animate((next - current) / dt, dt, PickupLoad(target, reach));
    return PlanarDistance(next, target) <= reach;
}

float BallRetrieverAgent::PickupLoad(glm::vec3 target, float reach) const {
    // The reach tells a fetch from the walk home, so callers must pass PickupReach itself. The
    // load grows from 0 at 1.25 m through 0.07 at 1.075 m to 0.14 at 0.9 m.
    if (reach != PickupReach || record->Holding) return 0.0f;
    return 0.14f * std::clamp((1.25f - PlanarDistance(Position(), target)) / 0.35f, 0.0f, 1.0f);
}

void BallRetrieverAgent::Animate(glm::vec3 velocity, float dt, float pickupLoad) {
    // Written as a negation so that a NaN time is turned away too.
    if (!(dt > 0.0f) || !Avatar) return;
    Avatar->SimulationDeltaTime = dt;
    Avatar->Animate(velocity, 0.0f, pickupLoad, 0.0f);
}

void BallRetrieverAgent::SetHolding(bool value) {
    record->Holding = value;
    if (Avatar) Avatar->SetHolding(value);
}

} // namespace Dodgeball
