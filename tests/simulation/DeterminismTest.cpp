// Same seed, same commands, same state: the pinned match ends on its written-down hash in every build, and two
// games stepped side by side never part.
#include "GameFixture.h"

#include "determinism/PinnedMatch.h"

#include <cinttypes>
#include <cstdio>

namespace Dodgeball {
namespace {

using Determinism = GameFixture;

TEST_F(Determinism, PinnedMatchEndsOnItsHash) {
    const std::uint64_t hash = PinnedMatch::Run();
    char text[32];
    std::snprintf(text, sizeof text, "0x%016" PRIx64, hash);
    EXPECT_EQ(hash, PinnedMatch::ExpectedHash) << "state hash after the pinned match: " << text;
}

TEST_F(Determinism, TwoGamesWithOneSeedNeverPartDuringTheWholeRun) {
    Scene otherScene;
    DodgeballGame& other = DodgeballGame::Create(otherScene, DodgeballGame::Setup{false, PinnedMatch::Seed});
    other.Initialize();
    MatchControllers otherControllers(MatchControllers::Player::Computer);
    otherControllers.InstallOn(other);
    other.SetDifficulty(GameDifficulty::Normal);
    other.StartMatch();
    int parted = -1;
    PinnedMatch::Run([&](int i, const DodgeballGame& game) {
        other.StepSimulation(DodgeballGame::StepSeconds);
        // A parted pair never meets again, so a look every third of a second finds it.
        if (parted < 0 && (i % 30 == 0 || i + 1 == PinnedMatch::Steps) && other.StateHash() != game.StateHash())
            parted = i;
    });
    EXPECT_EQ(parted, -1) << "the games parted at step " << parted;
}

} // namespace
} // namespace Dodgeball
