// Text layout for UI elements: the platform's glyph layout, cached until the string, the font,
// the atlas generation, the size, the alignment or the box changes.
#include "platform/ui/UiText.h"

namespace Dodgeball {

const TextLayoutResult& UiText::Layout(GlyphAtlas& atlas, glm::vec2 boxPixels, float pixelSize) {
    // Sizes are compared exactly, so the slightest change of box or scale lays the text out anew.
    // Both paths return the same member, so a reference kept from an earlier call shows the newer
    // layout once the inputs differ.
    if (!dirty && laidFont == Font.get() && laidAtlas == &atlas && laid.AtlasGeneration == atlas.Generation() &&
        laidPixelSize == pixelSize && laidSpacing == LineSpacing && laidBold == Bold && laidX == AlignX &&
        laidY == AlignY && laidBox == boxPixels)
        return laid;
    // The inputs are stored before the early exit below, so an empty result is cached as well and
    // later calls with equal inputs return at once.
    dirty = false;
    laidFont = Font.get();
    laidAtlas = &atlas;
    laidPixelSize = pixelSize;
    laidSpacing = LineSpacing;
    laidBold = Bold;
    laidX = AlignX;
    laidY = AlignY;
    laidBox = boxPixels;
    laid.Quads.clear();
    laid.Lines.clear();
    laid.Width = laid.Height = 0;
    laid.AtlasGeneration = atlas.Generation();
    // The size test is written as a negation so that NaN also leaves the result empty.
    if (!Font || text.empty() || !(pixelSize > 0)) return laid;
    TextSettings settings;
    settings.PixelSize = pixelSize;
    settings.Bold = Bold;
    settings.Align = AlignX == Horizontal::Left    ? TextAlign::Left
                     : AlignX == Horizontal::Right ? TextAlign::Right
                                                   : TextAlign::Center;
    settings.VerticalAlign = AlignY == Vertical::Top      ? TextVerticalAlign::Top
                             : AlignY == Vertical::Bottom ? TextVerticalAlign::Bottom
                                                          : TextVerticalAlign::Middle;
    settings.BoxWidth = boxPixels.x;
    settings.BoxHeight = boxPixels.y;
    // Text wider than the box is not broken into further lines.
    settings.Wrap = false;
    settings.LineSpacing = LineSpacing;
    TextLayout::Layout(text, *Font, atlas, settings, laid);
    return laid;
}

} // namespace Dodgeball
