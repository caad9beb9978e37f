// The presentation's scene objects for the match: a headless game makes none for its balls, the drawing makes one
// per ball and keeps it where the ball is and shown as the ball is, a restored match included.
#include "../simulation/GameFixture.h"

#include "present/MatchDrawing.h"

#include <string>

namespace Dodgeball {
namespace {

int CountNamed(const Scene& scene, const std::string& prefix) {
    int n = 0;
    scene.Walk([&](const SceneObject& o) {
        if (o.Name().rfind(prefix, 0) == 0) ++n;
    });
    return n;
}

class MatchDrawingTest : public GameFixture {};

TEST_F(MatchDrawingTest, TheBallsObjectsFollowTheMatchsBallsAndAHeadlessGameMakesNone) {
    EXPECT_EQ(CountNamed(*scene, "Foam ball"), 0);
    EXPECT_EQ(CountNamed(*scene, "Target ring"), 0);
    StartPlay();
    MatchDrawing drawing(*scene, *game, false);
    EXPECT_EQ(CountNamed(*scene, "Foam ball"), MatchDrawing::BallCount);
    EXPECT_EQ(drawing.TargetRing(), nullptr) << "the ring comes with the meshes only";
    for (int frame = 0; frame < 90; ++frame) {
        for (int k = 0; k < 3; ++k)
            game->StepSimulation(Dt);
        drawing.Write();
        for (const DodgeballGame::Ball& b : game->Balls()) {
            const SceneObject& o = *drawing.Balls()[static_cast<std::size_t>(b.Id)];
            ASSERT_EQ(o.Position(), b.Position()) << "ball " << b.Id << " frame " << frame;
            ASSERT_EQ(o.ActiveSelf(), b.Shown) << "ball " << b.Id << " frame " << frame;
        }
    }
    // A restored match moves the balls' objects on the next write; a hidden ball's object hides.
    MatchState state = game->Capture();
    state.Balls[2].Centre = {1.5f, 0.18f, -4.0f};
    state.Balls[4].Shown = false;
    game->Restore(state);
    drawing.Write();
    EXPECT_EQ(drawing.Balls()[2]->Position(), glm::vec3(1.5f, 0.18f, -4.0f));
    EXPECT_FALSE(drawing.Balls()[4]->ActiveSelf());
    EXPECT_TRUE(drawing.Balls()[3]->ActiveSelf() == game->Balls()[3].Shown);
}

} // namespace
} // namespace Dodgeball
