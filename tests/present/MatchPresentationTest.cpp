// The presentation reacting to scripted event lists: the camera and the arena turn with the teams' ends, the HUD's
// message line shows each message for its duration, the feedback asks the platform for haptic pulses at a catch
// and a hit (and not with haptics off), hears only the player's own footsteps and pauses and tenses on events.
#include "arena/ArenaView.h"
#include "arena/MatchCamera.h"
#include "feedback/MatchFeedback.h"
#include "platform/backend/headless/HeadlessPlatform.h"
#include "platform/device/Log.h"
#include "platform/device/ManualClock.h"
#include "platform/device/Preferences.h"
#include "platform/render/Camera.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneObject.h"
#include "present/MatchEventPresenter.h"
#include "present/MatchMessageLine.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

using namespace Dodgeball;

namespace {

// The flag is the whole state and not a toggle: true puts the teams at swapped ends, false at
// their first ends, whatever came before.
MatchEvent Ends(bool swapped) {
    MatchEvent e = MatchEvent::Of(MatchEvent::Kind::Ends);
    e.On = swapped;
    return e;
}

// The seconds are the time the text stays up, counted from when the event is handed to the line
// and not from when it is made.
MatchEvent Said(std::string_view text, float seconds) {
    MatchEvent e = MatchEvent::Of(MatchEvent::Kind::Message);
    e.Text = text;
    e.Seconds = seconds;
    return e;
}

TEST(MatchCameraTest, TheCameraAndTheArenaTurnToTheOtherEndForTheSecondHalfAndBack) {
    Scene scene;
    // A bare object under the arena's root name is enough. The camera is given only the scene, so
    // the name is what links the two, and the object is created before the camera.
    SceneObject& arena = scene.CreateObject(ArenaView::RootName);
    MatchCamera camera(scene);
    Camera& view = camera.View();
    // The first hand-over sets the camera for the unswapped ends; its position and direction are
    // the reference for every check below.
    camera.OnEvents(std::vector<MatchEvent>{Ends(false)}, 0.0f);
    const glm::vec3 first = view.Position();
    const glm::vec3 looking = view.Forward();
    EXPECT_LT(first.z, 0.0f) << "behind Blue's end";
    EXPECT_GT(looking.z, 0.0f);

    // Other events leave it alone; the switch of ends mirrors it through the court's centre.
    camera.OnEvents(std::vector<MatchEvent>{Said("PLAY", 1.0f), MatchEvent::Of(MatchEvent::Kind::Landing)}, 1.0f);
    EXPECT_EQ(view.Position(), first);
    camera.OnEvents(std::vector<MatchEvent>{Ends(true)}, 2.0f);
    // Half a turn about the vertical through the centre takes (x, y, z) to (-x, y, -z), so the
    // height and the downward tilt keep their values while the view looks the other way.
    EXPECT_NEAR(view.Position().x, -first.x, 1e-4f);
    EXPECT_NEAR(view.Position().y, first.y, 1e-4f);
    EXPECT_NEAR(view.Position().z, -first.z, 1e-4f);
    EXPECT_NEAR(view.Forward().z, -looking.z, 1e-4f);
    EXPECT_NEAR(view.Forward().y, looking.y, 1e-4f);
    // A half turn about y is the quaternion with y = sin(90°) = 1 and w = 0. Its negative is the
    // same rotation, hence the absolute value.
    EXPECT_NEAR(std::abs(arena.LocalRotation().y), 1.0f, 1e-5f) << "half a turn about the vertical";

    camera.OnEvents(std::vector<MatchEvent>{Ends(false)}, 3.0f);
    EXPECT_NEAR(glm::length(view.Position() - first), 0.0f, 1e-4f);
    EXPECT_NEAR(arena.LocalRotation().w, 1.0f, 1e-5f);
}

TEST(MatchMessageLineTest, EachMessageShowsForItsDurationUntilANewerOneOrAnEmptyOne) {
    MatchMessageLine line;
    EXPECT_EQ(line.Showing(0.0f), "");
    // Handed over at 10 for 0.8 s, the text shows up to but not including 10.8. The landing in the
    // same list carries no text and must not disturb it.
    line.Present(std::vector<MatchEvent>{MatchEvent::Of(MatchEvent::Kind::Landing), Said("PLAY", 0.8f)}, 10.0f);
    EXPECT_EQ(line.Showing(10.0f), "PLAY");
    EXPECT_EQ(line.Showing(10.79f), "PLAY");
    EXPECT_EQ(line.Showing(10.8f), "") << "gone once its time is up";

    // The newest of one hand-over wins, and it runs from the hand-over.
    line.Present(std::vector<MatchEvent>{Said("TEAM PASS", 0.9f), Said("BLUE WINS THE SET", 2.5f)}, 20.0f);
    // The first message would have ended at 20.9 and the second ends at 22.5, so 22.4 tells them
    // apart.
    EXPECT_EQ(line.Showing(22.4f), "BLUE WINS THE SET");
    // At 21 the set message still had 1.5 s to run, so the empty line comes from the empty
    // message. Time is passed in with each call, which lets the test step back from 22.4.
    line.Present(std::vector<MatchEvent>{MatchEvent::Of(MatchEvent::Kind::Message)}, 21.0f);
    EXPECT_EQ(line.Showing(21.0f), "") << "an empty message clears the line";

    // What was just said and not handed over yet already shows; an empty one pending clears.
    line.Present(std::vector<MatchEvent>{Said("PLAY", 5.0f)}, 30.0f);
    // Pending events are only looked at and not stored: the last check, at the same instant with
    // no message pending, finds PLAY again, which runs until 35.
    const std::vector<MatchEvent> pending{Said("CATCH READY", 0.36f)};
    EXPECT_EQ(line.Showing(30.0f, pending), "CATCH READY");
    EXPECT_EQ(line.Showing(30.0f, std::vector<MatchEvent>{MatchEvent::Of(MatchEvent::Kind::Message)}), "");
    EXPECT_EQ(line.Showing(30.0f, std::vector<MatchEvent>{MatchEvent::Of(MatchEvent::Kind::Catch)}), "PLAY");
}

// Runs real feedback on a hand-set clock and a headless platform. Members are destroyed in reverse
// order, so the presenter and the scene go before the clock, platform and store that the feedback
// was given pointers to.
class PresentedFeedbackTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The running test's name is part of the folder's name, so tests run side by side do not
        // share a preferences file.
        folder =
            std::filesystem::temp_directory_path() /
            ("dodgeball-presented-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        store = std::make_unique<Preferences>(folder / "prefs.json");
        for (int i = 0; i < MatchEventPresenter::BallCount; ++i)
            balls[static_cast<std::size_t>(i)] = &scene.CreateObject("Ball " + std::to_string(i));
        feedback = &MatchFeedback::Create(scene, nullptr, {nullptr, &clock, store.get(), std::nullopt, &platform});
        presenter = std::make_unique<MatchEventPresenter>(feedback, balls);
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    // Takes the list by value so that a test can write the events as a braced list at the call.
    void Present(std::vector<MatchEvent> events) { presenter->Present(events); }
    static MatchEvent About(MatchEvent::Kind kind, TeamSide team, bool controlled) {
        MatchEvent e = MatchEvent::Of(kind, {0.5f, 1.0f, -2.0f});
        e.Team = team;
        e.Controlled = controlled;
        return e;
    }

    Log::Capture log; // the store's "no file yet" warning
    std::filesystem::path folder;
    std::unique_ptr<Preferences> store;
    ManualClock clock{5.0};
    HeadlessPlatform platform;
    Scene scene;
    std::array<SceneObject*, MatchEventPresenter::BallCount> balls{};
    MatchFeedback* feedback = nullptr;
    std::unique_ptr<MatchEventPresenter> presenter;
};

// The platform's log grows through the whole test, so each comparison also covers the pulses
// before it. The clock moves on between hand-overs, so no two of them fall at the same moment.
TEST_F(PresentedFeedbackTest, ACatchAndAHitOnThePlayerAskThePlatformForAPulse) {
    Present({About(MatchEvent::Kind::Catch, TeamSide::Blue, true)});
    EXPECT_EQ(platform.HapticLog(), std::vector<HapticPulse>{HapticPulse::Strong});
    clock.Set(6.0);
    // The player hit: the elimination is the hit's moment.
    Present({About(MatchEvent::Kind::Elimination, TeamSide::Blue, true)});
    clock.Set(7.0);
    Present({About(MatchEvent::Kind::ThrowReleased, TeamSide::Blue, true)});
    EXPECT_EQ(platform.HapticLog(),
              (std::vector<HapticPulse>{HapticPulse::Strong, HapticPulse::Strong, HapticPulse::Light}));
    // Somebody else's moments are not felt.
    clock.Set(8.0);
    Present({About(MatchEvent::Kind::Catch, TeamSide::Coral, false),
             About(MatchEvent::Kind::Elimination, TeamSide::Coral, false)});
    EXPECT_EQ(platform.HapticPulses(), 3);
}

// The switch is a toggle, so the first call turns haptics off only because the fresh store starts
// with them on. Moments that pass while it is off are dropped, not saved up: after the second
// toggle there is one pulse, not three.
TEST_F(PresentedFeedbackTest, WithHapticsTurnedOffNoPulseIsAsked) {
    feedback->ToggleHaptics();
    Present({About(MatchEvent::Kind::Catch, TeamSide::Blue, true),
             About(MatchEvent::Kind::Elimination, TeamSide::Blue, true)});
    EXPECT_EQ(platform.HapticPulses(), 0);
    feedback->ToggleHaptics();
    clock.Set(9.0);
    Present({About(MatchEvent::Kind::Catch, TeamSide::Blue, true)});
    EXPECT_EQ(platform.HapticPulses(), 1);
}

TEST_F(PresentedFeedbackTest, OnlyThePlayersFootstepsShowAndTheSoundPausesAndTensesOnEvents) {
    MatchEvent mine = About(MatchEvent::Kind::Footstep, TeamSide::Blue, true);
    mine.Speed = 3.0f;
    mine.Position = {1.0f, 0.02f, -3.0f};
    // A copy that differs only in the controlled flag, so that flag alone decides whether the step
    // shows.
    MatchEvent theirs = mine;
    theirs.Controlled = false;
    const int cursor = feedback->Cursor();
    Present({theirs});
    EXPECT_EQ(feedback->Cursor(), cursor) << "another athlete's step";
    Present({mine});
    EXPECT_EQ(feedback->Cursor(), cursor + 1) << "the player's step rings on the floor";
    // The cursor read before the step is the index of the pulse that the step used, and that pulse
    // stands at the event's position.
    EXPECT_NEAR(feedback->Pulses()[static_cast<std::size_t>(cursor)].Node->Position().x, 1.0f, 1e-6f);

    MatchEvent pause = MatchEvent::Of(MatchEvent::Kind::Pause);
    pause.On = true;
    Present({pause});
    EXPECT_TRUE(feedback->Paused());
    pause.On = false;
    MatchEvent tension = MatchEvent::Of(MatchEvent::Kind::Tension);
    tension.Count = 2;
    // The resume and the tension change arrive in one list, and both must take effect.
    Present({pause, tension});
    EXPECT_FALSE(feedback->Paused());
    // Read after the tension event, so the rise measured comes from the updates alone: 30 steps of
    // 0.05 s make 1.5 s of easing.
    const float calm = feedback->TensionLevel();
    for (int i = 0; i < 30; ++i)
        feedback->LateUpdate(0.05f);
    EXPECT_GT(feedback->TensionLevel(), calm + 0.5f) << "the crowd eases towards decisive";
}

} // namespace
