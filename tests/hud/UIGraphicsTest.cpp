/*
 * Checks the generated HUD artwork at three levels: the distance functions that shape the icons,
 * the raw texel bytes, and the named sprites made from them. At reads one texel from a buffer of
 * four bytes each, with row 0 at the bottom, and Radius works out a disc texel's distance from the
 * middle independently. Finished sprites are kept and handed out again within the process, so the
 * later tests compare RasteriseCount before and after a call and don't expect fixed totals.
 */
#include "hud/UIGraphics.h"

#include "common/Errors.h"

#include <gtest/gtest.h>

#include <cmath>

namespace Dodgeball {
namespace {

// One grey value is enough because At checks that red, green and blue agree.
struct Texel {
    int Grey, Alpha;
};

// The row and column must lie within the buffer. The byte offset is (row * size + column) * 4, so
// row 1, column 2 of a 192-wide image starts at 776.
Texel At(const std::vector<std::uint8_t>& pixels, int size, int row, int column) {
    const std::size_t i = (static_cast<std::size_t>(row) * size + column) * 4;
    EXPECT_EQ(pixels[i], pixels[i + 1]);
    EXPECT_EQ(pixels[i], pixels[i + 2]);
    return {pixels[i], pixels[i + 3]};
}

float Radius(int row, int column) {
    const float x = ((column + 0.5f) / 192) * 2 - 1, y = ((row + 0.5f) / 192) * 2 - 1;
    return std::sqrt(x * x + y * y);
}

constexpr int N = UIGraphics::DiscSizeTexels;

TEST(UIGraphicsTest, CircleIsOpaqueWhiteInsideAndTransparentFromRadiusOne) {
    const auto pixels = UIGraphics::DiscPixels(0);
    ASSERT_EQ(pixels.size(), std::size_t{N} * N * 4);
    int inside = 0, outside = 0;
    for (int row = 0; row < N; ++row)
        for (int column = 0; column < N; ++column) {
            const float r = Radius(row, column);
            const Texel t = At(pixels, N, row, column);
            EXPECT_EQ(t.Grey, 255);
            // 1/96 is the width of one texel on this scale. Texels between the two limits form the
            // softened edge and are left unchecked.
            if (r <= 1 - 1.0f / 96) {
                ++inside;
                ASSERT_EQ(t.Alpha, 255) << row << "," << column;
            } else if (r >= 1) {
                ++outside;
                ASSERT_EQ(t.Alpha, 0) << row << "," << column;
            }
        }
    // Proves that both branches really ran. A circle covers about pi/4 of the 36864 texels,
    // roughly 28950, which leaves about 7900 for the corners.
    EXPECT_GT(inside, 28000);
    EXPECT_GT(outside, 7000);
}

TEST(UIGraphicsTest, ShadedDiscTexels) {
    const auto pixels = UIGraphics::DiscPixels(1);
    const Texel centre = At(pixels, N, 96, 96);
    EXPECT_EQ(centre.Alpha, 255);
    EXPECT_EQ(centre.Grey, 224);
    // The grey at the middle of the bottom row is 0.72073 x 255 = 183.79, which truncates to 183; the rounding
    // rule is truncation, so 183 it is (rounding to nearest would give 184).
    EXPECT_EQ(At(pixels, N, 0, 96).Grey, 183);
    // Columns 95 and 96 lie equally far on either side of the middle, so they must match.
    EXPECT_EQ(At(pixels, N, 0, 95).Grey, 183);
    EXPECT_EQ(At(pixels, N, 191, 96).Grey, 255);
    // The brightening runs bottom to top.
    EXPECT_LT(At(pixels, N, 40, 96).Grey, At(pixels, N, 150, 96).Grey);
}

TEST(UIGraphicsTest, RimIsARingDarkerAtTheBottom) {
    const auto pixels = UIGraphics::DiscPixels(2);
    const Texel centre = At(pixels, N, 96, 96);
    EXPECT_EQ(centre.Alpha, 0);
    // The colour is written even where the texel is fully transparent.
    EXPECT_EQ(centre.Grey, 204);
    // Radius 0.95 on the horizontal axis: x = 0.95 is near column (0.95 + 1) / 2 x 192 - 0.5 = 186.7.
    for (int column : {186, 187}) {
        EXPECT_NEAR(Radius(96, column), 0.95f, 0.01f);
        EXPECT_EQ(At(pixels, N, 96, column).Alpha, 255) << column;
        // Mirrors the column about the middle, so 186 is compared with 5 and 187 with 4.
        EXPECT_EQ(At(pixels, N, 96, N - 1 - column).Alpha, 255) << column;
    }
    EXPECT_EQ(At(pixels, N, 96, 150).Alpha, 0); // r about 0.57, inside the ring
    EXPECT_LT(At(pixels, N, 5, 96).Grey, At(pixels, N, 186, 96).Grey);
}

TEST(UIGraphicsTest, SoftShadowFadesToNothingAtRadiusOne) {
    const auto pixels = UIGraphics::DiscPixels(3);
    // With an even size no texel centre falls exactly on the middle; the nearest is about 0.0074
    // away, and 254 is expected there, not 255.
    EXPECT_EQ(At(pixels, N, 96, 96).Alpha, 254);
    EXPECT_EQ(At(pixels, N, 96, 96).Grey, 255);
    for (int row = 0; row < N; ++row)
        for (int column = 0; column < N; ++column)
            if (Radius(row, column) >= 1) {
                ASSERT_EQ(At(pixels, N, row, column).Alpha, 0) << row << "," << column;
            }
    // Falls off monotonically along a radius, with no hard edge.
    int previous = 256;
    // The starting value 256 is above any byte, so the first comparison passes with a step of 256
    // - 254 = 2. The limit of 8 levels per texel is what rules out a hard edge.
    for (int column = 96; column < N; ++column) {
        const int alpha = At(pixels, N, 96, column).Alpha;
        EXPECT_LE(alpha, previous);
        EXPECT_LE(previous - alpha, 8) << column;
        previous = alpha;
    }
}

TEST(UIGraphicsTest, RoundedPanels) {
    constexpr int P = UIGraphics::PanelSizeTexels;
    const auto flat = UIGraphics::RoundedPixels(false);
    ASSERT_EQ(flat.size(), std::size_t{P} * P * 4);
    EXPECT_EQ(At(flat, P, 0, 0).Alpha, 0);
    EXPECT_EQ(At(flat, P, 95, 95).Alpha, 0);
    EXPECT_EQ(At(flat, P, 48, 0).Alpha, 255);
    EXPECT_EQ(At(flat, P, 0, 48).Alpha, 255);
    EXPECT_EQ(At(flat, P, 48, 48).Alpha, 255);
    EXPECT_EQ(At(flat, P, 48, 48).Grey, 255);
    // Outside the 24-texel border everything is solid, so nine-slicing never stretches an edge.
    for (int row = 0; row < P; ++row)
        for (int column = 24; column < P - 24; ++column) {
            ASSERT_EQ(At(flat, P, row, column).Alpha, 255);
            // Swapping the indices covers the horizontal band as well as the vertical one, leaving
            // only the four 24 x 24 corners unchecked.
            ASSERT_EQ(At(flat, P, column, row).Alpha, 255);
        }
    const auto shaded = UIGraphics::RoundedPixels(true);
    for (int column = 24; column < 72; ++column) {
        // The shading depends on the row alone, so one grey is expected along the whole straight
        // part of an edge.
        EXPECT_EQ(At(shaded, P, 0, column).Grey, 186);
        EXPECT_EQ(At(shaded, P, 95, column).Grey, 254);
    }
}

TEST(UIGraphicsTest, IconDistances) {
    using I = UIGraphics::Icon;
    // Distances are negative inside a shape and positive outside. The bar is centred at x = 0.23
    // with half-width 0.09, so the origin is 0.23 - 0.09 = 0.14 outside it.
    EXPECT_NEAR(UIGraphics::IconDistance(I::Pause, {0.23f, 0}), -0.09f, 1e-6f);
    EXPECT_NEAR(UIGraphics::IconDistance(I::Pause, {0, 0}), 0.14f, 1e-6f);
    // A value that matches no icon is drawn as the pause icon.
    EXPECT_NEAR(UIGraphics::IconDistance(static_cast<I>(9), {0, 0}), 0.14f, 1e-6f);
    EXPECT_NEAR(UIGraphics::IconDistance(I::Throw, {0.28f, 0.04f}), -0.30f, 1e-6f);
    // The point is 0.5 above the ball's centre and the radius is 0.30, leaving 0.20.
    EXPECT_NEAR(UIGraphics::IconDistance(I::Throw, {0.28f, 0.54f}), 0.20f, 1e-5f);
    EXPECT_NEAR(UIGraphics::IconDistance(I::Dodge, {0.14f, 0.57f}), -0.13f, 1e-6f);
    EXPECT_NEAR(UIGraphics::IconDistance(I::Switch, {0, 0.27f}), -0.075f, 1e-6f);
    // Halfway between the strokes the nearest centre line is 0.27 away, less the half-thickness of
    // 0.075.
    EXPECT_NEAR(UIGraphics::IconDistance(I::Switch, {0, 0}), 0.27f - 0.075f, 1e-5f);
    // The two hands mirror each other; the palm is the thickest part.
    for (float x : {0.1f, 0.3f, 0.5f, 0.7f})
        for (float y : {-0.4f, 0.0f, 0.3f, 0.6f})
            EXPECT_FLOAT_EQ(UIGraphics::IconDistance(I::Catch, {x, y}), UIGraphics::IconDistance(I::Catch, {-x, y}));
    EXPECT_NEAR(UIGraphics::IconDistance(I::Catch, {0.28f, -0.42f}), -0.16f, 1e-6f);
    EXPECT_GT(UIGraphics::IconDistance(I::Catch, {0, -0.9f}), 0);
}

TEST(UIGraphicsTest, CapsuleDistance) {
    EXPECT_NEAR(UIGraphics::Line({0, 1}, -1, 0, 1, 0, 0.25f), 0.75f, 1e-6f);
    // Beyond the end of the segment the nearest point is the end itself: from (3, 0) to (1, 0) is
    // 2, less the radius 0.25.
    EXPECT_NEAR(UIGraphics::Line({3, 0}, -1, 0, 1, 0, 0.25f), 1.75f, 1e-6f);
    // Coinciding ends behave as a circle.
    EXPECT_NEAR(UIGraphics::Line({0.3f, 0.4f}, 0, 0, 0, 0, 0.1f), 0.4f, 1e-6f);
    // A zero-length segment would make a plain projection divide 0 by 0.
    EXPECT_FALSE(std::isnan(UIGraphics::Line({0, 0}, 0, 0, 0, 0, 0.1f)));
}

TEST(UIGraphicsTest, IconTexelsFollowTheDistanceOverOneTexel) {
    const auto pixels = UIGraphics::IconPixels(UIGraphics::Icon::Pause);
    // Column 140 has centre x = 0.4635 and so lies between the bars; column 118 (x = 0.2344) is inside one.
    EXPECT_EQ(At(pixels, N, 96, 118).Alpha, 255);
    EXPECT_EQ(At(pixels, N, 96, 96).Alpha, 0);
    // Steps of 7 and 5 sample the image without visiting every texel.
    for (int row = 0; row < N; row += 7)
        for (int column = 0; column < N; column += 5) {
            const float x = ((column + 0.5f) / N) * 2 - 1, y = ((row + 0.5f) / N) * 2 - 1;
            const float d = UIGraphics::IconDistance(UIGraphics::Icon::Pause, {x, y});
            // One unit of distance is 96 texels, so the edge fades over a single texel. A distance
            // of 0 gives 0.5 * 255, truncated to 127; 1/192 outside gives 0 and 1/192 inside gives
            // 255.
            const int expected = static_cast<int>(std::trunc(std::clamp(0.5f - 96 * d, 0.0f, 1.0f) * 255));
            ASSERT_EQ(At(pixels, N, row, column).Alpha, expected) << row << "," << column;
            ASSERT_EQ(At(pixels, N, row, column).Grey, 255);
        }
}

TEST(UIGraphicsTest, SpritesAreNamedSizedAndBuiltOnce) {
    const int before = UIGraphics::RasteriseCount();
    const auto disc = UIGraphics::GradientDisc();
    const int afterFirst = UIGraphics::RasteriseCount();
    EXPECT_EQ(UIGraphics::GradientDisc(), disc);
    EXPECT_EQ(UIGraphics::RasteriseCount(), afterFirst);
    // At most one, because another test in the same process may already have built this sprite.
    EXPECT_LE(afterFirst - before, 1);
    EXPECT_EQ(disc->Name, "HUD shaded disc");
    EXPECT_EQ(disc->Texture->Name, "HUD shaded disc");
    EXPECT_EQ(disc->Texture->Width, 192);
    EXPECT_EQ(disc->Texture->Height, 192);
    EXPECT_EQ(disc->Texture->Pixels, UIGraphics::DiscPixels(1));
    EXPECT_TRUE(disc->Texture->Bilinear);
    EXPECT_EQ(disc->PixelsPerUnit, 100);

    EXPECT_EQ(UIGraphics::Circle()->Name, "HUD circle");
    EXPECT_EQ(UIGraphics::Rim()->Name, "HUD rim");
    EXPECT_EQ(UIGraphics::SoftShadow()->Name, "HUD soft shadow");
    const auto panel = UIGraphics::Rounded();
    EXPECT_EQ(panel->Name, "HUD rounded panel");
    EXPECT_EQ(panel->Texture->Width, 96);
    // Matches the 24-texel corners that RoundedPanels leaves out of its solid area.
    EXPECT_EQ(panel->Border, glm::vec4(24, 24, 24, 24));
    EXPECT_EQ(UIGraphics::RoundedGradient()->Name, "HUD shaded rounded panel");
    EXPECT_EQ(UIGraphics::RoundedGradient()->Texture->Pixels, UIGraphics::RoundedPixels(true));
    EXPECT_EQ(UIGraphics::Circle()->Border, glm::vec4(0, 0, 0, 0));

    const char* names[] = {"HUD Throw icon", "HUD Catch icon", "HUD Dodge icon", "HUD Switch icon", "HUD Pause icon"};
    // The cast relies on the enum values running from 0 to 4 in the order of the names above.
    for (int i = 0; i < 5; ++i) {
        const auto icon = UIGraphics::GetIcon(static_cast<UIGraphics::Icon>(i));
        EXPECT_EQ(icon->Name, names[i]);
        EXPECT_EQ(icon->Texture->Width, 192);
        EXPECT_EQ(UIGraphics::GetIcon(static_cast<UIGraphics::Icon>(i)), icon);
    }
}

TEST(UIGraphicsTest, ADestroyedSpriteIsBuiltAfresh) {
    auto rim = UIGraphics::Rim();
    // The sprite itself still exists, so a lookup has to check the texture and not just whether a
    // sprite is stored.
    rim->Texture.reset(); // what releasing the texture leaves behind
    const int before = UIGraphics::RasteriseCount();
    const auto fresh = UIGraphics::Rim();
    EXPECT_NE(fresh, rim);
    ASSERT_NE(fresh->Texture, nullptr);
    // The first Rim call came before the count was taken, so only the rebuild adds to it.
    EXPECT_EQ(UIGraphics::RasteriseCount(), before + 1);

    auto icon = UIGraphics::GetIcon(UIGraphics::Icon::Switch);
    icon->Texture.reset();
    const auto freshIcon = UIGraphics::GetIcon(UIGraphics::Icon::Switch);
    EXPECT_NE(freshIcon, icon);
    EXPECT_EQ(freshIcon->Name, "HUD Switch icon");
}

TEST(UIGraphicsTest, ArgumentErrors) {
    // The disc kinds run from 0 to 3; the values just outside both ends must be refused.
    EXPECT_THROW(UIGraphics::Disc("x", 4), ArgumentOutOfRange);
    EXPECT_THROW(UIGraphics::Disc("x", -1), ArgumentOutOfRange);
    // A 4 x 4 image needs 4 * 4 * 4 = 64 bytes, so 10 don't fit.
    EXPECT_THROW(UIGraphics::MakeSprite("x", std::vector<std::uint8_t>(10), 4), ArgumentError);
    // A value with no icon name comes back as its number.
    EXPECT_EQ(UIGraphics::IconName(static_cast<UIGraphics::Icon>(7)), "7");
}

} // namespace
} // namespace Dodgeball
