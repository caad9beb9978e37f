// The whole game as a player meets it: the shell on an offscreen GL context, driven only by taps on the HUD's
// own controls and by the application's pause, with the picture read back.
#include "GameShell.h"
#include "ShellTestSupport.h"

#include "arena/ArenaView.h"
#include "capture/DevicePreviewCapture.h"
#include "hud/MobileHud.h"
#include "platform/backend/GlTestContext.h"
#include "platform/device/DataFolder.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/UiCanvas.h"
#include "platform/ui/UiElement.h"
#include "simulation/DodgeballGame.h"

#include <GLES3/gl3.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <unistd.h>

namespace Dodgeball {
namespace {

constexpr int Width = 270;
constexpr int Height = 480;
constexpr float FrameSeconds = 1.0f / 60.0f;

class GameShellTest : public ::testing::Test {
protected:
    void SetUp() override {
        Testing::GlContext();
        GameShell::Options options;
        options.Seed = 11;
        shell = Testing::LaunchShell(options, Width, Height);
    }
    void TearDown() override { shell.reset(); }

    void Frames(int count) { Testing::Frames(*shell, count); }
    // Runs frames until the condition holds; false when it never did.
    bool FramesUntil(int limit, const std::function<bool()>& done) { return Testing::FramesUntil(*shell, limit, done); }

    Testing::ScratchDataFolder data{"dodgeball-shell-"};
    const std::filesystem::path folder = data.Path();
    std::unique_ptr<GameShell> shell;
};

TEST_F(GameShellTest, StartsInTheMenuWithTheClockStill) {
    EXPECT_EQ(shell->State().Session, SessionPhase::MainMenu);
    const float before = shell->Game().SimulationTime();
    Frames(30);
    // Exact equality is meant: a still clock must not gain even a tiny step over the 30 frames.
    EXPECT_EQ(shell->Game().SimulationTime(), before);
}

TEST_F(GameShellTest, StartButtonBeginsAMatchThatReachesPlay) {
    ASSERT_TRUE(shell->Tap("Start match"));
    // One frame passes between the tap and the check, so the test does not demand that State
    // changes within Tap itself.
    Frames(1);
    EXPECT_EQ(shell->State().Session, SessionPhase::Match);
    EXPECT_TRUE(FramesUntil(600, [&] { return shell->State().Phase == MatchPhase::Playing; }));
    EXPECT_GT(shell->Game().SimulationTime(), 0.0f);
}

TEST_F(GameShellTest, TheDevelopmentCaptureRunsOnlyWhenAskedFor) {
    // The fixture's shell is a normal launch (the test environment does not set the capture's variable).
    ASSERT_EQ(std::getenv(DevicePreviewCapture::StartMatchVariable), nullptr);
    Frames(10);
    EXPECT_EQ(shell->World().FindObject(DevicePreviewCapture::ObjectName), nullptr);
    EXPECT_FALSE(std::filesystem::exists(folder / DevicePreviewCapture::QaFileName));

    shell.reset();
    GameShell::Options options;
    options.Capture = true;
    shell = std::make_unique<GameShell>(options);
    shell->Resize(Width, Height);
    Frames(3);
    EXPECT_NE(shell->World().FindObject(DevicePreviewCapture::ObjectName), nullptr);
    EXPECT_TRUE(std::filesystem::exists(folder / DevicePreviewCapture::QaFileName));
}

TEST_F(GameShellTest, ABrokenFrameTimeCountsAsNoTime) {
    ASSERT_TRUE(shell->Tap("Start match"));
    Frames(30);
    const float before = shell->Game().SimulationTime();
    for (const float broken : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                               -std::numeric_limits<float>::infinity()})
        shell->Frame(broken);
    EXPECT_EQ(shell->Game().SimulationTime(), before);
    Frames(2);
    EXPECT_TRUE(std::isfinite(shell->Game().SimulationTime()));
    EXPECT_GT(shell->Game().SimulationTime(), before);
}

TEST_F(GameShellTest, PauseButtonAndResumeButton) {
    ASSERT_TRUE(shell->Tap("Start match"));
    ASSERT_TRUE(FramesUntil(600, [&] { return shell->State().Phase == MatchPhase::Playing; }));
    ASSERT_TRUE(shell->Tap("Pause"));
    Frames(1);
    ASSERT_TRUE(shell->State().Paused);
    // Read only after the pause has shown up in State, so the frame that handles the tap is not
    // counted as drift.
    const float frozen = shell->Game().SimulationTime();
    Frames(20);
    EXPECT_EQ(shell->Game().SimulationTime(), frozen);
    ASSERT_TRUE(shell->Tap("Resume"));
    Frames(5);
    EXPECT_FALSE(shell->State().Paused);
    EXPECT_GT(shell->Game().SimulationTime(), frozen);
}

// Returning to the foreground must not resume play by itself; five frames give a wrong resume time
// to show.
TEST_F(GameShellTest, BackgroundPausesAndComingBackStaysPaused) {
    ASSERT_TRUE(shell->Tap("Start match"));
    ASSERT_TRUE(FramesUntil(600, [&] { return shell->State().Phase == MatchPhase::Playing; }));
    shell->ApplicationPause(true);
    Frames(1);
    EXPECT_TRUE(shell->State().Paused);
    shell->ApplicationPause(false);
    Frames(5);
    EXPECT_TRUE(shell->State().Paused);
}

TEST_F(GameShellTest, ResultsLeadBackToTheMenu) {
    // DriveTo brings the shell to the named screen, so the test does not have to play out a match.
    ASSERT_TRUE(shell->DriveTo("results"));
    EXPECT_EQ(shell->State().Session, SessionPhase::Results);
    EXPECT_EQ(shell->State().BlueScore, 1);
    ASSERT_TRUE(shell->Tap("Results main menu"));
    Frames(2);
    EXPECT_EQ(shell->State().Session, SessionPhase::MainMenu);
}

TEST_F(GameShellTest, TutorialButtonOpensTheFirstLesson) {
    ASSERT_TRUE(shell->DriveTo("tutorial"));
    EXPECT_EQ(shell->State().Session, SessionPhase::Tutorial);
    EXPECT_EQ(shell->State().TutorialStep, 0);
}

// A lost context in the middle of a match: the game pauses, nothing draws while it is gone, and once a new
// context is made the whole picture (arena, athletes, HUD and its glyphs) is drawn again as it was, from the CPU
// side; the match goes on from the pause card.
TEST_F(GameShellTest, LostGraphicsPauseTheMatchAndComeBackWithTheSamePicture) {
    ASSERT_TRUE(shell->Tap("Start match"));
    ASSERT_TRUE(FramesUntil(600, [&] { return shell->State().Phase == MatchPhase::Playing; }));
    Frames(30);
    ASSERT_TRUE(shell->Tap("Pause"));
    Frames(2);
    shell->Render();
    std::vector<std::uint8_t> before, after;
    shell->ReadPixels(before);
    ASSERT_EQ(before.size(), static_cast<std::size_t>(Width) * Height * 4);
    ASSERT_TRUE(shell->Tap("Resume"));
    Frames(2);
    ASSERT_FALSE(shell->State().Paused);

    // Lost during play: the match pauses where it stood.
    Frames(1);
    shell->GraphicsLost();
    EXPECT_FALSE(shell->GraphicsAvailable());
    Frames(1);
    EXPECT_TRUE(shell->State().Paused);
    const float frozen = shell->Game().SimulationTime();
    Frames(20);
    shell->Render(); // does nothing: no object of the dead context is used
    EXPECT_EQ(shell->Game().SimulationTime(), frozen);

    Testing::GlContext().RecreateContext();
    shell->GraphicsRestored();
    EXPECT_TRUE(shell->GraphicsAvailable());
    Frames(2);
    shell->Render();
    shell->ReadPixels(after);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    ASSERT_EQ(after.size(), before.size());
    // The same pause card over the same court, but for the few frames played between the two pictures.
    long total = 0;
    for (std::size_t i = 0; i < after.size(); ++i)
        total += std::abs(static_cast<int>(after[i]) - static_cast<int>(before[i]));
    EXPECT_LE(static_cast<double>(total) / static_cast<double>(after.size()), 2.0);
    EXPECT_TRUE(shell->State().Paused);

    ASSERT_TRUE(shell->Tap("Resume"));
    Frames(5);
    EXPECT_FALSE(shell->State().Paused);
    EXPECT_GT(shell->Game().SimulationTime(), frozen);
}

// Leaving a match on purpose from the pause card: one tap on "main menu" or "restart" keeps the match and asks on
// the card; Escape or back closes the question and the match stays paused; the confirming tap leaves.
TEST_F(GameShellTest, LeavingTheMatchFromThePauseCardAsksFirst) {
    struct Case {
        const char* Button;
        SessionPhase Session;
    };
    for (const Case c : {Case{"Pause main menu", SessionPhase::MainMenu}, Case{"Restart", SessionPhase::Match}}) {
        SCOPED_TRACE(c.Button);
        ASSERT_TRUE(shell->Tap("Start match"));
        ASSERT_TRUE(FramesUntil(600, [&] { return shell->State().Phase == MatchPhase::Playing; }));
        Frames(20);
        const int blue = shell->State().BlueScore, coral = shell->State().CoralScore;
        ASSERT_TRUE(shell->Tap("Pause"));
        Frames(1);
        ASSERT_TRUE(shell->State().Paused);

        ASSERT_TRUE(shell->Tap(c.Button));
        Frames(3);
        EXPECT_EQ(shell->State().Session, SessionPhase::Match) << "one tap keeps the match";
        EXPECT_EQ(shell->State().Phase, MatchPhase::Playing);
        EXPECT_TRUE(shell->State().Paused);
        shell->Hud().KeyPause(); // Escape or back
        Frames(3);
        EXPECT_EQ(shell->Hud().OpenQuestion(), MobileHud::PauseQuestion::None);
        EXPECT_TRUE(shell->State().Paused) << "closing the question does not resume";
        EXPECT_EQ(shell->State().Phase, MatchPhase::Playing);

        ASSERT_TRUE(shell->Tap(c.Button));
        Frames(1);
        EXPECT_EQ(shell->State().Phase, MatchPhase::Playing);
        ASSERT_TRUE(shell->Tap(c.Button));
        Frames(1);
        EXPECT_EQ(shell->State().Session, c.Session) << "the confirming tap leaves";
        EXPECT_FALSE(shell->State().Paused);
        EXPECT_EQ(shell->State().Phase, MatchPhase::Ready) << "a fresh match, or the menu's prepared court";
        EXPECT_EQ(shell->State().BlueScore + shell->State().CoralScore, 0) << blue << ":" << coral;
    }
}

TEST_F(GameShellTest, RendersAPictureOfTheWindowsSizeWithTheArenaInIt) {
    shell->Render();
    std::vector<std::uint8_t> rgba;
    shell->ReadPixels(rgba);
    // The profile never renders larger than the window; at this size it renders at the window's size.
    ASSERT_EQ(rgba.size(), static_cast<std::size_t>(Width) * Height * 4);
    // Counts pixels that differ from the clear colour 10, 17, 32 in at least one channel. More
    // than half of the 129600 pixels must differ, which a frame holding only the cleared
    // background would fail.
    int notClear = 0;
    for (std::size_t i = 0; i < rgba.size(); i += 4)
        if (rgba[i] != 10 || rgba[i + 1] != 17 || rgba[i + 2] != 32) ++notClear;
    EXPECT_GT(notClear, Width * Height / 2);
}

// The share of the last picture taken by its commonest colour: most of it when the HUD stands on a flat
// background, little once the arena is behind it.
double FlatShare(GameShell& shell) {
    std::vector<std::uint8_t> rgba;
    shell.ReadPixels(rgba);
    std::map<std::uint32_t, int> counts;
    int most = 0;
    for (std::size_t i = 0; i < rgba.size(); i += 4)
        most = std::max(most, ++counts[(rgba[i] << 16) | (rgba[i + 1] << 8) | rgba[i + 2]]);
    return rgba.empty() ? 0.0 : most / (rgba.size() / 4.0);
}

// The web's start: the menu on the first frame, the rest of the arena behind it.
class MenuFirstShell : public ::testing::Test {
protected:
    void SetUp() override {
        Testing::GlContext();
        GameShell::Options options;
        options.Seed = 11;
        options.MenuFirst = true;
        shell = std::make_unique<GameShell>(options);
        shell->Resize(Width, Height);
    }
    bool CrowdSeated() const {
        const SceneObject* arena = shell->World().FindObject(ArenaView::RootName);
        return arena && arena->Find(ArenaView::CrowdName);
    }
    void Frame() {
        shell->Frame(FrameSeconds);
        shell->Render();
    }
    std::unique_ptr<GameShell> shell;
};

TEST_F(MenuFirstShell, TheFirstFrameIsTheMenuAndTheWholeArenaFollowsWhileItStaysUp) {
    EXPECT_FALSE(CrowdSeated());
    Frame();
    EXPECT_FALSE(shell->SceneShown());
    EXPECT_EQ(shell->State().Session, SessionPhase::MainMenu);
    const UiElement* start = shell->Canvas().Root().FindDescendant("Start match");
    ASSERT_NE(start, nullptr);
    EXPECT_TRUE(start->ActiveInHierarchy());
    // Only the HUD stands on the clear colour.
    EXPECT_GT(FlatShare(*shell), 0.4);
    int frames = 1;
    while (!shell->SceneShown() && frames < GameShell::MenuFramesBeforeBuilding + 10) {
        Frame();
        ++frames;
    }
    EXPECT_TRUE(shell->SceneShown());
    EXPECT_TRUE(CrowdSeated());
    // The menu alone, then a frame to seat the crowd and one to show it all.
    EXPECT_EQ(frames, GameShell::MenuFramesBeforeBuilding + 2);
    EXPECT_EQ(shell->State().Session, SessionPhase::MainMenu);
    EXPECT_LT(FlatShare(*shell), 0.15);
}

TEST_F(MenuFirstShell, AStartBeforeTheArenaIsWholeWaitsForItThenPlays) {
    Frame();
    ASSERT_TRUE(shell->Tap("Start match"));
    Frame();
    EXPECT_TRUE(shell->SceneShown());
    EXPECT_TRUE(CrowdSeated());
    EXPECT_EQ(shell->State().Session, SessionPhase::Match);
    EXPECT_LT(FlatShare(*shell), 0.15);
}

} // namespace
} // namespace Dodgeball
