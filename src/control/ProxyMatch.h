#pragma once
// ProxyMatch: one whole headless match as it is played on the phone: the game's own frame loop, its camera,
// the difficulty setting applied as the menu applies it, and a player proxy on Blue's controlled athlete
// speaking through the touch commands. The rest of Blue and all of Coral are the computer's.
#include "arena/MatchCamera.h"
#include "common/GameDifficulty.h"
#include "control/GameTouchCommands.h"
#include "control/MatchControllers.h"
#include "control/PlayerProxy.h"
#include "platform/scene/Scene.h"
#include "rules/MatchLength.h"

#include <array>
#include <cstdint>

namespace Dodgeball {

class DodgeballGame;

class ProxyMatch {
public:
    struct Settings {
        std::uint64_t Seed = 1;
        GameDifficulty Difficulty = GameDifficulty::Normal;
        PlayerProxy::Kind Player = PlayerProxy::Kind::Novice;
        MatchLength Length = MatchLength::Regulation;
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

    // Plays the whole match and returns the proxy's figures.
    static Result Run(const Settings& settings);

    // The same match frame by frame, for callers that watch the game as it goes: the match starts here.
    explicit ProxyMatch(const Settings& settings);
    ~ProxyMatch();
    ProxyMatch(const ProxyMatch&) = delete;
    ProxyMatch& operator=(const ProxyMatch&) = delete;

    // One rendered frame of one simulation step; false (and nothing done) once the match is over or given up.
    bool Frame();
    const DodgeballGame& Game() const { return *game; }
    // The figures so far.
    Result Figures() const;

private:
    // The proxy's throw in the air: its ball, its thrower's slot, the Coral athletes it has touched so far.
    struct Shot {
        int Ball = -1, Slot = -1;
        bool Released = false;
        std::uint16_t Struck = 0;
    };

    Settings settings;
    Scene scene;
    DodgeballGame* game = nullptr;
    MatchCamera camera;
    // As in the game: the computer for both teams, the stick's walk for the player's athlete.
    MatchControllers controllers;
    GameTouchCommands touch;
    PlayerProxy proxy;
    std::array<Shot, 6> shots{};
    int hits = 0, catches = 0;
};

} // namespace Dodgeball
