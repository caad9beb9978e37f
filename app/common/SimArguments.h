#pragma once
#include "CommandLine.h"
#include "common/GameDifficulty.h"
#include "rules/MatchLength.h"

#include <cstdint>
#include <optional>
#include <string>

namespace Dodgeball {

// What dodgeball-sim was asked to run: how many matches, from which seed, at which levels, on how many threads.
struct SimArguments {
    static constexpr int MaxMatches = 1'000'000;
    // Threads beyond a few per core only add switching.
    static constexpr int JobsPerCore = 4;

    int Matches = 10;
    std::uint64_t Seed = 1;
    GameDifficulty Difficulty = GameDifficulty::Normal;
    std::optional<GameDifficulty> Blue, Coral;
    // Exchange the two teams' difficulties every other match, so colour and level are not confounded.
    bool Alternate = false;
    int Jobs = 1;
    double MaxSeconds = 3.0 * 3600.0;
    MatchLength Length = MatchLength::Regulation;
    // A scripted player on Blue's controlled athlete (idle, novice or skilled); empty: the computer.
    std::string BluePlayerName;
    // The difficulty ladder: every level against every proxy, until each cell has LadderSets sets.
    bool Ladder = false;
    int LadderSets = 2000;
    // A recorded match to check headless instead of playing new ones.
    std::string Replay;

    // cores: the machine's core count (at least 1 is assumed), which bounds --jobs.
    static CommandLine::Outcome Parse(const std::vector<std::string_view>& arguments, int cores, SimArguments& args);
};

} // namespace Dodgeball
