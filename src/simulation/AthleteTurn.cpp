/*
 * Turns an athlete's command into the matching call on the game and reports whether it took
 * effect, so a controller can choose something else within the same turn.
 */
#include "simulation/AthleteTurn.h"

#include "simulation/DodgeballGame.h"

namespace Dodgeball {

AthleteTurn::AthleteTurn(DodgeballGame& gameValue, Athlete& athleteValue, float deltaSeconds)
    : TeamPlanning(gameValue), athlete(athleteValue), delta(deltaSeconds) {}

bool AthleteTurn::Do(const AthleteCommand& command) {
    using Kind = AthleteCommand::Kind;
    switch (command.What) {
    case Kind::Move:
        game.Move(athlete, command.Vector, delta);
        return true;
    case Kind::Throw:
        return game.Throw(athlete, command.Vector);
    case Kind::Pass:
        return game.TryTeamPass(&athlete, game.AthleteAt(command.To));
    case Kind::Catch: {
        // BeginCatch returns nothing, so a changed ready time is what counts as a catch started.
        // The dodge below is judged the same way.
        const float readyBefore = athlete.CatchReadyAt;
        game.BeginCatch(athlete);
        return athlete.CatchReadyAt != readyBefore;
    }
    case Kind::Dodge: {
        const float readyBefore = athlete.DodgeReadyAt;
        game.BeginDodge(athlete, command.Vector);
        return athlete.DodgeReadyAt != readyBefore;
    }
    }
    return false;
}

} // namespace Dodgeball
