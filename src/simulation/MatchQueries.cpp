/*
 * Answers questions about a MatchState without changing it, working each answer out afresh from
 * the state passed in. The side test builds on TeamDirection, PendingHit on BoundaryFault and
 * NearestOpponent on AthleteOnCourt, while who is active and which ends the teams hold come from
 * state.Rules. An answer therefore holds only until the state next changes.
 */
#include "simulation/MatchQueries.h"

#include "common/Court.h"

#include <cmath>

namespace Dodgeball {

bool AthleteOnCourt(const MatchState& state, const MatchState::Athlete& athlete) {
    return state.Rules.IsActive(athlete.Team, athlete.Index);
}

float TeamDirection(const MatchState& state, TeamSide team) {
    return Direction(team, state.Rules.TeamsSwapped());
}

bool OnTeamSide(const MatchState& state, glm::vec3 point, TeamSide team) {
    // Multiplying by the facing puts a team's own half on the negative side at either end: facing
    // +1 at z = -3 and facing -1 at z = 3 both give -3.
    return point.z * TeamDirection(state, team) < -Court::OnSideMargin;
}

bool BoundaryFault(const MatchState& state, const MatchState::Athlete& athlete) {
    const int mask = athlete.Team == TeamSide::Blue ? state.BoundaryBlueOut : state.BoundaryCoralOut;
    // Each team has its own mask, so the bit is the index within the team, not the roster slot.
    return (mask >> athlete.Index) & 1;
}

bool PendingHit(const MatchState& state, const MatchState::Athlete& athlete) {
    if (BoundaryFault(state, athlete)) return true;
    for (const MatchState::Ball& b : state.Balls)
        if (b.IsPending(athlete) || b.DisarmedPlayer == athlete.Slot()) return true;
    return false;
}

GameDifficulty TeamDifficulty(const MatchState& state, TeamSide team, bool personPlays) {
    if (const std::optional<GameDifficulty>& own = state.TeamDifficulty[static_cast<std::size_t>(ToIndex(team))])
        return *own;
    // A person steering one Blue athlete should feel the setting in the opponents, not have it handed to his own
    // side too: his computer-run teammates play at Normal whatever it says. With the computer steering all of
    // Blue (no player controller) the setting applies to both teams.
    if (team == TeamSide::Blue && personPlays) return GameDifficulty::Normal;
    return state.Difficulty;
}

bool InRecoveryArea(glm::vec3 p) {
    return std::abs(p.x) <= Court::InnerHalfWidth && std::abs(p.z) <= Court::InnerHalfLength;
}

// An order still waiting wins over a flight. The root is always written, as zero when the answer
// is false.
bool ReceivingPass(const MatchState& state, const MatchState::Athlete& athlete, glm::vec3& root) {
    for (const std::optional<MatchState::PassOrder>& order : state.PassOrders)
        if (order && order->To == athlete.Slot()) {
            root = order->ReceiverRoot;
            return true;
        }
    for (const std::optional<MatchState::PassFlight>& flight : state.PassFlights)
        if (flight && flight->Recipient == athlete.Slot()) {
            root = flight->ReceiverRoot;
            return true;
        }
    root = glm::vec3(0.0f);
    return false;
}

MatchState::Ref NearestOpponent(const MatchState& state, const MatchState::Athlete& athlete) {
    MatchState::Ref best;
    float bestD2 = 0.0f;
    const glm::vec3 p = athlete.Position();
    for (const MatchState::Athlete& o : state.Athletes) {
        if (o.Team == athlete.Team || !AthleteOnCourt(state, o)) continue;
        const glm::vec3 d = o.Position() - p;
        const float d2 = glm::dot(d, d);
        // The !best test lets the first candidate in, since no squared distance is below the
        // starting 0. On a tie the earlier athlete stays.
        if (!best || d2 < bestD2) {
            best = o.Slot();
            bestD2 = d2;
        }
    }
    return best;
}

} // namespace Dodgeball
