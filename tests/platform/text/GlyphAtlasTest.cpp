/*
 * Requests glyphs from a GlyphAtlas and checks where they land, what the pages then hold and how
 * its counters move. A repeated request leaves Version alone, while a new glyph raises it and
 * makes its page dirty. When the pages are full a rebuild drops every glyph and raises Generation,
 * so positions can be compared only within one generation.
 */
#include "TextTestFonts.h"

#include "common/Errors.h"
#include "platform/text/GlyphAtlas.h"

#include <gtest/gtest.h>

#include <cmath>

namespace Dodgeball {
namespace {

struct Placed {
    int Page, X0, Y0, X1, Y1; // padded rectangle, exclusive ends
};

TEST(GlyphAtlasTest, PackedGlyphsNeverOverlapAndHoldTheirBitmaps) {
    const auto latin = TextTest::Latin();
    const auto arabic = TextTest::Arabic();
    ASSERT_TRUE(latin && arabic);
    // Small pages of 256 texels, at most 8 of them, so that the glyphs spread over several pages
    // without filling the atlas.
    GlyphAtlas atlas(256, 8);
    std::vector<Placed> placed;
    std::vector<std::tuple<const Font*, int, float, bool>> requests;
    // Stepping by 3 from an odd code alternates odd and even, so about half of these requests are
    // bold.
    for (float size : {11.0f, 19.0f, 30.0f, 47.0f})
        for (char32_t c = U'!'; c <= U'~'; c += 3)
            requests.emplace_back(latin.get(), latin->GlyphIndex(c), size, c % 2 == 0);
    for (char32_t c = 0xFE8D; c <= 0xFEFC; c += 5)
        requests.emplace_back(arabic.get(), arabic->GlyphIndex(c), 40.0f, false);
    // A rebuild would move glyphs and make the rectangles already collected meaningless.
    const std::uint32_t generation = atlas.Generation();
    for (const auto& [font, glyph, size, bold] : requests) {
        const GlyphAtlas::Entry e = atlas.Get(*font, glyph, size, bold);
        ASSERT_EQ(atlas.Generation(), generation) << "the test should fit without a rebuild";
        // A glyph without ink takes up no area, so there is nothing to compare.
        if (e.Width == 0) continue;
        const int p = GlyphAtlas::PaddingTexels;
        // The entry describes the ink alone, so the padding is added on each side. With a padding
        // of 1, X 10 and width 5 would give 9 to 16.
        placed.push_back({e.Page, e.X - p, e.Y - p, e.X + e.Width + p, e.Y + e.Height + p});
        const Placed& r = placed.back();
        ASSERT_GE(r.X0, 0);
        ASSERT_GE(r.Y0, 0);
        ASSERT_LE(r.X1, atlas.PageSizeTexels());
        ASSERT_LE(r.Y1, atlas.PageSizeTexels());
        // Bold entries are widened and would not match the plain bitmap. The comparison uses
        // e.PixelSize because Get rounds the requested size to a bucket.
        if (!bold) {
            // The page holds exactly the font's bitmap, with the padding left empty.
            const auto bitmap = font->Rasterise(glyph, e.PixelSize);
            ASSERT_EQ(bitmap.Width, e.Width);
            const auto& page = atlas.Pages()[e.Page];
            for (int y = 0; y < e.Height; ++y)
                for (int x = 0; x < e.Width; ++x)
                    ASSERT_EQ(page.Pixels[(e.Y + y) * page.Width + e.X + x], bitmap.Pixels[y * bitmap.Width + x]);
        }
    }
    EXPECT_GT(atlas.Pages().size(), 1u) << "small pages should spill onto more pages";
    for (std::size_t i = 0; i < placed.size(); ++i)
        for (std::size_t j = i + 1; j < placed.size(); ++j) {
            const Placed &a = placed[i], &b = placed[j];
            // Ends are exclusive, so touching is allowed: for 0 to 10 beside 10 to 20, b.X0 < a.X1
            // is 10 < 10, which is false.
            const bool overlap = a.Page == b.Page && a.X0 < b.X1 && b.X0 < a.X1 && a.Y0 < b.Y1 && b.Y0 < a.Y1;
            ASSERT_FALSE(overlap) << i << " and " << j;
        }
}

TEST(GlyphAtlasTest, RepeatedRequestsAreServedWithoutChange) {
    const auto latin = TextTest::Latin();
    GlyphAtlas atlas(512, 1);
    const int g = latin->GlyphIndex(U'Q');
    const auto first = atlas.Get(*latin, g, 24, false);
    const auto version = atlas.Version();
    // Dirty compares a page with a version the caller remembers, so this value must be read after
    // the first Get.
    const auto pageVersion = atlas.Pages()[0].Version;
    EXPECT_FALSE(atlas.Dirty(0, pageVersion));
    const auto again = atlas.Get(*latin, g, 24, false);
    EXPECT_EQ(again.X, first.X);
    EXPECT_EQ(again.Y, first.Y);
    EXPECT_EQ(atlas.Version(), version);
    EXPECT_EQ(atlas.GlyphCount(), 1u);
    // A size in the same bucket reuses the glyph; a new glyph changes the page.
    atlas.Get(*latin, g, 24.2f, false);
    EXPECT_EQ(atlas.GlyphCount(), 1u);
    atlas.Get(*latin, latin->GlyphIndex(U'R'), 24, false);
    EXPECT_GT(atlas.Version(), version);
    EXPECT_TRUE(atlas.Dirty(0, pageVersion));
    // Synthetic bold is its own, wider entry.
    const auto bold = atlas.Get(*latin, g, 24, true);
    // Q, R and the bold Q.
    EXPECT_EQ(atlas.GlyphCount(), 3u);
    EXPECT_EQ(bold.Width, first.Width + GlyphAtlas::SyntheticBoldTexels(24));
    EXPECT_FLOAT_EQ(bold.Advance, first.Advance + GlyphAtlas::SyntheticBoldTexels(24));
}

TEST(GlyphAtlasTest, AFullAtlasIsRebuiltAndListenersAreTold) {
    const auto latin = TextTest::Latin();
    // A single page of 64 texels cannot hold the alphabet at size 30, which forces at least one
    // rebuild.
    GlyphAtlas atlas(64, 1);
    int told = 0;
    const int handle = atlas.AddRebuildListener([&](const GlyphAtlas& a) {
        ++told;
        // Listeners run when the atlas is already empty and before the glyph that did not fit is
        // stored.
        EXPECT_EQ(a.GlyphCount(), 0u);
    });
    for (char32_t c = U'A'; c <= U'Z'; ++c)
        atlas.Get(*latin, latin->GlyphIndex(c), 30, false);
    EXPECT_GE(told, 1);
    EXPECT_EQ(atlas.Generation(), static_cast<std::uint32_t>(told));
    EXPECT_EQ(atlas.Pages().size(), 1u);
    EXPECT_GT(atlas.GlyphCount(), 0u);
    atlas.RemoveRebuildListener(handle);
    atlas.Rebuild();
    // Had the removed listener still run, told would have risen too and this sum would be one too
    // high.
    EXPECT_EQ(atlas.Generation(), static_cast<std::uint32_t>(told) + 1);
    // This glyph is larger than an empty page, so a rebuild could not make room for it.
    EXPECT_THROW(atlas.Get(*latin, latin->GlyphIndex(U'W'), 200, false), ArgumentError);
}

TEST(GlyphAtlasTest, SizeBuckets) {
    EXPECT_EQ(GlyphAtlas::BucketPixelSize(16.3f), 16);
    EXPECT_EQ(GlyphAtlas::BucketPixelSize(31.6f), 32);
    // Larger sizes fall into coarser steps: 43 goes up to 44 and 97 down to 96, while 31.6 simply
    // rounds to 32.
    EXPECT_EQ(GlyphAtlas::BucketPixelSize(43), 44);
    EXPECT_EQ(GlyphAtlas::BucketPixelSize(97), 96);
    EXPECT_EQ(GlyphAtlas::BucketPixelSize(1000), GlyphAtlas::MaxPixelSize);
    EXPECT_EQ(GlyphAtlas::BucketPixelSize(0), 1);
    // NaN fails every ordered comparison, yet it must still end in the smallest bucket, just as
    // zero does.
    EXPECT_EQ(GlyphAtlas::BucketPixelSize(std::nanf("")), 1);
    EXPECT_THROW(GlyphAtlas(8, 1), ArgumentOutOfRange);
    EXPECT_THROW(GlyphAtlas(256, 0), ArgumentOutOfRange);
}

} // namespace
} // namespace Dodgeball
