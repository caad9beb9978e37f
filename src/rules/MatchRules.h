#pragma once
#include <array>
#include <span>
#include <vector>

#include "common/BallResetReason.h"
#include "common/MatchPhase.h"
#include "common/TeamSide.h"
#include "rules/CatchObservation.h"
#include "rules/MatchLength.h"
#include "rules/PlayResolution.h"

namespace Dodgeball {

// The rule engine of one regulation match: phases and clocks, who is on the court, the return queues, ball
// activation, the opening rush, the burden rule and line faults. It never sees a position: the simulation
// reports what happened and asks what is allowed. Nothing here allocates after construction.
//
// Every operation checks its arguments before it changes anything and raises ArgumentOutOfRange,
// ArgumentError or InvalidOperation (common/Errors.h); every other refusal is a false result.
class MatchRules {
public:
    static constexpr int TeamSize = 6;
    static constexpr int BallCount = 6;
    static constexpr float SetDurationSeconds = 180.0f;
    static constexpr float HalfDurationSeconds = 1200.0f;
    static constexpr float HalftimeDurationSeconds = 300.0f;
    // The short match: two 5-minute halves and a 1-minute halftime.
    static constexpr float ShortHalfDurationSeconds = 300.0f;
    static constexpr float ShortHalftimeDurationSeconds = 60.0f;
    static constexpr float TimeoutDurationSeconds = 60.0f;
    static constexpr float BurdenDurationSeconds = 10.0f;
    static constexpr float InterSetDurationSeconds = 30.0f;

    // A set awarded with this much or less left on the half clock holds the half clock until the next whistle.
    static constexpr float PauseBetweenSetsThresholdSeconds = 60.0f;
    // A set awarded with this much or less left starts the next one at once, without blocking.
    static constexpr float ImmediateNoBlockingThresholdSeconds = 5.0f;
    // The burden countdown is heard from this many seconds on.
    static constexpr float BurdenAudibleSeconds = 5.0f;
    static constexpr int BurdenMajority = 4;

    // The half and halftime lengths a match is played with; the regulation ones unless configured.
    struct Timing {
        float HalfSeconds = HalfDurationSeconds;
        float HalftimeSeconds = HalftimeDurationSeconds;
        bool operator==(const Timing&) const = default;
    };
    static Timing TimingFor(MatchLength length);

    MatchRules();
    explicit MatchRules(Timing timing);

    // The lengths from the next ResetMatch on (a match under way keeps its own). Both must be finite and above
    // zero, else ArgumentOutOfRange naming "seconds".
    void Configure(Timing timing);
    const Timing& Configuration() const { return configured; }
    // The lengths of the match being played.
    const Timing& MatchTiming() const { return timing; }

    // ---- Argument checks (exact messages and parameter names) ----
    static int TeamIndex(TeamSide team);
    static int PlayerIndex(int playerIndex);
    static int BallIndex(int ballId);
    static int ValidateMask(int mask);
    static float ValidateSeconds(float seconds);

    // ---- Construction and reset ----
    void ResetMatch();
    void ResetSet();

    // ---- Flow ----
    void AdvanceMatch(float seconds, bool liveSequenceActive);
    void AdvanceSet(float seconds);
    bool StartSet();
    bool AwardSet();
    void ResolveLull();
    void FinishHalf();
    bool StartSecondHalf();
    bool RequestTimeout(TeamSide team);
    bool ResumeTimeout();
    bool TimeoutAvailable(TeamSide team) const;
    int Score(TeamSide team) const;
    static TeamSide Other(TeamSide team);

    // ---- State ----
    MatchPhase Phase() const { return phase; }
    int HalfNumber() const { return halfNumber; }
    int SetNumber() const { return setNumber; }
    float HalfSecondsRemaining() const { return halfSecondsRemaining; }
    float SetSecondsRemaining() const { return setSecondsRemaining; }
    float BreakSecondsRemaining() const { return breakSecondsRemaining; }
    float InterSetSecondsRemaining() const { return interSetSecondsRemaining; }
    bool NoBlocking() const { return noBlocking; }
    bool IsTieBreak() const { return isTieBreak; }
    bool OpeningRush() const { return openingRush; }
    OptionalTeam MatchWinner() const { return matchWinner; }
    BallResetReason PendingBallReset() const { return pendingBallReset; }
    OptionalTeam BurdenTeam() const { return burdenTeam; }
    float BurdenSecondsRemaining() const { return burdenSecondsRemaining; }
    OptionalTeam LastThrowTeam() const { return lastThrowTeam; }
    OptionalTeam LastSetWinner() const { return lastSetWinner; }

    bool TeamsSwapped() const { return halfNumber == 2; }
    bool MatchComplete() const { return phase == MatchPhase::Complete; }
    bool AwaitingLull() const { return setExpiryPending || halfExpiryPending; }
    bool BallResetPending() const { return pendingBallReset != BallResetReason::None; }
    OptionalTeam SetWinner() const;
    bool ThrowingAllowed() const;
    bool HalfClockRunning() const;
    bool BurdenCountdownAudible() const;

    // ---- Players and queues ----
    bool IsActive(TeamSide team, int playerIndex) const;
    int ActiveCount(TeamSide team) const;
    int ActiveMask(TeamSide team) const;
    int ActiveMaskCount(TeamSide team, int mask) const;
    // The team's eliminated players, oldest first. The reference stays valid and follows the queue.
    const std::vector<int>& Queue(TeamSide team) const;
    bool Eliminate(TeamSide team, int playerIndex);
    bool Catch(TeamSide catcherTeam, int catcherIndex, TeamSide throwerTeam, int throwerIndex);
    // catches may be null or empty (no catch this batch).
    PlayResolution ResolvePlays(int blueOutMask, int coralOutMask, std::span<const CatchObservation> catches);
    PlayResolution ResolvePlays(int blueOutMask, int coralOutMask, const std::vector<CatchObservation>* catches) {
        return ResolvePlays(blueOutMask, coralOutMask,
                            catches ? std::span<const CatchObservation>(*catches)
                                    : std::span<const CatchObservation>());
    }
    bool EliminateSimultaneously(int blueMask, int coralMask);
    int ReturnQueued(TeamSide team, int count);

    // ---- Balls, rush, burden, lines ----
    static TeamSide DesignatedTeam(int ballId);
    bool GetBallActivation(int ballId) const;
    int RushBallsActivated(TeamSide team) const;
    int FalseStartWarnings(TeamSide team) const;
    bool CanRetrieveRushBall(TeamSide team, int ballId) const;
    bool IsBoundaryFault(TeamSide team, int playerIndex, bool centerContact, bool rushRetrieval) const;
    bool RecordRushPickup(TeamSide team, int ballId);
    bool TryActivateBall(TeamSide team, int ballId, bool fullyBehindLine);
    void RecordThrow(TeamSide team, bool validAttempt);
    void SetBurdenPossession(int blue, int coral);
    bool RecordFalseStart(TeamSide team, int playerIndex);
    bool RecordBoundaryContact(TeamSide team, int playerIndex, bool centerContact, bool rushRetrieval);
    void PauseBurden(bool paused);
    OptionalTeam ConsumeBurdenViolation();
    BallResetReason ConsumeBallReset();
    void ResetBurden();
    void UpdateBurdenAssignment();

    // Compares the whole rule state, private fields included (determinism and no-change checks).
    bool operator==(const MatchRules&) const = default;

    // Every field in one fixed order, for the match state's hash and binary form. The visitor takes scalars,
    // enums and optionals with v(field), and a queue's items with v.List(items, capacity).
    template <typename Self, typename Visitor> static void VisitState(Self& rules, Visitor& v);
    // Whether a state read back from outside could have come from play: players, queues, owners and counts in
    // their ranges (what the rules index with is never out of bounds).
    bool ConsistentState() const;

private:
    // A queue that keeps room for a whole team even when the rules are copied, so no later call allocates.
    struct PlayerQueue {
        std::vector<int> Items;
        PlayerQueue() { Items.reserve(TeamSize); }
        PlayerQueue(const PlayerQueue& other) : PlayerQueue() { Items = other.Items; }
        PlayerQueue& operator=(const PlayerQueue& other) {
            Items = other.Items;
            return *this;
        }
        bool operator==(const PlayerQueue&) const = default;
    };

    void EliminateUnchecked(int team, int playerIndex);
    int ReturnQueuedUnchecked(int team, int count);
    bool AnyBallNotActivated() const;
    bool OnCourt(int team, int playerIndex) const { return (active[team] >> playerIndex) & 1; }
    OptionalTeam TieBreakBurden() const;

    Timing configured;
    Timing timing;
    std::array<int, 2> active{}; // per team, bit i set while player i is on court
    std::array<PlayerQueue, 2> queues;
    std::array<int, 2> scores{};
    std::array<int, 2> possession{};
    std::array<int, 2> falseStarts{};
    std::array<bool, 2> timeoutUsed{};
    std::array<bool, BallCount> activated{};
    std::array<int, BallCount> rushOwner{};
    std::array<int, 2> ownRushActivations{};
    bool setAwarded = false;
    bool halfHasStarted = false;
    bool pauseBetweenSets = false;
    bool nextSetNoBlocking = false;
    bool setExpiryPending = false;
    bool halfExpiryPending = false;
    bool burdenClockStarted = false;
    bool burdenPaused = false;
    OptionalTeam lastThrowTeam;
    OptionalTeam lastSetWinner;
    OptionalTeam burdenViolation;
    MatchPhase phase = MatchPhase::Ready;
    int halfNumber = 1;
    int setNumber = 0;
    float halfSecondsRemaining = 0.0f;
    float setSecondsRemaining = 0.0f;
    float breakSecondsRemaining = 0.0f;
    float interSetSecondsRemaining = 0.0f;
    bool noBlocking = false;
    bool isTieBreak = false;
    bool openingRush = true;
    OptionalTeam matchWinner;
    BallResetReason pendingBallReset = BallResetReason::None;
    OptionalTeam burdenTeam;
    float burdenSecondsRemaining = 0.0f;
};

template <typename Self, typename Visitor> void MatchRules::VisitState(Self& r, Visitor& v) {
    v(r.active);
    for (auto& q : r.queues)
        v.List(q.Items, TeamSize);
    v(r.scores);
    v(r.possession);
    v(r.falseStarts);
    v(r.timeoutUsed);
    v(r.activated);
    v(r.rushOwner);
    v(r.ownRushActivations);
    v(r.setAwarded);
    v(r.halfHasStarted);
    v(r.pauseBetweenSets);
    v(r.nextSetNoBlocking);
    v(r.setExpiryPending);
    v(r.halfExpiryPending);
    v(r.burdenClockStarted);
    v(r.burdenPaused);
    v(r.lastThrowTeam);
    v(r.lastSetWinner);
    v(r.burdenViolation);
    v(r.phase);
    v(r.halfNumber);
    v(r.setNumber);
    v(r.halfSecondsRemaining);
    v(r.setSecondsRemaining);
    v(r.breakSecondsRemaining);
    v(r.interSetSecondsRemaining);
    v(r.noBlocking);
    v(r.isTieBreak);
    v(r.openingRush);
    v(r.matchWinner);
    v(r.pendingBallReset);
    v(r.burdenTeam);
    v(r.burdenSecondsRemaining);
}

} // namespace Dodgeball
