// MatchRules: argument checks, resets, phases and the four clocks (half, set, break, inter-set), lulls,
// set awards, halftime, the tiebreak and team timeouts.
#include "rules/MatchRules.h"

#include <algorithm>
#include <cmath>

#include "common/Errors.h"

namespace Dodgeball {

namespace {
// Indexes into the per-team arrays. They must match the numeric values of TeamSide, which
// TeamIndex casts straight to an index.
constexpr int Blue = 0;
constexpr int Coral = 1;
} // namespace

MatchRules::MatchRules() {
    ResetMatch();
}

// ---------------------------------------------------------------------------------------------------------------
// Argument checks
// ---------------------------------------------------------------------------------------------------------------

int MatchRules::TeamIndex(TeamSide team) {
    // An enum variable can hold a value outside its named ones after a cast, so the number is
    // checked before it indexes an array.
    const int index = static_cast<int>(team);
    if (index != Blue && index != Coral) throw ArgumentOutOfRange("team");
    return index;
}

int MatchRules::PlayerIndex(int playerIndex) {
    if (playerIndex < 0 || playerIndex >= TeamSize) throw ArgumentOutOfRange("playerIndex");
    return playerIndex;
}

int MatchRules::BallIndex(int ballId) {
    if (ballId < 0 || ballId >= BallCount) throw ArgumentOutOfRange("ballId");
    return ballId;
}

int MatchRules::ValidateMask(int mask) {
    // With six players the largest mask is 63, all six bits set. Zero is valid and means no
    // player.
    if (mask < 0 || mask > (1 << TeamSize) - 1) throw ArgumentOutOfRange("mask");
    return mask;
}

float MatchRules::ValidateSeconds(float seconds) {
    // The finite test is needed besides the sign test: NaN is not below zero, and it would spread
    // into every clock it is subtracted from.
    if (!std::isfinite(seconds) || seconds < 0.0f)
        throw ArgumentOutOfRange("seconds", "Elapsed time must be finite and non-negative.");
    return seconds;
}

// ---------------------------------------------------------------------------------------------------------------
// Resets
// ---------------------------------------------------------------------------------------------------------------

void MatchRules::ResetMatch() {
    scores = {0, 0};
    isTieBreak = false;
    matchWinner.reset();
    halfNumber = 1;
    setNumber = 0;
    halfSecondsRemaining = HalfDurationSeconds;
    breakSecondsRemaining = 0.0f;
    interSetSecondsRemaining = InterSetDurationSeconds;
    nextSetNoBlocking = false;
    halfHasStarted = false;
    pauseBetweenSets = false;
    falseStarts = {0, 0};
    lastThrowTeam.reset();
    lastSetWinner.reset();
    timeoutUsed = {false, false};
    // Ready must be set before ResetSet is called, because ResetSet throws when the phase is still
    // Complete, Halftime or Timeout.
    phase = MatchPhase::Ready;
    ResetSet();
}

void MatchRules::ResetSet() {
    // Checked before anything changes, so a refused call leaves the state as it was. A set in play
    // may be reset and is then dropped without an award.
    if (phase == MatchPhase::Halftime || phase == MatchPhase::Timeout || phase == MatchPhase::Complete)
        throw InvalidOperation("Finish the match break or reset the match before preparing another set.");

    for (int team = 0; team < 2; ++team) {
        queues[team].Items.clear();
        active[team] = (1 << TeamSize) - 1;
    }
    setAwarded = false;
    setSecondsRemaining = SetDurationSeconds;
    noBlocking = false;
    openingRush = true;
    activated.fill(false);
    ownRushActivations = {0, 0};
    // -1 marks a ball without a rush owner; the other values are team indexes.
    rushOwner.fill(-1);
    setExpiryPending = false;
    halfExpiryPending = false;
    pendingBallReset = BallResetReason::None;
    burdenViolation.reset();
    possession = {0, 0};
    lastThrowTeam.reset();
    burdenSecondsRemaining = BurdenDurationSeconds;
    burdenClockStarted = false;
    burdenPaused = false;
    burdenTeam.reset();
    phase = MatchPhase::Ready;
}

// ---------------------------------------------------------------------------------------------------------------
// Derived state
// ---------------------------------------------------------------------------------------------------------------

OptionalTeam MatchRules::SetWinner() const {
    // Worked out from the court masks on each call. If both teams are empty there is no winner,
    // and after an award the result stays the same until ResetSet refills the teams.
    const bool blueOn = active[Blue] != 0;
    const bool coralOn = active[Coral] != 0;
    if (blueOn && !coralOn) return TeamSide::Blue;
    if (coralOn && !blueOn) return TeamSide::Coral;
    return std::nullopt;
}

bool MatchRules::ThrowingAllowed() const {
    // A clock that has run out already stops new throws, while the live sequence plays out and
    // before ResolveLull settles the expiry.
    return phase == MatchPhase::Playing && !setAwarded && !SetWinner() && !AwaitingLull() && !BallResetPending();
}

bool MatchRules::HalfClockRunning() const {
    // The tiebreak ignores the half clock. Between sets the clock runs on once the half's first
    // set has started, unless the last award paused it.
    if (isTieBreak || halfSecondsRemaining <= 0.0f || BallResetPending()) return false;
    switch (phase) {
    case MatchPhase::Playing:
        return true;
    case MatchPhase::Ready:
    case MatchPhase::BetweenSets:
        return halfHasStarted && !pauseBetweenSets;
    default:
        return false;
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Flow
// ---------------------------------------------------------------------------------------------------------------

void MatchRules::AdvanceMatch(float seconds, bool liveSequenceActive) {
    ValidateSeconds(seconds);
    // A pending ball reset freezes all clocks, breaks included, until it is cleared.
    if (phase == MatchPhase::Complete || BallResetPending()) return;

    switch (phase) {
    case MatchPhase::Timeout:
        breakSecondsRemaining = std::max(0.0f, breakSecondsRemaining - seconds);
        // ResumeTimeout leaves a ball reset pending, so time left over from this step is not
        // played.
        if (breakSecondsRemaining <= 0.0f && phase == MatchPhase::Timeout) ResumeTimeout();
        return;

    case MatchPhase::Halftime:
        breakSecondsRemaining = std::max(0.0f, breakSecondsRemaining - seconds);
        if (breakSecondsRemaining <= 0.0f) StartSecondHalf();
        return;

    case MatchPhase::Playing: {
        // Each clock that runs out inside the step takes effect at exactly that moment: the step is cut into
        // slices at every expiry, and once a reset is pending the rest of the step is not applied.
        float remaining = seconds;
        // Example with 1.5 s on the set clock, 2 s on the half clock and a step of 3 s, with no
        // live sequence and both teams on court. The first slice of 1.5 s ends the set clock and
        // turns blocking off. The second, 0.5 s, ends the half and asks for a ball reset. The last
        // second is dropped.
        while (remaining > 0.0f && !BallResetPending() && phase == MatchPhase::Playing) {
            // Read again for each slice, because the slice before may have stopped a clock or
            // turned blocking off.
            const bool half = HalfClockRunning();
            const bool set = !noBlocking && !setExpiryPending && setSecondsRemaining > 0.0f;
            const bool burden = ThrowingAllowed() && burdenTeam.has_value() && !burdenPaused;

            float slice = remaining;
            if (half) slice = std::min(slice, halfSecondsRemaining);
            if (set) slice = std::min(slice, setSecondsRemaining);
            if (burden) slice = std::min(slice, burdenSecondsRemaining);
            // A slice of zero would leave the remaining time unchanged and the loop would not end.
            if (slice <= 0.0f) break;

            if (half) {
                halfSecondsRemaining = std::max(0.0f, halfSecondsRemaining - slice);
                if (halfSecondsRemaining <= 0.0f) halfExpiryPending = true;
            }
            if (set) {
                setSecondsRemaining = std::max(0.0f, setSecondsRemaining - slice);
                if (setSecondsRemaining <= 0.0f) setExpiryPending = true;
            }
            if (burden) burdenSecondsRemaining = std::max(0.0f, burdenSecondsRemaining - slice);

            remaining = std::max(0.0f, remaining - slice);
            // Comes before the burden check so that an expired half wins: if both run out in the
            // same slice with no winner, the reset reason is HalfExpired and no violation is
            // recorded.
            if (!liveSequenceActive) ResolveLull();

            if (burden && burdenSecondsRemaining <= 0.0f && !BallResetPending()) {
                // The team is copied before it is cleared, so the violation still names it.
                burdenViolation = burdenTeam;
                burdenTeam.reset();
                pendingBallReset = BallResetReason::BurdenViolation;
            }
        }
        // Covers steps in which the loop did not run. A call with 0 seconds can thus settle an
        // expiry left pending by an earlier live sequence.
        if (!liveSequenceActive) ResolveLull();
        return;
    }

    case MatchPhase::Ready:
    case MatchPhase::BetweenSets:
        // Reaching zero here starts nothing; the next set waits for StartSet, which does not look
        // at this countdown.
        interSetSecondsRemaining = std::max(0.0f, interSetSecondsRemaining - seconds);
        if (HalfClockRunning()) {
            halfSecondsRemaining = std::max(0.0f, halfSecondsRemaining - seconds);
            // The half can also end while no set is being played. Time beyond the expiry is not
            // carried into the next phase.
            if (halfSecondsRemaining <= 0.0f) FinishHalf();
        }
        return;

    case MatchPhase::Complete:
        return;
    }
}

// Starts a waiting set if it can, then advances with no live sequence, so expiries settle within
// the same call. If the start is refused, the time goes to whichever clocks the current phase
// runs.
void MatchRules::AdvanceSet(float seconds) {
    ValidateSeconds(seconds);
    if (phase == MatchPhase::Ready || phase == MatchPhase::BetweenSets) StartSet();
    AdvanceMatch(seconds, false);
}

bool MatchRules::StartSet() {
    // Puts everyone back on court, clears a pending ball reset and moves the phase to Ready, which
    // the next check requires.
    if (phase == MatchPhase::BetweenSets) ResetSet();
    if (phase != MatchPhase::Ready || BallResetPending() || !(isTieBreak || halfSecondsRemaining > 0.0f)) return false;

    phase = MatchPhase::Playing;
    halfHasStarted = true;
    pauseBetweenSets = false;
    setNumber += 1;
    // The flag was set when the last set was awarded and survives ResetSet. It is applied after
    // that reset, which would otherwise turn blocking back on.
    if (nextSetNoBlocking) {
        noBlocking = true;
        setSecondsRemaining = 0.0f;
    }
    nextSetNoBlocking = false;
    UpdateBurdenAssignment();
    return true;
}

// Settles an expiry once no live sequence is running. With a winner on court it just clears the
// flags and leaves the result to AwardSet.
void MatchRules::ResolveLull() {
    if (!AwaitingLull() || phase != MatchPhase::Playing || BallResetPending()) return;
    if (!SetWinner()) {
        // Time is up with both teams still on court: play on without blocking until one side is out.
        setSecondsRemaining = 0.0f;
        noBlocking = true;
        if (halfExpiryPending) pendingBallReset = BallResetReason::HalfExpired;
    }
    // Clearing both flags ends AwaitingLull, so throws are allowed again unless a reset is pending
    // or a team is out.
    setExpiryPending = false;
    halfExpiryPending = false;
}

bool MatchRules::AwardSet() {
    const OptionalTeam winner = SetWinner();
    // setAwarded makes a second call for the same set return false, so the point counts once.
    if (setAwarded || !winner || phase == MatchPhase::Complete) return false;

    scores[ToIndex(*winner)] += 1;
    setAwarded = true;
    burdenTeam.reset();
    setExpiryPending = false;
    halfExpiryPending = false;
    lastSetWinner = winner;
    // A reset still waiting belonged to the set that has just ended, so it is dropped.
    pendingBallReset = BallResetReason::None;

    // Tested before the half clock, which stands at zero when a tiebreak follows an expired half;
    // the next branch would then finish the half again.
    if (isTieBreak) {
        matchWinner = winner;
        phase = MatchPhase::Complete;
    } else if (halfSecondsRemaining <= 0.0f) {
        FinishHalf();
    } else {
        phase = MatchPhase::BetweenSets;
        // With 90 s left the half clock runs on. With 45 s it is held and the next set starts
        // normally after a 30 s wait. With 4 s it is held, the wait is 0 and the next set has no
        // blocking.
        pauseBetweenSets = halfSecondsRemaining <= PauseBetweenSetsThresholdSeconds;
        nextSetNoBlocking = halfSecondsRemaining <= ImmediateNoBlockingThresholdSeconds;
        interSetSecondsRemaining =
            halfSecondsRemaining <= ImmediateNoBlockingThresholdSeconds ? 0.0f : InterSetDurationSeconds;
    }
    return true;
}

// Moves the match on by half number and score: to halftime after the first half, then to a
// tiebreak or to the end. A set in progress is not awarded here.
void MatchRules::FinishHalf() {
    halfHasStarted = false;
    pauseBetweenSets = false;
    if (halfNumber == 1) {
        phase = MatchPhase::Halftime;
        breakSecondsRemaining = HalftimeDurationSeconds;
    } else if (scores[Blue] == scores[Coral]) {
        // Level after two halves: one more set decides, and it ignores the half clock.
        nextSetNoBlocking = false;
        // Lets StartSet accept a half clock at zero and keeps HalfClockRunning false for the
        // deciding set.
        isTieBreak = true;
        phase = MatchPhase::BetweenSets;
        interSetSecondsRemaining = InterSetDurationSeconds;
    } else {
        matchWinner = scores[Blue] > scores[Coral] ? TeamSide::Blue : TeamSide::Coral;
        phase = MatchPhase::Complete;
    }
}

// Scores and the set number carry over, while false starts and timeouts begin anew for both teams.
bool MatchRules::StartSecondHalf() {
    if (phase != MatchPhase::Halftime) return false;
    halfNumber = 2;
    halfSecondsRemaining = HalfDurationSeconds;
    breakSecondsRemaining = 0.0f;
    falseStarts = {0, 0};
    nextSetNoBlocking = false;
    halfHasStarted = false;
    pauseBetweenSets = false;
    timeoutUsed = {false, false};
    // ResetSet throws during Halftime, so the phase has to change first.
    phase = MatchPhase::Ready;
    ResetSet();
    return true;
}

// ---------------------------------------------------------------------------------------------------------------
// Timeouts and scores
// ---------------------------------------------------------------------------------------------------------------

bool MatchRules::RequestTimeout(TeamSide team) {
    // The team is checked before the phase, so an invalid team throws even when a timeout would be
    // refused anyway.
    const int t = TeamIndex(team);
    if (phase != MatchPhase::Playing || timeoutUsed[t] || BallResetPending()) return false;
    // Each team gets one timeout per half; StartSecondHalf clears the flags.
    timeoutUsed[t] = true;
    phase = MatchPhase::Timeout;
    breakSecondsRemaining = TimeoutDurationSeconds;
    return true;
}

bool MatchRules::ResumeTimeout() {
    if (phase != MatchPhase::Timeout) return false;
    breakSecondsRemaining = 0.0f;
    phase = MatchPhase::Playing;
    // Play is back in the Playing phase, but the clocks and throwing stay held until this reset is
    // consumed.
    pendingBallReset = BallResetReason::OfficialStoppage;
    return true;
}

bool MatchRules::TimeoutAvailable(TeamSide team) const {
    // Tells just whether the timeout is unused. RequestTimeout can still refuse it because of the
    // phase or a pending ball reset.
    return !timeoutUsed[TeamIndex(team)];
}

int MatchRules::Score(TeamSide team) const {
    return scores[TeamIndex(team)];
}

TeamSide MatchRules::Other(TeamSide team) {
    return TeamIndex(team) == Blue ? TeamSide::Coral : TeamSide::Blue;
}

bool MatchRules::ConsistentState() const {
    for (int t = 0; t < 2; ++t) {
        // The mask is checked before the queue, since OnCourt reads it below to find players who
        // are queued and on court at once.
        if (active[t] < 0 || active[t] > (1 << TeamSize) - 1) return false;
        if (queues[t].Items.size() > static_cast<std::size_t>(TeamSize)) return false;
        // The range test precedes OnCourt, because shifting by a negative or too large player
        // number is undefined.
        for (int p : queues[t].Items)
            if (p < 0 || p >= TeamSize || OnCourt(t, p)) return false;
        // A team can activate at most half of the balls as its own in the rush, 3 of the 6.
        if (ownRushActivations[t] < 0 || ownRushActivations[t] > BallCount / 2) return false;
        if (scores[t] < 0 || falseStarts[t] < 0) return false;
    }
    for (int owner : rushOwner)
        if (owner < -1 || owner > 1) return false;
    return halfNumber >= 1 && halfNumber <= 2 && setNumber >= 0;
}

} // namespace Dodgeball
