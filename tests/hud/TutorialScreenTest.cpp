// What a lesson shows on the scoreboard: no match clock running and restarting, no half and set line; back in a
// match the clock returns.
#include "HudRefreshFixture.h"

namespace Dodgeball {
namespace {

using TutorialScreen = HudRefreshFixture;

TEST_F(TutorialScreen, ALessonShowsNoMatchClockAndAMatchDoes) {
    HudMatchStates::Playing(Rules);
    TutorialSession(1);
    MobileHud::FrameValues v = Values();
    v.SetSeconds = 1187;
    Frame(v);
    Frame(v); // the order of the game's refresh: the session is known from the second frame on
    EXPECT_EQ(Text("Set timer"), Shown("TRAINING"));
    EXPECT_EQ(Text("Half and set context"), "");
    v.SetSeconds = 1100;
    Frame(v);
    EXPECT_EQ(Text("Set timer"), Shown("TRAINING"));

    MatchSession();
    Frame(v);
    EXPECT_EQ(Text("Set timer"), Shown("18:20"));
    EXPECT_NE(Text("Half and set context"), "");
}

// The lesson panel's instruction matches the court: in the throw lesson the athlete already holds the ball.
TEST_F(TutorialScreen, TheThrowLessonDoesNotAskToPickUpABall) {
    HudMatchStates::Playing(Rules);
    TutorialSession(1);
    Frame(Values());
    const std::string shown = Text("Tutorial instruction");
    EXPECT_EQ(shown, Shown(MobileHud::TutorialDetails[1]));
    EXPECT_EQ(std::string(MobileHud::TutorialDetails[1]).find("التقط"), std::string::npos);
}

} // namespace
} // namespace Dodgeball
