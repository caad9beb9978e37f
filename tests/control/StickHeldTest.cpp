// The stick is the player's movement intent: a finger holding it keeps moving whoever is controlled after an
// automatic switch, the switch button or a tutorial lesson change, while a swipe in progress is still dropped.
#include "PlayableGameFixture.h"

#include "hud/HudJoystick.h"
#include "hud/HudSwipeInput.h"

namespace Dodgeball {
namespace {

constexpr int StickFinger = 3;
constexpr int SwipeFinger = 4;

class StickHeld : public PlayableGame {
protected:
    // A finger on the stick pushed up the screen, and a second one resting on the court mid-stroke.
    void HoldStickAndStartASwipe() {
        stick = Centre("Movement stick");
        canvas->PointerDown(StickFinger, stick);
        canvas->PointerMove(StickFinger, stick + glm::vec2(0.0f, 80.0f));
        canvas->PointerDown(SwipeFinger, CourtPoint());
        Frames(1);
        ASSERT_TRUE(hud->Joystick().HasPointer());
        ASSERT_TRUE(hud->Swipe().HasPointer());
    }
    void ExpectStickStillMoves(DodgeballGame::Athlete& who) {
        EXPECT_TRUE(hud->Joystick().HasPointer());
        EXPECT_GT(hud->Joystick().Value().y, 0.5f);
        EXPECT_FALSE(hud->Swipe().HasPointer()) << "a swipe in progress is dropped";
        // The held finger moves the new athlete without being lifted and pressed again.
        const glm::vec3 before = who.Position();
        Seconds(0.5f);
        EXPECT_GT(glm::length(who.Position() - before), 0.5f);
        EXPECT_GT(hud->Movement().y, 0.5f);
    }
    glm::vec2 stick{};
};

TEST_F(StickHeld, AcrossTheSwitchButton) {
    StartPlay();
    for (auto& a : game->Players())
        a.ThinkAt = 1e9f;
    HoldStickAndStartASwipe();
    DodgeballGame::Athlete* before = game->ControlledAthlete();
    Tap("Switch teammate");
    Frames(1);
    ASSERT_NE(game->ControlledAthlete(), before);
    ExpectStickStillMoves(*game->ControlledAthlete());
}

TEST_F(StickHeld, AcrossAnAutomaticSwitchWhenTheControlledAthleteIsOut) {
    StartPlay();
    for (auto& a : game->Players())
        a.ThinkAt = 1e9f;
    HoldStickAndStartASwipe();
    DodgeballGame::Athlete* before = game->ControlledAthlete();
    // Out in one batch, as a hit settles, with play going on.
    game->Rules().ResolvePlays(1 << before->Index, 0, nullptr);
    ASSERT_TRUE(FramesUntil([&] { return game->ControlledAthlete() != before; }, 2.0f));
    ASSERT_EQ(game->Rules().Phase(), MatchPhase::Playing);
    ExpectStickStillMoves(*game->ControlledAthlete());
}

TEST_F(StickHeld, AcrossATutorialLessonChange) {
    Tap("Start tutorial");
    ASSERT_TRUE(FramesUntil([&] { return game->Rules().Phase() == MatchPhase::Playing; }, 8.0f));
    Frames(30);
    HoldStickAndStartASwipe();
    const int lesson = game->TutorialStep();
    Tap("Skip lesson");
    Frames(1);
    ASSERT_EQ(game->TutorialStep(), lesson + 1);
    ASSERT_TRUE(FramesUntil([&] { return game->Rules().Phase() == MatchPhase::Playing; }, 8.0f));
    ExpectStickStillMoves(*game->ControlledAthlete());
}

} // namespace
} // namespace Dodgeball
