#pragma once
#include <cstdint>
#include <glm/vec2.hpp>
#include <limits>

namespace Dodgeball {

class UiElement;
class UiCanvas;

// One pointer event as the event system delivers it.
struct UiPointerEvent {
    // The id that stands for no pointer at all.
    static constexpr int32_t NoPointer = std::numeric_limits<int32_t>::min();

    int32_t PointerId = NoPointer;
    int Button = 0;                        // 0 = primary; a touch is always primary
    glm::vec2 Position{0, 0};              // screen pixels, origin bottom-left, y upward
    UiElement* PressElement = nullptr;     // element hit when the touch went down
    UiElement* CurrentElement = nullptr;   // element under the pointer now
    const UiCanvas* PressCanvas = nullptr; // turns screen points into canvas coordinates
};

} // namespace Dodgeball
