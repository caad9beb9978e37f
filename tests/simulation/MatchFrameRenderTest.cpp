// A seeded moment of a match in play drawn the game's way (static shadow cache, crowd levels of detail, culling)
// and the reference way looks the same, and the game's way stays within a phone's frame budget.
#include "common/MatchPhase.h"
#include "platform/backend/GlTestContext.h"
#include "platform/backend/gles3/GlRenderer.h"
#include "platform/device/Assets.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/Shader.h"
#include "platform/scene/Scene.h"
#include "present/MatchPresentation.h"
#include "rules/MatchRules.h"
#include "simulation/DodgeballGame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

using namespace Dodgeball;

namespace {

// Plays a seeded match up to a moment of open play, then draws the unmoving scene three times.
// Nothing is updated between the draws, so a difference in the pixels comes from the way of
// drawing and not from motion. Draw returns each frame's pixels with the renderer's statistics;
// the test compares the pixels over the whole frame and block by block, and the statistics for the
// work saved.
constexpr int W = 360, H = 640;

struct Picture {
    std::vector<std::uint8_t> Rgba;
    GlRenderer::FrameStats Stats;
};

// The choice of the reference way is a global setting, so it is set for this one frame and put
// back to false for whatever is drawn next.
Picture Draw(GlRenderer& renderer, const Scene& scene, Camera& camera, bool reference) {
    RenderSettings::Active().ReferenceRender = reference;
    Picture p;
    renderer.Render(scene, camera, W, H);
    renderer.ReadPixels(p.Rgba);
    p.Stats = renderer.Stats();
    RenderSettings::Active().ReferenceRender = false;
    return p;
}

TEST(MatchFrameRender, TheGameFrameMatchesTheReferenceFrameOfTheSameSeededMoment) {
    Testing::GlContext();
    Assets::SetRoot(DODGEBALL_BINARY_DIR "/assets");
    Shader::SetAssetRoot(DODGEBALL_BINARY_DIR "/assets");
    Scene scene;
    DodgeballGame::Setup setup;
    setup.Presentation = true;
    setup.Seed = 7;
    DodgeballGame& game = DodgeballGame::Create(scene, setup);
    MatchPresentation presentation(scene, game, {});
    game.Initialize();
    presentation.Attach();
    game.StartMatch();
    // Allows ten simulated seconds for play to begin; the ASSERT below tells whether it did or the
    // frames ran out.
    for (int frame = 0; frame < 600 && game.Rules().Phase() != MatchPhase::Playing; ++frame)
        scene.Update(1.0f / 60.0f);
    ASSERT_EQ(game.Rules().Phase(), MatchPhase::Playing);
    for (int frame = 0; frame < 150; ++frame)
        scene.Update(1.0f / 60.0f);
    Camera& camera = *game.GameCamera();

    GlRenderer renderer;
    Draw(renderer, scene, camera, false); // uploads and fills the cache
    const Picture cached = Draw(renderer, scene, camera, false);
    const Picture reference = Draw(renderer, scene, camera, true);
    EXPECT_TRUE(cached.Stats.ShadowCacheUsed);
    // The first draw filled the cache and nothing has moved since, so the second has to use it as
    // it stands.
    EXPECT_FALSE(cached.Stats.ShadowCacheRebuilt);
    EXPECT_FALSE(reference.Stats.ShadowCacheUsed);
    ASSERT_EQ(cached.Rgba.size(), reference.Rgba.size());

    double total = 0, worstBlock = 0;
    for (int by = 0; by + 16 <= H; by += 16)
        for (int bx = 0; bx + 16 <= W; bx += 16) {
            double block = 0;
            for (int y = by; y < by + 16; ++y)
                for (int x = bx; x < bx + 16; ++x)
                    for (int c = 0; c < 3; ++c) {
                        // Rows follow one another at four bytes a pixel: x 2, y 1, c 0 is byte
                        // (360 + 2) * 4 = 1448. Alpha is left out, as c stops at 2.
                        const std::size_t i = (static_cast<std::size_t>(y) * W + x) * 4 + c;
                        block += std::abs(static_cast<int>(cached.Rgba[i]) - static_cast<int>(reference.Rgba[i]));
                    }
            total += block;
            worstBlock = std::max(worstBlock, block / (16.0 * 16.0 * 3.0));
        }
    EXPECT_LE(total / (static_cast<double>(W) * H * 3.0), 1.5);
    // The frame average hides a small patch: one block wrong by 60 levels adds only 60 * 256 /
    // 230400, about 0.07, to it. The worst block is therefore bounded separately.
    EXPECT_LE(worstBlock, 12.0);
    // The savings are real: fewer triangles and shadow draws than the reference frame.
    EXPECT_LT(cached.Stats.Triangles * 3, reference.Stats.Triangles * 2);
    EXPECT_LT(cached.Stats.ShadowDrawCalls, reference.Stats.ShadowDrawCalls);
}

} // namespace
