// Same seed, same commands, same state: the pinned match ends on its written-down hash in every build, and two
// games stepped side by side never part.
#include "GameFixture.h"

#include "determinism/PinnedMatch.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <string>

namespace Dodgeball {
namespace {

using Determinism = GameFixture;

// The headless match keeps its bodies, balls and retrievers to itself: its scene holds the game's own object alone,
// from the first step through the sets' court set-ups to the last.
TEST_F(Determinism, PinnedMatchEndsOnItsHashWithNoSceneObjectButTheGamesOwn) {
    std::size_t most = 0;
    std::string others;
    const std::uint64_t hash = PinnedMatch::Run([&](int i, const DodgeballGame& pinned) {
        if (i % 300 != 0 && i + 1 != PinnedMatch::Steps) return;
        std::size_t count = 0;
        pinned.Owner().OwnerScene().Walk([&](const SceneObject& o) {
            ++count;
            if (&o != &pinned.Owner() && others.size() < 200) others += o.Name() + "; ";
        });
        most = std::max(most, count);
    });
    EXPECT_EQ(most, 1u) << "also in the scene: " << others;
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
    PinnedMatch::Run([&](int i, const DodgeballGame& pinned) {
        other.StepSimulation(DodgeballGame::StepSeconds);
        // A parted pair never meets again, so a look every third of a second finds it.
        if (parted < 0 && (i % 30 == 0 || i + 1 == PinnedMatch::Steps) && other.StateHash() != pinned.StateHash())
            parted = i;
    });
    EXPECT_EQ(parted, -1) << "the games parted at step " << parted;
}

} // namespace
} // namespace Dodgeball
