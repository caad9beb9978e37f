/*
 * Finds nearest points on segments by solving for a parameter along each one and clamping it to
 * [0, 1], so that results never lie past an end point.
 */
#include "athlete/AthleteCollision.h"

#include <algorithm>

namespace Dodgeball {

float AthleteCollision::SegmentDistanceSquared(glm::vec3 p1, glm::vec3 q1, glm::vec3 p2, glm::vec3 q2) {
    constexpr float Eps = 1e-7f;
    const glm::vec3 d1 = q1 - p1;
    const glm::vec3 d2 = q2 - p2;
    const glm::vec3 r = p1 - p2;
    const float a = glm::dot(d1, d1);
    const float e = glm::dot(d2, d2);
    const float f = glm::dot(d2, r);
    float s = 0.0f;
    float t = 0.0f;
    if (a <= Eps && e <= Eps) return glm::dot(r, r);
    if (a <= Eps) {
        t = std::clamp(f / e, 0.0f, 1.0f);
    } else {
        const float c = glm::dot(d1, r);
        if (e <= Eps) {
            s = std::clamp(-c / a, 0.0f, 1.0f);
        } else {
            const float b = glm::dot(d1, d2);
            const float denom = a * e - b * b;
            // Parallel segments have no single solution, so s starts at 0 and the next line finds
            // the t that belongs to it.
            s = denom > Eps ? std::clamp((b * f - c * e) / denom, 0.0f, 1.0f) : 0.0f;
            t = (b * s + f) / e;
            // When t leaves its segment, it is pinned to that end and s is solved again for the
            // end point; keeping the old s would overstate the distance.
            if (t < 0.0f) {
                t = 0.0f;
                s = std::clamp(-c / a, 0.0f, 1.0f);
            } else if (t > 1.0f) {
                t = 1.0f;
                s = std::clamp((b - c) / a, 0.0f, 1.0f);
            }
        }
    }
    const glm::vec3 d = (p1 + d1 * s) - (p2 + d2 * t);
    return glm::dot(d, d);
}

glm::vec3 AthleteCollision::ClosestOnSegment(glm::vec3 a, glm::vec3 b, glm::vec3 point) {
    const glm::vec3 d = b - a;
    const float dd = glm::dot(d, d);
    if (dd < 1e-7f) return a;
    const float t = std::clamp(glm::dot(point - a, d) / dd, 0.0f, 1.0f);
    return a + d * t;
}

} // namespace Dodgeball
