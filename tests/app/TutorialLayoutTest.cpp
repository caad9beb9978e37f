// The tutorial as a player sees it on phones of three shapes: the lesson panel hides neither the Coral throwers
// of the catch and dodge lessons nor the messages, and the throw lesson starts with the ball in hand as it says.
#include "GameShell.h"
#include "ShellTestSupport.h"

#include "athlete/AthleteBody.h"
#include "platform/backend/GlTestContext.h"
#include "platform/device/DataFolder.h"
#include "platform/render/Camera.h"
#include "platform/ui/UiCanvas.h"
#include "platform/ui/UiElement.h"
#include "simulation/DodgeballGame.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <unistd.h>

namespace Dodgeball {
namespace {

struct Size {
    int Width, Height;
};

bool Inside(const UiRectangle& r, glm::vec2 p) {
    return p.x >= r.X && p.x <= r.X + r.Width && p.y >= r.Y && p.y <= r.Y + r.Height;
}
bool Overlap(const UiRectangle& a, const UiRectangle& b) {
    return a.X < b.X + b.Width && b.X < a.X + a.Width && a.Y < b.Y + b.Height && b.Y < a.Y + a.Height;
}

class TutorialLayout : public ::testing::TestWithParam<Size> {
protected:
    void SetUp() override {
        Testing::GlContext();
        GameShell::Options options;
        options.Seed = 5;
        options.ProfileRenderSize = false;
        shell = Testing::LaunchShell(options, GetParam().Width, GetParam().Height);
    }
    void TearDown() override { shell.reset(); }
    void Frames(int count) { Testing::Frames(*shell, count); }
    bool FramesUntil(int limit, const std::function<bool()>& done) { return Testing::FramesUntil(*shell, limit, done); }
    UiRectangle RectOf(const char* name) {
        shell->Canvas().Layout();
        UiElement* e = shell->Canvas().Root().FindDescendant(name);
        EXPECT_NE(e, nullptr) << name;
        return e ? e->ScreenRect() : UiRectangle{};
    }
    bool Shown(const char* name) {
        UiElement* e = shell->Canvas().Root().FindDescendant(name);
        return e && e->ActiveInHierarchy();
    }
    // Every Coral athlete on the court, feet and chest, lies in the picture and outside the lesson panel.
    void ExpectThrowersInView() {
        DodgeballGame& game = shell->Game();
        const UiRectangle panel = RectOf("Tutorial lesson");
        ASSERT_TRUE(Shown("Tutorial lesson"));
        int seen = 0;
        for (const DodgeballGame::Athlete& a : game.Players()) {
            if (a.Team != TeamSide::Coral || !game.Alive(a)) continue;
            for (const glm::vec3 world : {game.Figure(a).RootPosition(), game.Figure(a).BodyWorldPosition()}) {
                const glm::vec3 s = shell->GameCamera().WorldToScreenPoint(world);
                EXPECT_GT(s.z, 0.0f);
                EXPECT_TRUE(s.x >= 0 && s.x <= shell->Width() && s.y >= 0 && s.y <= shell->Height())
                    << "Coral " << a.Index << " off screen at " << s.x << "," << s.y;
                EXPECT_FALSE(Inside(panel, {s.x, s.y})) << "Coral " << a.Index << " under the lesson panel";
            }
            ++seen;
        }
        EXPECT_GE(seen, 3);
    }

    Testing::ScratchDataFolder data{"dodgeball-tutorial-"};
    std::unique_ptr<GameShell> shell;
};

TEST_P(TutorialLayout, ThePanelHidesNeitherTheThrowersNorTheMessages) {
    ASSERT_TRUE(shell->Tap("Start tutorial"));
    ASSERT_TRUE(FramesUntil(600, [&] { return shell->Game().Rules().Phase() == MatchPhase::Playing; }));
    Frames(20);
    ASSERT_EQ(shell->Game().TutorialStep(), 0);

    // The throw lesson: the athlete holds the ball the instruction tells him to throw.
    ASSERT_TRUE(shell->Tap("Skip lesson"));
    Frames(20);
    ASSERT_EQ(shell->Game().TutorialStep(), 1);
    ASSERT_NE(shell->Game().ControlledAthlete(), nullptr);
    EXPECT_TRUE(shell->Game().ControlledAthlete()->Held);

    for (const int lesson : {2, 3}) {
        SCOPED_TRACE("lesson " + std::to_string(lesson));
        ASSERT_TRUE(shell->Tap("Skip lesson"));
        Frames(90);
        ASSERT_EQ(shell->Game().TutorialStep(), lesson);
        ExpectThrowersInView();
        // Whatever message the lesson shows sits clear of the panel.
        EXPECT_FALSE(Overlap(RectOf("Tutorial lesson"), RectOf("Context message")));
        EXPECT_FALSE(Overlap(RectOf("Tutorial lesson"), RectOf("Scoreboard")));
    }
}

INSTANTIATE_TEST_SUITE_P(Phones, TutorialLayout, ::testing::Values(Size{390, 844}, Size{720, 1280}, Size{720, 1600}),
                         [](const ::testing::TestParamInfo<Size>& shape) {
                             return std::to_string(shape.param.Width) + "x" + std::to_string(shape.param.Height);
                         });

} // namespace
} // namespace Dodgeball
