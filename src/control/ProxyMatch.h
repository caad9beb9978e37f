#pragma once
// ProxyMatch: one whole headless match as it is played on the phone: the game's own frame loop, its camera,
// the difficulty setting applied as the menu applies it, and a player proxy on Blue's controlled athlete
// speaking through the touch commands. The rest of Blue and all of Coral are the computer's.
#include "common/GameDifficulty.h"
#include "control/PlayerProxy.h"

#include <cstdint>

namespace Dodgeball {

class ProxyMatch {
public:
    struct Settings {
        std::uint64_t Seed = 1;
        GameDifficulty Difficulty = GameDifficulty::Normal;
        PlayerProxy::Kind Player = PlayerProxy::Kind::Novice;
        // A match that has not ended by then is given up (and reported incomplete).
        double MaxSeconds = 3.0 * 3600.0;
        // Ends the match after this many sets (0: play it out), for short checks.
        int MaxSets = 0;
    };

    struct Result {
        bool Complete = false;
        int BlueScore = 0, CoralScore = 0;
        double Seconds = 0.0;
        // The proxy's own play: throws the game started, opponents its live throws struck, balls it caught,
        // dodges the game started, catch windows it opened.
        int Throws = 0, Hits = 0, Catches = 0, Dodges = 0, CatchWindows = 0, Switches = 0;
        int ThreatsSeen = 0, ThreatsMissed = 0, ThreatsLate = 0;
    };

    static Result Run(const Settings& settings);
};

} // namespace Dodgeball
