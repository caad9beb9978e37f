/*
 * Pins down the conventions and edge cases of the Math helpers: the direction of turns, the order
 * in which rotations combine, and the answers for zero, parallel or out-of-range input. Rotation
 * helpers take degrees, while the elementary functions near the end take radians. Vectors are
 * compared by component and rotations up to sign, through two small helpers. The elementary
 * functions are instead measured against the standard library in double precision, in steps of the
 * last float place. The tests share only constants and helpers, so they can run in any order.
 */
#include "common/Math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace Dodgeball {
namespace {

// An absolute tolerance that suits vectors of about unit length. Checks that pass through several
// trigonometric steps ask for a wider one.
constexpr float Tol = 1e-4f;

// The expected value comes first. Each component is checked on its own and labelled, so a failure
// shows which axis is wrong.
void ExpectVec(glm::vec3 expected, glm::vec3 actual, float tol = Tol) {
    EXPECT_NEAR(expected.x, actual.x, tol) << "x";
    EXPECT_NEAR(expected.y, actual.y, tol) << "y";
    EXPECT_NEAR(expected.z, actual.z, tol) << "z";
}

// Two quaternions are the same rotation when they agree up to sign.
void ExpectSameRotation(glm::quat expected, glm::quat actual) {
    // For unit quaternions this dot product is the cosine of half the angle between the rotations.
    // A tolerance of 1e-5 therefore lets about half a degree through; finer checks have to compare
    // rotated vectors instead.
    EXPECT_NEAR(1.0f, std::abs(glm::dot(glm::normalize(expected), glm::normalize(actual))), 1e-5f);
}

// Serve both as rotation axes and as the vectors being rotated.
const glm::vec3 X{1, 0, 0}, Y{0, 1, 0}, Z{0, 0, 1};

// The three quarter turns run in a cycle: about y, z goes to x; about x, y goes to z; about z, x
// goes to y. The 30 degree turn puts z at (sin 30, 0, cos 30).
TEST(MathTest, PositiveAngleAboutEachAxisTurnsTheNextAxisTowardsTheOneAfter) {
    ExpectVec(X, Math::AngleAxis(90, Y) * Z); // left-handed: +z turns towards +x about +y
    ExpectVec(Z, Math::AngleAxis(90, X) * Y);
    ExpectVec(Y, Math::AngleAxis(90, Z) * X);
    ExpectVec({0.5f, 0, std::sqrt(3.0f) / 2}, Math::AngleAxis(30, {0, 5, 0}) * Z); // axis normalised
    // A zero axis has no direction to normalise, so the result is no rotation rather than NaN.
    ExpectSameRotation(Math::Identity(), Math::AngleAxis(45, {0, 0, 0}));
}

TEST(MathTest, QuaternionProductAppliesTheRightFactorFirst) {
    // First 90 about x (z -> -y), then 90 about y (-y stays): -y. The other order would give +x.
    ExpectVec({0, -1, 0}, (Math::AngleAxis(90, Y) * Math::AngleAxis(90, X)) * Z);
}

TEST(MathTest, EulerAppliesZThenXThenY) {
    // x = 90 tips +z down to -y; y = 90 then leaves -y alone. (y before x would give +x.)
    ExpectVec({0, -1, 0}, Math::Euler(90, 90, 0) * Z);
    // z = 90 turns +x to +y; y = 90 leaves +y alone. (y before z would give -z.)
    ExpectVec(Y, Math::Euler(0, 90, 90) * X);
    // The y turn alone, which fixes its sign before the combined cases rely on it.
    ExpectVec({0, 0, -1}, Math::Euler(0, 90, 0) * X);
    // z = 90 turns +y to -x, x = 90 leaves -x, y = 90 turns -x to +z.
    ExpectVec(Z, Math::Euler(90, 90, 90) * Y);
    ExpectSameRotation(Math::Euler(10, 20, 30), Math::Euler(glm::vec3(10, 20, 30)));
}

// Angles come back as the equivalents from 0 up to 360: -30 becomes 330, -170 becomes 190 and 735
// becomes 15. The x inputs stay clear of 90 and -90, where the split into three angles is no
// longer unique.
TEST(MathTest, EulerAnglesInvertsEulerIntoZeroTo360) {
    struct Case {
        glm::vec3 in, out;
    } cases[] = {
        {{30, 45, 60}, {30, 45, 60}},   {{-30, 200, 10}, {330, 200, 10}}, {{0, -90, 0}, {0, 270, 0}},
        {{0, 0, 0}, {0, 0, 0}},         {{80, 10, -170}, {80, 10, 190}},  {{45, 720 + 15, 0}, {45, 15, 0}},
        {{-89, 359, 1}, {271, 359, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.in.x << "," << c.in.y << "," << c.in.z);
        const glm::vec3 e = Math::EulerAngles(Math::Euler(c.in));
        // Wider than the default because these are degrees, recovered through inverse functions
        // from rounded quaternion parts.
        ExpectVec(c.out, e, 2e-3f);
        ExpectSameRotation(Math::Euler(c.in), Math::Euler(e));
    }
}

// With x at 90 or -90 the y and z turns share one line, so many pairs describe the same rotation
// and the original angles cannot be recovered. The test asks for the same rotation instead.
TEST(MathTest, EulerAnglesAtGimbalLockStillDescribesTheSameRotation) {
    for (glm::vec3 in : {glm::vec3(90, 30, 20), glm::vec3(-90, 30, 20), glm::vec3(90, 0, 45)}) {
        const glm::vec3 e = Math::EulerAngles(Math::Euler(in));
        EXPECT_FALSE(std::isnan(e.x) || std::isnan(e.y) || std::isnan(e.z));
        // The helper settles the choice by setting z to 0 and giving the whole turn to y. For (90,
        // 30, 20) that leaves y = 30 - 20 = 10; for x = -90 the turns add up to 50.
        EXPECT_NEAR(0.0f, e.z, 1e-3f);
        // Where two different axes end up fixes a rotation completely, so z and y are enough.
        ExpectVec(Math::Euler(in) * Z, Math::Euler(e) * Z, 2e-3f);
        ExpectVec(Math::Euler(in) * Y, Math::Euler(e) * Y, 2e-3f);
    }
}

TEST(MathTest, LookRotationPointsZAtForwardAndYTowardsUp) {
    ExpectSameRotation(Math::AngleAxis(90, Y), Math::LookRotation(X));
    // Forward need not have unit length.
    const glm::quat back = Math::LookRotation({0, 0, -3});
    ExpectVec({0, 0, -1}, back * Z);
    // Many half turns take z to -z. Only the one about y keeps the object upright, so this check
    // rules out the others.
    ExpectVec(Y, back * Y);
    // Up tilted towards +x: the object rolls about z so that its +y leans right.
    const glm::quat rolled = Math::LookRotation(Z, {1, 1, 0});
    ExpectVec(Z, rolled * Z);
    ExpectVec({std::sqrt(0.5f), std::sqrt(0.5f), 0}, rolled * Y);
    // Forward and up not perpendicular: up is only a hint.
    const glm::quat down = Math::LookRotation({0, -1, 1}, Y);
    ExpectVec(glm::normalize(glm::vec3(0, -1, 1)), down * Z);
    // Up is reduced to its part perpendicular to forward: (0, 1, 0) loses its share along (0, -1,
    // 1) and leaves (0, 0.5, 0.5), which is then normalised.
    ExpectVec(glm::normalize(glm::vec3(0, 1, 1)), down * Y);
}

TEST(MathTest, LookRotationDegenerateInputsStayFinite) {
    ExpectSameRotation(Math::Identity(), Math::LookRotation({0, 0, 0}));
    // With up along forward the roll is undetermined, so the test demands only the right forward
    // and a unit quaternion. A NaN would fail both checks.
    const glm::quat up = Math::LookRotation(Y, Y); // up parallel to forward
    ExpectVec(Y, up * Z);
    EXPECT_NEAR(1.0f, glm::length(up), 1e-5f);
}

// The lengths of the two vectors do not matter, only their directions. A zero vector has none and
// gives the identity.
TEST(MathTest, FromToRotationTakesAToB) {
    const glm::quat q = Math::FromToRotation(X, {0, 2, 0});
    ExpectVec(Y, q * X);
    ExpectVec(Z, q * Z); // the turn is about z only
    ExpectSameRotation(Math::Identity(), Math::FromToRotation(Z, Z * 4.0f));
    ExpectSameRotation(Math::Identity(), Math::FromToRotation(Z, {0, 0, 0}));
    const glm::vec3 a = glm::normalize(glm::vec3(1, 2, 3)), b = glm::normalize(glm::vec3(-2, 0.5f, 1));
    ExpectVec(b, Math::FromToRotation(a, b) * a);
    // Many rotations take a to b. Equal angles show that this is the smallest one, without an
    // extra twist about b.
    EXPECT_NEAR(Math::Angle(a, b), Math::Angle(Math::Identity(), Math::FromToRotation(a, b)), 1e-2f);
}

// Opposite vectors have a zero cross product, which leaves no axis to turn about, so the helper
// has to pick one. Checking which axis stays put reveals the pick: y for z and x, and x for y.
TEST(MathTest, FromToRotationOfOppositeVectorsTurnsAboutAStablePerpendicular) {
    // Horizontal directions turn about +y, vertical ones about +x.
    const glm::quat zBack = Math::FromToRotation(Z, -Z);
    ExpectVec(-Z, zBack * Z);
    ExpectVec(Y, zBack * Y);
    const glm::quat xBack = Math::FromToRotation(X, -X);
    ExpectVec(-X, xBack * X);
    ExpectVec(Y, xBack * Y);
    const glm::quat yDown = Math::FromToRotation(Y, -Y);
    ExpectVec(-Y, yDown * Y);
    ExpectVec(X, yDown * X);
    // For a slanted vector the axis is left open; the result must only arrive at -a and hold no
    // NaN.
    const glm::vec3 a = glm::normalize(glm::vec3(1, 1, 1));
    const glm::quat q = Math::FromToRotation(a, -a);
    ExpectVec(-a, q * a);
    EXPECT_FALSE(std::isnan(q.w));
}

TEST(MathTest, AnglesBetweenVectors) {
    EXPECT_NEAR(90.0f, Math::Angle(Z, X), Tol);
    EXPECT_NEAR(180.0f, Math::Angle(Z, -Z * 2.0f), Tol);
    EXPECT_NEAR(45.0f, Math::Angle(Z, {1, 0, 1}), Tol);
    // A zero vector makes the angle undefined; the answer is 0 rather than NaN.
    EXPECT_EQ(0.0f, Math::Angle({0, 0, 0}, X));
    EXPECT_NEAR(90.0f, Math::SignedAngle(Z, X, Y), Tol); // positive like AngleAxis about +y
    // Swapping the two vectors flips the sign and keeps the size.
    EXPECT_NEAR(-90.0f, Math::SignedAngle(X, Z, Y), Tol);
    EXPECT_NEAR(-45.0f, Math::SignedAngle(Z, {-1, 0, 1}, Y), Tol);
    EXPECT_NEAR(90.0f, Math::SignedAngle(Y, Z, X), Tol);
    // The axis need not be perpendicular: only the side it is on matters.
    EXPECT_NEAR(90.0f, Math::SignedAngle(Z, X, {0.2f, 1, 0.1f}), Tol);
}

TEST(MathTest, QuaternionAngleSlerpAndRotateTowards) {
    EXPECT_NEAR(90.0f, Math::Angle(Math::Identity(), Math::AngleAxis(90, Y)), 1e-3f);
    // Negated quaternions are the same rotation, so the angle is 0. Without taking the absolute
    // value of the dot product it would come out as 360.
    EXPECT_NEAR(0.0f, Math::Angle(Math::AngleAxis(30, X), -Math::AngleAxis(30, X)), 1e-3f);
    ExpectSameRotation(Math::AngleAxis(45, Y), Math::Slerp(Math::Identity(), Math::AngleAxis(90, Y), 0.5f));
    // The fraction is clamped to 1, so 3 lands on the target and does not turn past it.
    ExpectSameRotation(Math::AngleAxis(90, Y), Math::Slerp(Math::Identity(), Math::AngleAxis(90, Y), 3.0f));
    // The shorter arc: -q is the same rotation as q.
    ExpectSameRotation(Math::AngleAxis(45, Y), Math::Slerp(Math::Identity(), -Math::AngleAxis(90, Y), 0.5f));
    ExpectSameRotation(Math::Identity(), Math::Slerp(Math::AngleAxis(-20, Y), Math::AngleAxis(20, Y), 0.5f));
    // From 170 to -170 the short way is 20 degrees through 180, not 340 degrees through 0.
    ExpectSameRotation(Math::AngleAxis(180, Y), Math::Slerp(Math::AngleAxis(170, Y), Math::AngleAxis(-170, Y), 0.5f));
    ExpectSameRotation(Math::AngleAxis(30, Y), Math::RotateTowards(Math::Identity(), Math::AngleAxis(90, Y), 30));
    // The step of 200 is larger than the 90 degrees left, so the turn stops at the target.
    ExpectSameRotation(Math::AngleAxis(90, Y), Math::RotateTowards(Math::Identity(), Math::AngleAxis(90, Y), 200));
}

TEST(MathTest, VectorHelpers) {
    ExpectVec({0.6f, 0, 0.8f}, Math::Normalize(glm::vec3(3, 0, 4)));
    ExpectVec({0, 0, 0}, Math::Normalize(glm::vec3(0, 0, 0)));
    // A vector this short counts as zero, since dividing by its length would blow rounding noise
    // up into a direction.
    ExpectVec({0, 0, 0}, Math::Normalize(glm::vec3(1e-7f, 0, 0)));
    EXPECT_EQ(glm::vec2(0), Math::Normalize(glm::vec2(0)));
    // The normal has length 2 and the answer is unaffected, so callers need not normalise it. A
    // zero normal defines no plane and returns the vector unchanged.
    ExpectVec({1, 0, 3}, Math::ProjectOnPlane({1, 2, 3}, {0, 2, 0}));
    ExpectVec({1, 2, 3}, Math::ProjectOnPlane({1, 2, 3}, {0, 0, 0}));
    // Projecting onto (0, -5, 0) still gives (0, 2, 0): neither the length nor the sign of the
    // direction matters.
    ExpectVec({0, 2, 0}, Math::Project({1, 2, 3}, {0, -5, 0}));
    ExpectVec({3, 0, 0}, Math::MoveTowards({0, 0, 0}, {10, 0, 0}, 3));
    // Only 1 unit remains of a step of 3, so the result is the target itself, with no overshoot.
    ExpectVec({10, 0, 0}, Math::MoveTowards({9, 0, 0}, {10, 0, 0}, 3));
    ExpectVec({5, 5, 5}, Math::Lerp(glm::vec3(0), glm::vec3(10), 0.5f));
    ExpectVec({10, 10, 10}, Math::Lerp(glm::vec3(0), glm::vec3(10), 1.5f));
}

TEST(MathTest, ScalarHelpers) {
    EXPECT_EQ(0.0f, Math::Clamp01(-2));
    EXPECT_EQ(1.0f, Math::Clamp01(2));
    EXPECT_EQ(0.25f, Math::Clamp01(0.25f));
    EXPECT_EQ(15.0f, Math::Lerp(10, 20, 0.5f));
    EXPECT_EQ(20.0f, Math::Lerp(10, 20, 5));
    EXPECT_EQ(0.5f, Math::InverseLerp(10, 20, 15));
    // A falling range works as well: (15 - 20) / (10 - 20) = 0.5.
    EXPECT_EQ(0.5f, Math::InverseLerp(20, 10, 15));
    EXPECT_EQ(1.0f, Math::InverseLerp(10, 20, 30));
    EXPECT_EQ(0.0f, Math::InverseLerp(4, 4, 4)); // no range: 0, not NaN
    // The curve is t * t * (3 - 2t): 0.0625 * 2.5 = 0.15625. The first two arguments are the
    // output range and the third is the fraction, unlike GLSL's smoothstep, which takes edges and
    // a position.
    EXPECT_NEAR(0.15625f, Math::SmoothStep(0, 1, 0.25f), 1e-6f);
    EXPECT_NEAR(12.0f, Math::SmoothStep(10, 14, 0.5f), 1e-6f);
    EXPECT_EQ(14.0f, Math::SmoothStep(10, 14, 2));
    EXPECT_EQ(3.0f, Math::MoveTowards(0, 10, 3));
    EXPECT_EQ(-3.0f, Math::MoveTowards(0, -10, 3));
    EXPECT_EQ(10.0f, Math::MoveTowards(9, 10, 3));
    // A negative value wraps upwards, -1 to 359, where fmod would keep it at -1.
    EXPECT_FLOAT_EQ(359.0f, Math::Repeat(-1, 360));
    EXPECT_FLOAT_EQ(5.0f, Math::Repeat(725, 360));
    EXPECT_FLOAT_EQ(0.5f, Math::Repeat(2.5f, 1));
    // The value rises to 2 and falls back over a period of 4, so 3 gives 4 - 3 = 1.
    EXPECT_FLOAT_EQ(1.0f, Math::PingPong(3, 2));
    EXPECT_FLOAT_EQ(0.5f, Math::PingPong(3.5f, 2));
    // -1e-9 + 360 rounds to exactly 360 in float, which is outside the half-open range, so the
    // helper has to return 0 here.
    EXPECT_EQ(0.0f, Math::Repeat(-1e-9f, 360)); // never returns the length itself
}

// The result lies above -180 and up to 180. A half turn is reported as +180 from either side, and
// 181 becomes -179.
TEST(MathTest, DeltaAngleIsTheShortestSignedDifference) {
    struct Case {
        float current, target, delta;
    } cases[] = {{350, 10, 20},  {10, 350, -20}, {0, 180, 180},  {0, 540, 180},
                 {0, -180, 180}, {0, 181, -179}, {-720, 30, 30}, {90, 90, 0}};
    for (const auto& c : cases)
        EXPECT_NEAR(c.delta, Math::DeltaAngle(c.current, c.target), 1e-3f) << c.current << " -> " << c.target;
    // The interpolated angle is not wrapped: 350 + 20 * 0.5 = 360, not 0.
    EXPECT_NEAR(360.0f, Math::LerpAngle(350, 10, 0.5f), 1e-3f);
    EXPECT_NEAR(355.0f, Math::MoveTowardsAngle(350, 10, 5), 1e-3f);
    // When the step covers the rest of the way the target comes back as given, 10, and not as 370.
    EXPECT_NEAR(10.0f, Math::MoveTowardsAngle(350, 10, 50), 1e-3f);
}

// ---- Elementary functions -----------------------------------------------------------------------------------

namespace {

// Distance in units of the last place between two finite floats of one sign.
long UlpDistance(float a, float b) {
    std::int32_t ia, ib;
    // Copying the bytes reads the bit pattern without breaking the aliasing rules, as a pointer
    // cast would.
    std::memcpy(&ia, &a, sizeof ia);
    std::memcpy(&ib, &b, sizeof ib);
    // Negative floats grow in magnitude as their bits count up. Subtracting from the minimum
    // mirrors them, so integer order matches float order and both zeros map to 0.
    if (ia < 0) ia = std::numeric_limits<std::int32_t>::min() - ia;
    if (ib < 0) ib = std::numeric_limits<std::int32_t>::min() - ib;
    // Two floats of one sign are less than 2^31 steps apart, so the difference fits even where
    // long has 32 bits.
    return std::labs(static_cast<long>(ia) - static_cast<long>(ib));
}

} // namespace

// The reference is computed in double and then rounded to float, so it is nearly always the
// closest float there is. One step of difference is the most allowed.
TEST(MathFunctions, AgreeWithTheDoublePrecisionLibraryToOneUnitInTheLastPlace) {
    struct Case {
        const char* name;
        float from, to;
        float (*ours)(float);
        // The table wraps the standard functions in lambdas because their names are overloaded;
        // lambdas without captures convert to plain function pointers.
        double (*reference)(double);
        float absoluteFloor; // below this the comparison is absolute (results near zero)
    };
    const Case cases[] = {
        {"sin", -40.0f, 40.0f, Math::Sin, [](double x) { return std::sin(x); }, 1e-7f},
        {"cos", -40.0f, 40.0f, Math::Cos, [](double x) { return std::cos(x); }, 1e-7f},
        {"acos", -1.0f, 1.0f, Math::Acos, [](double x) { return std::acos(x); }, 1e-7f},
        {"asin", -1.0f, 1.0f, Math::Asin, [](double x) { return std::asin(x); }, 1e-7f},
        {"exp", -80.0f, 80.0f, Math::Exp, [](double x) { return std::exp(x); }, 1e-30f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        long worst = 0;
        // An odd count gives 20000 equal steps, so both ends of the range and its middle are
        // tested.
        const int n = 20001;
        for (int i = 0; i < n; ++i) {
            const float x = c.from + (c.to - c.from) * static_cast<float>(i) / static_cast<float>(n - 1);
            // Both functions receive the same rounded x, so rounding in the sweep itself does not
            // count as an error.
            const float want = static_cast<float>(c.reference(x));
            const float got = c.ours(x);
            // Close to a zero crossing a tiny absolute error spans many float steps, so the
            // measure changes there. For exp the floor of 1e-30 is reached at about x = -69, which
            // leaves the bottom of that sweep to the absolute check.
            if (std::abs(want) < c.absoluteFloor) {
                EXPECT_NEAR(got, want, c.absoluteFloor) << "x = " << x;
                continue;
            }
            worst = std::max(worst, UlpDistance(got, want));
            // Reports every offending x, while the check after the loop sums the row up by its
            // worst distance.
            if (UlpDistance(got, want) > 1) ADD_FAILURE() << "x = " << x << ": " << got << " against " << want;
        }
        EXPECT_LE(worst, 1);
    }
}

// The atan2 grid covers all four quadrants and both axes, the origin included. The pow sweep uses
// positive bases from 0.05 to 10, and its results stay far from float overflow and underflow.
TEST(MathFunctions, Atan2AndPowAgreeOverTheirPlanes) {
    long worst = 0;
    for (int i = -60; i <= 60; ++i) {
        for (int j = -60; j <= 60; ++j) {
            const float y = 0.37f * static_cast<float>(i), x = 0.41f * static_cast<float>(j);
            const float want = static_cast<float>(std::atan2(static_cast<double>(y), static_cast<double>(x)));
            const float got = Math::Atan2(y, x);
            // Happens where y is 0 and x is not negative. The result must then be zero exactly,
            // not merely close.
            if (want == 0.0f) {
                EXPECT_EQ(got, 0.0f) << y << ", " << x;
                continue;
            }
            worst = std::max(worst, UlpDistance(got, want));
        }
    }
    EXPECT_LE(worst, 1) << "atan2";
    // Reset so that the worst atan2 result does not count against pow.
    worst = 0;
    for (int i = 1; i <= 200; ++i) {
        for (float y : {-3.5f, -1.0f, -0.5f, 0.72f, 0.8f, 1.65f, 2.0f, 7.25f}) {
            const float x = 0.05f * static_cast<float>(i);
            const float want = static_cast<float>(std::pow(static_cast<double>(x), static_cast<double>(y)));
            worst = std::max(worst, UlpDistance(Math::Pow(x, y), want));
        }
    }
    EXPECT_LE(worst, 1) << "pow";
}

// Demands equality, not closeness: code may swap two separate calls for the combined one without
// changing a result. The sweep reaches 86.5 radians either way, well past one turn, and stops at
// the first mismatch.
TEST(MathFunctions, SinCosGivesTheBitsOfSinAndCos) {
    for (int i = -5000; i <= 5000; ++i) {
        const float x = 0.0173f * static_cast<float>(i);
        float s = 0.0f, c = 0.0f;
        Math::SinCos(x, s, c);
        ASSERT_EQ(s, Math::Sin(x)) << x;
        ASSERT_EQ(c, Math::Cos(x)) << x;
    }
}

TEST(MathFunctions, EdgesOfTheirDomains) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(Math::Sin(0.0f), 0.0f);
    // Comparing with 0 cannot tell -0 from +0, so the sign bit is read directly.
    EXPECT_TRUE(std::signbit(Math::Sin(-0.0f)));
    EXPECT_EQ(Math::Cos(0.0f), 1.0f);
    EXPECT_TRUE(std::isnan(Math::Sin(inf)));
    EXPECT_TRUE(std::isnan(Math::Cos(nan)));
    // At a million radians nearly all of the input is whole turns, so a careless reduction would
    // lose the digits that matter.
    EXPECT_NEAR(Math::Sin(1e6f), static_cast<float>(std::sin(1e6)), 1e-6f) << "far from zero";
    EXPECT_LE(std::abs(Math::Sin(3e38f)), 1.0f) << "the largest floats reduce without overflow";
    EXPECT_LE(std::abs(Math::Cos(-3e38f)), 1.0f) << "the largest floats reduce without overflow";

    EXPECT_EQ(Math::Atan2(0.0f, 1.0f), 0.0f);
    EXPECT_FLOAT_EQ(Math::Atan2(0.0f, -1.0f), Math::Pi);
    // On the negative x axis the sign of a zero y picks the side: +0 gives pi and -0 gives -pi.
    EXPECT_FLOAT_EQ(Math::Atan2(-0.0f, -1.0f), -Math::Pi);
    EXPECT_FLOAT_EQ(Math::Atan2(1.0f, 0.0f), Math::Pi / 2.0f);
    EXPECT_FLOAT_EQ(Math::Atan2(-1.0f, 0.0f), -Math::Pi / 2.0f);
    // Dividing infinity by infinity would give NaN, so this diagonal needs its own handling.
    EXPECT_FLOAT_EQ(Math::Atan2(inf, inf), Math::Pi / 4.0f);
    EXPECT_FLOAT_EQ(Math::Atan2(1.0f, -inf), Math::Pi);
    EXPECT_TRUE(std::isnan(Math::Atan2(nan, 1.0f)));

    // Rounding can push the dot product of two unit vectors slightly past 1. Clamping turns that
    // into an angle of 0 where the standard acos would return NaN.
    EXPECT_FLOAT_EQ(Math::Acos(1.5f), 0.0f) << "clamped";
    EXPECT_FLOAT_EQ(Math::Acos(-1.5f), Math::Pi) << "clamped";
    EXPECT_FLOAT_EQ(Math::Asin(2.0f), Math::Pi / 2.0f) << "clamped";

    EXPECT_EQ(Math::Exp(0.0f), 1.0f);
    // e^-200 is about 1e-87, below the smallest float, and e^200 is about 7e86, above the largest,
    // so they end at 0 and infinity.
    EXPECT_EQ(Math::Exp(-200.0f), 0.0f);
    EXPECT_EQ(Math::Exp(200.0f), inf);
    EXPECT_TRUE(std::isnan(Math::Exp(nan)));

    EXPECT_EQ(Math::Pow(5.0f, 0.0f), 1.0f);
    EXPECT_EQ(Math::Pow(0.0f, 2.0f), 0.0f);
    // A zero base with a negative exponent is a division by zero and gives infinity.
    EXPECT_EQ(Math::Pow(0.0f, -1.0f), inf);
    EXPECT_EQ(Math::Pow(1.0f, 1e30f), 1.0f);
    EXPECT_EQ(Math::Pow(4.0f, 0.5f), 2.0f);
    // A negative base with a fractional exponent has no real result, so NaN is the answer and not
    // an error to be hidden.
    EXPECT_TRUE(std::isnan(Math::Pow(-2.0f, 0.5f)));
}

} // namespace
} // namespace Dodgeball
