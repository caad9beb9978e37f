/*
 * Writes a controller's plans and counters straight into the match state, so whoever decides later
 * in the same step already sees them.
 */
#include "simulation/TeamPlanning.h"

#include "simulation/DodgeballGame.h"

namespace Dodgeball {

TeamPlanning::TeamPlanning(DodgeballGame& gameValue) : game(gameValue), state(gameValue.state) {}

void TeamPlanning::SetRecovery(const Athlete& athlete, MatchState::Ref ball) {
    Athlete& a = Record(athlete);
    a.RecoveryBall = ball;
    // Follows the reference, so passing an empty one withdraws the assignment.
    a.RecoveryAssigned = static_cast<bool>(ball);
}

void TeamPlanning::Count(ThreatCount what, TeamSide team) {
    const std::size_t t = static_cast<std::size_t>(ToIndex(team));
    switch (what) {
    case ThreatCount::Seen:
        state.ThreatsSeen[t] += 1;
        break;
    case ThreatCount::Decided:
        state.ThreatsDecided[t] += 1;
        break;
    case ThreatCount::Answered:
        state.ThreatsAnswered[t] += 1;
        break;
    }
}

void TeamPlanning::CountReaction(TeamSide team) {
    // One reaction raises both the match total and the team's own count.
    state.DefensiveReactions += 1;
    state.ThreatReactions[static_cast<std::size_t>(ToIndex(team))] += 1;
}

} // namespace Dodgeball
