#pragma once
// A headless seeded game on its own scene, with helpers to put it into play and script situations.
#include "athlete/AthleteBody.h"
#include "control/MatchControllers.h"
#include "platform/device/Assets.h"
#include "platform/render/Shader.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneObject.h"
#include "simulation/BallRetrieverAgent.h"
#include "simulation/DodgeballGame.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace Dodgeball {

class GameFixture : public ::testing::Test {
protected:
    static constexpr float Dt = DodgeballGame::StepSeconds;

    static void UseBuiltAssets() {
        Assets::SetRoot(DODGEBALL_BINARY_DIR "/assets");
        Shader::SetAssetRoot(DODGEBALL_BINARY_DIR "/assets");
        AthleteBody::SetModelInstantiator({});
    }

    void SetUp() override {
        UseBuiltAssets();
        scene = std::make_unique<Scene>();
        game = &DodgeballGame::Create(*scene, DodgeballGame::Setup{false, 1234});
        game->Initialize();
        // The computer plays both sides, the player's athlete included.
        controllers.InstallOn(*game);
    }

    MatchRules& Rules() { return game->Rules(); }
    DodgeballGame::Athlete& Player(TeamSide team, int index) { return game->Players()[ToIndex(team) * 6 + index]; }
    DodgeballGame::Ball& BallAt(int id) { return game->Balls()[id]; }

    // A match session, stepped to its first whistle; the entry walk is over when this returns.
    void StartPlay() {
        game->StartMatch();
        for (int i = 0; i < 400 && Rules().Phase() != MatchPhase::Playing; ++i)
            game->StepSimulation(Dt);
        ASSERT_EQ(Rules().Phase(), MatchPhase::Playing);
        for (int i = 0; i < 40; ++i)
            game->StepSimulation(Dt);
    }

    // Puts an athlete at a floor point with a fresh pose, and makes it his home so he stays there.
    void Place(DodgeballGame::Athlete& a, glm::vec3 p) {
        a.Home = {p.x, 0.0f, p.z};
        game->PlaceAthlete(a, {p.x, 0.0f, p.z});
        game->Figure(a).ResetPose();
    }
    void PlaceBall(DodgeballGame::Ball& b, glm::vec3 p) {
        game->PlaceBall(b, p);
        b.PreviousPosition = p;
    }
    // Moves everybody far apart on their own halves, hands empty, balls to the given spots.
    void ClearCourt() {
        for (auto& a : game->Players()) {
            game->Drop(a);
            a.ThinkAt = 1e9f;
            const float d = game->Direction(a.Team);
            Place(a, {-3.5f + 1.4f * a.Index, 0.0f, -d * (a.Index % 2 ? 7.5f : 5.5f)});
        }
        for (auto& b : game->Balls()) {
            game->ClearBall(b);
            PlaceBall(b, {-3.0f + 1.2f * b.Id, 0.18f, b.Id < 3 ? -7.0f : 7.0f});
        }
    }

    // The part of a tactical controller's turn that answers an incoming ball, for the athlete alone, now.
    void React(TacticalController& controller, DodgeballGame::Athlete& a) {
        AthleteTurn turn(*game, a, Dt);
        controller.React(MatchView(*game), a, turn);
    }

    MatchControllers controllers{MatchControllers::Player::Computer};
    std::unique_ptr<Scene> scene;
    DodgeballGame* game = nullptr;
};

} // namespace Dodgeball
