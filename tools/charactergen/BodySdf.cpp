/*
 * Evaluates a body as a signed distance field: negative inside, zero on the skin, positive
 * outside. Each shape gives its own distance; Evaluate folds these together in list order with a
 * smooth minimum, and Gradient and Project sample that blended result. Nearest compares the raw
 * shape distances instead, so blending has no say in which shape owns a point.
 */
#include "BodySdf.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Dodgeball::CharacterGen {

// When a and b differ by less than k the result dips below the plain minimum, by k / 4 at most: a
// = b = 0 with k = 0.04 gives -0.01.
float SmoothMin(float a, float b, float k) {
    if (k <= 0.0f) return std::min(a, b);
    const float h = std::max(k - std::abs(a - b), 0.0f) / k;
    return std::min(a, b) - h * h * k * 0.25f;
}

float SmoothMax(float a, float b, float k) {
    return -SmoothMin(-a, -b, k);
}

float BodyShape::Distance(const glm::vec3& p, float* t) const {
    float d;
    if (Type == Kind::Capsule) {
        const glm::vec3 ab = B - A;
        const float len2 = glm::dot(ab, ab);
        const float s = len2 > 1e-12f ? std::clamp(glm::dot(p - A, ab) / len2, 0.0f, 1.0f) : 0.0f;
        if (t) *t = s;
        d = glm::length(p - (A + ab * s)) - (RadiusA + (RadiusB - RadiusA) * s);
    } else {
        if (t) *t = 0.5f;
        // Local coordinates along the axes; the usual first-order ellipsoid distance.
        const glm::vec3 q = glm::transpose(Axes) * (p - Center);
        const float k0 = glm::length(q / Radii);
        const float k1 = glm::length(q / (Radii * Radii));
        // Close to the centre both lengths vanish, so the fallback returns the depth to the
        // closest side instead of 0 / 0.
        d = k1 > 1e-9f ? k0 * (k0 - 1.0f) / k1 : -std::min(Radii.x, std::min(Radii.y, Radii.z));
    }
    if (Clipped) d = SmoothMax(d, glm::dot(ClipNormal, p) - ClipOffset, ClipBlend);
    return d;
}

float BodySdf::Evaluate(const glm::vec3& p) const {
    float d = std::numeric_limits<float>::max();
    for (const BodyShape& s : Shapes) {
        const float ds = s.Distance(p);
        // The first shape replaces the sentinel unblended, so its own Blend has no effect.
        d = d == std::numeric_limits<float>::max() ? ds : SmoothMin(d, ds, s.Blend);
    }
    return d;
}

glm::vec3 BodySdf::Gradient(const glm::vec3& p) const {
    const float e = 0.0015f;
    return glm::vec3(Evaluate(p + glm::vec3(e, 0, 0)) - Evaluate(p - glm::vec3(e, 0, 0)),
                     Evaluate(p + glm::vec3(0, e, 0)) - Evaluate(p - glm::vec3(0, e, 0)),
                     Evaluate(p + glm::vec3(0, 0, e)) - Evaluate(p - glm::vec3(0, 0, e))) /
           (2.0f * e);
}

// An empty list also gives 0, so a caller that indexes Shapes with the result needs at least one
// shape.
int BodySdf::Nearest(const glm::vec3& p, float* t) const {
    int best = 0;
    float bestD = std::numeric_limits<float>::max();
    for (std::size_t i = 0; i < Shapes.size(); ++i) {
        float ti = 0.0f;
        const float d = Shapes[i].Distance(p, &ti);
        if (d < bestD) {
            bestD = d;
            best = static_cast<int>(i);
            if (t) *t = ti;
        }
    }
    return best;
}

glm::vec3 BodySdf::Project(glm::vec3 p, float maxStep) const {
    const glm::vec3 start = p;
    for (int i = 0; i < 4; ++i) {
        const float d = Evaluate(p);
        if (std::abs(d) < 1e-5f) break;
        const glm::vec3 g = Gradient(p);
        const float g2 = glm::dot(g, g);
        if (g2 < 1e-8f) break;
        // Dividing by the squared gradient length corrects the step where the field's slope is not
        // 1.
        p -= g * (d / g2);
    }
    const glm::vec3 moved = p - start;
    const float len = glm::length(moved);
    return len > maxStep ? start + moved * (maxStep / len) : p;
}

void BodySdf::Bounds(glm::vec3& lo, glm::vec3& hi) const {
    lo = glm::vec3(std::numeric_limits<float>::max());
    hi = -lo;
    for (const BodyShape& s : Shapes) {
        if (s.Type == BodyShape::Kind::Capsule) {
            // The larger radius covers both ends; cuts are ignored, so a clipped shape still
            // reserves its full box.
            const float r = std::max(s.RadiusA, s.RadiusB);
            lo = glm::min(lo, glm::min(s.A, s.B) - r);
            hi = glm::max(hi, glm::max(s.A, s.B) + r);
        } else {
            const float r = std::max(s.Radii.x, std::max(s.Radii.y, s.Radii.z));
            lo = glm::min(lo, s.Center - r);
            hi = glm::max(hi, s.Center + r);
        }
    }
}

} // namespace Dodgeball::CharacterGen
