// The match length: the half and halftime lengths are configuration, regulation by default, and nothing else
// about the rules changes with them.
#include <gtest/gtest.h>

#include <limits>

#include "RulesTestSupport.h"

namespace Dodgeball {
namespace {

using namespace Testing;

// Drives MatchRules through whole halves with the RulesTestSupport helpers and reads back its
// clocks, phase and timing. Regulation gives a 1200-second half and a 300-second halftime, the
// short match 300 and 60. A timing handed to Configure in mid-match takes effect at ResetMatch,
// and bad timings are refused without changing the rules.
TEST(MatchRulesLength, RegulationIsTheDefault) {
    MatchRules rules;
    EXPECT_EQ(rules.Configuration(), MatchRules::TimingFor(MatchLength::Regulation));
    EXPECT_EQ(rules.HalfSecondsRemaining(), 1200.0f);
    WinLastSetOfHalf(rules, Blue);
    ASSERT_EQ(rules.Phase(), MatchPhase::Halftime);
    EXPECT_EQ(rules.BreakSecondsRemaining(), 300.0f);
}

// Two 5-minute halves with a 1-minute halftime, the same 3-minute sets, burden and timeouts in between.
TEST(MatchRulesLength, AShortMatchEndsAfterTwoFiveMinuteHalves) {
    MatchRules rules(MatchRules::TimingFor(MatchLength::Short));
    EXPECT_EQ(rules.HalfSecondsRemaining(), 300.0f);
    EXPECT_EQ(rules.SetSecondsRemaining(), 180.0f);
    EXPECT_EQ(rules.BurdenSecondsRemaining(), 10.0f);
    float played = 0.0f;

    ASSERT_TRUE(rules.StartSet());
    // One step runs both clocks: 120 seconds leave 180 of the 300-second half and 60 of the
    // 180-second set.
    rules.AdvanceMatch(120.0f, false);
    played += 120.0f;
    EXPECT_FLOAT_EQ(rules.HalfSecondsRemaining(), 180.0f);
    EXPECT_FLOAT_EQ(rules.SetSecondsRemaining(), 60.0f);
    WinSet(rules, Blue);
    ASSERT_EQ(rules.Phase(), MatchPhase::BetweenSets);
    // Read before WinLastSetOfHalf, which runs this remainder off the half clock.
    played += rules.HalfSecondsRemaining();
    WinLastSetOfHalf(rules, Blue);
    ASSERT_EQ(rules.Phase(), MatchPhase::Halftime);
    EXPECT_EQ(rules.BreakSecondsRemaining(), 60.0f);
    rules.AdvanceMatch(59.0f, false);
    EXPECT_EQ(rules.Phase(), MatchPhase::Halftime);

    ASSERT_TRUE(rules.StartSecondHalf());
    EXPECT_EQ(rules.HalfSecondsRemaining(), 300.0f);
    EXPECT_TRUE(rules.TimeoutAvailable(Blue));
    ASSERT_TRUE(rules.StartSet());
    ASSERT_TRUE(rules.RequestTimeout(Blue));
    EXPECT_EQ(rules.BreakSecondsRemaining(), 60.0f); // the timeout is a minute in either length
    ASSERT_TRUE(rules.ResumeTimeout());
    // WinLastSetOfHalf asserts that the next pending reset is HalfExpired, so a reset left from
    // the set start or timeout is taken first.
    rules.ConsumeBallReset();
    played += rules.HalfSecondsRemaining();
    WinLastSetOfHalf(rules, Coral);
    EXPECT_EQ(rules.Phase(), MatchPhase::Complete);
    EXPECT_EQ(rules.MatchWinner(), Blue);
    // 120 + 180 seconds in the first half and 300 in the second.
    EXPECT_FLOAT_EQ(played, 600.0f);
}

TEST(MatchRulesLength, AChangeWaitsForTheNextMatch) {
    MatchRules rules;
    ASSERT_TRUE(rules.StartSet());
    rules.AdvanceMatch(10.0f, false);
    rules.Configure(MatchRules::TimingFor(MatchLength::Short));
    // 1200 - 10: the running half keeps its regulation clock although Configure has already
    // accepted the short timing.
    EXPECT_FLOAT_EQ(rules.HalfSecondsRemaining(), 1190.0f);
    EXPECT_EQ(rules.MatchTiming(), MatchRules::TimingFor(MatchLength::Regulation));
    rules.ResetMatch();
    EXPECT_EQ(rules.HalfSecondsRemaining(), 300.0f);
    EXPECT_EQ(rules.MatchTiming(), MatchRules::TimingFor(MatchLength::Short));
}

TEST(MatchRulesLength, LengthsMustBeFiniteAndAboveZero) {
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    MatchRules rules;
    // The bad value sits in the half length in two cases and in the halftime length in the other
    // two, so both fields are checked.
    for (const MatchRules::Timing bad : {MatchRules::Timing{0.0f, 60.0f}, MatchRules::Timing{300.0f, -1.0f},
                                         MatchRules::Timing{nan, 60.0f}, MatchRules::Timing{300.0f, inf}})
        ExpectOutOfRange(
            rules, [bad](MatchRules& r) { r.Configure(bad); }, "seconds",
            "Half and halftime lengths must be finite and above zero.");
}

} // namespace
} // namespace Dodgeball
