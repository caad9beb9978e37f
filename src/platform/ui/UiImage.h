#pragma once
#include "platform/ui/UiSprite.h"

#include <glm/vec4.hpp>
#include <memory>

namespace Dodgeball {

// A UI image: a plain rectangle, a tinted sprite, a nine-sliced panel or a radial fill.
struct UiImage {
    enum class Kind { Simple, Sliced, Filled };

    std::shared_ptr<const UiSprite> Sprite; // none: a plain rectangle
    glm::vec4 Colour{1, 1, 1, 1};
    Kind Type = Kind::Simple;
    // Radial fill over 360°, starting at the top; counter-clockwise unless FillClockwise.
    float FillAmount = 1;
    bool FillClockwise = false;
    bool RaycastTarget = false;
    float PixelsPerUnitMultiplier = 1;
};

} // namespace Dodgeball
