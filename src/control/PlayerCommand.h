#pragma once
#include <cstdint>
#include <glm/glm.hpp>

namespace Dodgeball {

// What the player decided between two ticks of play: a press, a dodge, a throw at a court point (already resolved
// from the swipe, so playing it again needs no camera), or the session's buttons that change the match. A replay
// records them; a ReplayController gives them back to the game.
struct PlayerCommand {
    enum class Kind : std::uint8_t {
        Catch,
        Dodge, // Aim: the court direction the swipe resolved to
        Switch,
        ThrowAtTarget, // the keyboard's throw at the kept target
        ThrowAt,       // Aim
        ThrowSwipe,    // a swipe with no usable aim: the game still answers it (a message)
        Pause,
        Continue,
        Timeout,
    };
    static constexpr int KindCount = 9;

    Kind What = Kind::Catch;
    glm::vec3 Aim{0.0f};
    bool operator==(const PlayerCommand&) const = default;
};

} // namespace Dodgeball
