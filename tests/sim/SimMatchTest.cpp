// The headless tool's per-match line: with a scripted player on Blue's athlete it reports what the game counted,
// as it does with the computer on both sides.
#include "SimMatch.h"

#include "athlete/AthleteBody.h"
#include "control/ProxyMatch.h"
#include "platform/device/Assets.h"
#include "platform/render/Shader.h"
#include "simulation/DodgeballGame.h"

#include <gtest/gtest.h>

namespace Dodgeball {
namespace {

class SimMatchLine : public ::testing::Test {
protected:
    void SetUp() override {
        AthleteBody::SetModelInstantiator({});
        Assets::SetRoot(DODGEBALL_BINARY_DIR "/assets");
        Shader::SetAssetRoot(DODGEBALL_BINARY_DIR "/assets");
        options.Seed = 21;
        options.Difficulty = GameDifficulty::Easy;
        options.Length = MatchLength::Short;
        // The first set or two: enough for every figure to have moved.
        options.MaxSeconds = 60.0;
    }
    SimMatch::Options options;
};

TEST_F(SimMatchLine, AScriptedPlayersMatchReportsTheGamesOwnFigures) {
    options.BluePlayer = PlayerProxy::Kind::Novice;
    const SimMatch::Result r = SimMatch::Run(0, options);

    // The same match played again, its counters read straight off the game.
    ProxyMatch::Settings settings;
    settings.Seed = options.Seed;
    settings.Difficulty = options.Difficulty;
    settings.Player = PlayerProxy::Kind::Novice;
    settings.Length = options.Length;
    settings.MaxSeconds = options.MaxSeconds;
    ProxyMatch match(settings);
    while (match.Frame()) {
    }
    const DodgeballGame& game = match.Game();
    ASSERT_GT(game.ThrowsMade, 0);
    EXPECT_EQ(r.Throws, game.ThrowsMade);
    EXPECT_EQ(r.Catches, game.CatchesMade);
    EXPECT_EQ(r.Hits, game.HitsMade);
    EXPECT_EQ(r.Dodges, game.DodgesMade);
    EXPECT_EQ(r.PassesMade, game.PassesMade);
    EXPECT_EQ(r.PassesCompleted, game.PassesCompleted);
    EXPECT_EQ(r.ThreatsSeen, game.ThreatsSeen);
    EXPECT_EQ(r.ThreatsDecided, game.ThreatsDecided);
    EXPECT_EQ(r.Sets, game.Rules().SetNumber());
    EXPECT_EQ(r.Seconds, game.SimulationTime());
    EXPECT_GT(r.Hits, 0);
    EXPECT_GT(r.PassesMade, 0);
    EXPECT_GT(r.ThreatsSeen[0] + r.ThreatsSeen[1], 0);
    EXPECT_GT(r.RetrieverReturns + r.TeammateOverlaps, 0) << "the step-by-step watch ran";

    // The player's own figures are his share of the match's.
    EXPECT_GT(r.Player.Throws, 0);
    EXPECT_LE(r.Player.Throws, r.Throws);
    EXPECT_LE(r.Player.Dodges, r.Dodges);
    EXPECT_LE(r.Player.Catches, r.Catches);

    const nlohmann::json line = SimMatch::Json(r);
    EXPECT_EQ(line["throws"], r.Throws);
    EXPECT_EQ(line["hits"], r.Hits);
    EXPECT_EQ(line["threatsSeen"]["coral"], r.ThreatsSeen[1]);
    EXPECT_EQ(line["bluePlayer"], "novice");
    EXPECT_EQ(line["player"]["throws"], r.Player.Throws);
}

TEST_F(SimMatchLine, TheComputerOnBothSidesHasNoPlayerBlock) {
    const SimMatch::Result r = SimMatch::Run(0, options);
    EXPECT_GT(r.Throws, 0);
    EXPECT_GT(r.Hits, 0);
    const nlohmann::json line = SimMatch::Json(r);
    EXPECT_FALSE(line.contains("player"));
    EXPECT_FALSE(line.contains("bluePlayer"));
    EXPECT_EQ(line["throws"], r.Throws);
}

} // namespace
} // namespace Dodgeball
