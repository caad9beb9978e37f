// Text3D placement on the CPU: anchors, line alignment, the size rule and when the layout is redone.
#include "platform/render/Text3D.h"
#include "platform/render/DefaultFont.h"
#include "platform/scene/Scene.h"

#include <gtest/gtest.h>

#include <limits>

using namespace Dodgeball;

namespace {

struct Box {
    glm::vec2 Low{std::numeric_limits<float>::max()};
    glm::vec2 High{-std::numeric_limits<float>::max()};
    glm::vec2 Centre() const { return (Low + High) * 0.5f; }
    glm::vec2 Size() const { return High - Low; }
};

// The glyph quads of the text in its object's space.
Box LocalInk(Text3D& text, const TextLayoutResult& layout) {
    Box box;
    for (const GlyphQuad& q : layout.Quads)
        for (glm::vec2 corner : {glm::vec2(q.X0, q.Y0), glm::vec2(q.X1, q.Y1)}) {
            const glm::vec3 p = text.ToLocal(corner);
            EXPECT_EQ(p.z, 0.0f);
            box.Low = glm::min(box.Low, glm::vec2(p));
            box.High = glm::max(box.High, glm::vec2(p));
        }
    return box;
}

struct Text3DTest : ::testing::Test {
    Scene scene;
    Text3D* text = nullptr;
    void SetUp() override {
        ASSERT_NE(DefaultFont::Stack(), nullptr);
        text = &scene.CreateObject("text").AddComponent<Text3D>();
        text->Text = "H";
        text->FontSize = 64;
        text->CharacterSize = 0.055f;
    }
    const TextLayoutResult& Layout() { return text->Layout(*DefaultFont::Stack(), DefaultFont::Atlas()); }
};

TEST_F(Text3DTest, AnEmIsFontSizeTimesCharacterSizeOverTen) {
    const Box h = LocalInk(*text, Layout());
    // A capital's height is about 0.71 em in the Latin sans; an em here is 64 x 0.055 / 10 = 0.352 m.
    EXPECT_NEAR(h.Size().y, 0.714f * 0.352f, 0.015f);
    // Twice the atlas size at half the character size: the same size in the world, only sharper.
    text->FontSize = 128;
    text->CharacterSize = 0.0275f;
    const Box sharper = LocalInk(*text, Layout());
    EXPECT_NEAR(sharper.Size().y, h.Size().y, 0.01f);
    EXPECT_NEAR(sharper.Size().x, h.Size().x, 0.01f);
}

TEST_F(Text3DTest, TheAnchorPicksWhichPointOfTheBlockSitsAtTheOrigin) {
    text->Text = "HH";
    struct Case {
        TextAnchor Anchor;
        int Column; // -1: the block lies right of the origin, 0: centred on it, +1: left of it
        int Row;    // -1: below the origin, 0: around it, +1: above it
    };
    const Case cases[] = {
        {TextAnchor::UpperLeft, -1, -1}, {TextAnchor::UpperCenter, 0, -1}, {TextAnchor::UpperRight, 1, -1},
        {TextAnchor::MiddleLeft, -1, 0}, {TextAnchor::MiddleCenter, 0, 0}, {TextAnchor::MiddleRight, 1, 0},
        {TextAnchor::LowerLeft, -1, 1},  {TextAnchor::LowerCenter, 0, 1},  {TextAnchor::LowerRight, 1, 1},
    };
    for (const Case& c : cases) {
        text->Anchor = c.Anchor;
        const Box ink = LocalInk(*text, Layout());
        SCOPED_TRACE(static_cast<int>(c.Anchor));
        const float eps = 0.03f; // side bearings and the line box's room above and below the ink
        if (c.Column < 0) {
            EXPECT_GE(ink.Low.x, -1e-4f);
        }
        if (c.Column > 0) {
            EXPECT_LE(ink.High.x, 1e-4f);
        }
        if (c.Column == 0) {
            EXPECT_NEAR(ink.Centre().x, 0.0f, eps);
        }
        if (c.Row < 0) {
            EXPECT_LE(ink.High.y, 1e-4f);
        }
        if (c.Row > 0) {
            EXPECT_GE(ink.Low.y, -1e-4f);
        }
        if (c.Row == 0) {
            EXPECT_LT(std::abs(ink.Centre().y), 0.2f * ink.Size().y + eps);
        }
    }
}

TEST_F(Text3DTest, AlignmentLinesUpLinesOfDifferentWidths) {
    text->Text = "I\nHHHH";
    auto lineEnds = [&](float& firstLeft, float& secondLeft, float& firstRight, float& secondRight) {
        const TextLayoutResult& layout = Layout();
        ASSERT_EQ(layout.Lines.size(), 2u);
        const TextLine& a = layout.Lines[0];
        const TextLine& b = layout.Lines[1];
        firstLeft = text->ToLocal({a.X, 0}).x;
        secondLeft = text->ToLocal({b.X, 0}).x;
        firstRight = text->ToLocal({a.X + a.Width, 0}).x;
        secondRight = text->ToLocal({b.X + b.Width, 0}).x;
    };
    float l1 = 0, l2 = 0, r1 = 0, r2 = 0;
    text->Alignment = TextAlign::Left;
    lineEnds(l1, l2, r1, r2);
    EXPECT_NEAR(l1, l2, 1e-5f);
    EXPECT_LT(r1, r2 - 0.1f);
    text->Alignment = TextAlign::Right;
    lineEnds(l1, l2, r1, r2);
    EXPECT_NEAR(r1, r2, 1e-5f);
    text->Alignment = TextAlign::Center;
    lineEnds(l1, l2, r1, r2);
    EXPECT_NEAR(l1 + r1, l2 + r2, 1e-5f);
    // Centre anchor with centre alignment: the wide line is centred on the origin.
    EXPECT_NEAR(l2, -r2, 1e-5f);
}

TEST_F(Text3DTest, TheLayoutIsKeptUntilTheTextItsSettingsOrTheAtlasChange) {
    const TextLayoutResult* first = &Layout();
    const std::uint64_t version = DefaultFont::Atlas().Version();
    const float x0 = first->Quads.at(0).X0;
    EXPECT_EQ(&Layout(), first);
    EXPECT_EQ(DefaultFont::Atlas().Version(), version);

    text->Text = "HI";
    EXPECT_EQ(Layout().Quads.size(), 2u);
    text->Bold = true;
    const float boldWidth = Layout().Width;
    text->Bold = false;
    EXPECT_LT(Layout().Width, boldWidth);

    text->Text = "H";
    DefaultFont::Atlas().Rebuild();
    const TextLayoutResult& again = Layout();
    EXPECT_EQ(again.AtlasGeneration, DefaultFont::Atlas().Generation());
    ASSERT_EQ(again.Quads.size(), 1u);
    EXPECT_FLOAT_EQ(again.Quads[0].X0, x0);
}

TEST_F(Text3DTest, RequestedCharactersAreInTheAtlasAheadOfUse) {
    DefaultFont::Atlas().Rebuild();
    DefaultFont::RequestCharacters("0123456789", 64, true);
    const std::size_t glyphs = DefaultFont::Atlas().GlyphCount();
    EXPECT_EQ(glyphs, 10u);
    const std::uint64_t version = DefaultFont::Atlas().Version();
    text->Text = "31";
    text->Bold = true;
    Layout();
    EXPECT_EQ(DefaultFont::Atlas().Version(), version); // nothing new to rasterise
    EXPECT_EQ(DefaultFont::Atlas().GlyphCount(), glyphs);
}

} // namespace
