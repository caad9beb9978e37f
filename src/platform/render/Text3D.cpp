/*
 * Lays text out in pixels, caches the result and converts layout points to the object's local
 * space. Layout must run before ToLocal, because it sets the origin that ToLocal subtracts.
 */
#include "platform/render/Text3D.h"

namespace Dodgeball {

const TextLayoutResult& Text3D::Layout(const FontStack& fonts, GlyphAtlas& atlas) {
    // Every input of the layout is compared, plus the atlas generation, since a changed atlas
    // makes the cached glyph data stale. The text comes last so that cheaper differences end the
    // test first.
    if (laidOut && laidAtlas == &atlas && laidFonts == &fonts && layout.AtlasGeneration == atlas.Generation() &&
        laidSize == FontSize && laidBold == Bold && laidAnchor == Anchor && laidAlignment == Alignment &&
        laidSpacing == LineSpacing && laidText == Text)
        return layout;

    TextSettings settings;
    settings.PixelSize = static_cast<float>(FontSize);
    settings.Bold = Bold;
    settings.Align = Alignment;
    settings.VerticalAlign = TextVerticalAlign::Top;
    settings.BoxWidth = 0.0f; // lines line up on x = 0: left ends, centres or right ends
    settings.BoxHeight = 0.0f;
    settings.LineSpacing = LineSpacing;
    TextLayout::Layout(Text, fonts, atlas, settings, layout);

    // The block spans [left, left + width] x [0, height] in layout pixels.
    const float width = layout.Width, height = layout.Height;
    const float left = Alignment == TextAlign::Left ? 0.0f : Alignment == TextAlign::Right ? -width : -width * 0.5f;
    // The anchor value is read as a 3 x 3 grid, row by row: 5 is column 2, row 1. For centred text
    // 100 wide and 40 high, left is -50 and the origin becomes (50, 20), the middle of the right
    // edge.
    const int column = static_cast<int>(Anchor) % 3, row = static_cast<int>(Anchor) / 3;
    origin.x = left + width * 0.5f * static_cast<float>(column);
    origin.y = height * 0.5f * static_cast<float>(row);

    laidText = Text;
    laidSize = FontSize;
    laidBold = Bold;
    laidAnchor = Anchor;
    laidAlignment = Alignment;
    laidSpacing = LineSpacing;
    laidAtlas = &atlas;
    laidFonts = &fonts;
    laidOut = true;
    return layout;
}

glm::vec3 Text3D::ToLocal(glm::vec2 p) const {
    const float s = MetresPerPixel();
    // The anchor point lands on the local origin; y is negated because layout y grows downwards.
    return {(p.x - origin.x) * s, -(p.y - origin.y) * s, 0.0f};
}

} // namespace Dodgeball
