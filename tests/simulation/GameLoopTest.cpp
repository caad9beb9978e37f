// The game shell: frame cutting into fixed steps, clocks frozen outside play, pause, sides, formation, roster
// hand-over and determinism of a seeded run.
#include "GameFixture.h"
#include "simulation/CourtFormation.h"

namespace Dodgeball {
namespace {

using Loop = GameFixture;

TEST_F(Loop, FrameIsCutIntoStepsOfANinetiethAndCappedAtATenth) {
    StartPlay();
    struct Case {
        float frame, advance;
        int stepsMin, stepsMax;
    };
    // 0.25 s is cut to 0.1 s, nine steps of 1/90 s; rounding may leave a sliver that costs a
    // tenth. 0.05 s is four and a half steps, so the fifth is a short one: the remainder is
    // simulated in the same frame, not carried over. 0.005 s is less than one step and still runs
    // as one.
    for (const Case c : {Case{0.25f, 0.1f, 9, 10}, Case{0.05f, 0.05f, 5, 5}, Case{0.005f, 0.005f, 1, 1}}) {
        const float t0 = game->SimulationTime();
        const int s0 = game->SimulationStepCount();
        game->FrameTick(c.frame);
        EXPECT_NEAR(game->SimulationTime() - t0, c.advance, 1e-4f) << c.frame;
        const int steps = game->SimulationStepCount() - s0;
        EXPECT_GE(steps, c.stepsMin) << c.frame;
        EXPECT_LE(steps, c.stepsMax) << c.frame;
    }
}

TEST_F(Loop, ClockStandsStillInTheMenuAndWhilePaused) {
    ASSERT_EQ(game->Session, SessionPhase::MainMenu);
    game->FrameTick(0.05f);
    EXPECT_EQ(game->SimulationTime(), 0.0f);
    StartPlay();
    game->TogglePause();
    ASSERT_TRUE(game->Paused);
    const float t = game->SimulationTime();
    game->FrameTick(0.05f);
    // Stepped directly as well, since the pause has to hold for callers that bypass FrameTick.
    game->StepSimulation(0.01f);
    EXPECT_EQ(game->SimulationTime(), t);
    // Coming back from the background does not resume.
    game->TogglePause();
    // The toggle above resumed play, so the pause expected below can come only from this call, and
    // the one after it must leave it in place.
    game->OnApplicationPause(true);
    game->OnApplicationPause(false);
    EXPECT_TRUE(game->Paused);
    game->FrameTick(0.05f);
    EXPECT_EQ(game->SimulationTime(), t);
}

TEST_F(Loop, ClockRunsBeforeTheWhistleButNobodyMoves) {
    game->StartMatch();
    ASSERT_EQ(Rules().Phase(), MatchPhase::Ready);
    const glm::vec3 p = Player(TeamSide::Coral, 3).Position();
    game->FrameTick(0.05f);
    EXPECT_NEAR(game->SimulationTime(), 0.05f, 1e-5f);
    EXPECT_EQ(Player(TeamSide::Coral, 3).Position(), p);
    // The clock moved by 0.05 s, yet no step is counted before the whistle.
    EXPECT_EQ(game->SimulationStepCount(), 0);
}

TEST_F(Loop, SidesAndFormation) {
    EXPECT_EQ(game->Direction(TeamSide::Blue), 1.0f);
    EXPECT_EQ(game->Direction(TeamSide::Coral), -1.0f);
    // Blue's half is negative z, and a point belongs to it only when strictly more than 0.03 past
    // the centre line.
    EXPECT_FALSE(game->OnSide({0, 0, -0.03f}, TeamSide::Blue));
    EXPECT_TRUE(game->OnSide({0, 0, -0.031f}, TeamSide::Blue));
    // Indices outside 0 to 5 are clamped to the nearest end, and a direction of 0 counts as 1.
    EXPECT_EQ(CourtFormation::Home(7, 1), CourtFormation::Home(5, 1));
    EXPECT_EQ(CourtFormation::Home(-1, 1), CourtFormation::Home(0, 1));
    EXPECT_EQ(CourtFormation::Home(2, 0), CourtFormation::Home(2, 1));
    EXPECT_EQ(CourtFormation::Home(3, -1), glm::vec3(2.6f, 0, 6.7f));
}

TEST_F(Loop, EliminatedControlledAthletePassesControlToLowestActiveBlue) {
    StartPlay();
    ASSERT_EQ(game->ControlledAthlete(), &Player(TeamSide::Blue, 4));
    // With athlete 0 out too, the lowest active index is 1, so a hand-over that simply took the
    // first athlete would fail here.
    Rules().Eliminate(TeamSide::Blue, 0);
    Rules().Eliminate(TeamSide::Blue, 4);
    game->SynchronizeRoster();
    EXPECT_EQ(game->ControlledAthlete(), &Player(TeamSide::Blue, 1));
    EXPECT_FALSE(Player(TeamSide::Blue, 4).Visible);
    EXPECT_FALSE(game->Figure(Player(TeamSide::Blue, 4)).Selected());
}

TEST_F(Loop, ControlWithNobodyControlledBeforeSelectsOnlyTheNewAthlete) {
    game->Control(nullptr);
    for (const auto& a : game->Players())
        ASSERT_FALSE(game->Figure(a).Selected());
    game->Control(&Player(TeamSide::Blue, 2));
    EXPECT_EQ(game->ControlledAthlete(), &Player(TeamSide::Blue, 2));
    EXPECT_TRUE(game->Figure(Player(TeamSide::Blue, 2)).Selected());
    game->Control(nullptr);
    EXPECT_FALSE(game->Figure(Player(TeamSide::Blue, 2)).Selected());
    EXPECT_EQ(game->ControlledAthlete(), nullptr);
}

std::uint64_t RunSeeded(std::uint64_t seed, int steps) {
    Scene scene;
    DodgeballGame& g = DodgeballGame::Create(scene, DodgeballGame::Setup{false, seed});
    g.Initialize();
    MatchControllers gControllers(MatchControllers::Player::Computer);
    gControllers.InstallOn(g);
    g.StartMatch();
    for (int i = 0; i < steps; ++i)
        g.StepSimulation(DodgeballGame::StepSeconds);
    // Without a throw, equal hashes would say little about whether play itself is reproducible.
    EXPECT_GT(g.ThrowsMade, 0);
    return g.StateHash();
}

TEST_F(Loop, SeededRunsAreReproducibleStepForStep) {
#ifdef NDEBUG
    const int steps = 10000;
#else
    const int steps = 2500; // the unoptimised sanitizer build
#endif
    const std::uint64_t a = RunSeeded(42, steps);
    const std::uint64_t b = RunSeeded(42, steps);
    const std::uint64_t c = RunSeeded(43, steps);
    EXPECT_EQ(a, b);
    // A different seed must change the hash; otherwise the equality above could come from a hash
    // that ignores the play.
    EXPECT_NE(a, c);
}

} // namespace
} // namespace Dodgeball
