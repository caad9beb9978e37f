#pragma once
// The pinned match: a seeded whole match, the computer on both sides, stepped a fixed number of steps. Every build
// (release, sanitizer, WebAssembly) must end it in the same state, so its hash is written down once, here.
#include "common/GameDifficulty.h"
#include "control/MatchControllers.h"
#include "platform/scene/Scene.h"
#include "simulation/DodgeballGame.h"

#include <cstdint>

namespace Dodgeball::PinnedMatch {

constexpr std::uint64_t Seed = 7;
// Two simulated minutes: the entry walk, the rush, volleys, catches, eliminations and returns.
constexpr int Steps = 90 * 120;
constexpr std::uint64_t ExpectedHash = 0x52d925392233c73full;

// Plays the pinned match headless (the assets' root must be set) and returns the hash after every step's
// callback; stepped(i, hash) sees step i's hash when given.
template <typename Stepped> std::uint64_t Run(Stepped stepped) {
    Scene scene;
    DodgeballGame& game = DodgeballGame::Create(scene, DodgeballGame::Setup{false, Seed});
    game.Initialize();
    MatchControllers controllers(MatchControllers::Player::Computer);
    controllers.InstallOn(game);
    game.SetDifficulty(GameDifficulty::Normal);
    game.StartMatch();
    for (int i = 0; i < Steps; ++i) {
        game.StepSimulation(DodgeballGame::StepSeconds);
        stepped(i, game);
    }
    return game.StateHash();
}

inline std::uint64_t Run() {
    return Run([](int, const DodgeballGame&) {});
}

} // namespace Dodgeball::PinnedMatch
