/*
 * Spreads points evenly around a circle, starting on +x and turning towards +z.
 */
#include "platform/render/LineLoop.h"

#include "common/Errors.h"

#include <cmath>

namespace Dodgeball {

void LineLoop::SetCircle(float radius, int n) {
    if (n < 3) throw ArgumentOutOfRange("n");
    Points.resize(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        // For n = 4 the angles are 0, 90, 180 and 270 degrees; the start is not repeated because
        // Loop closes the ring.
        const float a = static_cast<float>(i) * 6.28318530718f / static_cast<float>(n);
        Points[i] = glm::vec3(radius * std::cos(a), 0.0f, radius * std::sin(a));
    }
    Loop = true;
}

} // namespace Dodgeball
