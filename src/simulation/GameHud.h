#pragma once
#include <glm/vec2.hpp>

namespace Dodgeball {

class DodgeballGame;

// What the game needs from its HUD: the stick, the feedback toggles' state and one refresh per frame. This base
// is the silent HUD a headless game runs with (no stick, nothing drawn); the phone HUD plugs in behind it and
// raises its touch events into the game's handlers.
class GameHud {
public:
    virtual ~GameHud() = default;
    // The stick's value, length at most 1.
    virtual glm::vec2 Movement() const { return {0.0f, 0.0f}; }
    virtual void SetFeedbackPreferences(bool sound, bool haptics) {}
    // Called once per frame and after every change the user should see at once.
    virtual void Refresh(const DodgeballGame& game) {}
};

} // namespace Dodgeball
