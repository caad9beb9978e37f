/*
 * Checks font loading, glyph lookup, fallback between fonts, metrics, rasterising and UTF-8
 * conversion against real font files. The fonts come from the TextTest helpers and can be null
 * when the files are absent, so several tests assert on them before use. The stack test builds on
 * the coverage test: the Arabic font lacks Latin letters and the middle dot, so those must come
 * from the second face. The UTF-8 test needs no fonts.
 */
#include "TextTestFonts.h"

#include "common/Errors.h"
#include "platform/text/Font.h"
#include "platform/text/FontStack.h"
#include "platform/text/Utf8.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace Dodgeball {
namespace {

TEST(FontTest, MissingOrBrokenFilesGiveClearErrors) {
    try {
        Font::LoadFile("no/such/font.ttf");
        FAIL() << "expected an error";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Font file could not be read: no/such/font.ttf");
    }
    // Bytes that are no font and no bytes at all both throw.
    EXPECT_THROW(Font::FromMemory({1, 2, 3, 4, 5, 6, 7, 8}, "junk"), std::runtime_error);
    EXPECT_THROW(Font::FromMemory({}, "empty"), std::runtime_error);
    // The asset functions report a missing font by a null or empty result instead of throwing, so
    // callers have to test it.
    EXPECT_EQ(FontAssets::Load("Fonts/NoSuchFont"), nullptr);
    EXPECT_EQ(FontAssets::LoadUiStack("Fonts/NoSuchFont"), nullptr);
    EXPECT_EQ(FontAssets::FindFile("Fonts/NoSuchFont"), "");
}

TEST(FontTest, AssetsAreFoundAndKept) {
    const auto arabic = TextTest::Arabic();
    ASSERT_NE(arabic, nullptr) << "the build copies the fonts into assets/Fonts";
    // Asking twice gives the same object; the stack test depends on this when it compares Source
    // with raw pointers.
    EXPECT_EQ(arabic, TextTest::Arabic());
    EXPECT_NE(FontAssets::FindFile("Fonts/NotoSansArabic-Regular").find("Fonts/NotoSansArabic-Regular.ttf"),
              std::string::npos);
}

TEST(FontTest, ArabicFileLacksLatinWhichTheFallbackHas) {
    const auto arabic = TextTest::Arabic();
    const auto latin = TextTest::Latin();
    ASSERT_TRUE(arabic && latin);
    for (char32_t c : {U'A', U'z', char32_t{0x00B7}, U'/', U'%', U'+'}) {
        EXPECT_FALSE(arabic->HasGlyph(c)) << static_cast<unsigned>(c);
        EXPECT_TRUE(latin->HasGlyph(c)) << static_cast<unsigned>(c);
    }
    // Presentation forms, a combining mark and an Arabic-Indic digit, each looked up by its own
    // code point.
    for (char32_t c : {char32_t{0xFEFB}, char32_t{0xFE8D}, char32_t{0xFEE0}, char32_t{0x0651}, char32_t{0x0660}})
        EXPECT_TRUE(arabic->HasGlyph(c)) << std::hex << static_cast<unsigned>(c);
}

TEST(FontTest, StackPicksTheFirstFontWithTheGlyph) {
    const auto stack = TextTest::UiStack();
    ASSERT_NE(stack, nullptr);
    ASSERT_EQ(stack->Faces().size(), 2u);
    const auto arabicForm = stack->Resolve(0xFEFB, false);
    EXPECT_EQ(arabicForm.Source, TextTest::Arabic().get());
    EXPECT_EQ(arabicForm.FaceIndex, 0);
    EXPECT_FALSE(arabicForm.Missing);

    const auto dot = stack->Resolve(0x00B7, false);
    EXPECT_EQ(dot.FaceIndex, 1);
    EXPECT_EQ(dot.Source, TextTest::Latin().get());
    // Glyph indices have meaning only within one font, so Glyph must always be used together with
    // Source.
    EXPECT_EQ(dot.Glyph, TextTest::Latin()->GlyphIndex(0x00B7));

    // Bold: the fallback has a bold file; the Arabic font is emboldened.
    const auto boldLatin = stack->Resolve(U'A', true);
    EXPECT_EQ(boldLatin.Source, TextTest::LatinBold().get());
    EXPECT_FALSE(boldLatin.SyntheticBold);
    const auto boldArabic = stack->Resolve(0xFE8D, true);
    EXPECT_EQ(boldArabic.Source, TextTest::Arabic().get());
    EXPECT_TRUE(boldArabic.SyntheticBold);

    const auto none = stack->Resolve(0x4E00, false); // a CJK ideograph neither font has
    EXPECT_TRUE(none.Missing);
    // A character no face has still gives a usable result: glyph 0 of the first face, with Missing
    // set.
    EXPECT_EQ(none.Glyph, 0);
    EXPECT_EQ(none.FaceIndex, 0);
}

TEST(FontTest, StackNeedsFonts) {
    EXPECT_THROW(FontStack({}), ArgumentError);
    // A face with neither a regular nor a bold font is refused like an empty list.
    EXPECT_THROW(FontStack({{nullptr, nullptr}}), ArgumentError);
}

TEST(FontTest, MetricsScaleWithSizeAndKerningIsRead) {
    const auto latin = TextTest::Latin();
    ASSERT_NE(latin, nullptr);
    const auto m24 = latin->Metrics(24), m48 = latin->Metrics(48);
    EXPECT_GT(m24.Ascent, 0);
    // Descent is a positive distance below the baseline, not a negative coordinate.
    EXPECT_GT(m24.Descent, 0);
    EXPECT_NEAR(m48.LineHeight(), 2 * m24.LineHeight(), 1e-3f);
    const int a = latin->GlyphIndex(U'A'), v = latin->GlyphIndex(U'V');
    EXPECT_NEAR(latin->Glyph(a, 48).Advance, 2 * latin->Glyph(a, 24).Advance, 1e-3f);
    ASSERT_TRUE(latin->HasKerning());
    // Negative kerning moves the second letter closer to the first.
    EXPECT_LT(latin->Kerning(a, v, 48), 0) << "A and V should tuck together";
    const auto bitmap = latin->Rasterise(a, 32);
    EXPECT_GT(bitmap.Width, 10);
    EXPECT_GT(bitmap.Height, 15);
    EXPECT_LT(bitmap.OffsetY, 0); // ink sits above the baseline
    // One element per pixel, with no padding at the row ends.
    EXPECT_EQ(bitmap.Pixels.size(), std::size_t(bitmap.Width) * bitmap.Height);
    // A space has no ink, so its bitmap has no width.
    EXPECT_EQ(latin->Rasterise(latin->GlyphIndex(U' '), 32).Width, 0);
}

TEST(Utf8Test, RoundTripAndMalformedInput) {
    const std::u32string text = U"A\u00B7\uFEFB\U0001D7CE";
    EXPECT_EQ(Utf8::Decode(Utf8::Encode(text)), text);
    // One character of each encoded length, 10 bytes in all.
    EXPECT_EQ(Utf8::Encode(text).size(), 1u + 2 + 3 + 4);
    // The literal is split because A is a hex digit and would otherwise join the escape. The bad
    // byte becomes one replacement character and decoding resumes at A.
    EXPECT_EQ(Utf8::Decode("\xFF"
                           "A"),
              U"\uFFFDA");
    // Each of the three bytes is replaced separately.
    EXPECT_EQ(Utf8::Decode("\xE0\x80\x80"), U"\uFFFD\uFFFD\uFFFD");              // overlong
    EXPECT_EQ(Utf8::Decode("\xD8"), U"\uFFFD");                                  // truncated
    // Only the first character is checked, so the number of replacements is left open here.
    EXPECT_EQ(Utf8::Decode("\xED\xA0\x80").front(), Utf8::ReplacementCharacter); // surrogate
}

} // namespace
} // namespace Dodgeball
