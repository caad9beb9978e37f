#pragma once
#include <glm/glm.hpp>

namespace Dodgeball {

// The two segment operations the hit and catch tests rest on. Degenerate segments count as points.
class AthleteCollision {
public:
    AthleteCollision() = delete;

    static float SegmentDistanceSquared(glm::vec3 p1, glm::vec3 q1, glm::vec3 p2, glm::vec3 q2);
    static glm::vec3 ClosestOnSegment(glm::vec3 a, glm::vec3 b, glm::vec3 point);
};

} // namespace Dodgeball
