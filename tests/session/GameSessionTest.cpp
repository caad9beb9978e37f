// The session the shell drives: the moves between screens, the stored difficulty, the counters, and a match
// saved to bytes and resumed — exactly, or not at all when the bytes are damaged.
#include "session/GameSession.h"
#include "arena/ArenaView.h"
#include "athlete/AthleteBody.h"
#include "feedback/MatchFeedback.h"
#include "platform/device/Assets.h"
#include "platform/device/Preferences.h"
#include "platform/render/Camera.h"
#include "platform/render/Shader.h"
#include "platform/scene/Scene.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

namespace Dodgeball {
namespace {

// Runs GameSession without a window and checks screen changes, stored difficulty, counters, the
// camera's end and saving with resuming. SetUp gives each test its own folder and preferences
// store, and Open builds a session on a scene with a chosen seed. Time passes in two ways: Frames
// goes through the session, so its presentation follows, while Play steps the game alone. The
// scene and the store must outlive the session, which is handed a reference to one and a raw
// pointer to the other.
class GameSessionTest : public ::testing::Test {
protected:
    void SetUp() override {
        Assets::SetRoot(DODGEBALL_BINARY_DIR "/assets");
        Shader::SetAssetRoot(DODGEBALL_BINARY_DIR "/assets");
        // The instantiator is static and would carry over from another test in the same process,
        // so it is emptied each time.
        AthleteBody::SetModelInstantiator({});
        // The test's name keeps tests apart when they run side by side. The folder is removed
        // before it is created because a run that was cut short never reached TearDown.
        folder = std::filesystem::temp_directory_path() /
                 ("dodgeball-session-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        store = std::make_unique<Preferences>(folder / "prefs.json");
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    std::unique_ptr<GameSession> Open(Scene& scene, std::uint64_t seed) {
        DodgeballGame::Setup setup{false, seed};
        setup.Store = store.get();
        auto session = std::make_unique<GameSession>(scene, setup);
        session->Game().SetPlayerController(nullptr);
        return session;
    }
    // Rendered frames of one step each: the presentation hears the events after every one.
    static void Frames(GameSession& s, float seconds) {
        // 90 frames to the second, with a fraction cut off: 5 seconds are 450 frames and 0.5
        // seconds 45.
        for (int i = 0; i < static_cast<int>(seconds * 90.0f); ++i)
            s.Frame(DodgeballGame::StepSeconds);
    }
    // A match stepped into its second half.
    static void ToSecondHalf(GameSession& s) {
        s.StartMatch();
        Frames(s, 5.0f);
        ASSERT_EQ(s.PlayPhase(), MatchPhase::Playing);
        // Ends the half directly instead of stepping through its full length. ContinueMatch then
        // leaves the break, and the frames after it let the presentation catch up with the swapped
        // ends.
        s.Game().Rules().FinishHalf();
        s.ContinueMatch();
        Frames(s, 0.5f);
        ASSERT_TRUE(s.Game().Rules().TeamsSwapped());
    }
    static void Play(GameSession& s, float seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 90.0f); ++i)
            s.Game().StepSimulation(DodgeballGame::StepSeconds);
    }

    std::filesystem::path folder;
    std::unique_ptr<Preferences> store;
};

TEST_F(GameSessionTest, MovesBetweenTheScreens) {
    Scene scene;
    auto session = Open(scene, 3);
    EXPECT_EQ(session->Phase(), SessionPhase::MainMenu);
    session->StartMatch();
    EXPECT_EQ(session->Phase(), SessionPhase::Match);
    EXPECT_EQ(session->PlayPhase(), MatchPhase::Ready);
    // The match opens in Ready, so time has to pass before Playing can be expected.
    Play(*session, 5.0f);
    EXPECT_EQ(session->PlayPhase(), MatchPhase::Playing);
    session->TogglePause();
    EXPECT_TRUE(session->Paused());
    session->TogglePause();
    EXPECT_FALSE(session->Paused());
    session->ReturnToMenu();
    EXPECT_EQ(session->Phase(), SessionPhase::MainMenu);
    session->StartTutorial();
    EXPECT_EQ(session->Phase(), SessionPhase::Tutorial);
    EXPECT_EQ(session->TutorialStep(), 0);
    session->AdvanceTutorial();
    EXPECT_EQ(session->TutorialStep(), 1);
}

TEST_F(GameSessionTest, AHeadlessSessionBuildsNoPresentation) {
    Scene scene;
    auto session = Open(scene, 3);
    EXPECT_EQ(session->Presentation(), nullptr);
    EXPECT_EQ(session->Game().GameCamera(), nullptr);
    for (const char* name : {ArenaView::RootName, ArenaView::CameraName, MatchFeedback::ObjectName})
        EXPECT_EQ(scene.FindObject(name), nullptr) << name;
    session->StartMatch();
    Frames(*session, 1.0f); // frames with nobody listening
    EXPECT_EQ(session->Phase(), SessionPhase::Match);
}

TEST_F(GameSessionTest, TheSessionsCameraFollowsTheEndsIntoTheSecondHalfAndIntoAResumedOne) {
    DodgeballGame::Setup setup{false, 5};
    setup.Store = store.get();
    // Asks for the camera without the rest of the presentation. The session is built directly
    // because Open does not set this.
    setup.HeadlessCamera = true;
    Scene scene;
    GameSession session(scene, setup);
    ASSERT_NE(session.Presentation(), nullptr);
    EXPECT_EQ(session.Presentation()->Feedback(), nullptr) << "the camera alone";
    EXPECT_EQ(scene.FindObject(ArenaView::RootName), nullptr);
    Camera* camera = session.Game().GameCamera();
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(camera, session.Presentation()->GameCamera());
    // The sign of z tells which end the camera stands behind: negative for Blue's first end,
    // positive after the swap.
    EXPECT_LT(camera->Position().z, 0.0f) << "behind Blue's end";
    ToSecondHalf(session);
    EXPECT_GT(camera->Position().z, 0.0f) << "behind Blue's new end";

    // A second-half match resumed into a session that was in the first one turns its camera too.
    const std::vector<std::uint8_t> saved = session.Save();
    Scene other;
    GameSession resumed(other, setup);
    Camera* otherCamera = resumed.Game().GameCamera();
    // Fixes the starting side, so the final comparison can hold only if resuming moved this
    // camera.
    ASSERT_LT(otherCamera->Position().z, 0.0f);
    ASSERT_TRUE(resumed.Resume(saved).Ok);
    // A frame of no length lets the camera follow the resumed state without moving the match on.
    resumed.Frame(0.0f);
    EXPECT_NEAR(otherCamera->Position().z, camera->Position().z, 1e-4f);
}

TEST_F(GameSessionTest, TheDifficultyIsStoredForTheNextSession) {
    {
        // The inner scope destroys the first session and its scene before the next one opens, so
        // the difficulty can reach it only through the shared store.
        Scene scene;
        auto session = Open(scene, 3);
        session->SetDifficulty(GameDifficulty::Hard);
        EXPECT_EQ(session->Difficulty(), GameDifficulty::Hard);
    }
    Scene scene;
    auto next = Open(scene, 4);
    EXPECT_EQ(next->Difficulty(), GameDifficulty::Hard);
}

TEST_F(GameSessionTest, CountersFollowTheSession) {
    Scene scene;
    auto session = Open(scene, 3);
    session->StartMatch();
    // 40 seconds are 3600 steps, enough for throws to have been made.
    Play(*session, 40.0f);
    const GameSession::Counters c = session->SessionCounters();
    EXPECT_GT(c.Throws, 0);
    EXPECT_EQ(c.Throws, session->ThrowsMade());
    session->ReturnToMenu();
    EXPECT_EQ(session->SessionCounters().Throws, 0) << "a new session counts from nothing";
}

TEST_F(GameSessionTest, AResumedMatchGoesOnExactlyAsTheSavedOneDoes) {
    Scene scene, otherScene;
    auto session = Open(scene, 3);
    session->StartMatch();
    Play(*session, 25.0f);
    const std::vector<std::uint8_t> saved = session->Save();
    // Opened with another seed, so the two matches can agree only if the saved bytes replace what
    // that seed set up.
    auto resumed = Open(otherScene, 77);
    const MatchState::ReadResult r = resumed->Resume(saved);
    ASSERT_TRUE(r.Ok) << r.Error;
    EXPECT_EQ(resumed->Phase(), SessionPhase::Match);
    EXPECT_EQ(resumed->Game().Capture(), session->Game().Capture());
    Play(*session, 5.0f);
    Play(*resumed, 5.0f);
    // Equal captures show that the state was restored. Equal hashes after 450 more steps show that
    // nothing which steers play was left out of the save.
    EXPECT_EQ(resumed->Game().StateHash(), session->Game().StateHash());
}

TEST_F(GameSessionTest, DamagedBytesLeaveTheMatchAsItWas) {
    Scene scene;
    auto session = Open(scene, 3);
    session->StartMatch();
    Play(*session, 10.0f);
    std::vector<std::uint8_t> saved = session->Save();
    // Flips one bit in the middle. XOR with a non-zero value always changes the byte, and the
    // length stays the same, so the damage has to be found in the content.
    saved[saved.size() / 2] ^= 0x40;
    // Captured just before the attempt, so that a resume which fails halfway and leaves some of
    // its values behind would show.
    const MatchState before = session->Game().Capture();
    const MatchState::ReadResult r = session->Resume(saved);
    EXPECT_FALSE(r.Ok);
    EXPECT_FALSE(r.Error.empty());
    EXPECT_EQ(session->Game().Capture(), before);
}

} // namespace
} // namespace Dodgeball
