// The opening rush, ball activation, the burden rule, ball resets, false starts and line faults.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "RulesTestSupport.h"

namespace Dodgeball {
namespace {

using namespace Testing;

// The pickup has to come first, because it makes the team the ball's rush owner and activation is
// refused without one. A failed ASSERT leaves only this helper; the calling test carries on.
void PickUpAndActivate(MatchRules& rules, TeamSide team, int ballId) {
    ASSERT_TRUE(rules.RecordRushPickup(team, ballId)) << "pickup of ball " << ballId;
    ASSERT_TRUE(rules.TryActivateBall(team, ballId, true)) << "activation of ball " << ballId;
}

// ---- Opening rush and activation ----

TEST(MatchRulesRush, DesignatedBalls) {
    for (int ball = 0; ball < 6; ++ball)
        EXPECT_EQ(MatchRules::DesignatedTeam(ball), ball < 3 ? Blue : Coral);
}

// Coral is refused ball 1 with none and with two of its own balls activated, and gets it at the
// third.
TEST(MatchRulesRush, OtherSidesBallsOnlyAfterActivatingAllThreeOwn) {
    MatchRules rules;
    rules.StartSet();
    EXPECT_FALSE(rules.CanRetrieveRushBall(Coral, 1));
    EXPECT_FALSE(rules.RecordRushPickup(Coral, 1));
    PickUpAndActivate(rules, Coral, 3);
    PickUpAndActivate(rules, Coral, 4);
    EXPECT_EQ(rules.RushBallsActivated(Coral), 2);
    EXPECT_FALSE(rules.CanRetrieveRushBall(Coral, 1));
    PickUpAndActivate(rules, Coral, 5);
    EXPECT_EQ(rules.RushBallsActivated(Coral), 3);
    EXPECT_EQ(rules.RushBallsActivated(Blue), 0);
    EXPECT_TRUE(rules.CanRetrieveRushBall(Coral, 1));
    // Blue has activated nothing yet, so it is Coral's activation of ball 3 that opens it, not
    // Blue's own progress.
    EXPECT_TRUE(rules.CanRetrieveRushBall(Blue, 3)) << "an activated ball is open to both sides";

    // Four balls are now active, one of them Blue's. Coral's count stays at 3 and the rush goes
    // on, since two balls are still inactive.
    PickUpAndActivate(rules, Coral, 1);
    EXPECT_EQ(rules.RushBallsActivated(Coral), 3) << "only its own designated balls count";
    EXPECT_TRUE(rules.OpeningRush());
}

TEST(MatchRulesRush, ActivationNeedsTheRushOwnerBehindTheLine) {
    MatchRules rules;
    rules.StartSet();
    ASSERT_TRUE(rules.RecordRushPickup(Blue, 2));
    // A copy of the whole state: a refused activation must change nothing, not merely return
    // false.
    const MatchRules before = rules;
    EXPECT_FALSE(rules.TryActivateBall(Blue, 2, false)) << "not yet behind the attack line";
    EXPECT_FALSE(rules.TryActivateBall(Coral, 2, true)) << "Coral is not the ball's rush owner";
    EXPECT_FALSE(rules.TryActivateBall(Blue, 1, true)) << "nobody picked ball 1 up";
    EXPECT_TRUE(rules == before);

    EXPECT_TRUE(rules.TryActivateBall(Blue, 2, true));
    EXPECT_TRUE(rules.GetBallActivation(2));
    // For a ball already activated the answer is true whatever the team or position, and neither
    // side's count moves.
    EXPECT_TRUE(rules.TryActivateBall(Coral, 2, false)) << "an activated ball stays activated";
    EXPECT_EQ(rules.RushBallsActivated(Blue), 1);
    EXPECT_EQ(rules.RushBallsActivated(Coral), 0);
}

TEST(MatchRulesRush, SixthActivationEndsTheRush) {
    MatchRules rules;
    rules.StartSet();
    for (int ball : {0, 1, 2})
        PickUpAndActivate(rules, Blue, ball);
    for (int ball : {3, 4})
        PickUpAndActivate(rules, Coral, ball);
    EXPECT_TRUE(rules.OpeningRush()) << "five of six";
    PickUpAndActivate(rules, Coral, 5);
    EXPECT_FALSE(rules.OpeningRush());
    for (int ball = 0; ball < 6; ++ball) {
        EXPECT_TRUE(rules.GetBallActivation(ball));
        EXPECT_TRUE(rules.CanRetrieveRushBall(Blue, ball));
        EXPECT_TRUE(rules.CanRetrieveRushBall(Coral, ball));
    }
}

TEST(MatchRulesRush, NoPickupOrActivationOutsidePlay) {
    MatchRules rules;
    EXPECT_FALSE(rules.CanRetrieveRushBall(Blue, 0)) << "before the whistle";
    EXPECT_FALSE(rules.TryActivateBall(Blue, 0, true));
    rules.StartSet();
    // Blue picks the ball up before the stoppage, so the refusals that follow come from play being
    // stopped and not from a missing pickup.
    rules.RecordRushPickup(Blue, 0);
    rules.RequestTimeout(Blue);
    EXPECT_FALSE(rules.CanRetrieveRushBall(Blue, 0));
    EXPECT_FALSE(rules.TryActivateBall(Blue, 0, true));
    // Resuming does not reopen play by itself; the ball reset it leaves pending has to be consumed
    // first.
    rules.ResumeTimeout();
    EXPECT_FALSE(rules.CanRetrieveRushBall(Blue, 0)) << "while the reset is pending";
    EXPECT_FALSE(rules.TryActivateBall(Blue, 0, true));
    EXPECT_FALSE(rules.GetBallActivation(0));
}

// The reason for the reset decides what happens to the rush: after an official stoppage each ball
// keeps its state, while after the half's expiry all six are active and the rush is over.
TEST(MatchRulesRush, TimeoutResetKeepsTheRushOtherResetsEndIt) {
    MatchRules rules;
    rules.StartSet();
    PickUpAndActivate(rules, Blue, 0);
    rules.RequestTimeout(Coral);
    rules.ResumeTimeout();
    EXPECT_EQ(rules.ConsumeBallReset(), BallResetReason::OfficialStoppage);
    EXPECT_TRUE(rules.OpeningRush());
    EXPECT_TRUE(rules.GetBallActivation(0));
    EXPECT_FALSE(rules.GetBallActivation(1));
    EXPECT_TRUE(rules.TryActivateBall(Blue, 0, true)) << "the activation survived";

    // With nothing pending, consuming is harmless to repeat: it returns None and leaves the state
    // equal to the copy.
    const MatchRules before = rules;
    EXPECT_EQ(rules.ConsumeBallReset(), BallResetReason::None);
    EXPECT_TRUE(rules == before);

    // 1200 s is the full half. It also passes the set's 180 s, but the reset left pending is the
    // half's.
    rules.AdvanceMatch(1200.0f, false);
    ASSERT_EQ(rules.PendingBallReset(), BallResetReason::HalfExpired);
    EXPECT_EQ(rules.ConsumeBallReset(), BallResetReason::HalfExpired);
    EXPECT_FALSE(rules.OpeningRush());
    for (int ball = 0; ball < 6; ++ball)
        EXPECT_TRUE(rules.GetBallActivation(ball));
}

// ---- Burden ----

struct BurdenCase {
    // Becomes part of the test's name, where gtest accepts only letters, digits and underscores
    // and needs each to be unique.
    const char* name;
    int blue, coral;
    // Bit masks of the athletes put out, bit 0 for athlete 0: 0b1 takes out athlete 0 and 0b10
    // athlete 1.
    int blueOut, coralOut;
    std::optional<TeamSide> lastThrow;
    // In the order they were won; the last entry is the latest winner, which matters when the sets
    // are level.
    std::vector<TeamSide> setsWon;
    std::optional<TeamSide> expected;
};

class BurdenAssignment : public ::testing::TestWithParam<BurdenCase> {};

// Everything a tie-break looks at is set up before possession is reported, because that report is
// what assigns the burden.
TEST_P(BurdenAssignment, MajorityAndTieBreaks) {
    const BurdenCase& c = GetParam();
    MatchRules rules;
    for (TeamSide winner : c.setsWon)
        WinSet(rules, winner);
    ASSERT_TRUE(rules.StartSet());
    rules.ResolvePlays(c.blueOut, c.coralOut, nullptr);
    if (c.lastThrow) rules.RecordThrow(*c.lastThrow, true);
    // Also shows, for the rows with earlier sets and no throw, that the new set begins with no
    // last thrower.
    ASSERT_EQ(rules.LastThrowTeam(), c.lastThrow);
    rules.SetBurdenPossession(c.blue, c.coral);
    EXPECT_EQ(rules.BurdenTeam(), c.expected);
    EXPECT_EQ(rules.BurdenSecondsRemaining(), 10.0f);
}

// Four balls or more carry the burden outright. At 3-3 it goes to the side with more athletes in,
// then to the side that did not throw last, then to the one with more sets, then to the latest
// set's winner, and otherwise to nobody. The tie-breaks need all six balls held: 3-2 and 2-2 give
// no team, even with a set won or an athlete out.
INSTANTIATE_TEST_SUITE_P(Possession, BurdenAssignment,
                         ::testing::Values(BurdenCase{"FourTwo", 4, 2, 0, 0, {}, {}, Blue},
                                           BurdenCase{"TwoFour", 2, 4, 0, 0, {}, {}, Coral},
                                           BurdenCase{"SixNone", 6, 0, 0, 0, {}, {}, Blue},
                                           BurdenCase{"NoneFour", 0, 4, 0, 0, {}, {}, Coral},
                                           BurdenCase{"ThreeTwo", 3, 2, 0, 0, {}, {Blue}, std::nullopt},
                                           BurdenCase{"TwoTwo", 2, 2, 0b1, 0, {}, {}, std::nullopt},
                                           BurdenCase{"SixVFive", 3, 3, 0, 0b1, {}, {}, Blue},
                                           BurdenCase{"FiveVSix", 3, 3, 0b10, 0, Coral, {}, Coral},
                                           BurdenCase{"BlueThrewLast", 3, 3, 0b1, 0b1, Blue, {}, Coral},
                                           BurdenCase{"CoralThrewLast", 3, 3, 0, 0, Coral, {Coral}, Blue},
                                           BurdenCase{"PlayersBeforeThrow", 3, 3, 0, 0b1, Blue, {}, Blue},
                                           BurdenCase{"ThrowBeforeScore", 3, 3, 0, 0, Blue, {Blue}, Coral},
                                           BurdenCase{"MoreSets", 3, 3, 0, 0, {}, {Blue}, Blue},
                                           BurdenCase{"MoreSetsCoral", 3, 3, 0, 0, {}, {Coral, Blue, Coral}, Coral},
                                           BurdenCase{"LastSetWinner", 3, 3, 0, 0, {}, {Blue, Coral}, Coral},
                                           BurdenCase{"LastSetWinnerBlue", 3, 3, 0, 0, {}, {Coral, Blue}, Blue},
                                           BurdenCase{"AllLevel", 3, 3, 0, 0, {}, {}, std::nullopt}),
                         [](const ::testing::TestParamInfo<BurdenCase>& testInfo) {
                             return std::string(testInfo.param.name);
                         });

TEST(MatchRulesBurden, NobodyCarriesTheBurdenOutsidePlay) {
    MatchRules rules;
    // A report before the whistle is remembered but assigns nobody; the start of the set then uses
    // the stored 5-0.
    rules.SetBurdenPossession(5, 0);
    EXPECT_FALSE(rules.BurdenTeam());
    ASSERT_TRUE(rules.StartSet());
    EXPECT_EQ(rules.BurdenTeam(), Blue) << "the whistle assigns it from the last reported possession";
    rules.RequestTimeout(Blue);
    rules.SetBurdenPossession(5, 0);
    EXPECT_FALSE(rules.BurdenTeam());
}

TEST(MatchRulesBurden, ClockRunsOnlyWhileBurdenedAndCanBeHeld) {
    MatchRules rules;
    rules.StartSet();
    rules.AdvanceMatch(3.0f, false);
    EXPECT_EQ(rules.BurdenSecondsRemaining(), 10.0f) << "nobody burdened";
    rules.SetBurdenPossession(4, 1);
    rules.AdvanceMatch(3.0f, false);
    EXPECT_EQ(rules.BurdenSecondsRemaining(), 7.0f);

    // Without the hold these 6 s would take the clock from 7 to 1.
    rules.PauseBurden(true);
    rules.AdvanceMatch(6.0f, false);
    EXPECT_EQ(rules.BurdenSecondsRemaining(), 7.0f);
    EXPECT_FALSE(rules.BurdenCountdownAudible());
    rules.PauseBurden(false);

    rules.SetBurdenPossession(1, 4);
    EXPECT_EQ(rules.BurdenTeam(), Coral);
    EXPECT_EQ(rules.BurdenSecondsRemaining(), 7.0f) << "a change of burdened team without a throw keeps the clock";
    // With nobody burdened the clock stops where it is and is not refilled, so when Blue reaches
    // four balls again it goes on from 7 s.
    rules.SetBurdenPossession(2, 2);
    EXPECT_FALSE(rules.BurdenTeam());
    rules.AdvanceMatch(3.0f, false);
    EXPECT_EQ(rules.BurdenSecondsRemaining(), 7.0f);
    rules.SetBurdenPossession(4, 2);
    EXPECT_EQ(rules.BurdenSecondsRemaining(), 7.0f) << "the clock was already started this set";
}

// The throw here is Coral's while Blue carries the burden, so a restart does not depend on the
// burdened team being the thrower. The second argument says whether the throw counts; if not, both
// the clock and the last thrower stay as they were.
TEST(MatchRulesBurden, AnyCountedThrowRestartsTheClock) {
    MatchRules rules;
    rules.StartSet();
    rules.SetBurdenPossession(4, 2);
    rules.AdvanceMatch(8.0f, false);
    ASSERT_EQ(rules.BurdenSecondsRemaining(), 2.0f);

    rules.RecordThrow(Coral, false);
    EXPECT_EQ(rules.BurdenSecondsRemaining(), 2.0f) << "not a valid attempt";
    EXPECT_FALSE(rules.LastThrowTeam());

    rules.RecordThrow(Coral, true);
    EXPECT_EQ(rules.BurdenSecondsRemaining(), 10.0f);
    EXPECT_EQ(rules.BurdenTeam(), Blue) << "still 4-2 until the simulation reports otherwise";
    EXPECT_EQ(rules.LastThrowTeam(), Coral);
}

TEST(MatchRulesBurden, ThrowsOutsideOpenPlayDoNotCount) {
    MatchRules rules;
    rules.RecordThrow(Blue, true);
    EXPECT_FALSE(rules.LastThrowTeam()) << "before the whistle";
    rules.StartSet();
    // One second past the set's 180 s. With true as the second argument the expiry does not take
    // effect at once but waits for a lull.
    rules.AdvanceMatch(181.0f, true);
    ASSERT_TRUE(rules.AwaitingLull());
    rules.RecordThrow(Blue, true);
    EXPECT_FALSE(rules.LastThrowTeam()) << "while an expiry waits for the lull";
}

TEST(MatchRulesBurden, ClockStandsStillWhileAnExpiryWaits) {
    MatchRules rules;
    rules.StartSet();
    // Leaves 180 - 175 = 5 s on the set clock with the burden clock still full, because nobody was
    // burdened.
    rules.AdvanceMatch(175.0f, true);
    rules.SetBurdenPossession(0, 5);
    rules.AdvanceMatch(8.0f, true);
    EXPECT_TRUE(rules.AwaitingLull());
    // Had the burden clock run for the whole 8 s step, it would show 2.
    EXPECT_EQ(rules.BurdenSecondsRemaining(), 5.0f) << "it ran only for the 5 s left on the set clock";
    EXPECT_EQ(rules.PendingBallReset(), BallResetReason::None);
}

struct AudibleCase {
    // Seconds played since the burden clock stood at 10, so the time left is 10 minus this.
    float elapsed;
    bool audible;
};

class BurdenCountdown : public ::testing::TestWithParam<AudibleCase> {};

TEST_P(BurdenCountdown, AudibleFromFiveSeconds) {
    MatchRules rules;
    rules.StartSet();
    rules.SetBurdenPossession(1, 5);
    rules.AdvanceMatch(GetParam().elapsed, true);
    EXPECT_EQ(rules.BurdenCountdownAudible(), GetParam().audible) << rules.BurdenSecondsRemaining();
}

// Pins the threshold from both sides: 4.99 s played leaves 5.01 and is silent, while 5 s played
// leaves exactly 5 and is heard.
INSTANTIATE_TEST_SUITE_P(Remaining, BurdenCountdown,
                         ::testing::Values(AudibleCase{0.0f, false}, AudibleCase{4.99f, false}, AudibleCase{5.0f, true},
                                           AudibleCase{9.5f, true}));

TEST(MatchRulesBurden, ViolationStopsTheStepAndResetsTheBalls) {
    MatchRules rules;
    rules.StartSet();
    // Picked up but not activated, so the rush is still open when the violation comes and the
    // reset has something to end.
    rules.RecordRushPickup(Blue, 0);
    rules.SetBurdenPossession(4, 2);
    rules.AdvanceMatch(4.0f, false);
    // The clock runs out 6 s into this step and the other 9 s are discarded. Only 4 + 6 = 10 s are
    // charged, which gives 1200 - 10 and 180 - 10 below.
    rules.AdvanceMatch(15.0f, false);
    EXPECT_EQ(rules.PendingBallReset(), BallResetReason::BurdenViolation);
    EXPECT_FALSE(rules.BurdenTeam());
    EXPECT_EQ(rules.BurdenSecondsRemaining(), 0.0f);
    EXPECT_EQ(rules.HalfSecondsRemaining(), 1190.0f) << "the rest of the step is not played";
    EXPECT_EQ(rules.SetSecondsRemaining(), 170.0f);
    EXPECT_FALSE(rules.ThrowingAllowed());
    EXPECT_FALSE(rules.HalfClockRunning());
    rules.SetBurdenPossession(4, 2);
    EXPECT_FALSE(rules.BurdenTeam()) << "not reassigned while the reset is pending";

    // The violation is held apart from the ball reset and is handed out once: the first call names
    // the team, the second returns nothing, and the reset is still there to consume.
    EXPECT_EQ(rules.ConsumeBurdenViolation(), Blue);
    EXPECT_FALSE(rules.ConsumeBurdenViolation());
    EXPECT_EQ(rules.ConsumeBallReset(), BallResetReason::BurdenViolation);
    EXPECT_FALSE(rules.OpeningRush());
    for (int ball = 0; ball < 6; ++ball)
        EXPECT_TRUE(rules.GetBallActivation(ball));
    // Consuming the reset reassigns the burden from the last reported possession, with a full
    // clock and no new report.
    EXPECT_EQ(rules.BurdenTeam(), Blue) << "still holding four balls";
    EXPECT_EQ(rules.BurdenSecondsRemaining(), 10.0f);
}

TEST(MatchRulesBurden, ResetBurdenClearsClockAndTeam) {
    MatchRules rules;
    rules.StartSet();
    rules.SetBurdenPossession(0, 6);
    // The second spent on hold costs nothing, so the clock stands at 9 before the reset; the 10
    // afterwards is a real refill.
    rules.PauseBurden(true);
    rules.AdvanceMatch(1.0f, false);
    rules.PauseBurden(false);
    rules.AdvanceMatch(1.0f, false);
    rules.ResetBurden();
    EXPECT_FALSE(rules.BurdenTeam());
    EXPECT_EQ(rules.BurdenSecondsRemaining(), 10.0f);
    // The reset clears the team but not the reported possession, so the 0-6 from before is enough
    // to make Coral burdened again.
    rules.UpdateBurdenAssignment();
    EXPECT_EQ(rules.BurdenTeam(), Coral);
    rules.AdvanceMatch(1.0f, false);
    EXPECT_EQ(rules.BurdenSecondsRemaining(), 9.0f) << "not paused any more";
}

TEST(MatchRulesBurden, PossessionMustFitTheSixBalls) {
    MatchRules rules;
    rules.StartSet();
    const char* message = "Possession must account for no more than the six match balls.";
    // Covers each way to be out of range: a sum of seven from two valid counts, one side above
    // six, and a negative count on either side.
    const int bad[][2] = {{4, 3}, {7, 0}, {0, 7}, {-1, 0}, {0, -1}, {6, 1}};
    // The exception names the "blue" argument for every pair, also where only Coral's number is
    // wrong.
    for (const auto& p : bad)
        ExpectOutOfRange(
            rules, [&p](MatchRules& r) { r.SetBurdenPossession(p[0], p[1]); }, "blue", message);
    EXPECT_NO_THROW(rules.SetBurdenPossession(6, 0));
    EXPECT_NO_THROW(rules.SetBurdenPossession(0, 6));
    EXPECT_NO_THROW(rules.SetBurdenPossession(0, 0));
}

// ---- False starts and line faults ----

TEST(MatchRulesLines, SecondFalseStartOfAHalfEliminates) {
    MatchRules rules;
    EXPECT_FALSE(rules.RecordFalseStart(Blue, 2)) << "first: a warning";
    EXPECT_TRUE(rules.IsActive(Blue, 2));
    EXPECT_EQ(rules.FalseStartWarnings(Blue), 1);
    EXPECT_TRUE(rules.RecordFalseStart(Blue, 4));
    EXPECT_FALSE(rules.IsActive(Blue, 4));
    // The warning belongs to the team, not the athlete, so the one who was warned goes out just as
    // one who was not.
    EXPECT_TRUE(rules.RecordFalseStart(Blue, 2));
    EXPECT_FALSE(rules.RecordFalseStart(Blue, 2)) << "already out";
    // Four calls, four counts: the call for an athlete already out eliminates nobody but still
    // adds to the total.
    EXPECT_EQ(rules.FalseStartWarnings(Blue), 4);
    EXPECT_EQ(rules.FalseStartWarnings(Coral), 0);
    EXPECT_FALSE(rules.RecordFalseStart(Coral, 0)) << "each team has its own warning";

    ASSERT_TRUE(rules.StartSet());
    EXPECT_EQ(rules.ActiveCount(Blue), 4) << "false-start eliminations carry into the set";
    // During play the call does nothing at all, so Coral's count stays at 1 and no elimination
    // follows.
    EXPECT_FALSE(rules.RecordFalseStart(Coral, 1)) << "only before the whistle";
    EXPECT_EQ(rules.FalseStartWarnings(Coral), 1);

    // The way to halftime: the half's clock expires, the reset is consumed, and the set still in
    // play is finished and awarded. Only then can the second half start.
    rules.AdvanceMatch(1200.0f, false);
    rules.ConsumeBallReset();
    KnockOut(rules, Coral);
    rules.AwardSet();
    ASSERT_EQ(rules.Phase(), MatchPhase::Halftime);
    rules.StartSecondHalf();
    EXPECT_EQ(rules.FalseStartWarnings(Blue), 0);
    EXPECT_FALSE(rules.RecordFalseStart(Blue, 0)) << "a new half starts with a warning again";
    EXPECT_TRUE(rules.IsActive(Blue, 0));
}

// The first two flags go to the rules as arguments; the third decides whether the rush is still on
// when they do.
struct FaultCase {
    bool centerContact;
    bool rushRetrieval;
    bool duringRush;
    bool fault;
};

class BoundaryFault : public ::testing::TestWithParam<FaultCase> {};

TEST_P(BoundaryFault, OnlyARushRetrievalOnTheCentreLineIsExcused) {
    const FaultCase c = GetParam();
    MatchRules rules;
    rules.StartSet();
    if (!c.duringRush) {
        // Expiring the half and consuming its reset is a short way to end the rush while leaving
        // athletes who can still be faulted.
        rules.AdvanceMatch(1200.0f, false);
        rules.ConsumeBallReset();
        ASSERT_FALSE(rules.OpeningRush());
    }
    // The question has to come before the recording: once the fault has put the athlete out, the
    // same question would answer false.
    EXPECT_EQ(rules.IsBoundaryFault(Coral, 3, c.centerContact, c.rushRetrieval), c.fault);
    EXPECT_EQ(rules.RecordBoundaryContact(Coral, 3, c.centerContact, c.rushRetrieval), c.fault);
    EXPECT_EQ(rules.IsActive(Coral, 3), !c.fault);
    EXPECT_EQ(rules.Queue(Coral).size(), c.fault ? 1u : 0u);
}

// The contact is excused only with all three conditions together; the other rows drop one or more
// of them, and each is a fault.
INSTANTIATE_TEST_SUITE_P(Contacts, BoundaryFault,
                         ::testing::Values(FaultCase{true, true, true, false}, FaultCase{true, true, false, true},
                                           FaultCase{true, false, true, true}, FaultCase{false, true, true, true},
                                           FaultCase{false, false, true, true}, FaultCase{false, false, false, true}));

TEST(MatchRulesLines, NoFaultOutsidePlayOrForAPlayerAlreadyOut) {
    MatchRules rules;
    EXPECT_FALSE(rules.IsBoundaryFault(Blue, 0, false, false)) << "before the whistle";
    EXPECT_FALSE(rules.RecordBoundaryContact(Blue, 0, false, false));
    rules.StartSet();
    rules.Eliminate(Blue, 0);
    EXPECT_FALSE(rules.IsBoundaryFault(Blue, 0, false, false));
    EXPECT_FALSE(rules.RecordBoundaryContact(Blue, 0, false, false));
    // The queue still holds the one entry from the elimination, so a contact by an athlete who is
    // out does not queue them twice.
    EXPECT_EQ(rules.Queue(Blue).size(), 1u);
}

} // namespace
} // namespace Dodgeball
