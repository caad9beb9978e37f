// The step poses the bodies' rigs alone; a drawn game's figures carry the latest pose in their scene nodes after
// every scene update, in play and after a reset in the menu, and a game nobody draws has no figures at all.
#include "athlete/AthleteBody.h"
#include "common/MatchPhase.h"
#include "platform/device/Assets.h"
#include "platform/render/Shader.h"
#include "platform/render/Text3D.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneObject.h"
#include "present/AthleteFigure.h"
#include "present/MatchDrawing.h"
#include "present/MatchPresentation.h"
#include "rules/MatchRules.h"
#include "simulation/BallRetrieverAgent.h"
#include "simulation/DodgeballGame.h"

#include <gtest/gtest.h>

#include <memory>

using namespace Dodgeball;

namespace {

// The ball socket's scene node against where the step's rig puts the hand (athletes and retrievers): apart by how
// far the drawing lags.
float WorstSocketLag(const MatchDrawing& drawing) {
    float worst = 0.0f;
    for (const auto* figures : {&drawing.Athletes(), &drawing.Retrievers()})
        for (const auto& figure : *figures)
            worst = std::max(worst, glm::length(figure->BallSocket()->Position() - figure->Body().HandWorldPosition()));
    return worst;
}

struct Match {
    explicit Match(bool drawn) {
        Assets::SetRoot(DODGEBALL_BINARY_DIR "/assets");
        Shader::SetAssetRoot(DODGEBALL_BINARY_DIR "/assets");
        AthleteBody::SetModelInstantiator({});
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
    const MatchDrawing& drawing = *m.presentation->Objects();
    ASSERT_EQ(drawing.Athletes().size(), 12u);
    ASSERT_EQ(drawing.Retrievers().size(), m.game->Retrievers().size());
    for (std::size_t i = 0; i < drawing.Athletes().size(); ++i)
        EXPECT_EQ(&drawing.Athletes()[i]->Body(), &m.game->Figure(m.game->Players()[i])) << i;
    EXPECT_LT(WorstSocketLag(drawing), 1e-4f);
    // Back in the menu the court is reset (roots home, rest poses) without a match frame: the next scene update
    // still draws it.
    m.game->ReturnToMenu();
    m.scene.Update(1.0f / 60.0f);
    EXPECT_LT(WorstSocketLag(drawing), 1e-4f);
}

TEST(FigureDrawing, RetrieversMadeAnewGetNewFiguresAndTheOldOnesGo) {
    Match m(true);
    const MatchDrawing& drawing = *m.presentation->Objects();
    const AthleteFigure* before = drawing.Retrievers().front().get();
    auto countRetrievers = [&] {
        int n = 0;
        m.scene.Walk([&](const SceneObject& o) {
            if (o.Name().find("ball retriever") != std::string::npos) ++n;
        });
        return n;
    };
    EXPECT_EQ(countRetrievers(), 4);
    // A restored match makes its retrievers anew.
    m.game->Restore(m.game->Capture());
    m.scene.Update(1.0f / 60.0f);
    m.scene.Update(1.0f / 60.0f);
    ASSERT_EQ(drawing.Retrievers().size(), 4u);
    EXPECT_NE(drawing.Retrievers().front().get(), before);
    EXPECT_EQ(&drawing.Retrievers().front()->Body(), m.game->Retrievers().front()->Avatar);
    EXPECT_EQ(countRetrievers(), 4) << "the old figures are gone";
    EXPECT_LT(WorstSocketLag(drawing), 1e-4f);
    // Dressed as retrievers: smaller, with an R on the back.
    const AthleteFigure& r = *drawing.Retrievers().front();
    EXPECT_FLOAT_EQ(r.Root().LocalScale().x, 0.78f);
    EXPECT_EQ(r.JerseyNumber()->GetComponent<Text3D>()->Text, "R");
}

TEST(FigureDrawing, AGameNobodyDrawsHasNoFiguresBallsOrRingInItsScene) {
    Match m(false);
    ASSERT_EQ(m.game->Rules().Phase(), MatchPhase::Playing);
    // The athletes have run and posed for a while, all on their bodies: the scene holds the game's object alone.
    std::size_t count = 0;
    m.scene.Walk([&](const SceneObject&) { ++count; });
    EXPECT_EQ(count, 1u);
    EXPECT_GT(glm::length(m.game->Figure(m.game->Players()[0]).HandWorldPosition()), 0.0f);
}

} // namespace
