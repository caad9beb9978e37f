#pragma once
#include "platform/text/FontStack.h"
#include "platform/text/GlyphAtlas.h"
#include "platform/text/TextLayout.h"

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>
#include <memory>
#include <string>

namespace Dodgeball {

// A text element. The string is UTF-8 already in visual order (left to right as drawn); lines are
// separated by '\n'. It neither wraps nor clips.
class UiText {
public:
    enum class Horizontal { Left, Centre, Right };
    enum class Vertical { Top, Middle, Bottom };

    std::shared_ptr<const FontStack> Font;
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

    // Lays the glyphs out in a box of the given size in screen pixels, at pixelSize pixels per em,
    // when anything that shapes them changed. Quads are box-local pixels from the top-left, y down.
    // Keeps its buffers between calls, so an unchanged text costs nothing.
    const TextLayoutResult& Layout(GlyphAtlas& atlas, glm::vec2 boxPixels, float pixelSize);
    const TextLayoutResult& LastLayout() const { return laid; }

private:
    std::string text;
    bool dirty = true;
    TextLayoutResult laid;
    // What the cached quads were built for.
    const FontStack* laidFont = nullptr;
    const GlyphAtlas* laidAtlas = nullptr;
    float laidPixelSize = -1, laidSpacing = -1;
    bool laidBold = false;
    Horizontal laidX = Horizontal::Centre;
    Vertical laidY = Vertical::Middle;
    glm::vec2 laidBox{-1, -1};
};

} // namespace Dodgeball
