// The static shadow cache: casters that never move are drawn once and kept; moving ones are drawn over them each
// frame; a moved static caster or a turned light redraws the cache; without depth copies every caster is drawn.
#include "GlSceneFixture.h"

#include "platform/device/Log.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderSettings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

using namespace Dodgeball;

namespace {

constexpr int W = 160, H = 120;

// A unit cube with a normal per face.
std::shared_ptr<Mesh> Cube() {
    static const std::shared_ptr<Mesh> mesh = [] {
        auto m = std::make_shared<Mesh>("cube");
        const glm::vec3 normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
        for (const glm::vec3& n : normals) {
            const glm::vec3 u = std::abs(n.y) > 0.5f ? glm::vec3(1, 0, 0) : glm::vec3(0, 1, 0);
            const glm::vec3 v = glm::cross(n, u);
            const auto base = static_cast<std::uint32_t>(m->Vertices.size());
            for (glm::vec2 c : {glm::vec2(-1, -1), glm::vec2(1, -1), glm::vec2(1, 1), glm::vec2(-1, 1)}) {
                m->Vertices.push_back(0.5f * (n + c.x * u + c.y * v));
                m->Normals.push_back(n);
            }
            // Both windings: the test needs no particular facing.
            m->Triangles.insert(m->Triangles.end(), {base, base + 1, base + 2, base, base + 2, base + 3, base, base + 2,
                                                     base + 1, base, base + 3, base + 2});
        }
        m->RecalculateBounds();
        return m;
    }();
    return mesh;
}

// Mean absolute difference per channel and the worst 16 x 16 block's mean, of two RGBA read-backs.
struct Difference {
    double Mean = 0, WorstBlock = 0;
};
Difference Compare(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b, int width, int height) {
    Difference d;
    double total = 0;
    for (int by = 0; by + 16 <= height; by += 16)
        for (int bx = 0; bx + 16 <= width; bx += 16) {
            double block = 0;
            for (int y = by; y < by + 16; ++y)
                for (int x = bx; x < bx + 16; ++x)
                    for (int c = 0; c < 3; ++c) {
                        const std::size_t i = (static_cast<std::size_t>(y) * width + x) * 4 + c;
                        block += std::abs(static_cast<int>(a[i]) - static_cast<int>(b[i]));
                    }
            d.WorstBlock = std::max(d.WorstBlock, block / (16.0 * 16.0 * 3.0));
        }
    for (std::size_t i = 0; i < a.size(); ++i)
        if (i % 4 != 3) total += std::abs(static_cast<int>(a[i]) - static_cast<int>(b[i]));
    d.Mean = total / (static_cast<double>(width) * height * 3.0);
    return d;
}

int Brightness(glm::ivec4 p) {
    return p.r + p.g + p.b;
}

struct ShadowScene : Testing::GlSceneFixture<W, H> {
    SceneObject* stand = nullptr; // parent of the static scenery
    SceneObject* pillar = nullptr;
    SceneObject* mover = nullptr;
    SceneObject* light = nullptr;
    std::shared_ptr<Material> grey = Material::Lit("grey", {0.8f, 0.8f, 0.8f, 1}, 0.2f, 0.0f);

    ShadowScene() {
        RenderSettings::Active().Quality.ShadowCascades = 2;
        camera->Owner().SetPosition({0, 4, -3});
        camera->Owner().LookAt({0, 0, 5});
        stand = &scene.CreateObject("stand");
        SceneObject& floor = Box("floor", {0, -0.05f, 5}, {12, 0.1f, 14}, true);
        floor.GetComponent<MeshRenderer>()->CastShadows = false;
        pillar = &Box("pillar", {-1.2f, 0.6f, 5}, {0.5f, 1.2f, 0.5f}, true);
        mover = &Box("mover", {1.2f, 0.4f, 4}, {0.6f, 0.8f, 0.6f}, false);
        light = &scene.CreateObject("key");
        light->SetRotation(glm::quatLookAtLH(glm::normalize(glm::vec3(0.4f, -1.0f, 0.5f)), glm::vec3(0, 1, 0)));
        Light& key = light->AddComponent<Light>();
        key.Shadows = LightShadows::Soft;
        key.ShadowStrength = 1.0f;
    }
    SceneObject& Box(const char* name, glm::vec3 at, glm::vec3 size, bool isStatic) {
        SceneObject& o = scene.CreateObject(name, isStatic ? stand : nullptr);
        o.SetPosition(at);
        o.SetLocalScale(size);
        auto& r = o.AddComponent<MeshRenderer>(Cube(), grey);
        r.Static = isStatic;
        return o;
    }
    // Where on screen the floor lies under the shadow the centre of an object's top casts.
    glm::ivec2 SpotPixel(const SceneObject& caster) {
        const glm::vec3 dir = light->GetComponent<Light>()->Direction();
        const glm::vec3 top = caster.Position() + glm::vec3(0, caster.LossyScale().y * 0.5f - 0.05f, 0);
        const glm::vec3 spot = top + dir * (top.y / -dir.y);
        const glm::vec3 p = camera->WorldToScreenPoint(spot);
        return {std::clamp(static_cast<int>(p.x), 0, W - 1), std::clamp(H - 1 - static_cast<int>(p.y), 0, H - 1)};
    }
    glm::ivec4 ShadowSpot(const SceneObject& caster) {
        const glm::ivec2 p = SpotPixel(caster);
        return Pixel(p.x, p.y);
    }
    // This frame drawn the reference way, for comparison; leaves the game's way on.
    std::vector<std::uint8_t> Reference() {
        RenderSettings::Active().ReferenceRender = true;
        GlRenderer reference;
        reference.Render(scene, *camera, W, H);
        std::vector<std::uint8_t> out;
        reference.ReadPixels(out);
        RenderSettings::Active().ReferenceRender = false;
        return out;
    }
    // Like the reference frame overall, and where each caster's shadow falls.
    void ExpectLikeReference() {
        const std::vector<std::uint8_t> reference = Reference();
        const Difference d = Compare(pixels, reference, W, H);
        EXPECT_LE(d.Mean, 1.5);
        EXPECT_LE(d.WorstBlock, 12.0);
        for (const SceneObject* caster : {pillar, mover}) {
            if (!caster->ActiveInHierarchy()) continue;
            const glm::ivec2 p = SpotPixel(*caster);
            const std::size_t i = (static_cast<std::size_t>(p.y) * W + p.x) * 4;
            EXPECT_NEAR(Brightness(Pixel(p.x, p.y)), reference[i] + reference[i + 1] + reference[i + 2], 24)
                << "under " << caster->Name();
        }
    }
};

TEST_F(ShadowScene, SteadyFramesAndSmallCameraMovesKeepTheCache) {
    Draw();
    EXPECT_TRUE(renderer->Stats().ShadowCacheRebuilt);
    EXPECT_TRUE(renderer->Stats().ShadowCacheUsed);
    ExpectLikeReference();
    Draw();
    EXPECT_FALSE(renderer->Stats().ShadowCacheRebuilt);
    EXPECT_TRUE(renderer->Stats().ShadowCacheUsed);
    // A framing camera drifts a few centimetres a frame: the cascades keep their placement.
    camera->Owner().SetPosition(camera->Owner().Position() + glm::vec3(0.03f, 0, 0.02f));
    Draw();
    EXPECT_FALSE(renderer->Stats().ShadowCacheRebuilt);
    ExpectLikeReference();
}

TEST_F(ShadowScene, TheShadowOfAMovingCasterMovesOverTheCache) {
    Draw();
    const int before = Brightness(ShadowSpot(*mover));
    const glm::vec3 old = mover->Position();
    EXPECT_LT(before * 10, Brightness(Pixel(W / 2, H - 4)) * 8) << "the mover's shadow is dark";
    // Remember the old spot, then move it well away.
    SceneObject& marker = scene.CreateObject("old place");
    marker.SetPosition(old);
    marker.SetLocalScale(mover->LossyScale());
    mover->SetPosition(old + glm::vec3(0, 0, 3));
    Draw();
    EXPECT_FALSE(renderer->Stats().ShadowCacheRebuilt);
    EXPECT_TRUE(renderer->Stats().ShadowCacheUsed);
    EXPECT_GT(Brightness(ShadowSpot(marker)) * 8, before * 10) << "the old spot is lit now";
    EXPECT_LT(Brightness(ShadowSpot(*mover)) * 10, Brightness(ShadowSpot(marker)) * 8) << "the new spot is dark";
    ExpectLikeReference();
}

TEST_F(ShadowScene, AMovedStaticCasterOrTurnedSceneryRedrawsTheCache) {
    Draw();
    const int shaded = Brightness(ShadowSpot(*pillar));
    SceneObject& marker = scene.CreateObject("old place");
    marker.SetPosition(pillar->Position());
    marker.SetLocalScale(pillar->LossyScale());
    pillar->SetPosition(pillar->Position() + glm::vec3(0, 0, 3));
    Draw();
    EXPECT_TRUE(renderer->Stats().ShadowCacheRebuilt);
    EXPECT_GT(Brightness(ShadowSpot(marker)) * 8, shaded * 10) << "no stale shadow where the pillar stood";
    ExpectLikeReference();
    // The whole scenery turned half a turn about the court's centre, as at halftime.
    stand->SetPosition({0, 0, 5});
    for (SceneObject* child : stand->Children())
        child->SetLocalPosition(child->LocalPosition() - glm::vec3(0, 0, 5));
    Draw();
    stand->SetRotation(glm::angleAxis(3.14159265f, glm::vec3(0, 1, 0)));
    Draw();
    EXPECT_TRUE(renderer->Stats().ShadowCacheRebuilt);
    ExpectLikeReference();
    // Switching a static caster off is a change too.
    pillar->SetActive(false);
    Draw();
    EXPECT_TRUE(renderer->Stats().ShadowCacheRebuilt);
    ExpectLikeReference();
}

TEST_F(ShadowScene, ATurnedLightRedrawsTheCache) {
    Draw();
    light->SetRotation(glm::quatLookAtLH(glm::normalize(glm::vec3(-0.4f, -1.0f, 0.3f)), glm::vec3(0, 1, 0)));
    Draw();
    EXPECT_TRUE(renderer->Stats().ShadowCacheRebuilt);
    ExpectLikeReference();
}

TEST_F(ShadowScene, ScenerySetApartFromMovingShadowsTakesTheCheaperProgramUntilAShadowCanReachIt) {
    Draw();
    // The mover's shadow runs away from the pillar: the pillar sees only the cached shadows; the floor under the
    // mover does not.
    EXPECT_EQ(renderer->Stats().StaticReceiverDraws, 1);
    ExpectLikeReference();
    // Upstream of the pillar along the light, the mover's shadow falls on it: the pillar is drawn in full again.
    mover->SetPosition({-1.9f, 0.4f, 4.4f});
    Draw();
    EXPECT_EQ(renderer->Stats().StaticReceiverDraws, 0);
    ExpectLikeReference();
    // The reference render keeps one program for every receiver.
    mover->SetPosition({1.2f, 0.4f, 4});
    RenderSettings::Active().ReferenceRender = true;
    Draw();
    RenderSettings::Active().ReferenceRender = false;
    EXPECT_EQ(renderer->Stats().StaticReceiverDraws, 0);
}

TEST_F(ShadowScene, EveryQualityDrawsLikeTheReference) {
    // The game builds its lit programs per combination of switches; the reference render branches in one program.
    // Each quality a device may pick draws the same picture both ways.
    struct Case {
        const char* Name;
        bool PerVertexFill;
        int Cascades;
        bool Shadows;
    };
    const Case cases[] = {
        {"desktop", false, 2, true},
        {"phone: fill at the vertices, one cascade", true, 1, true},
        {"fill at the vertices", true, 2, true},
        {"no shadows", false, 2, false},
        {"no shadows, fill at the vertices, one cascade", true, 1, false},
    };
    // A fill light too, so that where it is evaluated shows.
    SceneObject& fillObject = scene.CreateObject("fill");
    fillObject.SetRotation(glm::quatLookAtLH(glm::normalize(glm::vec3(-0.6f, -0.5f, -0.4f)), glm::vec3(0, 1, 0)));
    Light& fill = fillObject.AddComponent<Light>();
    fill.Shadows = LightShadows::None;
    fill.Intensity = 0.6f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        QualitySettings& quality = RenderSettings::Active().Quality;
        quality.PerVertexFillLight = c.PerVertexFill;
        quality.ShadowCascades = c.Cascades;
        quality.ShadowsEnabled = c.Shadows;
        Draw();
        ExpectLikeReference();
    }
}

TEST_F(ShadowScene, TheReferenceRenderDrawsEveryCasterEveryFrame) {
    RenderSettings::Active().ReferenceRender = true;
    Draw();
    const int shadowDraws = renderer->Stats().ShadowDrawCalls;
    EXPECT_FALSE(renderer->Stats().ShadowCacheUsed);
    RenderSettings::Active().ReferenceRender = false;
    Draw();
    Draw();
    EXPECT_TRUE(renderer->Stats().ShadowCacheUsed);
    EXPECT_LT(renderer->Stats().ShadowDrawCalls, shadowDraws) << "the pillar comes from the cache";
}

TEST_F(ShadowScene, WithoutDepthCopiesEveryCasterIsDrawnAfterOneWarning) {
    Log::Capture log;
    GlRenderer::Options options;
    options.AssumeNoDepthCopy = true;
    renderer = std::make_unique<GlRenderer>(options);
    Draw();
    EXPECT_FALSE(renderer->ShadowCacheSupported());
    EXPECT_FALSE(renderer->Stats().ShadowCacheUsed);
    const int shaded = Brightness(ShadowSpot(*pillar));
    EXPECT_LT(shaded * 10, Brightness(Pixel(W / 2, H - 4)) * 8) << "the static caster still casts";
    pillar->SetPosition(pillar->Position() + glm::vec3(0, 0, 1));
    Draw();
    ExpectLikeReference();
    int warnings = 0;
    for (const std::string& line : log.Warnings())
        if (line.find("shadow cache") != std::string::npos) ++warnings;
    EXPECT_EQ(warnings, 1);
}

} // namespace
