#pragma once
// SimMatch: one headless match of dodgeball-sim, the computer on both sides or a scripted player on Blue's
// controlled athlete, with everything its per-match line reports.
#include "SimArguments.h"
#include "control/PlayerProxy.h"
#include "control/ProxyMatch.h"

#include <nlohmann/json.hpp>

#include <array>
#include <cstdint>
#include <optional>

namespace Dodgeball {

class SimMatch {
public:
    // The parsed arguments, with the scripted player's name read as its kind.
    struct Options : SimArguments {
        std::optional<PlayerProxy::Kind> BluePlayer;
    };

    struct Result {
        int Index = 0;
        std::uint64_t Seed = 0;
        GameDifficulty Blue = GameDifficulty::Normal, Coral = GameDifficulty::Normal;
        bool Complete = false;
        int BlueScore = 0, CoralScore = 0, Sets = 0;
        double Seconds = 0.0, WallSeconds = 0.0;
        int Throws = 0, Catches = 0, Hits = 0, Dodges = 0, PassesMade = 0, PassesCompleted = 0;
        int LineFaults = 0, Washes = 0, BallResets = 0, BurdenViolations = 0;
        std::array<int, 2> ThreatsSeen{}, ThreatsDecided{}, ThreatsAnswered{}, ThreatReactions{};
        int RetrieverReturns = 0, RetrieverHandOvers = 0;
        // Times two teammates on the court came closer than OverlapMetres (bodies inside each other), counted
        // once until they are apart again.
        int TeammateOverlaps = 0;
        // The same outside the opening rush, which the separation leaves alone.
        int TeammateOverlapsAfterRush = 0;
        std::optional<PlayerProxy::Kind> BluePlayer;
        ProxyMatch::Result Player;
    };

    // Root to root: two body radii of about 0.3 m less a little slack.
    static constexpr float OverlapMetres = 0.5f;
    static constexpr float ApartMetres = 0.6f;

    // Match index of the run (its seed is the first seed + index), played to its end or to the time limit.
    static Result Run(int index, const Options& options);
    // The per-match line.
    static nlohmann::json Json(const Result& result);
    static const char* LevelName(GameDifficulty difficulty);
};

} // namespace Dodgeball
