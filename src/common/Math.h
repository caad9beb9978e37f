#pragma once
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace Dodgeball {

// The game's math conventions on top of glm. World axes: y up, left-handed (x right, z forward).
// Quaternion products apply the right factor first (glm's q1 * q2 rotates by q2, then q1).
// Every angle in this interface is in degrees; a positive angle about an axis turns the next axis
// towards the one after it (about +y, +z turns towards +x; about +x, +y towards +z; about +z, +x towards +y).
struct Math {
    Math() = delete;

    static constexpr float Pi = 3.14159265358979323846f;
    static constexpr float Deg2Rad = Pi / 180.0f;
    static constexpr float Rad2Deg = 180.0f / Pi;
    // Below this length a vector counts as zero for normalisation and direction-taking.
    static constexpr float Epsilon = 1e-5f;

    static glm::vec3 Right() { return {1.0f, 0.0f, 0.0f}; }
    static glm::vec3 Up() { return {0.0f, 1.0f, 0.0f}; }
    static glm::vec3 Forward() { return {0.0f, 0.0f, 1.0f}; }
    static glm::quat Identity() { return {1.0f, 0.0f, 0.0f, 0.0f}; }

    // --- Elementary functions ----------------------------------------------------------------
    // C libraries round these differently from one another, so everything the match step computes with them
    // would drift apart between builds. These are ours: range reduction and series in double precision using
    // only the operations IEEE 754 rounds exactly (+, -, *, /, sqrt), rounded to float once at the end, so
    // every build gets the same bits. Accurate to about one unit in the last place of a float.
    // Angles in radians.
    static float Sin(float radians);
    static float Cos(float radians);
    // Both at once, from one range reduction (the same bits as Sin and Cos).
    static void SinCos(float radians, float& sine, float& cosine);
    static float Atan2(float y, float x);
    // Arguments outside [-1, 1] are clamped.
    static float Acos(float x);
    static float Asin(float x);
    static float Exp(float x);
    // x to the power y for x > 0; Pow(0, y > 0) = 0; Pow(x, 0) = 1; NaN for a negative x.
    static float Pow(float x, float y);

    // --- Rotations ---------------------------------------------------------------------------
    // Rotation by the given angle about the axis (normalised here; a zero axis gives identity).
    static glm::quat AngleAxis(float degrees, glm::vec3 axis);
    // Euler angles in degrees, applied z first, then x, then y: q = qy * qx * qz.
    static glm::quat Euler(float x, float y, float z);
    static glm::quat Euler(glm::vec3 degrees) { return Euler(degrees.x, degrees.y, degrees.z); }
    // Inverse of Euler: each angle in [0, 360). At x = ±90 (gimbal lock) z is reported as 0.
    static glm::vec3 EulerAngles(glm::quat q);
    // Rotation taking +z to forward and +y as close to up as possible. A zero forward gives
    // identity; an up parallel to forward gives the shortest turn from +z to forward.
    static glm::quat LookRotation(glm::vec3 forward, glm::vec3 up = {0.0f, 1.0f, 0.0f});
    // Shortest rotation taking direction a to direction b. Opposite directions turn half a circle
    // about the axis perpendicular to a that is closest to +y (or to +x when a is vertical).
    static glm::quat FromToRotation(glm::vec3 a, glm::vec3 b);
    // Spherical interpolation along the shorter arc, t clamped to [0, 1].
    static glm::quat Slerp(glm::quat a, glm::quat b, float t);
    static glm::quat SlerpUnclamped(glm::quat a, glm::quat b, float t);
    // Turns from towards to by at most maxDegrees (never overshoots).
    static glm::quat RotateTowards(glm::quat from, glm::quat to, float maxDegrees);
    // Angle between two rotations in degrees, in [0, 180].
    static float Angle(glm::quat a, glm::quat b);

    // --- Vectors -----------------------------------------------------------------------------
    // Unit vector, or zero for a vector shorter than Epsilon (never NaN).
    static glm::vec3 Normalize(glm::vec3 v);
    static glm::vec2 Normalize(glm::vec2 v);
    // Unsigned angle between two vectors in degrees, in [0, 180]; 0 when either is zero.
    static float Angle(glm::vec3 from, glm::vec3 to);
    // Angle from -> to in degrees, in [-180, 180], positive when the turn is positive about axis.
    static float SignedAngle(glm::vec3 from, glm::vec3 to, glm::vec3 axis);
    static glm::vec3 Project(glm::vec3 v, glm::vec3 onNormal);
    // v with its component along the plane normal removed (v itself for a zero normal).
    static glm::vec3 ProjectOnPlane(glm::vec3 v, glm::vec3 planeNormal);
    static glm::vec3 MoveTowards(glm::vec3 current, glm::vec3 target, float maxDistanceDelta);
    static glm::vec3 Lerp(glm::vec3 a, glm::vec3 b, float t);
    static glm::vec3 LerpUnclamped(glm::vec3 a, glm::vec3 b, float t) { return a + (b - a) * t; }
    static glm::vec4 Lerp(glm::vec4 a, glm::vec4 b, float t);

    // --- Scalars -----------------------------------------------------------------------------
    static float Clamp01(float v);
    static float Clamp(float v, float min, float max);
    static float Lerp(float a, float b, float t);
    static float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
    // Where v lies between a and b as a fraction clamped to [0, 1]; 0 when a == b.
    static float InverseLerp(float a, float b, float v);
    // Hermite ease between from and to, t clamped to [0, 1].
    static float SmoothStep(float from, float to, float t);
    static float MoveTowards(float current, float target, float maxDelta);
    // t wrapped into [0, length); length must be positive.
    static float Repeat(float t, float length);
    // t bounced back and forth in [0, length].
    static float PingPong(float t, float length);
    // Shortest difference target - current between two angles in degrees, in (-180, 180].
    static float DeltaAngle(float current, float target);
    static float LerpAngle(float a, float b, float t);
    static float MoveTowardsAngle(float current, float target, float maxDelta);
    static bool Approximately(float a, float b);
};

} // namespace Dodgeball
