// Text layout: glyph placement per line with horizontal and vertical alignment, cached until the
// string, the font, the atlas, the size or the rectangle changes.
#include "platform/ui/UiText.h"

#include <algorithm>
#include <cmath>

namespace Dodgeball {

namespace {
// Decodes one UTF-8 code point; malformed bytes become U+FFFD and advance by one.
char32_t NextCodepoint(const std::string& s, size_t& i) {
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char c = byte(i);
    int extra = 0;
    char32_t cp = 0;
    if (c < 0x80) {
        ++i;
        return c;
    } else if ((c & 0xE0) == 0xC0) {
        extra = 1;
        cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
        extra = 2;
        cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
        extra = 3;
        cp = c & 0x07;
    } else {
        ++i;
        return 0xFFFD;
    }
    if (i + extra >= s.size()) {
        ++i;
        return 0xFFFD;
    }
    for (int k = 1; k <= extra; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) {
            ++i;
            return 0xFFFD;
        }
        cp = (cp << 6) | (byte(i + k) & 0x3F);
    }
    i += extra + 1;
    return cp;
}
} // namespace

const std::vector<UiText::Quad>& UiText::Layout(glm::vec2 rectMin, glm::vec2 rectSize, float pixelScale) {
    const uint32_t generation = Font ? Font->AtlasGeneration() : 0;
    if (!dirty && laidFont == Font.get() && laidGeneration == generation && laidSize == FontSize &&
        laidScale == pixelScale && laidSpacing == LineSpacing && laidBold == Bold && laidX == AlignX &&
        laidY == AlignY && laidMin == rectMin && laidRect == rectSize)
        return quads;
    dirty = false;
    laidFont = Font.get();
    laidGeneration = generation;
    laidSize = FontSize;
    laidScale = pixelScale;
    laidSpacing = LineSpacing;
    laidBold = Bold;
    laidX = AlignX;
    laidY = AlignY;
    laidMin = rectMin;
    laidRect = rectSize;
    quads.clear();
    lineWidths.clear();
    preferred = {0, 0};
    if (!Font || text.empty() || !(pixelScale > 0) || !(FontSize > 0)) return quads;

    const float pixelSize = FontSize * pixelScale;
    const float toLocal = 1.0f / pixelScale;
    const float ascent = Font->Ascent(pixelSize) * toLocal;
    const float lineHeight = Font->LineHeight(pixelSize) * toLocal * LineSpacing;

    // First pass: line widths (pen advances), so each line can be aligned.
    float width = 0;
    UiGlyph glyph;
    for (size_t i = 0; i < text.size();) {
        const char32_t cp = NextCodepoint(text, i);
        if (cp == U'\n') {
            lineWidths.push_back(width);
            width = 0;
            continue;
        }
        if (Font->Glyph(cp, pixelSize, Bold, glyph)) width += glyph.Advance * toLocal;
    }
    lineWidths.push_back(width);
    const float blockHeight = lineHeight * static_cast<float>(lineWidths.size());
    preferred = {*std::max_element(lineWidths.begin(), lineWidths.end()), blockHeight};

    float top = rectMin.y + rectSize.y; // Vertical::Top
    if (AlignY == Vertical::Middle) top = rectMin.y + (rectSize.y + blockHeight) * 0.5f;
    if (AlignY == Vertical::Bottom) top = rectMin.y + blockHeight;

    size_t line = 0;
    auto lineStart = [&](size_t l) {
        const float w = lineWidths[l];
        if (AlignX == Horizontal::Left) return rectMin.x;
        if (AlignX == Horizontal::Right) return rectMin.x + rectSize.x - w;
        return rectMin.x + (rectSize.x - w) * 0.5f;
    };
    // Pens snap to whole screen pixels so glyph bitmaps land on texel centres and stay crisp.
    auto snap = [&](float v) { return std::round(v * pixelScale) * toLocal; };
    float penX = lineStart(0);
    float baseline = top - ascent;
    for (size_t i = 0; i < text.size();) {
        const char32_t cp = NextCodepoint(text, i);
        if (cp == U'\n') {
            ++line;
            penX = lineStart(line);
            baseline = top - ascent - lineHeight * static_cast<float>(line);
            continue;
        }
        if (!Font->Glyph(cp, pixelSize, Bold, glyph)) continue;
        if (glyph.Atlas && glyph.Quad.z > glyph.Quad.x && glyph.Quad.w > glyph.Quad.y) {
            const float x = snap(penX), y = snap(baseline);
            quads.push_back({glyph.Atlas,
                             {x + glyph.Quad.x * toLocal, y + glyph.Quad.y * toLocal},
                             {x + glyph.Quad.z * toLocal, y + glyph.Quad.w * toLocal},
                             glyph.Uv});
        }
        penX += glyph.Advance * toLocal;
    }
    return quads;
}

} // namespace Dodgeball
