#pragma once
#include "control/PlayerCommand.h"
#include "simulation/AthleteController.h"

#include <glm/glm.hpp>
#include <span>

namespace Dodgeball {

class DodgeballGame;

// The player's athlete as a recording plays it. Before each tick it takes the stick and the commands given before
// that tick from its source and hands the commands to the game as the HUD's buttons did; during the tick the stick
// walks the athlete through the same code as the HUD's stick. It stands in the player's controller seat, so the
// computer goes on deciding for everyone else exactly as it did when the match was played.
class ReplayController : public AthleteController {
public:
    struct Tick {
        glm::vec2 Stick{0.0f};
        std::span<const PlayerCommand> Commands;
    };
    // Where the ticks come from (the session's replay reader). Next is false at the end of the recording or at a
    // malformed part of it; the commands it hands over stay valid until the next call.
    class Source {
    public:
        virtual ~Source() = default;
        virtual bool Next(Tick& out) = 0;
    };

    explicit ReplayController(Source& tickSource) : source(tickSource) {}

    // Takes the next tick and gives its commands to the game; false, changing nothing, when the source has none.
    bool BeforeTick(DodgeballGame& game);
    void Act(const MatchView& match, const MatchState::Athlete& athlete, AthleteTurn& turn) override;
    glm::vec2 Stick() const { return stick; }

    // A command as the game takes it from the player.
    static void Apply(DodgeballGame& game, const PlayerCommand& command);

private:
    Source& source;
    glm::vec2 stick{0.0f};
};

} // namespace Dodgeball
