// Phases, the four clocks, lulls, set awards, halftime, the tiebreak and timeouts.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "RulesTestSupport.h"

namespace Dodgeball {
namespace {

using namespace Testing;

// SetNumber counts sets that have been started, so it is 0 here and becomes 1 in the first
// StartSet. OpeningRush is already true while ThrowingAllowed is still false, so neither value can
// be derived from the other.
TEST(MatchRulesPhases, FreshInstanceIsReadyForTheFirstWhistle) {
    MatchRules rules;
    EXPECT_EQ(rules.Phase(), MatchPhase::Ready);
    EXPECT_EQ(rules.HalfNumber(), 1);
    EXPECT_EQ(rules.SetNumber(), 0);
    EXPECT_EQ(rules.HalfSecondsRemaining(), 1200.0f);
    EXPECT_EQ(rules.SetSecondsRemaining(), 180.0f);
    EXPECT_EQ(rules.InterSetSecondsRemaining(), 30.0f);
    EXPECT_EQ(rules.BreakSecondsRemaining(), 0.0f);
    EXPECT_EQ(rules.BurdenSecondsRemaining(), 10.0f);
    EXPECT_EQ(rules.Score(Blue), 0);
    EXPECT_EQ(rules.Score(Coral), 0);
    EXPECT_EQ(rules.ActiveCount(Blue), 6);
    EXPECT_EQ(rules.ActiveCount(Coral), 6);
    EXPECT_TRUE(rules.Queue(Blue).empty());
    EXPECT_TRUE(rules.OpeningRush());
    EXPECT_FALSE(rules.ThrowingAllowed());
    EXPECT_FALSE(rules.HalfClockRunning());
    EXPECT_FALSE(rules.TeamsSwapped());
    EXPECT_FALSE(rules.MatchWinner());
    EXPECT_FALSE(rules.SetWinner());
    EXPECT_FALSE(rules.BurdenTeam());
    EXPECT_FALSE(rules.IsTieBreak());
    EXPECT_FALSE(rules.NoBlocking());
    EXPECT_EQ(rules.PendingBallReset(), BallResetReason::None);
    EXPECT_TRUE(rules.TimeoutAvailable(Blue));
    EXPECT_TRUE(rules.TimeoutAvailable(Coral));
}

TEST(MatchRulesPhases, BeforeTheFirstWhistleOnlyTheInterSetClockRuns) {
    MatchRules rules;
    rules.AdvanceMatch(10.0f, false);
    EXPECT_EQ(rules.HalfSecondsRemaining(), 1200.0f);
    EXPECT_EQ(rules.InterSetSecondsRemaining(), 20.0f);
    EXPECT_EQ(rules.Phase(), MatchPhase::Ready);
    // The step is longer than the 20 seconds left. The clock stops at 0 instead of going to -80.
    rules.AdvanceMatch(100.0f, false);
    EXPECT_EQ(rules.InterSetSecondsRemaining(), 0.0f);
}

// A refused StartSet returns false and must not raise the set number. Once play has begun, one
// step comes off both clocks: 1200 - 2 = 1198 and 180 - 2 = 178.
TEST(MatchRulesPhases, StartSetBeginsPlay) {
    MatchRules rules;
    ASSERT_TRUE(rules.StartSet());
    EXPECT_EQ(rules.Phase(), MatchPhase::Playing);
    EXPECT_EQ(rules.SetNumber(), 1);
    EXPECT_TRUE(rules.ThrowingAllowed());
    EXPECT_TRUE(rules.HalfClockRunning());
    EXPECT_FALSE(rules.StartSet()) << "a set already under way cannot start again";
    EXPECT_EQ(rules.SetNumber(), 1);
    rules.AdvanceMatch(2.0f, false);
    EXPECT_EQ(rules.HalfSecondsRemaining(), 1198.0f);
    EXPECT_EQ(rules.SetSecondsRemaining(), 178.0f);
}

TEST(MatchRulesPhases, AdvanceSetStartsASetThenRunsTheClocks) {
    MatchRules rules;
    // No StartSet comes first. AdvanceSet starts the set itself and still charges the whole step
    // to it, so 180 - 3 = 177.
    rules.AdvanceSet(3.0f);
    EXPECT_EQ(rules.Phase(), MatchPhase::Playing);
    EXPECT_EQ(rules.SetSecondsRemaining(), 177.0f);
    ExpectOutOfRange(
        rules, [](MatchRules& r) { r.AdvanceSet(-1.0f); }, "seconds", "Elapsed time must be finite and non-negative.");
}

// The second argument of AdvanceMatch decides whether an expiry may take effect. While it is true
// the clocks still run, but the switch to play without blocking is held back until a call passes
// false or ResolveLull is called.
TEST(MatchRulesPhases, SetClockExpiryWaitsForTheLull) {
    MatchRules rules;
    rules.StartSet();
    rules.AdvanceMatch(179.5f, true);
    ASSERT_EQ(rules.SetSecondsRemaining(), 0.5f);

    // Only 0.5 seconds are left, so the set clock stops at 0. The half clock loses the full second
    // and ends at 1200 - 179.5 - 1 = 1019.5.
    rules.AdvanceMatch(1.0f, true);
    EXPECT_EQ(rules.SetSecondsRemaining(), 0.0f);
    EXPECT_TRUE(rules.AwaitingLull());
    EXPECT_EQ(rules.HalfSecondsRemaining(), 1200.0f - 180.5f) << "the half clock takes the whole second";
    EXPECT_FALSE(rules.NoBlocking());
    EXPECT_FALSE(rules.ThrowingAllowed()) << "no new throw while the expiry waits";

    // The copy is taken while the expiry is still waiting, so both ways of ending the wait start
    // from the same state and can be compared as whole objects.
    MatchRules viaLull = rules;
    // Zero seconds are enough, because it is the false argument that settles the waiting expiry
    // and not the passing of time.
    rules.AdvanceMatch(0.0f, false);
    EXPECT_TRUE(rules.NoBlocking());
    EXPECT_FALSE(rules.AwaitingLull());
    EXPECT_TRUE(rules.ThrowingAllowed());
    EXPECT_EQ(rules.PendingBallReset(), BallResetReason::None);

    viaLull.ResolveLull();
    EXPECT_TRUE(viaLull == rules) << "ResolveLull and a quiet zero-length step do the same";
}

// The knockout comes after the clock has run out but before the lull. By then the set is already
// decided, so settling the expiry must not switch blocking off, and the award must still go
// through.
TEST(MatchRulesPhases, SetExpiryWithASetWinnerOnlyClearsTheFlags) {
    MatchRules rules;
    rules.StartSet();
    rules.AdvanceMatch(181.0f, true);
    ASSERT_TRUE(rules.AwaitingLull());
    KnockOut(rules, Coral);
    rules.ResolveLull();
    EXPECT_FALSE(rules.AwaitingLull());
    EXPECT_FALSE(rules.NoBlocking());
    EXPECT_EQ(rules.SetWinner(), Blue);
    EXPECT_TRUE(rules.AwardSet());
}

TEST(MatchRulesPhases, NoBlockingSetStopsTheSetClockButNotTheHalfClock) {
    MatchRules rules;
    rules.StartSet();
    // One quiet step runs past the end of the set clock, so the expiry takes effect in the same
    // call with no waiting state. The set clock uses 180 of the 200 seconds and the half clock
    // uses them all.
    rules.AdvanceMatch(200.0f, false);
    ASSERT_TRUE(rules.NoBlocking());
    EXPECT_EQ(rules.SetSecondsRemaining(), 0.0f);
    EXPECT_EQ(rules.HalfSecondsRemaining(), 1000.0f);
}

// The half running out does not end a set in play. The set goes on without blocking after a ball
// reset, and the phase changes to Halftime only when AwardSet finds a winner.
TEST(MatchRulesPhases, HalfExpiryDuringPlayGivesAResetThenHalftimeAfterTheAward) {
    MatchRules rules;
    rules.StartSet();
    // 1500 seconds exceed both the 180 of the set and the 1200 of the half, so one call runs out
    // both clocks.
    rules.AdvanceMatch(1500.0f, false);
    EXPECT_EQ(rules.HalfSecondsRemaining(), 0.0f);
    EXPECT_TRUE(rules.NoBlocking());
    EXPECT_EQ(rules.PendingBallReset(), BallResetReason::HalfExpired);
    EXPECT_FALSE(rules.HalfClockRunning());
    EXPECT_FALSE(rules.ThrowingAllowed());

    // Comparing whole objects catches a change in any value that the equality operator covers, not
    // just in the clocks.
    const MatchRules frozen = rules;
    rules.AdvanceMatch(5.0f, false);
    EXPECT_TRUE(rules == frozen) << "every clock stands still while a reset is pending";

    // Consuming hands over the reason and clears it, so the second call gives None. Throwing is
    // allowed again from here, even though the half clock stays at 0.
    EXPECT_EQ(rules.ConsumeBallReset(), BallResetReason::HalfExpired);
    EXPECT_EQ(rules.ConsumeBallReset(), BallResetReason::None);
    EXPECT_TRUE(rules.ThrowingAllowed());
    KnockOut(rules, Blue);
    ASSERT_TRUE(rules.AwardSet());
    EXPECT_EQ(rules.Score(Coral), 1);
    EXPECT_EQ(rules.Phase(), MatchPhase::Halftime);
    EXPECT_EQ(rules.BreakSecondsRemaining(), 300.0f);
    EXPECT_FALSE(rules.HalfClockRunning());
}

// Both clocks run out in a step that holds the expiry back, and Coral is knocked out before the
// lull. With a winner known there is no play left to restart, so no reset is raised and the award
// leads straight to halftime.
TEST(MatchRulesPhases, HalfExpiryWithASetWinnerAtTheLullGivesNoReset) {
    MatchRules rules;
    rules.StartSet();
    rules.AdvanceMatch(1200.0f, true);
    ASSERT_TRUE(rules.AwaitingLull());
    KnockOut(rules, Coral);
    rules.AdvanceMatch(0.0f, false);
    EXPECT_EQ(rules.PendingBallReset(), BallResetReason::None);
    ASSERT_TRUE(rules.AwardSet());
    EXPECT_EQ(rules.Phase(), MatchPhase::Halftime);
}

// One row of the table: halfLeft is the time on the half clock when the set is won, and the other
// three fields are the results expected from it.
struct AwardCase {
    float halfLeft;
    bool halfClockRunsBetweenSets;
    float interSet;
    bool nextSetWithoutBlocking;
};

class AwardSetTiming : public ::testing::TestWithParam<AwardCase> {};

TEST_P(AwardSetTiming, TimeLeftInTheHalfShapesTheBreak) {
    const AwardCase c = GetParam();
    MatchRules rules;
    rules.StartSet();
    // The shortest of these steps is 1200 - 61 = 1139 seconds, far beyond the 180 of the set
    // clock. Passing true keeps that expiry waiting, so the first set is won before it can switch
    // blocking off.
    rules.AdvanceMatch(1200.0f - c.halfLeft, true);
    ASSERT_FLOAT_EQ(rules.HalfSecondsRemaining(), c.halfLeft);
    KnockOut(rules, Coral);
    ASSERT_TRUE(rules.AwardSet());
    EXPECT_FALSE(rules.AwardSet()) << "a set is awarded once";

    EXPECT_EQ(rules.Phase(), MatchPhase::BetweenSets);
    EXPECT_EQ(rules.Score(Blue), 1);
    EXPECT_EQ(rules.LastSetWinner(), Blue);
    EXPECT_EQ(rules.InterSetSecondsRemaining(), c.interSet);
    EXPECT_EQ(rules.HalfClockRunning(), c.halfClockRunsBetweenSets);
    // The value is read before the step because the expected result depends on it: with 61 seconds
    // left the clock goes to 60, and with 60 left it stays at 60.
    const float before = rules.HalfSecondsRemaining();
    rules.AdvanceMatch(1.0f, false);
    EXPECT_FLOAT_EQ(rules.HalfSecondsRemaining(), c.halfClockRunsBetweenSets ? before - 1.0f : before);

    // There is no ResetSet call here, so StartSet has to bring back the six Coral players knocked
    // out above. A set that begins without blocking also begins with its set clock at 0.
    ASSERT_TRUE(rules.StartSet());
    EXPECT_EQ(rules.ActiveCount(Coral), 6) << "starting from BetweenSets prepares the set first";
    EXPECT_EQ(rules.NoBlocking(), c.nextSetWithoutBlocking);
    EXPECT_EQ(rules.SetSecondsRemaining(), c.nextSetWithoutBlocking ? 0.0f : 180.0f);
    EXPECT_EQ(rules.SetNumber(), 2);
}

// The rows sit on both sides of two limits. At 61 seconds the half clock keeps running between
// sets, and at 60 it stops. At 6 the normal 30 second pause remains, while at 5 the pause is 0 and
// the next set starts without blocking. The values 60 and 5 belong to the lower side.
INSTANTIATE_TEST_SUITE_P(HalfClock, AwardSetTiming,
                         ::testing::Values(AwardCase{61.0f, true, 30.0f, false}, AwardCase{60.0f, false, 30.0f, false},
                                           AwardCase{6.0f, false, 30.0f, false}, AwardCase{5.0f, false, 0.0f, true},
                                           AwardCase{1.0f, false, 0.0f, true}));

TEST(MatchRulesPhases, AwardSetNeedsASetWinner) {
    MatchRules rules;
    EXPECT_FALSE(rules.AwardSet()) << "nobody is out before play";
    rules.StartSet();
    // The mask puts out Blue players 0 to 4 and leaves player 5. One player on court is enough to
    // keep the set undecided.
    rules.ResolvePlays(0b011111, 0, nullptr);
    EXPECT_FALSE(rules.AwardSet());
    EXPECT_EQ(rules.Score(Blue) + rules.Score(Coral), 0);
}

TEST(MatchRulesPhases, HalfClockRunningOutBetweenSetsEndsTheHalf) {
    MatchRules rules;
    rules.StartSet();
    // This leaves 100 seconds in the half. That is enough for the clock to keep running after the
    // award, which the rest of the test depends on.
    rules.AdvanceMatch(1100.0f, true);
    KnockOut(rules, Coral);
    rules.AwardSet();
    ASSERT_TRUE(rules.HalfClockRunning());
    // ResetSet moves the phase from BetweenSets to Ready. A fresh match is also Ready but has its
    // half clock standing, so the phase alone does not tell whether the clock runs.
    rules.ResetSet(); // the court preparation
    EXPECT_EQ(rules.Phase(), MatchPhase::Ready);
    EXPECT_TRUE(rules.HalfClockRunning()) << "the half clock keeps running while the court is prepared";
    // The step is 50 seconds longer than the half has left. The half clock stops at 0, the phase
    // changes with no set in play, and the surplus is not taken from the 300 second break.
    rules.AdvanceMatch(150.0f, false);
    EXPECT_EQ(rules.Phase(), MatchPhase::Halftime);
    EXPECT_EQ(rules.HalfSecondsRemaining(), 0.0f);
    EXPECT_EQ(rules.BreakSecondsRemaining(), 300.0f);
}

TEST(MatchRulesPhases, HalftimeClockStartsTheSecondHalf) {
    MatchRules rules;
    // The false start and the used timeout leave marks on the first half, so the checks below can
    // show that the new half removes them. The reset left by the timeout has to be consumed,
    // because the clocks stand still while it is pending.
    rules.RecordFalseStart(Blue, 0);
    rules.StartSet();
    rules.RequestTimeout(Blue);
    rules.ResumeTimeout();
    rules.ConsumeBallReset();
    WinLastSetOfHalf(rules, Blue);
    ASSERT_EQ(rules.Phase(), MatchPhase::Halftime);
    // Halftime and timeouts share the break clock, but ResumeTimeout ends only a timeout.
    EXPECT_FALSE(rules.ResumeTimeout());

    rules.AdvanceMatch(299.0f, false);
    EXPECT_EQ(rules.Phase(), MatchPhase::Halftime);
    EXPECT_EQ(rules.BreakSecondsRemaining(), 1.0f);
    // The break ends in the very step that brings it to 0, and that step also sets up the second
    // half. Warnings, timeouts and the players on court are renewed, while the score is kept.
    rules.AdvanceMatch(1.0f, false);
    EXPECT_EQ(rules.Phase(), MatchPhase::Ready);
    EXPECT_EQ(rules.HalfNumber(), 2);
    EXPECT_TRUE(rules.TeamsSwapped());
    EXPECT_EQ(rules.HalfSecondsRemaining(), 1200.0f);
    EXPECT_EQ(rules.BreakSecondsRemaining(), 0.0f);
    EXPECT_EQ(rules.FalseStartWarnings(Blue), 0);
    EXPECT_TRUE(rules.TimeoutAvailable(Blue));
    EXPECT_EQ(rules.ActiveCount(Coral), 6);
    EXPECT_EQ(rules.Score(Blue), 1);
    EXPECT_FALSE(rules.HalfClockRunning()) << "the new half's clock waits for its first whistle";
    EXPECT_FALSE(rules.StartSecondHalf()) << "only from halftime";
}

TEST(MatchRulesPhases, StartSecondHalfEndsHalftimeEarly) {
    MatchRules rules;
    WinLastSetOfHalf(rules, Coral);
    // Nothing has been taken off the break clock yet, so this call skips the whole break.
    ASSERT_TRUE(rules.StartSecondHalf());
    EXPECT_EQ(rules.Phase(), MatchPhase::Ready);
    EXPECT_EQ(rules.HalfNumber(), 2);
    ASSERT_TRUE(rules.StartSet());
    EXPECT_EQ(rules.SetNumber(), 2) << "sets are counted across the match";
}

// The first half ends 2 to 2 and each team wins one set in the second, giving 3 to 3. Only a level
// score at the end of the second half leads to the tiebreak.
TEST(MatchRulesPhases, LevelAfterTwoHalvesGoesToATiebreakThatIgnoresTheHalfClock) {
    MatchRules rules;
    WinSet(rules, Blue);
    WinSet(rules, Coral);
    WinSet(rules, Blue);
    WinLastSetOfHalf(rules, Coral);
    ASSERT_TRUE(rules.StartSecondHalf());
    WinSet(rules, Coral);
    WinLastSetOfHalf(rules, Blue);
    ASSERT_EQ(rules.Score(Blue), 3);
    ASSERT_EQ(rules.Score(Coral), 3);

    EXPECT_EQ(rules.Phase(), MatchPhase::BetweenSets);
    EXPECT_TRUE(rules.IsTieBreak());
    EXPECT_EQ(rules.InterSetSecondsRemaining(), 30.0f);
    EXPECT_FALSE(rules.MatchComplete());

    ASSERT_TRUE(rules.StartSet()) << "the tiebreak starts with the half clock at 0";
    EXPECT_FALSE(rules.NoBlocking());
    EXPECT_FALSE(rules.HalfClockRunning());
    // The half clock already stands at 0 and must not count as a new expiry, so no reset is
    // raised. The set clock runs as usual: 180 - 100 = 80.
    rules.AdvanceMatch(100.0f, false);
    EXPECT_EQ(rules.HalfSecondsRemaining(), 0.0f);
    EXPECT_EQ(rules.SetSecondsRemaining(), 80.0f);
    EXPECT_EQ(rules.PendingBallReset(), BallResetReason::None);

    // The tiebreak is a single set, so this award makes it 4 to 3 and completes the match at once.
    KnockOut(rules, Blue);
    ASSERT_TRUE(rules.AwardSet());
    EXPECT_TRUE(rules.MatchComplete());
    EXPECT_EQ(rules.MatchWinner(), Coral);
    EXPECT_EQ(rules.Score(Coral), 4);

    const MatchRules done = rules;
    rules.AdvanceMatch(50.0f, false);
    EXPECT_FALSE(rules.StartSet());
    EXPECT_FALSE(rules.AwardSet());
    EXPECT_FALSE(rules.RequestTimeout(Blue));
    EXPECT_TRUE(rules == done) << "a complete match stays as it ended";
}

// Coral wins one set in each half and Blue wins the last, so the match ends 2 to 1 without a
// tiebreak.
TEST(MatchRulesPhases, SecondHalfEndingUnevenCompletesTheMatch) {
    MatchRules rules;
    WinLastSetOfHalf(rules, Coral);
    rules.StartSecondHalf();
    WinSet(rules, Coral);
    WinLastSetOfHalf(rules, Blue);
    EXPECT_EQ(rules.Phase(), MatchPhase::Complete);
    EXPECT_EQ(rules.MatchWinner(), Coral);
    EXPECT_FALSE(rules.IsTieBreak());

    // ResetMatch is accepted from the Complete phase and must undo everything the two halves
    // changed, since the result is compared with a newly built object.
    rules.ResetMatch();
    EXPECT_EQ(rules.Phase(), MatchPhase::Ready);
    EXPECT_TRUE(rules == MatchRules()) << "ResetMatch gives a fresh match";
}

TEST(MatchRulesPhases, StartSetRefusedWithTheHalfClockAtZeroOutsideTheTiebreak) {
    MatchRules rules;
    rules.StartSet();
    // The half runs out during play, and ResetSet then prepares a new set without an award. This
    // reaches Ready with no time left and without passing through halftime.
    rules.AdvanceMatch(1200.0f, false);
    rules.ConsumeBallReset();
    rules.ResetSet();
    ASSERT_EQ(rules.Phase(), MatchPhase::Ready);
    ASSERT_EQ(rules.HalfSecondsRemaining(), 0.0f);
    EXPECT_FALSE(rules.StartSet());
    EXPECT_EQ(rules.Phase(), MatchPhase::Ready);
    EXPECT_EQ(rules.SetNumber(), 1);
}

TEST(MatchRulesPhases, ResetSetDuringABreakIsAnInvalidOperation) {
    MatchRules halftime;
    WinLastSetOfHalf(halftime, Blue);
    MatchRules timeout;
    timeout.StartSet();
    timeout.RequestTimeout(Coral);
    MatchRules complete;
    // Blue wins the only set of each half, so the score is 2 to 0 and the match completes instead
    // of going to a tiebreak.
    WinLastSetOfHalf(complete, Blue);
    complete.StartSecondHalf();
    WinLastSetOfHalf(complete, Blue);
    ASSERT_EQ(complete.Phase(), MatchPhase::Complete);

    // The list holds pointers, so the calls act on the three objects themselves and not on copies.
    for (MatchRules* rules : {&halftime, &timeout, &complete}) {
        const MatchRules before = *rules;
        // The exception is caught by hand because its text is checked too. ADD_FAILURE does not
        // stop the test, so the remaining phases are still tried if one of them accepts the call.
        try {
            rules->ResetSet();
            ADD_FAILURE() << "ResetSet accepted in phase " << static_cast<int>(rules->Phase());
        } catch (const InvalidOperation& e) {
            EXPECT_STREQ(e.what(), "Finish the match break or reset the match before preparing another set.");
        }
        EXPECT_TRUE(*rules == before);
        EXPECT_NO_THROW(rules->ResetMatch()) << "a new match is always possible";
    }
}

TEST(MatchRulesPhases, ResetSetKeepsScoresSetNumberAndHalfClock) {
    MatchRules rules;
    rules.StartSet();
    // These calls change the clocks, burden, rush, ball activation and queues first. Without them
    // the checks below would pass even if ResetSet did nothing.
    rules.AdvanceMatch(30.0f, false);
    rules.SetBurdenPossession(4, 0);
    rules.RecordRushPickup(Blue, 0);
    rules.TryActivateBall(Blue, 0, true);
    rules.ResolvePlays(0b101, 0b1, nullptr);
    rules.ResetSet();
    EXPECT_EQ(rules.Phase(), MatchPhase::Ready);
    EXPECT_EQ(rules.SetNumber(), 1);
    // The 30 seconds played stay off the half clock, 1200 - 30 = 1170, while the set clock goes
    // back to its full 180.
    EXPECT_EQ(rules.HalfSecondsRemaining(), 1170.0f);
    EXPECT_EQ(rules.SetSecondsRemaining(), 180.0f);
    EXPECT_EQ(rules.ActiveCount(Blue), 6);
    EXPECT_TRUE(rules.Queue(Blue).empty());
    EXPECT_FALSE(rules.GetBallActivation(0));
    EXPECT_EQ(rules.RushBallsActivated(Blue), 0);
    EXPECT_FALSE(rules.BurdenTeam());
    EXPECT_EQ(rules.BurdenSecondsRemaining(), 10.0f);
    EXPECT_TRUE(rules.OpeningRush());
}

TEST(MatchRulesPhases, TimeoutOncePerTeamPerHalf) {
    MatchRules rules;
    EXPECT_FALSE(rules.RequestTimeout(Blue)) << "only during play";
    rules.StartSet();
    // Ten seconds of play give the clocks values of their own, 1190 and 170, so it shows if the
    // timeout takes time from them.
    rules.AdvanceMatch(10.0f, false);
    ASSERT_TRUE(rules.RequestTimeout(Blue));
    EXPECT_EQ(rules.Phase(), MatchPhase::Timeout);
    EXPECT_EQ(rules.BreakSecondsRemaining(), 60.0f);
    EXPECT_FALSE(rules.TimeoutAvailable(Blue));
    EXPECT_TRUE(rules.TimeoutAvailable(Coral));
    EXPECT_FALSE(rules.HalfClockRunning());
    EXPECT_FALSE(rules.RequestTimeout(Coral)) << "not during another timeout";

    rules.AdvanceMatch(59.0f, false);
    EXPECT_EQ(rules.Phase(), MatchPhase::Timeout);
    EXPECT_EQ(rules.HalfSecondsRemaining(), 1190.0f);
    EXPECT_EQ(rules.SetSecondsRemaining(), 170.0f);
    // One second of the break is left, so this step ends the timeout with 4 seconds over. Those
    // seconds are dropped, and play resumes behind a pending reset.
    rules.AdvanceMatch(5.0f, false);
    EXPECT_EQ(rules.Phase(), MatchPhase::Playing);
    EXPECT_EQ(rules.BreakSecondsRemaining(), 0.0f);
    EXPECT_EQ(rules.PendingBallReset(), BallResetReason::OfficialStoppage);
    EXPECT_EQ(rules.HalfSecondsRemaining(), 1190.0f) << "the rest of the step is not played";
    EXPECT_FALSE(rules.RequestTimeout(Coral)) << "not while a reset is pending";
    EXPECT_EQ(rules.ConsumeBallReset(), BallResetReason::OfficialStoppage);

    // With the reset consumed, the used timeout is the only thing left to refuse this request.
    // Coral's request on the next line succeeds in the same state.
    EXPECT_FALSE(rules.RequestTimeout(Blue)) << "Blue's second timeout of the half";
    ASSERT_TRUE(rules.RequestTimeout(Coral));
    // Ending a timeout early leaves the same pending reset as letting its clock run out.
    ASSERT_TRUE(rules.ResumeTimeout());
    EXPECT_EQ(rules.Phase(), MatchPhase::Playing);
    EXPECT_EQ(rules.PendingBallReset(), BallResetReason::OfficialStoppage);
    EXPECT_FALSE(rules.ResumeTimeout());
    rules.ConsumeBallReset();

    WinLastSetOfHalf(rules, Blue);
    rules.StartSecondHalf();
    rules.StartSet();
    EXPECT_TRUE(rules.RequestTimeout(Blue)) << "a new half gives a new timeout";
}

TEST(MatchRulesPhases, InvalidElapsedTimesAreRejectedWithoutChange) {
    MatchRules rules;
    rules.StartSet();
    rules.AdvanceMatch(12.5f, false);
    // NaN compares false with every number, so a plain test for values below zero would let it
    // through. The tiny negative value shows that there is no tolerance around zero.
    const float bad[] = {-1.0f, -0.0001f, std::numeric_limits<float>::quiet_NaN(),
                         std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity()};
    for (float seconds : bad) {
        ExpectOutOfRange(
            rules, [seconds](MatchRules& r) { r.AdvanceMatch(seconds, false); }, "seconds",
            "Elapsed time must be finite and non-negative.");
        ExpectOutOfRange(
            rules, [seconds](MatchRules& r) { r.AdvanceSet(seconds); }, "seconds",
            "Elapsed time must be finite and non-negative.");
    }
    EXPECT_FLOAT_EQ(MatchRules::ValidateSeconds(0.0f), 0.0f);
    // Zero is a valid step. The clock reads 180 - 12.5 = 167.5 afterwards, so none of the rejected
    // calls took time from it.
    rules.AdvanceMatch(0.0f, false);
    EXPECT_EQ(rules.SetSecondsRemaining(), 167.5f);
}

TEST(MatchRulesPhases, OtherTeam) {
    EXPECT_EQ(MatchRules::Other(Blue), Coral);
    EXPECT_EQ(MatchRules::Other(Coral), Blue);
}

} // namespace
} // namespace Dodgeball
