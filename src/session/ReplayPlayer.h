#pragma once
#include "session/Replay.h"
#include "simulation/GameHud.h"

#include <string>

namespace Dodgeball {

class DodgeballGame;

// Plays a replay into a game: the match state it started from is restored, and before each tick the recorded
// commands are given to the game and the recorded stick is what the game reads. It stands in the game's HUD seam
// for the stick and passes the rest (the refresh, the feedback captions) on to the HUD that was there, so the
// picture and the scoreboard show the replay like a match. The caller runs each tick (one fixed step of the scene).
class ReplayPlayer final : public GameHud {
public:
    // The replay must outlive the player; the game's HUD is put back when the player goes.
    ReplayPlayer(DodgeballGame& game, const Replay& replay);
    ~ReplayPlayer() override;
    ReplayPlayer(const ReplayPlayer&) = delete;
    ReplayPlayer& operator=(const ReplayPlayer&) = delete;

    // Gives the next tick's commands and stick; false when the replay has no more ticks (or is malformed).
    bool BeforeTick();
    bool Finished() const { return finished; }
    const std::string& Error() const { return reader.Error(); }
    std::int64_t TicksPlayed() const { return reader.TicksRead(); }

    // A command as the game takes it from the player.
    static void Apply(DodgeballGame& game, const ReplayCommand& command);

    glm::vec2 Movement() const override { return stick; }
    void SetFeedbackPreferences(bool sound, bool haptics) override;
    void Refresh(const DodgeballGame& game) override;

private:
    DodgeballGame& game;
    GameHud* inner = nullptr;
    ReplayReader reader;
    ReplayReader::Tick tick;
    glm::vec2 stick{0.0f};
    bool finished = false;
};

} // namespace Dodgeball
