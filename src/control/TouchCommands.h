#pragma once
#include <glm/vec2.hpp>

namespace Dodgeball {

// What the touch HUD hands the game while a match is played, as values: the stick, swipe throws, dodge swipes
// and the two buttons. A player source (the HUD's own bindings, a scripted player) speaks only through it, so
// whatever drives the controlled athlete cannot do anything a finger on the phone could not.
class TouchCommands {
public:
    virtual ~TouchCommands() = default;
    // The stick as the HUD reads it: length at most 1, up the screen toward the opponents' half.
    virtual void Stick(glm::vec2 value) = 0;
    // An upward stroke on the court: its unit screen direction, y upward.
    virtual void ThrowSwipe(glm::vec2 screenDirection) = 0;
    // A sideways stroke: −1 left, +1 right as the player sees the screen.
    virtual void DodgeSwipe(float side) = 0;
    virtual void CatchPress() = 0;
    virtual void SwitchPress() = 0;
};

} // namespace Dodgeball
