#pragma once
#include "platform/ui/UiAffine.h"
#include "platform/ui/UiDrawList.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiRectangle.h"
#include "platform/ui/UiText.h"

namespace Dodgeball {

// Turns one image or text element into triangles of the draw list. Geometry is made in the
// element's own units and mapped to screen pixels with its transform.
struct UiDrawListBuilder {
    // alpha multiplies the image's own colour (the group faders above it).
    static void AppendImage(UiDrawList& list, const UiImage& image, const UiRectangle& rect, const UiAffine& toScreen,
                            float alpha);
    // pixelScale: screen pixels per local unit, so glyphs are rasterised at their shown size.
    static void AppendText(UiDrawList& list, UiText& text, GlyphAtlas& atlas, const UiRectangle& rect,
                           const UiAffine& toScreen, float alpha, float pixelScale);

    static void AppendSimple(UiDrawList& list, const UiImage& image, const UiRectangle& rect, const UiAffine& toScreen,
                             glm::vec4 colour);
    static void AppendSliced(UiDrawList& list, const UiImage& image, const UiRectangle& rect, const UiAffine& toScreen,
                             glm::vec4 colour);
    static void AppendRadial(UiDrawList& list, const UiImage& image, const UiRectangle& rect, const UiAffine& toScreen,
                             glm::vec4 colour);
};

} // namespace Dodgeball
