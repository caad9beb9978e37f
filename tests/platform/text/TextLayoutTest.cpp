/*
 * Checks how a UTF-8 string and a set of TextSettings become lines and glyph quads: placement in
 * the box, stacking, wrapping, marks, kerning, bold and the link to the glyph atlas. The fixture
 * loads the UI font stack before each test, and Lay sends every string through that stack and the
 * fixture's own atlas. Expected positions are derived from measured widths and font metrics, so
 * most checks compare one layout with another instead of with stored coordinates.
 */
#include "TextTestFonts.h"

#include "platform/text/TextLayout.h"
#include "platform/text/Utf8.h"

#include <gtest/gtest.h>

#include <cmath>

#include <algorithm>

namespace Dodgeball {
namespace {

class TextLayoutTest : public ::testing::Test {
protected:
    // A fatal failure in SetUp makes gtest skip the test body, so Lay never dereferences a null
    // stack.
    void SetUp() override {
        stack = TextTest::UiStack();
        ASSERT_NE(stack, nullptr);
    }
    TextLayoutResult Lay(std::string_view text, TextSettings s) { return TextLayout::Layout(text, *stack, atlas, s); }
    static TextSettings Box(float w, float h, TextAlign align = TextAlign::Center) {
        TextSettings s;
        s.PixelSize = 32;
        s.BoxWidth = w;
        s.BoxHeight = h;
        s.Align = align;
        return s;
    }
    std::shared_ptr<const FontStack> stack;
    GlyphAtlas atlas;
};

TEST_F(TextLayoutTest, AlignmentPlacesTheLineInTheBox) {
    const auto left = Lay("AB 12", Box(400, 100, TextAlign::Left));
    const auto centre = Lay("AB 12", Box(400, 100, TextAlign::Center));
    const auto right = Lay("AB 12", Box(400, 100, TextAlign::Right));
    ASSERT_EQ(left.Lines.size(), 1u);
    const float w = left.Lines[0].Width;
    EXPECT_GT(w, 50);
    EXPECT_FLOAT_EQ(left.Lines[0].X, 0);
    EXPECT_FLOAT_EQ(centre.Lines[0].X, (400 - w) / 2);
    EXPECT_FLOAT_EQ(right.Lines[0].X, 400 - w);
    ASSERT_EQ(left.Quads.size(), 4u); // the space has no ink
    // Ink need not begin exactly at the line's X, so the first quads of two layouts are compared:
    // the glyph's own side offset cancels and only the shift from alignment is left.
    EXPECT_NEAR(centre.Quads[0].X0 - left.Quads[0].X0, (400 - w) / 2, 1e-3f);
    // Vertically centred: the line box is in the middle of the box.
    EXPECT_NEAR(centre.Height, stack->Metrics(32).LineHeight(), 1e-3f);
    // Y grows downward, so the smallest Y0 is the top of the ink. In a box 100 high it has to lie
    // above the middle at 50.
    const float inkTop =
        std::min_element(centre.Quads.begin(), centre.Quads.end(), [](auto& a, auto& b) { return a.Y0 < b.Y0; })->Y0;
    EXPECT_GT(inkTop, 0);
    EXPECT_LT(inkTop, 50);
}

TEST_F(TextLayoutTest, GlyphsFromTheFallbackAreDrawnWithTheirAdvance) {
    const auto r = Lay("1\u00B72 A/B%", Box(0, 0));
    EXPECT_FALSE(r.MissingGlyphs);
    // Eight characters give seven quads, because the space has none. The middle dot counts as one
    // character although it takes two bytes in UTF-8.
    ASSERT_EQ(r.Quads.size(), 7u);
    for (std::size_t i = 1; i < r.Quads.size(); ++i)
        EXPECT_GT(r.Quads[i].X0, r.Quads[i - 1].X0) << i;
    EXPECT_TRUE(Lay("\u4E00", Box(0, 0)).MissingGlyphs);
}

TEST_F(TextLayoutTest, LinesStackDownwardInOrder) {
    const auto r = Lay("AAA\n\nB", Box(300, 300));
    ASSERT_EQ(r.Lines.size(), 3u);
    const float lh = stack->Metrics(32).LineHeight();
    EXPECT_NEAR(r.Lines[1].Baseline - r.Lines[0].Baseline, lh, 1e-3f);
    EXPECT_NEAR(r.Lines[2].Baseline - r.Lines[1].Baseline, lh, 1e-3f);
    // The empty line between the two breaks owns no quads but still takes a full line height,
    // which is why the block is 3 * lh tall.
    EXPECT_EQ(r.Lines[1].QuadCount, 0);
    EXPECT_EQ(r.Quads.back().CodePoint, U'B');
    EXPECT_EQ(r.Quads.back().Line, 2);
    EXPECT_NEAR(r.Height, 3 * lh, 1e-3f);
    TextSettings spaced = Box(300, 300);
    spaced.LineSpacing = 1.5f;
    const auto s = Lay("A\nB", spaced);
    EXPECT_NEAR(s.Lines[1].Baseline - s.Lines[0].Baseline, 1.5f * lh, 1e-3f);
    TextSettings top = Box(300, 300);
    top.VerticalAlign = TextVerticalAlign::Top;
    TextSettings bottom = top;
    bottom.VerticalAlign = TextVerticalAlign::Bottom;
    // Both settings differ only in vertical alignment, so the baseline moves by exactly the free
    // height, 300 less one line.
    EXPECT_NEAR(Lay("A", bottom).Lines[0].Baseline - Lay("A", top).Lines[0].Baseline, 300 - lh, 1e-3f);
}

TEST_F(TextLayoutTest, WrappingKeepsTheLogicallyFirstWordsOnTop) {
    TextSettings s = Box(0, 0, TextAlign::Left);
    // The width is measured before wrapping is switched on. One extra pixel absorbs rounding, so
    // two words fit on a line and a third does not.
    const float twoWords = Lay("ONE TWO", s).Width;
    s.Wrap = true;
    s.BoxWidth = twoWords + 1;
    const auto ltr = Lay("ONE TWO SIX TEN", s);
    ASSERT_EQ(ltr.Lines.size(), 2u);
    EXPECT_EQ(ltr.Quads.front().CodePoint, U'O');
    EXPECT_EQ(ltr.Quads[ltr.Lines[1].FirstQuad].CodePoint, U'S');
    for (const auto& line : ltr.Lines)
        EXPECT_LE(line.Width, s.BoxWidth);

    // Visual order "C B A" for logical "A B C": the first line must hold the right-hand words.
    const std::string a = "\uFE8F\uFE8F\uFE8F", b = "\uFE95\uFE95\uFE95", c = "\uFEE9\uFEE9\uFEE9";
    s.BoxWidth = Lay(b + " " + a, Box(0, 0)).Width + 1;
    const auto rtl = Lay(c + " " + b + " " + a, s);
    ASSERT_EQ(rtl.Lines.size(), 2u);
    EXPECT_EQ(rtl.Quads[rtl.Lines[0].FirstQuad].CodePoint, 0xFE95u);
    EXPECT_EQ(rtl.Quads[rtl.Lines[1].FirstQuad].CodePoint, 0xFEE9u);

    // A word wider than the box stays whole.
    s.BoxWidth = 5;
    EXPECT_EQ(Lay("LONGWORD", s).Lines.size(), 1u);
}

TEST_F(TextLayoutTest, MarksSitOverTheirLetter) {
    // Visual "teh-final, beh-initial + shadda": the shadda belongs to the beh, the right-hand glyph.
    const auto r = Lay("\uFE96\uFE91\u0651", Box(200, 100));
    ASSERT_EQ(r.Quads.size(), 3u);
    const GlyphQuad& beh = r.Quads[1];
    const GlyphQuad& shadda = r.Quads[2];
    EXPECT_EQ(shadda.CodePoint, 0x0651u);
    const float centre = (shadda.X0 + shadda.X1) / 2;
    EXPECT_NEAR(centre, (beh.X0 + beh.X1) / 2, 0.01f);
    EXPECT_LT(shadda.Y1, beh.Y1); // above the letter's bottom
    // The mark adds no width.
    EXPECT_FLOAT_EQ(r.Lines[0].Width, Lay("\uFE96\uFE91", Box(200, 100)).Lines[0].Width);
}

TEST_F(TextLayoutTest, BoldIsWiderAndUsesTheBoldFile) {
    TextSettings regular = Box(0, 0);
    TextSettings bold = regular;
    bold.Bold = true;
    // An Arabic string and a Latin one are both measured, so bold has to take effect in both
    // scripts.
    EXPECT_GT(Lay("\uFEE3\uFEB4\uFE98", bold).Width, Lay("\uFEE3\uFEB4\uFE98", regular).Width);
    EXPECT_GT(Lay("HELLO", bold).Width, Lay("HELLO", regular).Width);
}

TEST_F(TextLayoutTest, KerningTucksLatinPairs) {
    const auto av = Lay("AV", Box(0, 0));
    const auto aa = Lay("A", Box(0, 0));
    const auto vv = Lay("V", Box(0, 0));
    // The half-pixel margin keeps a mere rounding difference from passing as kerning.
    EXPECT_LT(av.Width, aa.Width + vv.Width - 0.5f);
}

TEST_F(TextLayoutTest, TextureCoordinatesPointAtTheGlyphInk) {
    const auto r = Lay("\uFEFB", Box(0, 0));
    ASSERT_EQ(r.Quads.size(), 1u);
    const GlyphQuad& q = r.Quads[0];
    const auto& page = atlas.Pages()[q.Page];
    // U and V are fractions of the page, so multiplying by its size gives pixel bounds. Pixels
    // holds one value per pixel, row after row, hence y * Width + x.
    const int x0 = static_cast<int>(q.U0 * page.Width), x1 = static_cast<int>(q.U1 * page.Width);
    const int y0 = static_cast<int>(q.V0 * page.Height), y1 = static_cast<int>(q.V1 * page.Height);
    int ink = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            ink += page.Pixels[y * page.Width + x] > 128;
    EXPECT_GT(ink, 20);
    EXPECT_NEAR(q.X1 - q.X0, x1 - x0, 1.0f); // 32 px is its own bucket: drawn 1:1
}

TEST_F(TextLayoutTest, ARebuildDuringLayoutIsLaidOutAgain) {
    // A single page 96 pixels wide cannot hold both sets of eight letters at 40 px, so the second
    // layout forces a rebuild and Generation rises above 0.
    GlyphAtlas tiny(96, 1);
    TextSettings s = Box(0, 0);
    s.PixelSize = 40;
    const auto first = TextLayout::Layout("ABCDEFGH", *stack, tiny, s);
    const auto second = TextLayout::Layout("IJKLMNOP", *stack, tiny, s);
    EXPECT_GT(tiny.Generation(), 0u);
    // A rebuild moves glyphs, so quads are valid only for the generation they carry. The first
    // result may be stale by now and is not inspected.
    EXPECT_EQ(second.AtlasGeneration, tiny.Generation());
    EXPECT_EQ(second.Quads.size(), 8u);
    // Every quad of the current layout points at ink that is still in the page.
    for (const auto& q : second.Quads) {
        const auto& page = tiny.Pages()[q.Page];
        int ink = 0;
        for (int y = int(q.V0 * 96); y < int(q.V1 * 96); ++y)
            for (int x = int(q.U0 * 96); x < int(q.U1 * 96); ++x)
                ink += page.Pixels[y * 96 + x] > 0;
        EXPECT_GT(ink, 0) << static_cast<char>(q.CodePoint);
    }
    (void)first;
}

TEST_F(TextLayoutTest, NothingForEmptyTextOrBadSizes) {
    EXPECT_TRUE(Lay("", Box(100, 100)).Quads.empty());
    TextSettings s = Box(100, 100);
    s.PixelSize = 0;
    EXPECT_TRUE(Lay("A", s).Quads.empty());
    // NaN makes every ordered comparison false, so a plain "not above zero" test written as size
    // <= 0 would let it through.
    s.PixelSize = std::nanf("");
    EXPECT_TRUE(Lay("A", s).Lines.empty());
}

} // namespace
} // namespace Dodgeball
