/*
 * Replays a recorded match on a fresh game and compares how it ends with the ending in the
 * recording. The file form of Run reads and decodes, then hands over to the other, which steps the
 * scene until the player has no more ticks.
 */
#include "session/ReplayCheck.h"

#include "control/MatchControllers.h"
#include "platform/scene/Scene.h"
#include "rules/MatchRules.h"
#include "session/ReplayPlayer.h"
#include "session/SimulationBuild.h"
#include "simulation/DodgeballGame.h"

#include <vector>

namespace Dodgeball {

ReplayCheck::Result ReplayCheck::Run(const std::filesystem::path& file) {
    Result result;
    std::vector<std::uint8_t> bytes;
    if (!SaveFile::ReadAll(file, bytes, result.Error)) return result;
    Replay replay;
    if (const Replay::Decoded decoded = Replay::Decode(bytes, SimulationBuildId(), replay); !decoded.Ok) {
        result.Error = decoded.Error;
        return result;
    }
    return Run(replay);
}

ReplayCheck::Result ReplayCheck::Run(const Replay& replay) {
    Result result;
    Scene scene;
    // The seed does not matter: the starting state brings its random source along.
    DodgeballGame& game = DodgeballGame::Create(scene, DodgeballGame::Setup{false, replay.Seed});
    // The game is initialized and its controllers installed before the player is made and the
    // first tick is run.
    game.Initialize();
    // The player's athlete walks by the recorded stick, through the same controller as in play.
    MatchControllers controllers;
    controllers.InstallOn(game);
    ReplayPlayer player(game, replay);
    // BeforeTick comes ahead of each step. It returns false at the end and on an error alike, so
    // Error is asked afterwards.
    while (player.BeforeTick())
        scene.Update(DodgeballGame::StepSeconds);
    if (!player.Error().empty()) {
        result.Error = player.Error();
        return result;
    }
    // Ok means that the replay played through, not that it matched. A recording without an ending
    // gives Ok with MatchesRecording false.
    result.Ok = true;
    result.Ticks = player.TicksPlayed();
    result.Hash = game.StateHash();
    result.BlueScore = game.Rules().Score(TeamSide::Blue);
    result.CoralScore = game.Rules().Score(TeamSide::Coral);
    result.Recorded = replay.End;
    result.MatchesRecording = replay.End && replay.End->Hash == result.Hash &&
                              replay.End->BlueScore == result.BlueScore && replay.End->CoralScore == result.CoralScore;
    return result;
}

} // namespace Dodgeball
