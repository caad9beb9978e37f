// 3D text, ribbons with materials and per-renderer colours through the GLES renderer, on small pictures: where
// glyphs land, depth testing of a custom text shader, glyph-page uploads and allocation-free steady frames.
#include "AllocationCounting.h"
#include "GlSceneFixture.h"

#include "platform/backend/gles3/GlRenderer.h"
#include "platform/render/Camera.h"
#include "platform/render/DefaultFont.h"
#include "platform/render/LineLoop.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Primitives.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/Shader.h"
#include "platform/render/Text3D.h"
#include "platform/render/Trail.h"
#include "platform/scene/Scene.h"

#include <gtest/gtest.h>

using namespace Dodgeball;

namespace {

constexpr int W = 96, H = 64;

struct TextScene : Testing::GlSceneFixture<W, H> {
    void SetUp() override { ASSERT_NE(DefaultFont::Stack(), nullptr) << "the build copies the Latin font"; }

    // Text on the x-y plane at the point, read by the camera (which looks along +z from the origin).
    Text3D& AddText(const std::string& s, glm::vec3 at, float emMetres = 2.0f) {
        SceneObject& o = scene.CreateObject("text " + s);
        o.SetPosition(at);
        Text3D& t = o.AddComponent<Text3D>();
        t.Text = s;
        t.FontSize = 32;
        t.CharacterSize = emMetres * 10.0f / 32.0f;
        t.Color = {1, 1, 1, 1};
        t.Bold = true;
        return t;
    }
    SceneObject& Quad(glm::vec3 at, glm::vec4 colour, float size) {
        SceneObject& q = Primitives::CreateQuad(scene, "quad");
        q.SetPosition(at);
        q.SetLocalScale(size);
        auto m = std::make_shared<Material>("unlit", ShaderKind::Sprite);
        m->Color = colour;
        q.GetComponent<MeshRenderer>()->Materials[0] = m;
        return q;
    }
    // Screen pixel (x from the left, y from the top) where a world point lands.
    glm::ivec2 At(glm::vec3 world) const {
        const glm::vec3 s = camera->WorldToScreenPoint(world);
        return {static_cast<int>(s.x), H - 1 - static_cast<int>(s.y)};
    }
    // World point of a layout pixel of the text (its last layout).
    glm::vec3 World(const Text3D& t, glm::vec2 layoutPixel) const {
        return t.Owner().TransformPoint(t.ToLocal(layoutPixel));
    }
    // Screen rectangle (min, max; y from the top) of the text's glyph quads.
    void ScreenBox(Text3D& t, glm::ivec2& low, glm::ivec2& high) {
        const TextLayoutResult& layout = t.Layout(*DefaultFont::Stack(), DefaultFont::Atlas());
        low = glm::ivec2(W, H);
        high = glm::ivec2(-1);
        for (const GlyphQuad& q : layout.Quads)
            for (glm::vec2 corner : {glm::vec2(q.X0, q.Y0), glm::vec2(q.X1, q.Y1)}) {
                const glm::ivec2 p = At(World(t, corner));
                low = glm::min(low, p);
                high = glm::max(high, p);
            }
    }
    static bool Lit(glm::ivec4 c) { return c.r + c.g + c.b > 0; }
    int CountLit() const {
        int n = 0;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
                n += Lit(Pixel(x, y)) ? 1 : 0;
        return n;
    }
};

// The centre of the stem of an "I": ink for sure.
glm::vec2 StemCentre(const GlyphQuad& q) {
    return {(q.X0 + q.X1) * 0.5f, (q.Y0 + q.Y1) * 0.5f};
}

TEST_F(TextScene, GlyphPixelsAppearWhereTheTextProjectsAndNowhereElse) {
    Text3D& text = AddText("II", {0.6f, 1.2f, 5});
    text.Anchor = TextAnchor::UpperLeft;
    text.Color = {1, 1, 0, 1};
    Draw();
    glm::ivec2 low, high;
    ScreenBox(text, low, high);
    const TextLayoutResult& layout = text.Layout(*DefaultFont::Stack(), DefaultFont::Atlas());
    ASSERT_EQ(layout.Quads.size(), 2u);
    // Upper-left anchor: the whole text lies right of and below its object's origin.
    const glm::ivec2 origin = At({0.6f, 1.2f, 5});
    EXPECT_GE(low.x, origin.x);
    EXPECT_GE(low.y, origin.y);
    int inside = 0;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const glm::ivec4 c = Pixel(x, y);
            if (!Lit(c)) continue;
            const bool within = x >= low.x - 1 && x <= high.x + 1 && y >= low.y - 1 && y <= high.y + 1;
            EXPECT_TRUE(within) << "stray pixel at " << x << "," << y;
            ++inside;
        }
    EXPECT_GT(inside, 20);
    for (const GlyphQuad& q : layout.Quads) {
        const glm::ivec2 p = At(World(text, StemCentre(q)));
        const glm::ivec4 c = Pixel(p.x, p.y);
        EXPECT_GT(c.r, 200) << "stem at " << p.x << "," << p.y;
        EXPECT_GT(c.g, 200);
        EXPECT_LT(c.b, 40); // the text colour, not white
    }
    // Between the two stems is a gap, and the other half of the picture stays clear.
    const glm::vec2 gap((layout.Quads[0].X1 + layout.Quads[1].X0) * 0.5f, StemCentre(layout.Quads[0]).y);
    const glm::ivec2 g = At(World(text, gap));
    EXPECT_FALSE(Lit(Pixel(g.x, g.y)));
    EXPECT_EQ(renderer->Stats().DrawCalls, 1);
}

TEST_F(TextScene, TextShowsOnlyFromItsReadingSide) {
    Text3D& text = AddText("I", {0, 0, 5});
    Draw();
    const glm::ivec2 stem =
        At(World(text, StemCentre(text.Layout(*DefaultFont::Stack(), DefaultFont::Atlas()).Quads.at(0))));
    EXPECT_TRUE(Lit(Pixel(stem.x, stem.y)));
    text.Owner().SetRotation(glm::angleAxis(glm::radians(180.0f), glm::vec3(0, 1, 0)));
    Draw();
    EXPECT_EQ(CountLit(), 0); // never mirrored
}

// The jersey number's own shader: depth-tested, so an opaque surface in front hides it, while a number lying on
// a surface still wins over it.
TEST_F(TextScene, DepthTestedCustomTextIsHiddenBehindAnOpaqueQuad) {
    auto shader = Shader::Load("Characters/JerseyNumber");
    ASSERT_NE(shader, nullptr);
    auto material = std::make_shared<Material>("jersey", ShaderKind::Custom);
    material->CustomShader = shader;
    struct Case {
        float TextZ;
        bool Visible;
    };
    Quad({0, 0, 5}, {1, 0, 0, 1}, 4.0f);
    Text3D& text = AddText("I", {0, 0, 5});
    text.MaterialOverride = material;
    text.Color = {0, 1, 0, 1};
    for (const Case& c : {Case{4.0f, true}, Case{5.0f, true}, Case{6.0f, false}}) {
        // The same size on screen at every depth.
        text.Owner().SetPosition({0, 0, c.TextZ});
        text.CharacterSize = 2.0f * 10.0f / 32.0f * c.TextZ / 5.0f;
        Draw();
        const TextLayoutResult& layout = text.Layout(*DefaultFont::Stack(), DefaultFont::Atlas());
        ASSERT_EQ(layout.Quads.size(), 1u);
        const glm::ivec2 stem = At(World(text, StemCentre(layout.Quads[0])));
        const glm::ivec4 centre = Pixel(stem.x, stem.y);
        if (c.Visible) {
            EXPECT_GT(centre.g, 200) << "text at z " << c.TextZ;
            EXPECT_LT(centre.r, 60) << "text at z " << c.TextZ;
        } else {
            EXPECT_EQ(centre, glm::ivec4(255, 0, 0, 255)) << "text at z " << c.TextZ;
        }
        EXPECT_FALSE(shader->Unsupported);
    }
}

TEST_F(TextScene, GlyphPagesGoUpOnlyWhenTheAtlasChanged) {
    DefaultFont::Atlas().Rebuild(); // whatever earlier tests put there
    Text3D& text = AddText("AB", {0, 0, 5});
    Draw();
    EXPECT_EQ(renderer->Stats().GlyphPageUploads, 1); // a new renderer sends the page once
    Draw();
    EXPECT_EQ(renderer->Stats().GlyphPageUploads, 0);
    text.Text = "BA"; // glyphs already in the atlas
    Draw();
    EXPECT_EQ(renderer->Stats().GlyphPageUploads, 0);
    text.Text = "BA\xE2\x82\xAC"; // a new glyph at this size (euro sign)
    text.FontSize = 31;           // and a size no other test uses
    Draw();
    EXPECT_EQ(renderer->Stats().GlyphPageUploads, 1);
    Draw();
    EXPECT_EQ(renderer->Stats().GlyphPageUploads, 0);
    DefaultFont::RequestCharacters("Zq", 30, true);
    Draw();
    EXPECT_EQ(renderer->Stats().GlyphPageUploads, 1);
    // An emptied atlas: the text is laid out again and its page goes up again, still drawing.
    DefaultFont::Atlas().Rebuild();
    Draw();
    EXPECT_EQ(renderer->Stats().GlyphPageUploads, 1);
    EXPECT_EQ(renderer->Stats().DrawCalls, 1);
    EXPECT_GT(CountLit(), 30);
}

TEST_F(TextScene, SharedMaterialTakesEachRenderersColour) {
    auto shared = std::make_shared<Material>("shared", ShaderKind::Sprite);
    shared->Color = {1, 1, 1, 1};
    const glm::vec3 spots[3] = {{-1.6f, 0, 5}, {0, 0, 5}, {1.6f, 0, 5}};
    MeshRenderer* r[3];
    for (int i = 0; i < 3; ++i) {
        SceneObject& q = Quad(spots[i], {1, 1, 1, 1}, 1.0f);
        r[i] = q.GetComponent<MeshRenderer>();
        r[i]->Materials[0] = shared;
    }
    r[0]->ColorOverride = glm::vec4(1, 0, 0, 1);
    r[2]->ColorOverride = glm::vec4(0, 0, 1, 1);
    Draw();
    const glm::ivec2 a = At(spots[0]), b = At(spots[1]), c = At(spots[2]);
    EXPECT_EQ(Pixel(a.x, a.y), glm::ivec4(255, 0, 0, 255));
    EXPECT_EQ(Pixel(b.x, b.y), glm::ivec4(255, 255, 255, 255)); // the material's own colour in between
    EXPECT_EQ(Pixel(c.x, c.y), glm::ivec4(0, 0, 255, 255));
    r[0]->ColorOverride.reset();
    Draw();
    EXPECT_EQ(Pixel(a.x, a.y), glm::ivec4(255, 255, 255, 255));
}

// A faded sprite (alpha-blended, as the glints) and an additive ring over a grey wall.
TEST_F(TextScene, SpriteMaterialsServeGlintsRingsAndTrails) {
    Quad({0, 0, 7}, {0.4f, 0.4f, 0.4f, 1}, 10.0f);
    auto texture = std::make_shared<Texture2D>("white", 16, 16, TextureSampling{});
    texture->SetPixels(std::vector<glm::u8vec4>(std::size_t{16} * 16, glm::u8vec4(255)));
    auto glint = Material::Sprite("glints", texture);
    SceneObject& g = Quad({-1.5f, 0, 5}, {1, 1, 1, 1}, 0.8f);
    g.GetComponent<MeshRenderer>()->Materials[0] = glint;
    g.GetComponent<MeshRenderer>()->ColorOverride = glm::vec4(1, 0, 0, 0.5f);

    auto additive = std::make_shared<Material>("ring", ShaderKind::Sprite);
    additive->Queue = RenderQueue::Additive;
    SceneObject& ring = scene.CreateObject("ring");
    ring.SetPosition({1.5f, 0, 5});
    ring.SetRotation(glm::angleAxis(glm::radians(-90.0f), glm::vec3(1, 0, 0)));
    LineLoop& line = ring.AddComponent<LineLoop>();
    line.SetCircle(0.8f, 32);
    line.Width = 0.4f;
    line.StartColor = line.EndColor = {0, 0, 1, 0.5f}; // half-faded: adds half its colour
    line.MaterialOverride = additive;

    SceneObject& ball = scene.CreateObject("ball");
    Trail& trail = ball.AddComponent<Trail>(16);
    trail.TimeSeconds = 10.0f;
    trail.StartWidth = trail.EndWidth = 0.3f;
    trail.StartColor = trail.EndColor = {0, 1, 0, 1};
    for (int i = 0; i <= 4; ++i) {
        ball.SetPosition({-0.8f + 0.4f * i, 1.4f, 5});
        trail.Sample(0.1f * i);
    }
    Draw();
    const glm::ivec2 gp = At({-1.5f, 0, 5});
    EXPECT_NEAR(Pixel(gp.x, gp.y).r, 178, 3); // half red over grey 102
    EXPECT_NEAR(Pixel(gp.x, gp.y).g, 51, 3);
    const glm::ivec2 rp = At({1.5f + 0.8f, 0, 5});
    EXPECT_NEAR(Pixel(rp.x, rp.y).r, 102, 2); // additive: grey kept, blue added
    EXPECT_NEAR(Pixel(rp.x, rp.y).b, 102 + 128, 3);
    const glm::ivec2 tp = At({0, 1.4f, 5});
    EXPECT_EQ(Pixel(tp.x, tp.y), glm::ivec4(0, 255, 0, 255));
}

TEST_F(TextScene, SteadyFramesWithTextAndBatchesAllocateNothing) {
    for (int i = 0; i < 12; ++i)
        AddText(std::to_string(i), {-2.0f + 0.4f * i, 0, 5 + 0.1f * i}, 0.4f).Bold = i % 2 == 0;
    SceneObject& ring = scene.CreateObject("ring");
    ring.SetPosition({0, -1, 5});
    ring.AddComponent<LineLoop>().SetCircle(1.0f, 64);
    // Two balls of a material that allows instancing: one batch, built anew each frame.
    auto yellow = Material::Lit("batched yellow", {1, 0.8f, 0.1f, 1}, 0.4f, 0.0f);
    yellow->EnableInstancing = true;
    for (float x : {-1.0f, 1.0f}) {
        SceneObject& ball = Primitives::CreateSphere(scene, "ball");
        ball.SetPosition({x, 1.0f, 6});
        ball.GetComponent<MeshRenderer>()->SharedMaterial() = yellow;
    }
    Draw();
    Draw();
    allocations = 0;
    countAllocations = true;
    for (int i = 0; i < 3; ++i)
        renderer->Render(scene, *camera, W, H);
    countAllocations = false;
    EXPECT_EQ(allocations.load(), 0u);
    // The twelve texts share a material and a glyph page: one draw, one for the ring and one for the balls.
    EXPECT_EQ(renderer->Stats().DrawCalls, 3);
    // The reference render draws each text and ball on its own.
    RenderSettings::Active().ReferenceRender = true;
    renderer->Render(scene, *camera, W, H);
    RenderSettings::Active().ReferenceRender = false;
    EXPECT_EQ(renderer->Stats().DrawCalls, 15);
}

} // namespace
