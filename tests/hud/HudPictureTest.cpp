// The refreshed HUD drawn by the GLES back end offscreen and read back: a few states of a match, written as PNG
// files into the build folder (hud-pictures/) for a person to look at, with a handful of pixels checked.
#include "HudRefreshFixture.h"
#include "platform/backend/GlTestContext.h"
#include "platform/backend/gles3/UiRenderer.h"

#include <GLES3/gl3.h>
#include <filesystem>
#include <vector>

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

using namespace Dodgeball;

namespace {

constexpr int Width = 540;
constexpr int Height = 960;

struct HudPicture : HudRefreshFixture {
    GLuint Framebuffer = 0, Colour = 0;
    std::vector<uint8_t> Pixels;

    HudPicture() {
        Testing::GlContext();
        Canvas.SetScreen(Width, Height);
        glGenFramebuffers(1, &Framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, Framebuffer);
        glGenRenderbuffers(1, &Colour);
        glBindRenderbuffer(GL_RENDERBUFFER, Colour);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, Width, Height);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, Colour);
    }
    ~HudPicture() override {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteRenderbuffers(1, &Colour);
        glDeleteFramebuffers(1, &Framebuffer);
    }

    // Draws the HUD over a court-coloured background and writes hud-pictures/<name>.png (top row first).
    void Render(const char* name) {
        ASSERT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));
        Canvas.Update(0);
        UiRenderer renderer;
        glViewport(0, 0, Width, Height);
        glClearColor(0.72f, 0.52f, 0.32f, 1); // a maple-ish floor behind the HUD
        glClear(GL_COLOR_BUFFER_BIT);
        renderer.Draw(Canvas.BuildDrawList(), Width, Height);
        glFinish();
        Pixels.assign(size_t(Width) * Height * 4, 0);
        glReadPixels(0, 0, Width, Height, GL_RGBA, GL_UNSIGNED_BYTE, Pixels.data());
        std::vector<uint8_t> flipped(Pixels.size());
        for (int y = 0; y < Height; ++y)
            std::copy_n(&Pixels[size_t(Height - 1 - y) * Width * 4], Width * 4, &flipped[size_t(y) * Width * 4]);
        const std::filesystem::path folder = std::filesystem::path(DODGEBALL_BINARY_DIR) / "hud-pictures";
        std::filesystem::create_directories(folder);
        EXPECT_NE(stbi_write_png((folder / (std::string(name) + ".png")).string().c_str(), Width, Height, 4,
                                 flipped.data(), Width * 4),
                  0);
    }
    // The pixel at a canvas-unit point measured from the top-left of the screen.
    glm::ivec4 At(glm::vec2 units) const {
        const float s = Width / UiCanvas::ReferenceWidth;
        const int x = int(units.x * s), y = Height - 1 - int(units.y * s);
        const uint8_t* p = &Pixels[(size_t(y) * Width + x) * 4];
        return {p[0], p[1], p[2], p[3]};
    }
};

TEST_F(HudPicture, PlayingWithABurdenBetweenSetsAndResults) {
    MatchSession();
    HudMatchStates::Burden(Rules, TeamSide::Coral, 6.2f);
    MobileHud::FrameValues v = Values();
    v.BlueScore = 2;
    v.CoralScore = 1;
    v.CoralAlive = 4;
    v.HasBall = true;
    v.Message = "CORAL CATCH";
    v.SetSeconds = 734.4f;
    v.CatchCooldown = 0.4f;
    Frame(v);
    Hud->RefreshThreat(0.7f, 0.84f, true);
    Render("playing-burden");
    // The status bar under the scoreboard carries the gold burden text on navy; the floor shows mid-screen.
    EXPECT_TRUE(Active("Match status"));
    const glm::ivec4 floor = At({540, 1300});
    EXPECT_NEAR(floor.r, 184, 3);
    EXPECT_NEAR(floor.b, 82, 3);

    HudMatchStates::BetweenSets(Rules, TeamSide::Coral);
    Frame(Values());
    EXPECT_FALSE(Active("Incoming ball warning")); // gone with the end of play, before the next threat report
    Render("between-sets");
    // The flow card (navy) covers the centre; the dimmed floor around it is darker than the open floor.
    const glm::ivec4 card = At({540, 960 + 40});
    EXPECT_LT(card.r, 60);
    EXPECT_LT(At({40, 1500}).r, floor.r - 40);

    HudMatchStates::CompleteWonBy(Rules, TeamSide::Blue);
    std::string stats;
    MobileHud::FormatResultStats(stats, 1, 0, 31, 3, 7, 12);
    Hud->RefreshSession(false, false, true, 1, -1, MobileHud::ResultTitle(Rules.MatchWinner()), stats);
    Frame(Values());
    Render("results");
    EXPECT_LT(At({40, 1500}).r, 40); // the session overlay nearly hides the floor
}

} // namespace
