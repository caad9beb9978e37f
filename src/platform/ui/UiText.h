#pragma once
#include "platform/ui/UiFont.h"

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>
#include <memory>
#include <string>
#include <vector>

namespace Dodgeball {

// A text element. The string is UTF-8 already in visual order (left to right as drawn); lines are
// separated by '\n'. It neither wraps nor clips.
class UiText {
public:
    enum class Horizontal { Left, Centre, Right };
    enum class Vertical { Top, Middle, Bottom };

    // One laid-out glyph in the element's local units (origin at the pivot).
    struct Quad {
        const UiTexture* Atlas;
        glm::vec2 Min, Max;
        glm::vec4 Uv;
    };

    std::shared_ptr<UiFont> Font;
    float FontSize = 14; // canvas units
    glm::vec4 Colour{1, 1, 1, 1};
    bool Bold = false;
    Horizontal AlignX = Horizontal::Centre;
    Vertical AlignY = Vertical::Middle;
    float LineSpacing = 1;
    bool Shadow = false;
    glm::vec4 ShadowColour{0, 0, 0, 0.5f};
    glm::vec2 ShadowOffset{1, -1}; // local units
    bool RaycastTarget = false;

    const std::string& Text() const { return text; }
    void SetText(const std::string& value) {
        if (value == text) return;
        text = value;
        dirty = true;
    }

    // Lays the glyphs out for a rectangle (local units, pivot at the origin) when anything that
    // shapes them changed; pixelScale is screen pixels per local unit. Keeps its buffers between calls.
    const std::vector<Quad>& Layout(glm::vec2 rectMin, glm::vec2 rectSize, float pixelScale);
    // Width of the widest line and the height of all lines, in local units (after Layout).
    glm::vec2 PreferredSize() const { return preferred; }

private:
    std::string text;
    bool dirty = true;
    std::vector<Quad> quads;
    std::vector<float> lineWidths;
    glm::vec2 preferred{0, 0};
    // What the cached quads were built for.
    UiFont* laidFont = nullptr;
    uint32_t laidGeneration = 0;
    float laidSize = -1, laidScale = -1, laidSpacing = -1;
    bool laidBold = false;
    Horizontal laidX = Horizontal::Centre;
    Vertical laidY = Vertical::Middle;
    glm::vec2 laidMin{0, 0}, laidRect{-1, -1};
};

} // namespace Dodgeball
