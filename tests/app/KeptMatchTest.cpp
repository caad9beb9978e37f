// The match kept across launches, as a player meets it: a match left in the background and killed there is offered
// again on the next start and resumes on its pause card exactly as it was; leaving it on purpose forgets it; a bad
// save is reported once, moved aside and not offered; a finished match offers its replay, which plays untouched by
// the fingers.
#include "GameShell.h"
#include "ShellInput.h"
#include "ShellTestSupport.h"

#include "hud/MobileHud.h"
#include "platform/backend/GlTestContext.h"
#include "platform/backend/headless/HeadlessPlatform.h"
#include "platform/device/DataFolder.h"
#include "platform/device/Log.h"
#include "platform/ui/UiCanvas.h"
#include "platform/ui/UiElement.h"
#include "session/MatchKeeper.h"
#include "session/MatchSave.h"
#include "simulation/DodgeballGame.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <unistd.h>

namespace Dodgeball {
namespace {

constexpr int Width = 270;
constexpr int Height = 480;

class KeptMatchTest : public ::testing::Test {
protected:
    void SetUp() override { Testing::GlContext(); }

    static std::unique_ptr<GameShell> Launch() {
        GameShell::Options options;
        options.Seed = 11;
        options.KeepMatch = true;
        return Testing::LaunchShell(options, Width, Height);
    }
    static bool FramesUntil(GameShell& shell, int limit, const std::function<bool()>& done) {
        return Testing::FramesUntil(shell, limit, done);
    }
    static void Frames(GameShell& shell, int n) { Testing::Frames(shell, n); }
    std::filesystem::path SaveFile() const { return folder / MatchSave::FileName; }

    Testing::ScratchDataFolder data{"dodgeball-kept-"};
    const std::filesystem::path folder = data.Path();
};

TEST_F(KeptMatchTest, MatchKilledInTheBackgroundResumesOnItsPauseCard) {
    std::uint64_t left = 0;
    float clock = 0.0f;
    {
        auto first = Launch();
        EXPECT_FALSE(first->Hud().ResumeOffered());
        ASSERT_TRUE(first->Tap("Start match"));
        ASSERT_TRUE(FramesUntil(*first, 900, [&] { return first->State().Phase == MatchPhase::Playing; }));
        Frames(*first, 120);
        first->ApplicationPause(true);
        ASSERT_TRUE(std::filesystem::exists(SaveFile()));
        left = first->Game().StateHash();
        clock = first->Game().SimulationTime();
        // Killed: no closing, no goodbye.
    }
    auto second = Launch();
    EXPECT_EQ(second->State().Session, SessionPhase::MainMenu);
    ASSERT_TRUE(second->Hud().ResumeOffered());
    ASSERT_TRUE(second->Tap("Resume match"));
    Frames(*second, 2);
    EXPECT_EQ(second->State().Session, SessionPhase::Match);
    EXPECT_TRUE(second->State().Paused);
    EXPECT_EQ(second->Game().StateHash(), left);
    EXPECT_EQ(second->Game().SimulationTime(), clock);
    EXPECT_FALSE(second->Hud().ResumeOffered());

    // On from the pause card; then left on purpose (asked, confirmed): the save is gone.
    second->Game().TogglePause();
    Frames(*second, 30);
    EXPECT_GT(second->Game().SimulationTime(), clock);
    ASSERT_TRUE(second->Tap("Pause"));
    Frames(*second, 2);
    ASSERT_TRUE(second->Tap("Pause main menu"));
    EXPECT_TRUE(std::filesystem::exists(SaveFile())) << "one tap only asks";
    ASSERT_TRUE(second->Tap("Pause main menu"));
    Frames(*second, 2);
    EXPECT_EQ(second->State().Session, SessionPhase::MainMenu);
    EXPECT_FALSE(std::filesystem::exists(SaveFile()));
    EXPECT_FALSE(second->Hud().ResumeOffered());
}

// The platform's own events, as Android's SDL sends them: the app going to the background, or being ended, saves the
// match through the shell's input before anything else can happen; the next start offers it.
TEST_F(KeptMatchTest, ThePlatformGoingToTheBackgroundOrEndingTheAppSavesTheMatch) {
    struct Case {
        const char* Name;
        std::function<void(HeadlessPlatform&)> Report;
        bool LoopGoesOn;
    };
    const Case cases[] = {
        {"background", [](HeadlessPlatform& p) { p.PushApplicationPause(true); }, true},
        {"terminating", [](HeadlessPlatform& p) { p.PushApplicationTerminating(); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        float clock = 0.0f;
        {
            auto shell = Launch();
            HeadlessPlatform platform(DrawableSize{Width, Height, 0, 0, Width, Height});
            ShellInput input(*shell, platform);
            ASSERT_TRUE(shell->Tap("Start match"));
            ASSERT_TRUE(FramesUntil(*shell, 900, [&] { return shell->State().Phase == MatchPhase::Playing; }));
            Frames(*shell, 30);
            // Whatever the clock saved so far goes: only the event may write the save looked for.
            std::filesystem::remove(SaveFile());
            c.Report(platform);
            EXPECT_EQ(platform.PumpEvents(), c.LoopGoesOn);
            ASSERT_TRUE(std::filesystem::exists(SaveFile()));
            clock = shell->Game().SimulationTime();
            // Killed right after: no closing.
        }
        auto next = Launch();
        ASSERT_TRUE(next->Hud().ResumeOffered());
        ASSERT_TRUE(next->Tap("Resume match"));
        Frames(*next, 2);
        EXPECT_EQ(next->State().Session, SessionPhase::Match);
        EXPECT_TRUE(next->State().Paused);
        EXPECT_EQ(next->Game().SimulationTime(), clock);
        next.reset();
        std::filesystem::remove_all(folder);
    }
}

TEST_F(KeptMatchTest, PlayIsSavedEveryFewSecondsAndANewMatchForgetsTheSave) {
    auto shell = Launch();
    ASSERT_TRUE(shell->Tap("Start match"));
    Frames(*shell, 60);
    EXPECT_FALSE(std::filesystem::exists(SaveFile()));
    Frames(*shell, 6 * 60);
    ASSERT_TRUE(std::filesystem::exists(SaveFile()));
    ASSERT_NE(shell->Keeper(), nullptr);
    EXPECT_GT(shell->Keeper()->RecordedTicks(), 6 * 90 - 10);
    // A restart confirmed on the pause card starts another match: the old save goes.
    ASSERT_TRUE(shell->Tap("Pause"));
    Frames(*shell, 2);
    ASSERT_TRUE(shell->Tap("Restart"));
    ASSERT_TRUE(shell->Tap("Restart"));
    Frames(*shell, 2);
    EXPECT_FALSE(std::filesystem::exists(SaveFile()));
}

TEST_F(KeptMatchTest, BadSaveIsMovedAsideAndNotOffered) {
    std::filesystem::create_directories(folder);
    {
        std::ofstream out(SaveFile(), std::ios::binary);
        out << "DBSV and then nothing a save would hold";
    }
    Log::Capture log;
    auto shell = Launch();
    EXPECT_FALSE(shell->Hud().ResumeOffered());
    EXPECT_FALSE(shell->Tap("Resume match"));
    int warnings = 0;
    for (const std::string& w : log.Warnings())
        warnings += w.rfind(MatchSaveStore::RejectedWarning, 0) == 0;
    EXPECT_EQ(warnings, 1);
    EXPECT_FALSE(std::filesystem::exists(SaveFile()));
    EXPECT_TRUE(std::filesystem::exists(folder / (std::string(MatchSave::FileName) + ".rejected")));
}

TEST_F(KeptMatchTest, FinishedMatchOffersItsReplayWhichTheFingersCannotTouch) {
    auto shell = Launch();
    ASSERT_TRUE(shell->DriveTo("results"));
    Frames(*shell, 2);
    EXPECT_FALSE(std::filesystem::exists(SaveFile()));
    EXPECT_TRUE(std::filesystem::exists(folder / Replay::FileName));
    ASSERT_TRUE(shell->Hud().ReplayOffered());
    ASSERT_TRUE(shell->Tap("Watch replay"));
    Frames(*shell, 2);
    ASSERT_TRUE(shell->ReplayPlaying());
    EXPECT_EQ(shell->State().Session, SessionPhase::Match);
    const int throws = shell->Game().SessionThrows();
    // A finger swiping on the court during the replay throws nothing: its tap pauses the replay, which then
    // stands still; another goes on.
    shell->PointerDown(3, Width * 0.5f, Height * 0.7f);
    shell->PointerUp(3, Width * 0.5f, Height * 0.2f);
    EXPECT_TRUE(shell->ReplayPaused());
    const float clock = shell->Game().SimulationTime();
    Frames(*shell, 30);
    EXPECT_EQ(shell->Game().SimulationTime(), clock);
    shell->PointerDown(3, Width * 0.5f, Height * 0.7f);
    Frames(*shell, 30);
    EXPECT_GT(shell->Game().SimulationTime(), clock);
    EXPECT_EQ(shell->Game().SessionThrows(), throws);
    EXPECT_TRUE(shell->ReplayPlaying());
    // Ended early, it hands back the results card as it was.
    shell->StopReplay();
    Frames(*shell, 2);
    EXPECT_FALSE(shell->ReplayPlaying());
    EXPECT_EQ(shell->State().Session, SessionPhase::Results);
    EXPECT_TRUE(shell->Hud().ReplayOffered());
}

// A phone has no P, F or Escape: the replay's bar does what they do, by finger, and nothing reaches the match.
TEST_F(KeptMatchTest, TheReplaysBarPausesRunsFourTimesAsFastAndLeavesByFinger) {
    auto shell = Launch();
    ASSERT_TRUE(shell->DriveTo("results"));
    Frames(*shell, 2);
    EXPECT_FALSE(shell->Hud().ReplayControlsShown());
    ASSERT_TRUE(shell->Tap("Watch replay"));
    Frames(*shell, 2);
    ASSERT_TRUE(shell->ReplayPlaying());
    ASSERT_TRUE(shell->Hud().ReplayControlsShown());
    const int throws = shell->Game().SessionThrows();
    // A finger down and up on a button of the bar, in window pixels (origin top-left).
    const auto press = [&](const char* name) {
        shell->Canvas().Layout();
        const UiElement* button = shell->Canvas().Root().FindDescendant(name);
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(button->ActiveInHierarchy()) << name;
        const glm::vec2 c = button->ScreenRect().Centre();
        shell->PointerDown(5, c.x, static_cast<float>(Height) - c.y);
        shell->PointerMove(5, c.x + 1, static_cast<float>(Height) - c.y);
        shell->PointerUp(5, c.x + 1, static_cast<float>(Height) - c.y);
    };
    const auto advance = [&](int frames) {
        const float before = shell->Game().SimulationTime();
        Frames(*shell, frames);
        return shell->Game().SimulationTime() - before;
    };
    const float realTime = advance(30);
    EXPECT_GT(realTime, 0.0f);
    press("Replay speed");
    EXPECT_FLOAT_EQ(shell->ReplaySpeed(), GameShell::FastReplaySpeed);
    EXPECT_NEAR(advance(30), 4.0f * realTime, DodgeballGame::StepSeconds * 2);
    press("Replay pause");
    EXPECT_TRUE(shell->ReplayPaused());
    EXPECT_EQ(advance(30), 0.0f);
    press("Replay pause");
    EXPECT_FALSE(shell->ReplayPaused());
    press("Replay speed");
    EXPECT_FLOAT_EQ(shell->ReplaySpeed(), 1.0f);
    EXPECT_NEAR(advance(30), realTime, DodgeballGame::StepSeconds * 2);
    EXPECT_EQ(shell->Game().SessionThrows(), throws);
    EXPECT_FALSE(shell->ReplayPaused()) << "a press on the bar is not also a tap that pauses";
    press("Replay leave");
    Frames(*shell, 2);
    EXPECT_FALSE(shell->ReplayPlaying());
    EXPECT_FALSE(shell->Hud().ReplayControlsShown());
    EXPECT_EQ(shell->State().Session, SessionPhase::Results);
}

TEST_F(KeptMatchTest, FinishedMatchsReplayIsOfferedOnTheMenuAfterARestart) {
    {
        auto shell = Launch();
        ASSERT_TRUE(shell->DriveTo("results"));
        Frames(*shell, 2);
        // Not on the menu's row while the results card shows.
        EXPECT_FALSE(shell->Canvas().Root().FindDescendant("Menu watch replay")->ActiveInHierarchy());
    }
    auto shell = Launch();
    EXPECT_EQ(shell->State().Session, SessionPhase::MainMenu);
    ASSERT_TRUE(shell->Hud().ReplayOffered());
    ASSERT_TRUE(shell->Keeper()->LastReplay().has_value());
    ASSERT_TRUE(shell->Tap("Menu watch replay"));
    Frames(*shell, 30);
    ASSERT_TRUE(shell->ReplayPlaying());
    EXPECT_EQ(shell->State().Session, SessionPhase::Match);
    EXPECT_GT(shell->Game().SimulationTime(), 0.0f);
    // Left early, it hands back the menu, the replay still offered.
    shell->StopReplay();
    Frames(*shell, 2);
    EXPECT_EQ(shell->State().Session, SessionPhase::MainMenu);
    EXPECT_TRUE(shell->Hud().ReplayOffered());
}

TEST_F(KeptMatchTest, ReplayThatCannotBeWatchedIsMovedAsideAndNotOffered) {
    std::filesystem::create_directories(folder);
    const std::filesystem::path file = folder / Replay::FileName;
    {
        std::ofstream out(file, std::ios::binary);
        out << "DBRP cut short";
    }
    Log::Capture log;
    auto shell = Launch();
    EXPECT_FALSE(shell->Hud().ReplayOffered());
    EXPECT_FALSE(shell->Tap("Menu watch replay"));
    int warnings = 0;
    for (const std::string& w : log.Warnings())
        warnings += w.rfind(MatchKeeper::ReplayRejectedWarning, 0) == 0;
    EXPECT_EQ(warnings, 1);
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_TRUE(std::filesystem::exists(folder / (std::string(Replay::FileName) + ".rejected")));
}

} // namespace
} // namespace Dodgeball
