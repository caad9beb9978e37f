// CourtFormation: the home formation of a team, mirrored by the side it plays on.
// Used at start-up and by every court preparation.
#include "simulation/CourtFormation.h"

#include <algorithm>
#include <array>

namespace Dodgeball {

glm::vec3 CourtFormation::Home(int index, float direction) {
    static constexpr std::array<float, 6> X{-2.7f, 2.7f, -0.9f, -2.6f, 0.15f, 2.6f};
    static constexpr std::array<float, 6> Depth{3.2f, 3.2f, 4.5f, 6.7f, 5.5f, 6.7f};
    const int i = std::clamp(index, 0, 5);
    const float s = direction < 0.0f ? -1.0f : 1.0f;
    return {s * X[i], 0.0f, -s * Depth[i]};
}

} // namespace Dodgeball
