#pragma once
#include <glm/vec3.hpp>

namespace Dodgeball {

// The home spots of a team's six players on its own half.
class CourtFormation {
public:
    CourtFormation() = delete;
    // Home of player index (clamped to 0..5) of a team whose side sign is direction (0 counts as +1).
    static glm::vec3 Home(int index, float direction);
};

} // namespace Dodgeball
