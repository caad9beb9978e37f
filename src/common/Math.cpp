/*
 * Supplies the rotation, vector, angle and scalar helpers for the game's motion code. Public
 * angles are in degrees and are converted to radians only around the trigonometric calls.
 * Degenerate input, such as a zero-length axis or direction, gives a neutral result instead of a
 * division by zero. The functions keep no state and build on each other: the clamped forms limit t
 * and pass it on, and the angle helpers rest on Repeat.
 */
#include "common/Math.h"

#include <algorithm>
#include <cmath>

namespace Dodgeball {

namespace {

float WrapDegrees360(float degrees) {
    // fmod keeps the sign of its input, so -30 stays -30 here and becomes 330 on the next line.
    float r = std::fmod(degrees, 360.0f);
    if (r < 0.0f) r += 360.0f;
    // fmod of a tiny negative value can round up to exactly 360.
    return r >= 360.0f ? 0.0f : r;
}

// Rotation whose matrix has the given orthonormal columns (right, up, forward).
glm::quat FromBasis(glm::vec3 x, glm::vec3 y, glm::vec3 z) {
    return glm::normalize(glm::quat_cast(glm::mat3(x, y, z)));
}

} // namespace

glm::quat Math::AngleAxis(float degrees, glm::vec3 axis) {
    const float len = glm::length(axis);
    // Written as a negated test so that a NaN length also ends in the identity.
    if (!(len > Epsilon)) return Identity();
    return glm::angleAxis(degrees * Deg2Rad, axis / len);
}

glm::quat Math::Euler(float x, float y, float z) {
    // The rightmost turn acts first: roll about z, then pitch about x, then yaw about y.
    return AngleAxis(y, Up()) * AngleAxis(x, Right()) * AngleAxis(z, Forward());
}

glm::vec3 Math::EulerAngles(glm::quat q) {
    // For R = Ry * Rx * Rz: row 1, column 2 is -sin x; (row 0, col 2) and (row 2, col 2) give y;
    // (row 1, col 0) and (row 1, col 1) give z. glm indexes m[column][row].
    const glm::mat3 m = glm::mat3_cast(glm::normalize(q));
    // Rounding can push the element just past 1, where asin would return NaN.
    const float sx = std::clamp(-m[2][1], -1.0f, 1.0f);
    float x, y, z;
    if (std::abs(sx) < 0.99999f) {
        x = std::asin(sx);
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {
        // Gimbal lock: only y - z (x = +90) or y + z (x = -90) is defined; put it all in y.
        x = sx > 0.0f ? Pi / 2.0f : -Pi / 2.0f;
        z = 0.0f;
        y = sx > 0.0f ? std::atan2(m[1][0], m[0][0]) : std::atan2(-m[1][0], m[0][0]);
    }
    return {WrapDegrees360(x * Rad2Deg), WrapDegrees360(y * Rad2Deg), WrapDegrees360(z * Rad2Deg)};
}

glm::quat Math::LookRotation(glm::vec3 forward, glm::vec3 up) {
    const glm::vec3 z = Normalize(forward);
    if (z == glm::vec3(0.0f)) return Identity();
    glm::vec3 x = glm::cross(up, z);
    const float xLen = glm::length(x);
    // With up parallel to forward there is no right axis to build, so the shortest turn from the
    // forward axis is used and the roll is left to it.
    if (!(xLen > Epsilon)) return FromToRotation(Forward(), z);
    x /= xLen;
    const glm::vec3 y = glm::cross(z, x);
    return FromBasis(x, y, z);
}

glm::quat Math::FromToRotation(glm::vec3 a, glm::vec3 b) {
    const glm::vec3 u = Normalize(a);
    const glm::vec3 v = Normalize(b);
    if (u == glm::vec3(0.0f) || v == glm::vec3(0.0f)) return Identity();
    const float d = glm::dot(u, v);
    if (d >= 1.0f - 1e-6f) return Identity();
    if (d <= -1.0f + 1e-6f) {
        // Opposite vectors have a zero cross product, and any perpendicular axis will do. Up is
        // tried first; if u itself points up or down its projection vanishes, and right takes
        // over.
        glm::vec3 axis = ProjectOnPlane(Up(), u);
        if (glm::length(axis) < 1e-3f) axis = ProjectOnPlane(Right(), u);
        axis = glm::normalize(axis);
        // A zero w is a half turn, since the cosine of half of 180 degrees is 0.
        return {0.0f, axis.x, axis.y, axis.z};
    }
    // Half-way quaternion: (1 + cos, sin * axis) normalised is the rotation by the full angle.
    const glm::vec3 c = glm::cross(u, v);
    return glm::normalize(glm::quat(1.0f + d, c.x, c.y, c.z));
}

glm::quat Math::Slerp(glm::quat a, glm::quat b, float t) {
    return SlerpUnclamped(a, b, Clamp01(t));
}

glm::quat Math::SlerpUnclamped(glm::quat a, glm::quat b, float t) {
    float cosTheta = glm::dot(a, b);
    // q and -q are the same rotation; flipping one makes the blend take the shorter way round.
    if (cosTheta < 0.0f) {
        b = -b;
        cosTheta = -cosTheta;
    }
    // For nearly equal rotations sin(angle) approaches 0 and the weights below would divide by it,
    // so a normalised linear blend stands in.
    if (cosTheta > 1.0f - 1e-6f)
        return glm::normalize(
            glm::quat(glm::mix(a.w, b.w, t), glm::mix(a.x, b.x, t), glm::mix(a.y, b.y, t), glm::mix(a.z, b.z, t)));
    const float angle = std::acos(cosTheta);
    const float s = std::sin(angle);
    const float wa = std::sin((1.0f - t) * angle) / s;
    const float wb = std::sin(t * angle) / s;
    return glm::normalize(a * wa + b * wb);
}

glm::quat Math::RotateTowards(glm::quat from, glm::quat to, float maxDegrees) {
    const float angle = Angle(from, to);
    // Angle reports exactly 0 for nearly equal rotations, which would otherwise be the divisor
    // below. A step of 10 degrees out of 40 gives t = 0.25.
    if (angle <= 0.0f) return to;
    return SlerpUnclamped(from, to, std::min(1.0f, maxDegrees / angle));
}

float Math::Angle(glm::quat a, glm::quat b) {
    const float d = std::min(std::abs(glm::dot(glm::normalize(a), glm::normalize(b))), 1.0f);
    // Rounding leaves tiny angles for identical rotations; report those as exactly 0.
    return d > 1.0f - 1e-6f ? 0.0f : 2.0f * std::acos(d) * Rad2Deg;
}

glm::vec3 Math::Normalize(glm::vec3 v) {
    const float len = glm::length(v);
    return len > Epsilon ? v / len : glm::vec3(0.0f);
}

glm::vec2 Math::Normalize(glm::vec2 v) {
    const float len = glm::length(v);
    return len > Epsilon ? v / len : glm::vec2(0.0f);
}

float Math::Angle(glm::vec3 from, glm::vec3 to) {
    const float denom = std::sqrt(glm::dot(from, from) * glm::dot(to, to));
    if (!(denom > 1e-15f)) return 0.0f;
    return std::acos(std::clamp(glm::dot(from, to) / denom, -1.0f, 1.0f)) * Rad2Deg;
}

float Math::SignedAngle(glm::vec3 from, glm::vec3 to, glm::vec3 axis) {
    const float unsignedAngle = Angle(from, to);
    // The sign is that of the turn about the axis; when the cross product has no part along it, as
    // for opposite vectors, the angle stays positive.
    return glm::dot(axis, glm::cross(from, to)) < 0.0f ? -unsignedAngle : unsignedAngle;
}

glm::vec3 Math::Project(glm::vec3 v, glm::vec3 onNormal) {
    const float sq = glm::dot(onNormal, onNormal);
    if (!(sq > Epsilon * Epsilon)) return glm::vec3(0.0f);
    return onNormal * (glm::dot(v, onNormal) / sq);
}

glm::vec3 Math::ProjectOnPlane(glm::vec3 v, glm::vec3 planeNormal) {
    const float sq = glm::dot(planeNormal, planeNormal);
    // Project returns zero for the same degenerate normal, so the two results still add up to v.
    if (!(sq > Epsilon * Epsilon)) return v;
    return v - planeNormal * (glm::dot(v, planeNormal) / sq);
}

glm::vec3 Math::MoveTowards(glm::vec3 current, glm::vec3 target, float maxDistanceDelta) {
    const glm::vec3 delta = target - current;
    const float dist = glm::length(delta);
    // The zero test matters when maxDistanceDelta is negative: it keeps a point already at the
    // target from dividing by zero.
    if (dist <= maxDistanceDelta || dist == 0.0f) return target;
    return current + delta / dist * maxDistanceDelta;
}

glm::vec3 Math::Lerp(glm::vec3 a, glm::vec3 b, float t) {
    return LerpUnclamped(a, b, Clamp01(t));
}

glm::vec4 Math::Lerp(glm::vec4 a, glm::vec4 b, float t) {
    return a + (b - a) * Clamp01(t);
}

float Math::Clamp01(float v) {
    return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
}

float Math::Clamp(float v, float min, float max) {
    return v < min ? min : (v > max ? max : v);
}

float Math::Lerp(float a, float b, float t) {
    return a + (b - a) * Clamp01(t);
}

float Math::InverseLerp(float a, float b, float v) {
    if (a == b) return 0.0f;
    return Clamp01((v - a) / (b - a));
}

float Math::SmoothStep(float from, float to, float t) {
    t = Clamp01(t);
    t = t * t * (3.0f - 2.0f * t);
    return from + (to - from) * t;
}

float Math::MoveTowards(float current, float target, float maxDelta) {
    if (std::abs(target - current) <= maxDelta) return target;
    return current + (target > current ? maxDelta : -maxDelta);
}

float Math::Repeat(float t, float length) {
    // floor rounds down for negative t as well: -30 with length 360 gives -30 + 360 = 330.
    float r = t - std::floor(t / length) * length;
    // Rounding can produce exactly length for tiny negative t.
    if (r >= length) r = 0.0f;
    return Clamp(r, 0.0f, length);
}

float Math::PingPong(float t, float length) {
    t = Repeat(t, length * 2.0f);
    // Folds the second half of the doubled range back: with length 3, t = 4 gives 3 - 1 = 2.
    return length - std::abs(t - length);
}

float Math::DeltaAngle(float current, float target) {
    float delta = Repeat(target - current, 360.0f);
    // Picks the shorter way round: from 10 to 350 the raw 340 becomes -20. Exactly 180 stays
    // positive.
    if (delta > 180.0f) delta -= 360.0f;
    return delta;
}

float Math::LerpAngle(float a, float b, float t) {
    return a + DeltaAngle(a, b) * Clamp01(t);
}

float Math::MoveTowardsAngle(float current, float target, float maxDelta) {
    const float delta = DeltaAngle(current, target);
    if (-maxDelta < delta && delta < maxDelta) return target;
    // Aims at the equivalent of the target nearest to current, so 350 towards 10 by 5 gives 355.
    // The result is not wrapped and may pass 360 until the target comes within reach.
    return MoveTowards(current, current + delta, maxDelta);
}

bool Math::Approximately(float a, float b) {
    // The tolerance grows with the larger value, about 0.001 at 1000, and does not fall below
    // 0.000008 near zero.
    return std::abs(b - a) < std::max(1e-6f * std::max(std::abs(a), std::abs(b)), 1e-6f * 8.0f);
}

} // namespace Dodgeball
