/*
 * Moves two feet so that each one either holds its world position or swings along a raised arc to
 * a landing point. Each Step call first checks for a jump of the root, then advances swings
 * already under way, and last decides whether a new one starts. Landing supplies the target both
 * when a swing begins and while it is being corrected. The feet, nextFoot, wasMoving and the
 * previous root pose carry over between calls, so Step has to run in frame order.
 */
#include "athlete/AthleteGait.h"

#include "common/Athletics.h"
#include "common/Math.h"

#include <algorithm>
#include <cmath>

namespace Dodgeball {

namespace {

float Smootherstep(float c) {
    return std::clamp(c * c * c * (c * (6.0f * c - 15.0f) + 10.0f), 0.0f, 1.0f);
}

} // namespace

void AthleteGait::Initialize(Foot& foot, glm::vec3 position) {
    foot.position = position;
    foot.liftOff = position;
    foot.landing = position;
    foot.planted = true;
    foot.swingPitch = 0.0f;
    foot.age = 0.0f;
}

// The rest offsets are added without applying rootRotation, so they must already be turned to
// world axes.
void AthleteGait::Reset(glm::vec3 rootPosition, glm::quat rootRotation, glm::vec3 leftRestOffset,
                        glm::vec3 rightRestOffset) {
    Initialize(left, rootPosition + leftRestOffset);
    Initialize(right, rootPosition + rightRestOffset);
    previousRoot = rootPosition;
    previousRotation = rootRotation;
    nextFoot = 0;
    initialized = true;
    wasMoving = false;
}

float AthleteGait::SupportSide() const {
    if (left.planted && !right.planted) return -1.0f;
    if (right.planted && !left.planted) return 1.0f;
    return 0.0f;
}

// Leads the goal by the distance covered in remaining + lead seconds, capped at 1.25 m: at 6 m/s
// and 0.25 s the 1.5 m offset shrinks to 1.25 m. Height comes from the goal alone.
glm::vec3 AthleteGait::Landing(glm::vec3 goal, glm::vec3 velocity, float remaining, float lead) {
    const float t = remaining + lead;
    glm::vec3 o = velocity * t;
    const float oo = glm::dot(o, o);
    if (oo > 1.5625f) o *= 1.25f / std::sqrt(oo);
    return {goal.x + o.x, goal.y, goal.z + o.z};
}

// Near standstill, error in any horizontal direction counts. Above 0.12 m/s it is just the lag
// along the travel direction, so a foot ahead of its goal scores 0 and is left to be overtaken.
float AthleteGait::StepError(glm::vec3 footPosition, glm::vec3 goal, glm::vec3 velocity) {
    glm::vec3 g = goal - footPosition;
    g.y = 0.0f;
    const float vv = glm::dot(velocity, velocity);
    if (vv <= 0.0144f) return glm::length(g);
    return std::max(glm::dot(g, velocity / std::sqrt(vv)), 0.0f);
}

// Looks at least 0.026 s ahead, with the hip lowered by the whole budget, so a step starts before
// the leg runs out. The 2% margin keeps the leg short of full stretch.
bool AthleteGait::ContactWillOverreach(const Foot& foot, glm::vec3 hip, float reach, float budget, glm::vec3 velocity,
                                       float dt) {
    if (!foot.planted) return false;
    const float a = std::max(dt, 0.026f);
    const glm::vec3 predicted = hip + velocity * a - glm::vec3(0.0f, budget, 0.0f);
    const glm::vec3 d = predicted - foot.position;
    const float limit = 0.98f * reach;
    return glm::dot(d, d) > limit * limit;
}

void AthleteGait::BeginStep(Foot& foot, glm::vec3 goal, glm::vec3 velocity, float speed, bool dodging, float bodySize,
                            bool urgent) {
    foot.planted = false;
    foot.age = 0.0f;
    foot.liftOff = foot.position;
    const float a = std::clamp(speed / RunSpeed, 0.0f, 1.0f);
    // Faster movement shortens the swing, from 0.26 s down to 0.175 s at RunSpeed; the caps below
    // can only shorten it further.
    float d = 0.26f - 0.085f * a;
    if (dodging) d = std::min(d, 0.145f);
    if (urgent) d = std::min(d, 0.15f);
    // Limits root travel during one swing to 0.68 body sizes: at size 1 and 4 m/s that is 0.17 s.
    // The speed test also keeps the divisor away from zero.
    if (speed > MovingSpeed) d = std::min(d, 0.68f * bodySize / speed);
    float liftHeight;
    if (speed < MovingSpeed) {
        foot.duration = 0.17f;
        liftHeight = 0.055f;
    } else {
        foot.duration = d;
        liftHeight = 0.09f + 0.09f * a;
    }
    if (dodging) liftHeight = std::min(liftHeight, 0.115f);
    foot.lift = liftHeight * bodySize;
    foot.landing = Landing(goal, velocity, foot.duration, 0.075f);
}

void AthleteGait::Advance(Foot& foot, glm::vec3 goal, glm::vec3 velocity, glm::quat rootRotation, float dt) {
    if (foot.planted) {
        foot.swingPitch = 0.0f;
        return;
    }
    foot.age += dt;
    const float c = foot.duration > 0.0f ? std::clamp(foot.age / foot.duration, 0.0f, 1.0f) : 1.0f;
    // The landing follows changes of velocity early in the swing, then freezes for the last 28% so
    // the foot doesn't slide as it comes down. The exponential factor makes the chase largely
    // independent of frame rate.
    if (c < 0.72f) {
        const glm::vec3 target = Landing(goal, velocity, foot.duration * (1.0f - c), 0.075f);
        const float k = std::clamp(1.0f - std::exp(-20.0f * dt), 0.0f, 1.0f);
        foot.landing += (target - foot.landing) * k;
    }
    const float e = Smootherstep(c);
    foot.position = foot.liftOff + (foot.landing - foot.liftOff) * e;
    foot.position.y += std::sin(Math::Pi * c) * foot.lift;
    const float vv = glm::dot(velocity, velocity);
    if (vv < 0.001f) {
        foot.swingPitch = 0.0f;
    } else {
        const glm::vec3 forward = rootRotation * glm::vec3(0.0f, 0.0f, 1.0f);
        foot.swingPitch = -12.0f * std::sin(Math::Pi * c) * glm::dot(forward, velocity / std::sqrt(vv));
    }
    if (c >= 1.0f) {
        // Snaps to the exact landing, since the sine at Pi may leave a tiny height in floating
        // point.
        foot.position = foot.landing;
        foot.planted = true;
        foot.swingPitch = 0.0f;
    }
}

void AthleteGait::Step(bool dodging, glm::vec3 rootPosition, glm::quat rootRotation, glm::vec3 velocity, float dt,
                       glm::vec3 leftRestOffset, glm::vec3 rightRestOffset, glm::vec3 leftHip, float leftReach,
                       glm::vec3 rightHip, float rightReach, float pelvisDropBudget) {
    bool teleport = !initialized;
    if (!teleport) {
        const glm::vec3 moved = rootPosition - previousRoot;
        if (glm::dot(moved, moved) > TeleportDistanceSquared) teleport = true;
        // A quaternion and its negative are the same rotation, hence the absolute value. Nearly
        // equal rotations skip the acos, and min keeps rounding from pushing its argument above 1.
        const float dot = std::abs(glm::dot(rootRotation, previousRotation));
        if (!teleport && dot <= 0.999999f) {
            const float degrees = 2.0f * std::acos(std::min(dot, 1.0f)) * Math::Rad2Deg;
            if (degrees > TeleportTurnDegrees) teleport = true;
        }
    }
    if (teleport) Reset(rootPosition, rootRotation, leftRestOffset, rightRestOffset);
    previousRoot = rootPosition;
    previousRotation = rootRotation;

    const glm::vec3 v(velocity.x, 0.0f, velocity.z);
    const float speed = glm::length(v);
    const bool moving = speed > MovingSpeed;
    const glm::vec3 leftGoal = rootPosition + leftRestOffset;
    const glm::vec3 rightGoal = rootPosition + rightRestOffset;
    // False just on the first moving frame after idling, which lets a step start without waiting
    // for the error threshold. It has to be read before wasMoving is overwritten.
    const bool allowIdleChoice = !moving || wasMoving;
    wasMoving = moving;
    // Body size is taken from the rest heights: 0.17 m on each side gives 1. The 0.3 floor keeps
    // step lengths and thresholds from collapsing.
    const float s = std::max((std::abs(leftRestOffset.y) + std::abs(rightRestOffset.y)) / 0.34f, 0.3f);

    Advance(left, leftGoal, v, rootRotation, dt);
    Advance(right, rightGoal, v, rootRotation, dt);
    if (dt <= 0.0f) return;

    // Overreach is tested before the both-planted check, so an urgent step may start while the
    // other foot is still in the air.
    if (ContactWillOverreach(left, leftHip, leftReach, pelvisDropBudget, v, dt)) {
        BeginStep(left, leftGoal, v, speed, dodging, s, true);
        nextFoot = 1;
    }
    if (ContactWillOverreach(right, rightHip, rightReach, pelvisDropBudget, v, dt)) {
        BeginStep(right, rightGoal, v, speed, dodging, s, true);
        nextFoot = 0;
    }
    if (!left.planted || !right.planted) return;

    int chosen = nextFoot;
    if (allowIdleChoice) {
        const float eL = StepError(left.position, leftGoal, v);
        const float eR = StepError(right.position, rightGoal, v);
        const float m = moving ? s * 0.1f : s * 0.085f;
        if (std::max(eL, eR) < m) return;
        const float own = chosen == 0 ? eL : eR;
        // The larger error has reached m, so if the chosen foot is below it the other one needs
        // the step. With m = 0.1, errors of 0.03 left and 0.15 right swap a left turn to the right
        // foot.
        if (own < m) chosen = 1 - chosen;
    }
    if (chosen == 0) {
        BeginStep(left, leftGoal, v, speed, dodging, s, false);
    } else {
        BeginStep(right, rightGoal, v, speed, dodging, s, false);
    }
    nextFoot = 1 - chosen;
}

} // namespace Dodgeball
