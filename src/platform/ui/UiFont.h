#pragma once
#include "platform/ui/UiTexture.h"

#include <cstdint>
#include <glm/vec4.hpp>

namespace Dodgeball {

// One glyph as the UI lays it out: where it sits relative to the pen (pixels, y upward, baseline at 0)
// and where it lives in its atlas texture.
struct UiGlyph {
    const UiTexture* Atlas = nullptr;
    glm::vec4 Quad{0, 0, 0, 0}; // x0, y0, x1, y1 in pixels relative to the pen on the baseline
    glm::vec4 Uv{0, 0, 0, 0};   // u0, v0, u1, v1 (v = 0 at the texture's first row)
    float Advance = 0;          // pixels
};

// The glyph source of UI text: a font stack rendered into a dynamic atlas. Sizes are in screen
// pixels so that text is rasterised at the size it is shown.
class UiFont {
public:
    virtual ~UiFont() = default;
    // Finds (rasterising on first use) one glyph. False when no face of the stack has the code point.
    virtual bool Glyph(char32_t codepoint, float pixelSize, bool bold, UiGlyph& glyph) = 0;
    // Distance from the baseline to the top of the line, and from one baseline to the next, in pixels.
    virtual float Ascent(float pixelSize) const = 0;
    virtual float LineHeight(float pixelSize) const = 0;
    // Changes whenever the atlas is rebuilt and earlier glyph coordinates become invalid.
    virtual uint32_t AtlasGeneration() const = 0;
};

} // namespace Dodgeball
