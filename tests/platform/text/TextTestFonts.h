/*
 * Loads the fonts the text tests need through FontAssets, as shared pointers to one face or to the
 * UI stack; the result is not checked here, so callers test it.
 */
#pragma once
#include "platform/text/FontAssets.h"

#include <gtest/gtest.h>

namespace Dodgeball::TextTest {

// The fonts the build copies beside the executables.
inline std::shared_ptr<const Font> Arabic() {
    return FontAssets::Load("Fonts/NotoSansArabic-Regular");
}
inline std::shared_ptr<const Font> Latin() {
    return FontAssets::Load("Fonts/NotoSans-Regular");
}
inline std::shared_ptr<const Font> LatinBold() {
    return FontAssets::Load("Fonts/NotoSans-Bold");
}
inline std::shared_ptr<const FontStack> UiStack() {
    return FontAssets::LoadUiStack("Fonts/NotoSansArabic-Regular");
}

} // namespace Dodgeball::TextTest
