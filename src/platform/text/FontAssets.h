#pragma once
#include "platform/text/Font.h"
#include "platform/text/FontStack.h"

#include <memory>
#include <string>
#include <string_view>

namespace Dodgeball {

// Fonts loaded by asset path below the asset root ("Fonts/NotoSansArabic-Regular" names
// <root>/Fonts/NotoSansArabic-Regular.ttf) and kept for the life of the process.
class FontAssets {
public:
    static constexpr std::string_view LatinRegularPath = "Fonts/NotoSans-Regular";
    static constexpr std::string_view LatinBoldPath = "Fonts/NotoSans-Bold";

    // The font, or nullptr when no asset folder holds the file. A file that exists but is not a font throws.
    static std::shared_ptr<const Font> Load(std::string_view assetPath);
    // The first asset folder holding the file, or the empty text.
    static std::string FindFile(std::string_view assetPath);
    // The primary font followed by the Latin fallback (regular, with its bold file when present); nullptr when the
    // primary font is missing. The fallback is optional: without it such glyphs draw as missing boxes.
    static std::shared_ptr<const FontStack> LoadUiStack(std::string_view primaryAssetPath);

    // Fonts share the game's one asset root; this sets it (Assets::SetRoot). Fonts already loaded are kept.
    static void SetRoot(std::string root);
};

} // namespace Dodgeball
