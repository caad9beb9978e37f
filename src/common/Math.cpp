/*
 * Evaluates sine, cosine, arctangent, exponential and logarithm with its own double-precision
 * series, then builds angle, rotation, vector and scalar helpers on top of them. The public
 * elementary functions deal with special inputs, reduce the argument to a short range where a
 * series converges fast, and round to float once at the end. Rotation code goes through those same
 * functions instead of the C library's trigonometry, so its angles inherit their reproducibility.
 * Nothing here keeps state between calls. Degenerate input such as a zero vector gives a defined
 * fallback, and several functions rely on the fallback of another.
 */
#include "common/Math.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Dodgeball {

namespace {

// Result in [0, 360): -30 leaves -30 after fmod, and adding 360 gives 330.
float WrapDegrees360(float degrees) {
    float r = std::fmod(degrees, 360.0f);
    if (r < 0.0f) r += 360.0f;
    // fmod of a tiny negative value can round up to exactly 360.
    return r >= 360.0f ? 0.0f : r;
}

// Rotation whose matrix has the given orthonormal columns (right, up, forward).
glm::quat FromBasis(glm::vec3 x, glm::vec3 y, glm::vec3 z) {
    // quat_cast expects a pure rotation matrix; the normalisation only removes the rounding left
    // in the columns.
    return glm::normalize(glm::quat_cast(glm::mat3(x, y, z)));
}

// ---------------------------------------------------------------------------------------------------------------
// Elementary functions in double precision
// ---------------------------------------------------------------------------------------------------------------

constexpr double PiD = 3.14159265358979323846;
// pi / 2 split in two, so k * PiOver2High is exact for the k a float argument can give.
constexpr double PiOver2High = 1.57079632673412561417;
// The part of pi / 2 that PiOver2High leaves out, subtracted separately after the large parts have
// cancelled.
constexpr double PiOver2Low = 6.07710050650619224932e-11;
// ln 2 split in the same way for ExpD's reduction. The single-piece Ln2 serves where no
// cancellation follows: ExpD's choice of n and LogD's final sum.
constexpr double Ln2High = 6.93147180369123816490e-01;
constexpr double Ln2Low = 1.90821492927058770002e-10;
constexpr double Ln2 = 0.69314718055994530942;

// sin and cos of r for |r| <= pi / 4 (Taylor series; the last term left out is below 1e-17).
double SinSeries(double r) {
    const double r2 = r * r;
    return r * (1.0 +
                r2 * (-1.0 / 6.0 +
                      r2 * (1.0 / 120.0 + r2 * (-1.0 / 5040.0 +
                                                r2 * (1.0 / 362880.0 + r2 * (-1.0 / 39916800.0 +
                                                                             r2 * (1.0 / 6227020800.0 +
                                                                                   r2 * (-1.0 / 1307674368000.0))))))));
}
double CosSeries(double r) {
    const double r2 = r * r;
    return 1.0 +
           r2 * (-0.5 + r2 * (1.0 / 24.0 +
                              r2 * (-1.0 / 720.0 +
                                    r2 * (1.0 / 40320.0 +
                                          r2 * (-1.0 / 3628800.0 +
                                                r2 * (1.0 / 479001600.0 +
                                                      r2 * (-1.0 / 87178291200.0 + r2 * (1.0 / 20922789888000.0))))))));
}

// x reduced to r in [-pi / 4, pi / 4] with x = r + quadrant * pi / 2 (quadrant modulo 4). Exact enough for the
// angles a game uses; beyond 2^20 radians a whole-turn remainder comes first, which keeps the result bounded and
// the same everywhere but not accurate (no game angle gets there).
double ReduceQuarterTurns(double x, int& quadrant) {
    // Angles already in range pass through untouched, so they pick up no reduction error.
    if (std::abs(x) <= PiD / 4.0) {
        quadrant = 0;
        return x;
    }
    if (std::abs(x) > 1048576.0) x = std::fmod(x, 2.0 * PiD);
    // Round to the nearest quarter turn; |x| < 2^21 here, so the integer conversion is exact and cheap.
    const double t = x * (2.0 / PiD);
    // The cast truncates towards zero, so adding half with the sign of t rounds to nearest. For x
    // = 2, t = 1.273 and n = 1, leaving r = 2 - 1.5708 = 0.4292 in quadrant 1.
    const long long n = static_cast<long long>(t + (t < 0.0 ? -0.5 : 0.5));
    // Masking also works for negative n: -1 & 3 is 3, the quadrant one step before 0.
    quadrant = static_cast<int>(n & 3);
    const double k = static_cast<double>(n);
    // The order matters: the high part must cancel against x first, and only then is the small
    // correction visible. Folding both into one product would round the correction away.
    return (x - k * PiOver2High) - k * PiOver2Low;
}

// Each quarter turn moves sine one step along sin, cos, -sin, -cos. For x = 2 the quadrant is 1,
// so the result is cos(0.4292) = 0.909.
double SinD(double x) {
    int q = 0;
    const double r = ReduceQuarterTurns(x, q);
    switch (q) {
    case 0:
        return SinSeries(r);
    case 1:
        return CosSeries(r);
    case 2:
        return -SinSeries(r);
    default:
        return -CosSeries(r);
    }
}

// Cosine runs one quadrant ahead of sine: cos, -sin, -cos, sin.
double CosD(double x) {
    int q = 0;
    const double r = ReduceQuarterTurns(x, q);
    switch (q) {
    case 0:
        return CosSeries(r);
    case 1:
        return -SinSeries(r);
    case 2:
        return -CosSeries(r);
    default:
        return SinSeries(r);
    }
}

// atan of t in [0, 1]: two half-angle steps bring t below tan(pi / 16) (about 0.2), where eleven terms of the odd
// series leave out less than 1e-17.
double AtanUnit(double t) {
    // tan(a / 2) = t / (1 + sqrt(1 + t * t)), applied twice. The worst case t = 1 goes to 0.4142
    // and then to 0.1989.
    double u = t / (1.0 + std::sqrt(1.0 + t * t));
    u = u / (1.0 + std::sqrt(1.0 + u * u));
    const double u2 = u * u;
    const double sum =
        1.0 -
        u2 * (1.0 / 3.0 -
              u2 * (1.0 / 5.0 -
                    u2 * (1.0 / 7.0 -
                          u2 * (1.0 / 9.0 -
                                u2 * (1.0 / 11.0 -
                                      u2 * (1.0 / 13.0 -
                                            u2 * (1.0 / 15.0 -
                                                  u2 * (1.0 / 17.0 - u2 * (1.0 / 19.0 - u2 * (1.0 / 21.0))))))))));
    // Undoes the two halvings: for t = 1 the series gives pi / 16, and four times that is pi / 4.
    return 4.0 * u * sum;
}

double Atan2D(double y, double x) {
    if (std::isnan(x) || std::isnan(y)) return std::numeric_limits<double>::quiet_NaN();
    // The sign of a zero counts: y = +0 or -0 gives +pi or -pi for a negative x (or -0), and y
    // itself otherwise. Atan2(0, 0) is therefore 0.
    if (y == 0.0) return std::signbit(x) ? std::copysign(PiD, y) : y;
    if (x == 0.0) return std::copysign(PiD / 2.0, y);
    const double ax = std::abs(x), ay = std::abs(y);
    // Infinities are settled before the division below, where infinity / infinity would give NaN.
    // Two infinities count as a diagonal: pi / 4, or 3 pi / 4 for a negative x.
    if (std::isinf(ax) || std::isinf(ay)) {
        const double a = std::isinf(ax) ? (std::isinf(ay) ? PiD / 4.0 : 0.0) : PiD / 2.0;
        const double quadrant = std::signbit(x) ? PiD - a : a;
        return std::copysign(quadrant, y);
    }
    // Dividing the smaller by the larger keeps the argument in the [0, 1] AtanUnit needs. For y =
    // 2, x = 1 this is pi / 2 - atan(0.5) = 1.1071.
    double a = ay <= ax ? AtanUnit(ay / ax) : PiD / 2.0 - AtanUnit(ax / ay);
    // The angle so far belongs to the first quadrant. A negative x mirrors it about the y axis,
    // then the sign of y is applied, so (-1, -1) goes pi / 4, 3 pi / 4, -3 pi / 4.
    if (std::signbit(x)) a = PiD - a;
    return std::copysign(a, y);
}

double ExpD(double x) {
    if (std::isnan(x)) return x;
    // These cutoffs keep n small enough for the conversions below. Returning infinity slightly
    // before a double overflows costs nothing, because the callers round to float, which overflows
    // near 88.7.
    if (x > 709.0) return std::numeric_limits<double>::infinity();
    if (x < -745.0) return 0.0;
    const double t = x * (1.0 / Ln2);
    // Splits x into n * ln 2 + r, so that e^x = 2^n * e^r. For x = 1, n = 1 and r = 0.3069; e^r =
    // 1.3591, doubled, is 2.7183.
    const long long n = static_cast<long long>(t + (t < 0.0 ? -0.5 : 0.5));
    const double k = static_cast<double>(n);
    const double r = (x - k * Ln2High) - k * Ln2Low;
    // |r| <= ln 2 / 2: the series to r^13 / 13!.
    const double sum =
        1.0 +
        r * (1.0 +
             r * (1.0 / 2.0 +
                  r * (1.0 / 6.0 +
                       r * (1.0 / 24.0 +
                            r * (1.0 / 120.0 +
                                 r * (1.0 / 720.0 +
                                      r * (1.0 / 5040.0 + r * (1.0 / 40320.0 +
                                                               r * (1.0 / 362880.0 +
                                                                    r * (1.0 / 3628800.0 +
                                                                         r * (1.0 / 39916800.0 +
                                                                              r * (1.0 / 479001600.0 +
                                                                                   r * (1.0 / 6227020800.0)))))))))))));
    return std::ldexp(sum, static_cast<int>(n));
}

// log of a positive, finite x.
double LogD(double x) {
    int e = 0;
    double m = std::frexp(x, &e); // x = m * 2^e, m in [0.5, 1)
    // Centres m around 1, which keeps s small. It also makes the log of 1 exactly 0: frexp gives
    // 0.5 and 1, which become 1 and 0, so s is 0.
    if (m < 0.70710678118654752440) {
        m *= 2.0;
        e -= 1;
    }
    // m in [sqrt(1/2), sqrt(2)): log m = 2 atanh(s), |s| < 0.172, thirteen odd terms.
    const double s = (m - 1.0) / (m + 1.0);
    const double s2 = s * s;
    // Starts at the smallest term, 1/25, and works inwards, so the loop adds 1/23, 1/21 and so on,
    // down to 1.
    double sum = 1.0 / 25.0;
    for (int n = 11; n >= 0; --n)
        sum = 1.0 / static_cast<double>(2 * n + 1) + s2 * sum;
    return 2.0 * s * sum + static_cast<double>(e) * Ln2;
}

} // namespace

float Math::Sin(float radians) {
    // Non-finite angles must stop here: the range reduction converts to an integer, which is
    // undefined for NaN.
    if (!std::isfinite(radians)) return std::numeric_limits<float>::quiet_NaN();
    return static_cast<float>(SinD(radians));
}

void Math::SinCos(float radians, float& sine, float& cosine) {
    if (!std::isfinite(radians)) {
        sine = cosine = std::numeric_limits<float>::quiet_NaN();
        return;
    }
    int q = 0;
    const double r = ReduceQuarterTurns(radians, q);
    const double s = SinSeries(r), c = CosSeries(r);
    // This table has to agree with the switches in SinD and CosD, or the results would stop
    // matching Sin and Cos bit for bit.
    switch (q) {
    case 0:
        sine = static_cast<float>(s), cosine = static_cast<float>(c);
        break;
    case 1:
        sine = static_cast<float>(c), cosine = static_cast<float>(-s);
        break;
    case 2:
        sine = static_cast<float>(-s), cosine = static_cast<float>(-c);
        break;
    default:
        sine = static_cast<float>(-c), cosine = static_cast<float>(s);
        break;
    }
}

float Math::Cos(float radians) {
    if (!std::isfinite(radians)) return std::numeric_limits<float>::quiet_NaN();
    return static_cast<float>(CosD(radians));
}

float Math::Atan2(float y, float x) {
    return static_cast<float>(Atan2D(y, x));
}

float Math::Acos(float x) {
    if (std::isnan(x)) return x;
    const double c = std::clamp(static_cast<double>(x), -1.0, 1.0);
    // sqrt((1 - c)(1 + c)) is the sine belonging to cosine c, never negative, so the angle falls
    // in [0, pi]. Acos(0.5) becomes Atan2D(0.866, 0.5) = 1.0472.
    return static_cast<float>(Atan2D(std::sqrt((1.0 - c) * (1.0 + c)), c));
}

float Math::Asin(float x) {
    if (std::isnan(x)) return x;
    const double c = std::clamp(static_cast<double>(x), -1.0, 1.0);
    // Sine and cosine trade places compared with Acos, which puts the result in [-pi / 2, pi / 2].
    return static_cast<float>(Atan2D(c, std::sqrt((1.0 - c) * (1.0 + c))));
}

float Math::Exp(float x) {
    return static_cast<float>(ExpD(x));
}

float Math::Pow(float x, float y) {
    // The order of these cases matters. A zero exponent wins even over a NaN base, and by the last
    // line x is positive and finite, as LogD requires.
    if (y == 0.0f) return 1.0f;
    if (std::isnan(x) || std::isnan(y) || x < 0.0f) return std::numeric_limits<float>::quiet_NaN();
    if (x == 0.0f) return y > 0.0f ? 0.0f : std::numeric_limits<float>::infinity();
    // Log of 1 is 0, and an infinite y times 0 would be NaN; this keeps the answer 1.
    if (x == 1.0f) return 1.0f;
    if (std::isinf(x)) return y > 0.0f ? x : 0.0f;
    return static_cast<float>(ExpD(static_cast<double>(y) * LogD(x)));
}

glm::quat Math::AngleAxis(float degrees, glm::vec3 axis) {
    const float len = glm::length(axis);
    // Written as a negated comparison so that a NaN length also gives identity.
    if (!(len > Epsilon)) return Identity();
    const glm::vec3 unit = axis / len;
    const float half = degrees * Deg2Rad * 0.5f;
    float s = 0.0f, c = 1.0f;
    SinCos(half, s, c);
    // The scalar part comes first, as in Identity. A 90 degree turn about +y gives (0.7071, 0,
    // 0.7071, 0).
    return {c, unit.x * s, unit.y * s, unit.z * s};
}

glm::quat Math::Euler(float x, float y, float z) {
    return AngleAxis(y, Up()) * AngleAxis(x, Right()) * AngleAxis(z, Forward());
}

glm::vec3 Math::EulerAngles(glm::quat q) {
    // For R = Ry * Rx * Rz: row 1, column 2 is -sin x; (row 0, col 2) and (row 2, col 2) give y;
    // (row 1, col 0) and (row 1, col 1) give z. glm indexes m[column][row].
    const glm::mat3 m = glm::mat3_cast(glm::normalize(q));
    const float sx = std::clamp(-m[2][1], -1.0f, 1.0f);
    float x, y, z;
    // Away from the poles both arguments of each Atan2 carry the same positive factor cos x, which
    // cancels. Within about 0.26 degrees of +-90 that factor is too small to trust.
    if (std::abs(sx) < 0.99999f) {
        x = Asin(sx);
        y = Atan2(m[2][0], m[2][2]);
        z = Atan2(m[0][1], m[1][1]);
    } else {
        // Gimbal lock: only y - z (x = +90) or y + z (x = -90) is defined; put it all in y.
        x = sx > 0.0f ? Pi / 2.0f : -Pi / 2.0f;
        z = 0.0f;
        // With x at +90, these two elements are sin(y - z) and cos(y - z); at -90 they are -sin(y
        // + z) and cos(y + z), hence the changed sign.
        y = sx > 0.0f ? Atan2(m[1][0], m[0][0]) : Atan2(-m[1][0], m[0][0]);
    }
    return {WrapDegrees360(x * Rad2Deg), WrapDegrees360(y * Rad2Deg), WrapDegrees360(z * Rad2Deg)};
}

glm::quat Math::LookRotation(glm::vec3 forward, glm::vec3 up) {
    const glm::vec3 z = Normalize(forward);
    if (z == glm::vec3(0.0f)) return Identity();
    // The operand order fixes the handedness: +y cross +z is +x, the right axis.
    glm::vec3 x = glm::cross(up, z);
    const float xLen = glm::length(x);
    if (!(xLen > Epsilon)) return FromToRotation(Forward(), z);
    x /= xLen;
    // Recomputed rather than taken from up, which need not be perpendicular to forward. z and x
    // are unit and perpendicular, so y needs no normalising.
    const glm::vec3 y = glm::cross(z, x);
    return FromBasis(x, y, z);
}

glm::quat Math::FromToRotation(glm::vec3 a, glm::vec3 b) {
    const glm::vec3 u = Normalize(a);
    const glm::vec3 v = Normalize(b);
    if (u == glm::vec3(0.0f) || v == glm::vec3(0.0f)) return Identity();
    const float d = glm::dot(u, v);
    if (d >= 1.0f - 1e-6f) return Identity();
    // For opposite directions both 1 + d and the cross product vanish, leaving the formula below
    // nothing to normalise. A scalar part of 0 makes the result a half turn about the chosen axis.
    if (d <= -1.0f + 1e-6f) {
        glm::vec3 axis = ProjectOnPlane(Up(), u);
        if (glm::length(axis) < 1e-3f) axis = ProjectOnPlane(Right(), u);
        axis = glm::normalize(axis);
        return {0.0f, axis.x, axis.y, axis.z};
    }
    // Half-way quaternion: (1 + cos, sin * axis) normalised is the rotation by the full angle.
    const glm::vec3 c = glm::cross(u, v);
    // For perpendicular directions d = 0 and c has length 1, so normalising gives 0.7071 and
    // 0.7071 * axis, a 90 degree turn.
    return glm::normalize(glm::quat(1.0f + d, c.x, c.y, c.z));
}

glm::quat Math::Slerp(glm::quat a, glm::quat b, float t) {
    return SlerpUnclamped(a, b, Clamp01(t));
}

glm::quat Math::SlerpUnclamped(glm::quat a, glm::quat b, float t) {
    float cosTheta = glm::dot(a, b);
    // q and -q are the same rotation; flipping one when the dot product is negative selects the
    // shorter arc.
    if (cosTheta < 0.0f) {
        b = -b;
        cosTheta = -cosTheta;
    }
    // Here sin(angle) is close to 0 and the weights below would divide by it, so a normalised
    // linear blend takes over.
    if (cosTheta > 1.0f - 1e-6f)
        return glm::normalize(
            glm::quat(glm::mix(a.w, b.w, t), glm::mix(a.x, b.x, t), glm::mix(a.y, b.y, t), glm::mix(a.z, b.z, t)));
    const float angle = Acos(cosTheta);
    const float s = Sin(angle);
    const float wa = Sin((1.0f - t) * angle) / s;
    const float wb = Sin(t * angle) / s;
    return glm::normalize(a * wa + b * wb);
}

glm::quat Math::RotateTowards(glm::quat from, glm::quat to, float maxDegrees) {
    const float angle = Angle(from, to);
    if (angle <= 0.0f) return to;
    // The step becomes a fraction of the whole turn: 30 of 90 degrees gives t = 1/3. The
    // zero-angle return above prevents a division by zero.
    return SlerpUnclamped(from, to, std::min(1.0f, maxDegrees / angle));
}

float Math::Angle(glm::quat a, glm::quat b) {
    // The absolute value treats q and -q as equal. The dot product is the cosine of half the turn,
    // hence the doubling below.
    const float d = std::min(std::abs(glm::dot(glm::normalize(a), glm::normalize(b))), 1.0f);
    // Rounding leaves tiny angles for identical rotations; report those as exactly 0.
    return d > 1.0f - 1e-6f ? 0.0f : 2.0f * Acos(d) * Rad2Deg;
}

glm::vec3 Math::Normalize(glm::vec3 v) {
    const float len = glm::length(v);
    // Callers such as LookRotation compare the result with the zero vector to detect a missing
    // direction.
    return len > Epsilon ? v / len : glm::vec3(0.0f);
}

glm::vec2 Math::Normalize(glm::vec2 v) {
    const float len = glm::length(v);
    return len > Epsilon ? v / len : glm::vec2(0.0f);
}

float Math::Angle(glm::vec3 from, glm::vec3 to) {
    const float denom = std::sqrt(glm::dot(from, from) * glm::dot(to, to));
    if (!(denom > 1e-15f)) return 0.0f;
    return Acos(std::clamp(glm::dot(from, to) / denom, -1.0f, 1.0f)) * Rad2Deg;
}

float Math::SignedAngle(glm::vec3 from, glm::vec3 to, glm::vec3 axis) {
    const float unsignedAngle = Angle(from, to);
    // A zero product counts as positive, so exactly opposite vectors give +180.
    return glm::dot(axis, glm::cross(from, to)) < 0.0f ? -unsignedAngle : unsignedAngle;
}

glm::vec3 Math::Project(glm::vec3 v, glm::vec3 onNormal) {
    const float sq = glm::dot(onNormal, onNormal);
    if (!(sq > Epsilon * Epsilon)) return glm::vec3(0.0f);
    // Dividing by the squared length means onNormal need not be unit: (3, 4, 0) onto (2, 0, 0)
    // gives 6 / 4 * 2 = 3 along x.
    return onNormal * (glm::dot(v, onNormal) / sq);
}

glm::vec3 Math::ProjectOnPlane(glm::vec3 v, glm::vec3 planeNormal) {
    const float sq = glm::dot(planeNormal, planeNormal);
    if (!(sq > Epsilon * Epsilon)) return v;
    return v - planeNormal * (glm::dot(v, planeNormal) / sq);
}

glm::vec3 Math::MoveTowards(glm::vec3 current, glm::vec3 target, float maxDistanceDelta) {
    const glm::vec3 delta = target - current;
    const float dist = glm::length(delta);
    // The zero test matters for a negative step, which moves away from the target: without it,
    // equal points would divide 0 by 0.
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
    // Also works when a is above b: for a = 10, b = 0, v = 2.5 it is -7.5 / -10 = 0.75.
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
    // floor, unlike truncation, wraps negatives upwards: -30 over 360 gives -30 + 360 = 330.
    float r = t - std::floor(t / length) * length;
    // Rounding can produce exactly length for tiny negative t.
    if (r >= length) r = 0.0f;
    return Clamp(r, 0.0f, length);
}

float Math::PingPong(float t, float length) {
    t = Repeat(t, length * 2.0f);
    // Folds a double-length sawtooth about its middle: with length 3, t = 4 gives 3 - 1 = 2.
    return length - std::abs(t - length);
}

float Math::DeltaAngle(float current, float target) {
    float delta = Repeat(target - current, 360.0f);
    // From 10 to 350 the wrapped difference 340 becomes -20. Exactly 180 stays positive.
    if (delta > 180.0f) delta -= 360.0f;
    return delta;
}

float Math::LerpAngle(float a, float b, float t) {
    // The result is not wrapped: halfway from 350 to 10 is 360, not 0.
    return a + DeltaAngle(a, b) * Clamp01(t);
}

float Math::MoveTowardsAngle(float current, float target, float maxDelta) {
    const float delta = DeltaAngle(current, target);
    // Within reach the target is returned as given; otherwise the value runs on along the shorter
    // arc unwrapped, so 350 towards 10 by 15 gives 365.
    if (-maxDelta < delta && delta < maxDelta) return target;
    return MoveTowards(current, current + delta, maxDelta);
}

bool Math::Approximately(float a, float b) {
    // The tolerance is relative for magnitudes above 8. Below that a fixed 8e-6 applies, since a
    // relative one would shrink to nothing near zero.
    return std::abs(b - a) < std::max(1e-6f * std::max(std::abs(a), std::abs(b)), 1e-6f * 8.0f);
}

} // namespace Dodgeball
