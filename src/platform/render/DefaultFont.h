#pragma once
#include "platform/text/FontStack.h"
#include "platform/text/GlyphAtlas.h"

#include <memory>
#include <string_view>

namespace Dodgeball {

// The built-in font of 3D text: the Latin sans (regular and bold) from the asset folder, with one glyph atlas
// shared by every Text3D, which the renderer uploads page by page.
class DefaultFont {
public:
    // The font stack, loaded on first use; null (with one warning) when the font files are missing, in which
    // case 3D text draws nothing.
    static const FontStack* Stack();
    // Replaces the stack (tools and tests); null goes back to loading the asset fonts on next use.
    static void SetStack(std::shared_ptr<const FontStack> stack);
    static GlyphAtlas& Atlas();
    // Rasterises the characters at the font size (pixels per em) into the atlas ahead of their first draw.
    // Does nothing without a font.
    static void RequestCharacters(std::string_view text, int fontSize, bool bold);
};

} // namespace Dodgeball
