// MatchRules: the balls and the lines — the opening rush, activation behind the attack line, the burden rule
// and its clock, ball resets, false starts and line faults.
#include "common/Errors.h"
#include "rules/MatchRules.h"

namespace Dodgeball {

namespace {
// Decides when a ball is live, which team is under the burden to throw and which faults put a
// player out. In the opening rush RecordRushPickup notes who took a ball and TryActivateBall makes
// it live; the rush ends with the last ball. Possession counts and throws feed
// UpdateBurdenAssignment, which names the team whose clock AdvanceMatch runs down. Pending ball
// resets are taken through ConsumeBallReset, which then assigns the burden again.
constexpr int Blue = 0;
constexpr int Coral = 1;
constexpr int RushBallsPerTeam = 3;
} // namespace

TeamSide MatchRules::DesignatedTeam(int ballId) {
    // Balls 0 to 2 belong to Blue and 3 to 5 to Coral.
    return BallIndex(ballId) > 2 ? TeamSide::Coral : TeamSide::Blue;
}

bool MatchRules::GetBallActivation(int ballId) const {
    return activated[BallIndex(ballId)];
}

int MatchRules::RushBallsActivated(TeamSide team) const {
    return ownRushActivations[TeamIndex(team)];
}

int MatchRules::FalseStartWarnings(TeamSide team) const {
    return falseStarts[TeamIndex(team)];
}

bool MatchRules::BurdenCountdownAudible() const {
    return ThrowingAllowed() && burdenTeam.has_value() && burdenSecondsRemaining <= BurdenAudibleSeconds &&
           !burdenPaused;
}

bool MatchRules::AnyBallNotActivated() const {
    for (bool a : activated)
        if (!a) return true;
    return false;
}

// ---------------------------------------------------------------------------------------------------------------
// Opening rush and activation
// ---------------------------------------------------------------------------------------------------------------

bool MatchRules::CanRetrieveRushBall(TeamSide team, int ballId) const {
    const int t = TeamIndex(team);
    BallIndex(ballId);
    if (phase != MatchPhase::Playing || BallResetPending()) return false;
    if (!openingRush || activated[ballId]) return true;
    // During the rush a team reaches the other side's balls only once its own three are live.
    return DesignatedTeam(ballId) == team || ownRushActivations[t] == RushBallsPerTeam;
}

bool MatchRules::RecordRushPickup(TeamSide team, int ballId) {
    const bool allowed = CanRetrieveRushBall(team, ballId);
    // The latest allowed pickup replaces an earlier owner, until the ball is live.
    if (allowed && !activated[ballId]) rushOwner[ballId] = ToIndex(team);
    return allowed;
}

bool MatchRules::TryActivateBall(TeamSide team, int ballId, bool fullyBehindLine) {
    const int t = TeamIndex(team);
    BallIndex(ballId);
    if (phase != MatchPhase::Playing || BallResetPending()) return false;
    if (activated[ballId]) return true;
    if (!fullyBehindLine || rushOwner[ballId] != t) return false;

    activated[ballId] = true;
    // Balls taken from the other side do not count towards the three that unlock them.
    if (DesignatedTeam(ballId) == team) ownRushActivations[t] += 1;
    openingRush = AnyBallNotActivated();
    return true;
}

// ---------------------------------------------------------------------------------------------------------------
// Burden rule
// ---------------------------------------------------------------------------------------------------------------

OptionalTeam MatchRules::TieBreakBurden() const {
    const int blueActive = ActiveCount(TeamSide::Blue);
    const int coralActive = ActiveCount(TeamSide::Coral);
    if (blueActive != coralActive) return blueActive > coralActive ? TeamSide::Blue : TeamSide::Coral;
    if (lastThrowTeam) return OtherTeam(*lastThrowTeam);
    if (scores[Blue] != scores[Coral]) return scores[Blue] > scores[Coral] ? TeamSide::Blue : TeamSide::Coral;
    // Empty when no set has been won yet, so a first set at 3-3 with equal players and no throw
    // burdens nobody.
    return lastSetWinner;
}

void MatchRules::UpdateBurdenAssignment() {
    if (phase != MatchPhase::Playing || BallResetPending() || setAwarded) {
        burdenTeam.reset();
        return;
    }
    const int b = possession[Blue];
    const int c = possession[Coral];
    OptionalTeam team;
    // At most six balls are counted, so both teams cannot reach four. A split such as 3-2 burdens
    // nobody.
    if (b >= BurdenMajority)
        team = TeamSide::Blue;
    else if (c >= BurdenMajority)
        team = TeamSide::Coral;
    else if (b == 3 && c == 3)
        team = TieBreakBurden();

    burdenTeam = team;
    // The clock restarts only after a throw or a reset. A team with 6 s left that drops to three
    // balls and regains a fourth goes on from 6, and a burden passing to the other team keeps the
    // running time too.
    if (burdenTeam && !burdenClockStarted) {
        burdenSecondsRemaining = BurdenDurationSeconds;
        burdenClockStarted = true;
    }
}

void MatchRules::SetBurdenPossession(int blue, int coral) {
    if (blue < 0 || blue > BallCount || coral < 0 || coral > BallCount || blue + coral > BallCount)
        throw ArgumentOutOfRange("blue", "Possession must account for no more than the six match balls.");
    possession = {blue, coral};
    UpdateBurdenAssignment();
}

void MatchRules::RecordThrow(TeamSide team, bool validAttempt) {
    TeamIndex(team);
    if (!validAttempt || !ThrowingAllowed()) return;
    // Any counted throw, by either side, gives the (possibly same) burdened team a fresh ten seconds.
    burdenClockStarted = false;
    burdenSecondsRemaining = BurdenDurationSeconds;
    // Set before UpdateBurdenAssignment, whose tiebreak reads it: at 3-3 with equal players, a
    // throw by Blue puts the burden on Coral.
    lastThrowTeam = team;
    burdenTeam.reset();
    UpdateBurdenAssignment();
}

// Leaves possession alone and names no team; UpdateBurdenAssignment has to follow to name one, as
// in ConsumeBallReset.
void MatchRules::ResetBurden() {
    burdenClockStarted = false;
    burdenPaused = false;
    burdenSecondsRemaining = BurdenDurationSeconds;
    burdenTeam.reset();
}

void MatchRules::PauseBurden(bool paused) {
    burdenPaused = paused;
}

// ---------------------------------------------------------------------------------------------------------------
// Ball resets
// ---------------------------------------------------------------------------------------------------------------

OptionalTeam MatchRules::ConsumeBurdenViolation() {
    // Hands the violation out once. It is held apart from the ball reset raised with it, and
    // ResetSet discards it if it was not collected.
    const OptionalTeam team = burdenViolation;
    burdenViolation.reset();
    return team;
}

BallResetReason MatchRules::ConsumeBallReset() {
    const BallResetReason reason = pendingBallReset;
    if (reason == BallResetReason::None) return BallResetReason::None;
    // Cleared first, because UpdateBurdenAssignment names nobody while a reset is pending.
    pendingBallReset = BallResetReason::None;
    // A timeout only stops play; the other resets relay every ball, live for both teams at once.
    if (reason != BallResetReason::OfficialStoppage) {
        openingRush = false;
        activated.fill(true);
        ResetBurden();
    }
    // After a timeout the burden clock was not reset, so a team with 4 s left resumes at 4.
    UpdateBurdenAssignment();
    return reason;
}

// ---------------------------------------------------------------------------------------------------------------
// False starts and line faults
// ---------------------------------------------------------------------------------------------------------------

bool MatchRules::RecordFalseStart(TeamSide team, int playerIndex) {
    const int t = TeamIndex(team);
    PlayerIndex(playerIndex);
    if (phase != MatchPhase::Ready) return false;
    // The count is per half, and the second and later ones go on to Eliminate. A false result can
    // mean the warning as well as a refusal.
    falseStarts[t] += 1;
    if (falseStarts[t] == 1) return false; // the first of a half is a warning
    return Eliminate(team, playerIndex);
}

bool MatchRules::IsBoundaryFault(TeamSide team, int playerIndex, bool centerContact, bool rushRetrieval) const {
    const int t = TeamIndex(team);
    PlayerIndex(playerIndex);
    if (phase != MatchPhase::Playing || !OnCourt(t, playerIndex)) return false;
    // Centre contact is excused only for a rush retrieval while the opening rush lasts; any other
    // line contact is a fault even then.
    return !(centerContact && rushRetrieval && openingRush);
}

bool MatchRules::RecordBoundaryContact(TeamSide team, int playerIndex, bool centerContact, bool rushRetrieval) {
    if (!IsBoundaryFault(team, playerIndex, centerContact, rushRetrieval)) return false;
    return Eliminate(team, playerIndex);
}

} // namespace Dodgeball
