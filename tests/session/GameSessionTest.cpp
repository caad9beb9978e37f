// The session the shell drives: the moves between screens, the stored difficulty, the counters, and a match
// saved to bytes and resumed — exactly, or not at all when the bytes are damaged.
#include "session/GameSession.h"
#include "athlete/AthleteView.h"
#include "platform/device/Assets.h"
#include "platform/device/Preferences.h"
#include "platform/render/Shader.h"
#include "platform/scene/Scene.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

namespace Dodgeball {
namespace {

class GameSessionTest : public ::testing::Test {
protected:
    void SetUp() override {
        Assets::SetRoot(DODGEBALL_BINARY_DIR "/assets");
        Shader::SetAssetRoot(DODGEBALL_BINARY_DIR "/assets");
        AthleteView::SetModelInstantiator({});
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

TEST_F(GameSessionTest, TheDifficultyIsStoredForTheNextSession) {
    {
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
    auto resumed = Open(otherScene, 77);
    const MatchState::ReadResult r = resumed->Resume(saved);
    ASSERT_TRUE(r.Ok) << r.Error;
    EXPECT_EQ(resumed->Phase(), SessionPhase::Match);
    EXPECT_EQ(resumed->Game().Capture(), session->Game().Capture());
    Play(*session, 5.0f);
    Play(*resumed, 5.0f);
    EXPECT_EQ(resumed->Game().StateHash(), session->Game().StateHash());
}

TEST_F(GameSessionTest, DamagedBytesLeaveTheMatchAsItWas) {
    Scene scene;
    auto session = Open(scene, 3);
    session->StartMatch();
    Play(*session, 10.0f);
    std::vector<std::uint8_t> saved = session->Save();
    saved[saved.size() / 2] ^= 0x40;
    const MatchState before = session->Game().Capture();
    const MatchState::ReadResult r = session->Resume(saved);
    EXPECT_FALSE(r.Ok);
    EXPECT_FALSE(r.Error.empty());
    EXPECT_EQ(session->Game().Capture(), before);
}

} // namespace
} // namespace Dodgeball
