/*
 * Stores one corner and a size, and computes the far corner and centre on request, so changing a
 * field leaves nothing stale.
 */
#pragma once
#include <glm/vec2.hpp>

namespace Dodgeball {

// An axis-aligned rectangle: origin at its bottom-left corner, y upward.
struct UiRectangle {
    float X = 0;
    float Y = 0;
    float Width = 0;
    float Height = 0;

    float XMax() const { return X + Width; }
    float YMax() const { return Y + Height; }
    glm::vec2 Min() const { return {X, Y}; }
    glm::vec2 Max() const { return {X + Width, Y + Height}; }
    glm::vec2 Size() const { return {Width, Height}; }
    glm::vec2 Centre() const { return {X + Width * 0.5f, Y + Height * 0.5f}; }
    // All four edges count as inside, so x = 10 lies in both a 0 to 10 and a 10 to 20 rectangle.
    bool Contains(glm::vec2 point) const {
        return point.x >= X && point.x <= X + Width && point.y >= Y && point.y <= Y + Height;
    }
    bool operator==(const UiRectangle&) const = default;
};

} // namespace Dodgeball
