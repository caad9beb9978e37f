#pragma once
// Headless seeded games for the session's files, a data folder of the test's own, and the situations a match is
// saved in: open play, a ball in flight, a timeout, halftime.
#include "athlete/AthleteBody.h"
#include "control/MatchControllers.h"
#include "platform/device/Assets.h"
#include "platform/render/Shader.h"
#include "platform/scene/Scene.h"
#include "rules/MatchRules.h"
#include "simulation/DodgeballGame.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

namespace Dodgeball {

struct HeadlessGame {
    std::unique_ptr<Scene> scene = std::make_unique<Scene>();
    DodgeballGame* game = nullptr;
    std::unique_ptr<MatchControllers> controllers;

    // The computer plays both sides unless the player's controller is kept (a recorded match).
    explicit HeadlessGame(std::uint64_t seed, bool computerPlaysBlue = true) {
        Assets::SetRoot(DODGEBALL_BINARY_DIR "/assets");
        Shader::SetAssetRoot(DODGEBALL_BINARY_DIR "/assets");
        AthleteBody::SetModelInstantiator({});
        game = &DodgeballGame::Create(*scene, DodgeballGame::Setup{false, seed});
        game->Initialize();
        controllers = std::make_unique<MatchControllers>(computerPlaysBlue ? MatchControllers::Player::Computer
                                                                           : MatchControllers::Player::Human);
        controllers->InstallOn(*game);
    }
    DodgeballGame* operator->() const { return game; }
};

class SessionFixture : public ::testing::Test {
protected:
    static constexpr float Dt = DodgeballGame::StepSeconds;

    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        folder = std::filesystem::path(DODGEBALL_BINARY_DIR) / "test-data" / "session" /
                 (std::string(info->test_suite_name()) + "." + info->name());
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
    }

    // Steps (the computer plays both sides) until done() holds; false when it never did within most steps.
    template <class Done> static bool StepUntil(HeadlessGame& g, int most, Done done) {
        for (int i = 0; i < most; ++i) {
            if (done()) return true;
            g->StepSimulation(Dt);
        }
        return done();
    }

    static void Steps(HeadlessGame& g, int n) {
        for (int i = 0; i < n; ++i)
            g->StepSimulation(Dt);
    }

    // A match in open play: past the whistle and the opening rush.
    static void IntoOpenPlay(HeadlessGame& g) {
        g->StartMatch();
        ASSERT_TRUE(StepUntil(g, 2000, [&] { return g->Rules().Phase() == MatchPhase::Playing; }));
        Steps(g, 12 * 90);
    }

    std::filesystem::path folder;
};

} // namespace Dodgeball
