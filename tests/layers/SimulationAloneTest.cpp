// The simulation stands on its own: this executable links the simulation's library and nothing of the
// controllers above it. Without controllers nobody decides, so the athletes only walk in and stand, while the
// match clock, the rules and the retrievers run.
#include "athlete/AthleteBody.h"
#include "platform/device/Assets.h"
#include "platform/render/Shader.h"
#include "platform/scene/Scene.h"
#include "simulation/DodgeballGame.h"

#include <gtest/gtest.h>

namespace Dodgeball {
namespace {

TEST(SimulationAlone, AMatchWithoutControllersRunsAndNobodyThrows) {
    Assets::SetRoot(DODGEBALL_BINARY_DIR "/assets");
    Shader::SetAssetRoot(DODGEBALL_BINARY_DIR "/assets");
    AthleteBody::SetModelInstantiator({});
    Scene scene;
    DodgeballGame& game = DodgeballGame::Create(scene, DodgeballGame::Setup{false, 5});
    game.Initialize();
    game.StartMatch();
    EXPECT_EQ(game.TeamController(TeamSide::Blue), nullptr);
    EXPECT_EQ(game.PlayerController(), nullptr);
    for (int i = 0; i < 20 * 90; ++i)
        game.StepSimulation(DodgeballGame::StepSeconds);
    EXPECT_EQ(game.Rules().Phase(), MatchPhase::Playing);
    EXPECT_NEAR(game.SimulationTime(), 20.0f, 0.01f);
    EXPECT_EQ(game.ThrowsMade, 0);
}

} // namespace
} // namespace Dodgeball
