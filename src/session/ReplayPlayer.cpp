/*
 * Plays a recorded match by restoring its opening state and seating its own controller in the
 * game. Each BeforeTick pulls one recorded tick through Next, and the first failure ends playback
 * for good.
 */
#include "session/ReplayPlayer.h"

#include "simulation/DodgeballGame.h"
#include "simulation/MatchState.h"

namespace Dodgeball {

ReplayPlayer::ReplayPlayer(DodgeballGame& g, const Replay& replay) : game(g), reader(replay) {
    MatchState start;
    // Decoding checked the state already; a replay made by hand that fails here plays nothing.
    if (!MatchState::Read(replay.StartState, start).Ok) {
        finished = true;
        return;
    }
    game.Restore(start);
    previous = game.PlayerController();
    game.SetPlayerController(&controller);
    installed = true;
}

ReplayPlayer::~ReplayPlayer() {
    // A controller that someone else has seated since then is left in place.
    if (installed && game.PlayerController() == &controller) game.SetPlayerController(previous);
}

bool ReplayPlayer::BeforeTick() {
    if (finished) return false;
    if (!controller.BeforeTick(game)) {
        finished = true;
        return false;
    }
    return true;
}

bool ReplayPlayer::Next(ReplayController::Tick& out) {
    if (!reader.Next(tick)) return false;
    // The command span points into the tick member, which the next read reuses.
    out.Stick = Replay::StickValue(tick.Stick);
    out.Commands = std::span<const PlayerCommand>(tick.Commands.data(), static_cast<std::size_t>(tick.CommandCount));
    return true;
}

} // namespace Dodgeball
