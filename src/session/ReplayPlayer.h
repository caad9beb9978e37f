#pragma once
#include "control/ReplayController.h"
#include "session/Replay.h"

#include <string>

namespace Dodgeball {

class AthleteController;
class DodgeballGame;

// Plays a replay into a game: the match state it started from is restored, and a ReplayController takes the
// player's seat, fed from the replay's reader — before each tick the recorded commands go to the game, and during it
// the recorded stick walks the player's athlete. The HUD stays as it was, so the picture and the scoreboard show the
// replay like a match. The caller runs each tick (one fixed step of the scene).
class ReplayPlayer final : private ReplayController::Source {
public:
    // The replay must outlive the player; the game's player controller is put back when the player goes.
    ReplayPlayer(DodgeballGame& game, const Replay& replay);
    ~ReplayPlayer() override;
    ReplayPlayer(const ReplayPlayer&) = delete;
    ReplayPlayer& operator=(const ReplayPlayer&) = delete;

    // Gives the next tick's commands and stick; false when the replay has no more ticks (or is malformed).
    bool BeforeTick();
    bool Finished() const { return finished; }
    const std::string& Error() const { return reader.Error(); }
    std::int64_t TicksPlayed() const { return reader.TicksRead(); }
    const ReplayController& Controller() const { return controller; }

private:
    bool Next(ReplayController::Tick& out) override;

    DodgeballGame& game;
    ReplayReader reader;
    ReplayReader::Tick tick;
    ReplayController controller{*this};
    AthleteController* previous = nullptr;
    bool installed = false;
    bool finished = false;
};

} // namespace Dodgeball
