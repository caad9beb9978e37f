// The step poses the figures' rigs alone; a drawn game's figures carry the latest pose in their scene nodes after
// every scene update, in play and after a reset in the menu, and a game nobody draws leaves the nodes alone.
#include "athlete/AthleteView.h"
#include "common/MatchPhase.h"
#include "platform/device/Assets.h"
#include "platform/render/Shader.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneObject.h"
#include "present/MatchPresentation.h"
#include "rules/MatchRules.h"
#include "simulation/DodgeballGame.h"

#include <gtest/gtest.h>

#include <memory>

using namespace Dodgeball;

namespace {

// The ball socket's scene node against where the step's rig puts the hand: apart by how far the drawing lags.
float WorstSocketLag(const DodgeballGame& game) {
    float worst = 0.0f;
    for (const DodgeballGame::Athlete& a : game.Players()) {
        const AthleteView& figure = game.Figure(a);
        worst = std::max(worst, glm::length(figure.BallSocket()->Position() - figure.HandWorldPosition()));
    }
    return worst;
}

struct Match {
    explicit Match(bool drawn) {
        Assets::SetRoot(DODGEBALL_BINARY_DIR "/assets");
        Shader::SetAssetRoot(DODGEBALL_BINARY_DIR "/assets");
        DodgeballGame::Setup setup;
        setup.Presentation = drawn;
        setup.Seed = 7;
        game = &DodgeballGame::Create(scene, setup);
        if (drawn) presentation = std::make_unique<MatchPresentation>(scene, *game, MatchPresentation::Options{});
        game->Initialize();
        if (presentation) presentation->Attach();
        game->StartMatch();
        for (int frame = 0; frame < 600 && game->Rules().Phase() != MatchPhase::Playing; ++frame)
            scene.Update(1.0f / 60.0f);
        for (int frame = 0; frame < 90; ++frame)
            scene.Update(1.0f / 60.0f);
    }
    Scene scene;
    DodgeballGame* game = nullptr;
    std::unique_ptr<MatchPresentation> presentation;
};

TEST(FigureDrawing, DrawnFiguresCarryTheLatestPoseInPlayAndAfterAResetInTheMenu) {
    Match m(true);
    ASSERT_EQ(m.game->Rules().Phase(), MatchPhase::Playing);
    EXPECT_LT(WorstSocketLag(*m.game), 1e-4f);
    // Back in the menu the court is reset (roots home, rest poses) without a match frame: the next scene update
    // still draws it.
    m.game->ReturnToMenu();
    m.scene.Update(1.0f / 60.0f);
    EXPECT_LT(WorstSocketLag(*m.game), 1e-4f);
}

TEST(FigureDrawing, AGameNobodyDrawsLeavesTheFiguresNodesAtTheirFirstPose) {
    Match m(false);
    ASSERT_EQ(m.game->Rules().Phase(), MatchPhase::Playing);
    // The athletes have run and posed for a while, but their nodes keep the rest pose they were built in.
    EXPECT_GT(WorstSocketLag(*m.game), 1e-3f);
}

} // namespace
