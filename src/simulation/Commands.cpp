/*
 * Picks one athlete's decision source by precedence: player, then lesson, then team; the result
 * may be null.
 */
#include "simulation/Commands.h"

#include "common/SessionPhase.h"

namespace Dodgeball {

AthleteController* Commands::Of(const MatchState& state, const MatchState::Athlete& athlete) const {
    if (state.Controlled == athlete.Slot() && Player) return Player;
    if (state.Session == SessionPhase::Tutorial) return Lesson;
    return Team(athlete.Team);
}

} // namespace Dodgeball
