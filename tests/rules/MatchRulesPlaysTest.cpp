// Eliminations, catches, batches of plays, washes and the return queues.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

#include "RulesTestSupport.h"

namespace Dodgeball {
namespace {

using namespace Testing;
using ::testing::ElementsAre;

// Returns a copy of the queue as it is now. Queue itself gives a reference that follows later
// changes.
std::vector<int> QueueOf(const MatchRules& rules, TeamSide team) {
    return rules.Queue(team);
}

// Leaves only the players of keepMask on court for team, putting the others out in ascending order.
void KeepOnly(MatchRules& rules, TeamSide team, int keepMask) {
    // Bit i stands for player i. A keepMask of 0b001000 keeps player 3 and queues 0, 1, 2, 4 and
    // 5, so player 0 is the first to return. Tests below rely on that order.
    for (int i = 0; i < 6; ++i)
        if (!(keepMask & (1 << i))) rules.Eliminate(team, i);
}

TEST(MatchRulesPlays, EliminateQueuesThePlayerOnce) {
    MatchRules rules;
    rules.StartSet();
    EXPECT_TRUE(rules.Eliminate(Blue, 3));
    EXPECT_FALSE(rules.IsActive(Blue, 3));
    EXPECT_EQ(rules.ActiveCount(Blue), 5);
    // All six bits with bit 3 cleared. The count on the next line looks only at players 0 to 3 and
    // finds three of them on court.
    EXPECT_EQ(rules.ActiveMask(Blue), 0b110111);
    EXPECT_EQ(rules.ActiveMaskCount(Blue, 0b001111), 3);
    EXPECT_THAT(QueueOf(rules, Blue), ElementsAre(3));

    const MatchRules before = rules;
    // A second entry for the same player would let one player use up two returns, so the repeat is
    // refused and nothing is added.
    EXPECT_FALSE(rules.Eliminate(Blue, 3));
    EXPECT_TRUE(rules == before) << "an inactive player's queue entry is untouched";
}

TEST(MatchRulesPlays, QueueViewFollowsTheQueue) {
    MatchRules rules;
    // The reference is taken while the queue is empty and still shows both later eliminations.
    // Their order is 5 and then 1, since single calls queue players in call order and not by
    // number.
    const std::vector<int>& blueQueue = rules.Queue(Blue);
    rules.Eliminate(Blue, 5);
    rules.Eliminate(Blue, 1);
    EXPECT_THAT(blueQueue, ElementsAre(5, 1));
    EXPECT_TRUE(rules.Queue(Coral).empty());
}

TEST(MatchRulesPlays, OneBatchQueuesItsPlayersInAscendingOrderAfterEarlierOnes) {
    MatchRules rules;
    rules.StartSet();
    PlayResolution r = rules.ResolvePlays(0b000101, 0, nullptr);
    EXPECT_FALSE(r.IsWash());
    EXPECT_EQ(r.BlueEliminatedMask(), 0b000101);
    EXPECT_THAT(QueueOf(rules, Blue), ElementsAre(0, 2));

    // The mask names players 0, 4 and 5. Only 4 and 5 are new, and they join behind 0 and 2, who
    // have waited longer.
    r = rules.ResolvePlays(0b110001, 0b000010, nullptr);
    EXPECT_EQ(r.BlueEliminatedMask(), 0b110000) << "player 0 was already out and is dropped";
    EXPECT_EQ(r.CoralEliminatedMask(), 0b000010);
    EXPECT_THAT(QueueOf(rules, Blue), ElementsAre(0, 2, 4, 5));
    EXPECT_THAT(QueueOf(rules, Coral), ElementsAre(1));
}

TEST(MatchRulesPlays, CatchPutsTheThrowerOutAndBringsTheOldestQueuedBack) {
    MatchRules rules;
    rules.StartSet();
    rules.Eliminate(Blue, 3);
    rules.Eliminate(Blue, 1);
    // The arguments are the ball, the catching team and player, then the throwing team and player.
    // Here Blue 0 catches ball 2 thrown by Coral 4.
    const std::vector<CatchObservation> catches{CatchObservation(2, Blue, 0, Coral, 4)};
    const PlayResolution r = rules.ResolvePlays(0, 0, &catches);
    // The expected values are the wash flag, the Blue and Coral eliminations, the Blue and Coral
    // returns, and the balls whose catches counted. Blue 3 was put out before Blue 1, so bit 3 is
    // the one returned, and ball 2 gives 0b000100.
    EXPECT_EQ(r, PlayResolution(false, 0, 0b010000, 0b001000, 0, 0b000100));
    EXPECT_THAT(QueueOf(rules, Blue), ElementsAre(1));
    EXPECT_THAT(QueueOf(rules, Coral), ElementsAre(4));
    EXPECT_TRUE(rules.IsActive(Blue, 3));
}

// Returns come from the players who were waiting before the batch. Nobody was, so the catch puts
// Coral 2 out and counts for ball 0 but brings no one back, even though Blue 4 is in the queue
// afterwards.
TEST(MatchRulesPlays, CatchNeverReturnsAPlayerHitInTheSameBatch) {
    MatchRules rules;
    rules.StartSet();
    const std::vector<CatchObservation> catches{CatchObservation(0, Blue, 1, Coral, 2)};
    const PlayResolution r = rules.ResolvePlays(0b010000, 0, &catches);
    EXPECT_EQ(r, PlayResolution(false, 0b010000, 0b000100, 0, 0, 0b000001));
    EXPECT_THAT(QueueOf(rules, Blue), ElementsAre(4));
}

// Blue 0 is hit and also catches ball 4. The catch counts because Blue 0 was on court when the
// batch began, so Blue 5 returns while Blue 0 goes into the queue.
TEST(MatchRulesPlays, CatcherHitInTheSameBatchStillCatches) {
    MatchRules rules;
    rules.StartSet();
    rules.Eliminate(Blue, 5);
    const std::vector<CatchObservation> catches{CatchObservation(4, Blue, 0, Coral, 3)};
    const PlayResolution r = rules.ResolvePlays(0b000001, 0b001000, &catches);
    EXPECT_EQ(r, PlayResolution(false, 0b000001, 0b001000, 0b100000, 0, 0b010000))
        << "a thrower both hit and caught goes out once";
    EXPECT_THAT(QueueOf(rules, Blue), ElementsAre(0));
    EXPECT_THAT(QueueOf(rules, Coral), ElementsAre(3));
}

// Both teams have a player waiting, so a catch counted by mistake would show up as a return.
// Neither ball appears in the result, and the queues stay as they were.
TEST(MatchRulesPlays, CatchesThatDoNotCountAreIgnoredEntirely) {
    MatchRules rules;
    rules.StartSet();
    rules.Eliminate(Blue, 2);
    rules.Eliminate(Coral, 0);
    const MatchRules before = rules;
    const std::vector<CatchObservation> catches{
        CatchObservation(1, Blue, 2, Coral, 1),  // inactive catcher
        CatchObservation(3, Coral, 1, Coral, 2), // teammates
    };
    const PlayResolution r = rules.ResolvePlays(0, 0, &catches);
    EXPECT_EQ(r, PlayResolution(false, 0, 0, 0, 0, 0));
    EXPECT_TRUE(rules == before);
}

TEST(MatchRulesPlays, EachCountedCatchReturnsAtMostOneWaitingPlayer) {
    MatchRules rules;
    rules.StartSet();
    rules.Eliminate(Coral, 4);
    const std::vector<CatchObservation> catches{CatchObservation(0, Coral, 0, Blue, 0),
                                                CatchObservation(1, Coral, 1, Blue, 1)};
    const PlayResolution r = rules.ResolvePlays(0, 0, &catches);
    // Both throwers go out and both balls count, but only Coral 4 was waiting. The second catch
    // finds an empty queue and returns nobody.
    EXPECT_EQ(r, PlayResolution(false, 0b11, 0, 0, 0b010000, 0b11));
    EXPECT_TRUE(rules.Queue(Coral).empty());
    EXPECT_EQ(rules.ActiveCount(Coral), 6);
}

TEST(MatchRulesPlays, LastPlayersHitTogetherIsAWash) {
    MatchRules rules;
    rules.StartSet();
    KeepOnly(rules, Blue, 0b000010);
    KeepOnly(rules, Coral, 0b100000);
    const MatchRules before = rules;
    // Blue 1 and Coral 5 are the last players on court. Since both teams would be emptied, the
    // result carries only the wash flag and its masks stay 0 despite the hits.
    EXPECT_EQ(rules.ResolvePlays(0b000010, 0b100000, nullptr), PlayResolution(true, 0, 0, 0, 0, 0));
    EXPECT_TRUE(rules == before) << "a wash changes nothing";
    EXPECT_TRUE(rules.EliminateSimultaneously(0b000010, 0b100000));
    EXPECT_FALSE(rules.EliminateSimultaneously(0b000001, 0)) << "player 0 is already out: nothing to wash";
    EXPECT_TRUE(rules == before);
}

TEST(MatchRulesPlays, WashAcceptsNoCatch) {
    MatchRules rules;
    rules.StartSet();
    const MatchRules before = rules;
    // Everyone is hit at once; Blue's catch cannot bring anyone back because nobody was waiting.
    const std::vector<CatchObservation> catches{CatchObservation(2, Blue, 0, Coral, 0)};
    // 63 sets all six bits for both teams. The catch is dropped along with the hits, so even its
    // ball is missing from the result.
    EXPECT_EQ(rules.ResolvePlays(63, 63, &catches), PlayResolution(true, 0, 0, 0, 0, 0));
    EXPECT_TRUE(rules == before);
}

TEST(MatchRulesPlays, ACatchOfTheLastPlayerPreventsTheWash) {
    MatchRules rules;
    rules.StartSet();
    KeepOnly(rules, Blue, 0b001000);
    KeepOnly(rules, Coral, 0b000100);
    // KeepOnly queued Blue player 0 first, so the catch below has to return player 0.
    ASSERT_EQ(rules.Queue(Blue).front(), 0);
    // Blue's last player is hit and, in the same step, catches Coral's last player's throw.
    const std::vector<CatchObservation> catches{CatchObservation(5, Blue, 3, Coral, 2)};
    // Blue 3 goes out and Blue 0 comes in, which leaves Blue with one player and Coral with none.
    // Only one team is empty after the return, so the batch stands and Blue wins the set.
    const PlayResolution r = rules.ResolvePlays(0b001000, 0b000100, &catches);
    EXPECT_FALSE(r.IsWash());
    EXPECT_EQ(r, PlayResolution(false, 0b001000, 0b000100, 0b000001, 0, 0b100000));
    EXPECT_EQ(rules.ActiveMask(Blue), 0b000001);
    EXPECT_EQ(rules.ActiveCount(Coral), 0);
    EXPECT_EQ(rules.SetWinner(), Blue);
    EXPECT_TRUE(rules.AwardSet());
}

// Putting out Coral's last player as well would leave both teams empty and take away the winner. A
// batch answers this with a wash, while a single elimination and a boundary contact return false.
TEST(MatchRulesPlays, TheLastTeamOnCourtCannotBeEmptiedAfterTheOtherIsOut) {
    MatchRules rules;
    rules.StartSet();
    KnockOut(rules, Blue);
    KeepOnly(rules, Coral, 0b000001);
    ASSERT_EQ(rules.SetWinner(), Coral);
    const MatchRules before = rules;
    EXPECT_TRUE(rules.ResolvePlays(0, 0b000001, nullptr).IsWash());
    EXPECT_FALSE(rules.Eliminate(Coral, 0));
    EXPECT_FALSE(rules.RecordBoundaryContact(Coral, 0, false, false));
    EXPECT_TRUE(rules == before);
    EXPECT_EQ(rules.SetWinner(), Coral);
    EXPECT_TRUE(rules.AwardSet());
}

TEST(MatchRulesPlays, ImmediateCatch) {
    MatchRules rules;
    rules.StartSet();
    rules.Eliminate(Coral, 2);
    rules.Eliminate(Coral, 0);
    // Coral 2 went out before Coral 0, so the first catch returns player 2 and leaves 0 waiting.
    EXPECT_TRUE(rules.Catch(Coral, 5, Blue, 1));
    EXPECT_FALSE(rules.IsActive(Blue, 1));
    EXPECT_TRUE(rules.IsActive(Coral, 2));
    EXPECT_THAT(QueueOf(rules, Coral), ElementsAre(0));

    // Blue 1 is already queued and must not be queued twice, yet the catch still brings back Coral
    // 0.
    EXPECT_TRUE(rules.Catch(Coral, 5, Blue, 1)) << "an inactive thrower stays out; the catch still returns";
    EXPECT_TRUE(rules.Queue(Coral).empty());
    EXPECT_THAT(QueueOf(rules, Blue), ElementsAre(1));

    const MatchRules before = rules;
    EXPECT_FALSE(rules.Catch(Blue, 0, Blue, 2)) << "teammates";
    EXPECT_FALSE(rules.Catch(Blue, 1, Coral, 3)) << "inactive catcher";
    EXPECT_TRUE(rules == before);
}

TEST(MatchRulesPlays, ReturnQueuedBringsBackTheOldestAndNeverMoreThanWaiting) {
    MatchRules rules;
    rules.StartSet();
    rules.Eliminate(Blue, 4);
    rules.Eliminate(Blue, 0);
    rules.Eliminate(Blue, 2);
    // The result is a mask of the players brought back: the two longest waiting are 4 and 0,
    // giving 0b010001. Asking for more than are waiting returns those there are, and an empty
    // queue or a negative count gives 0 without an exception.
    EXPECT_EQ(rules.ReturnQueued(Blue, 2), 0b010001);
    EXPECT_THAT(QueueOf(rules, Blue), ElementsAre(2));
    EXPECT_EQ(rules.ReturnQueued(Blue, 5), 0b000100);
    EXPECT_EQ(rules.ReturnQueued(Blue, 1), 0);
    EXPECT_EQ(rules.ReturnQueued(Blue, -3), 0);
    EXPECT_EQ(rules.ActiveCount(Blue), 6);
}

TEST(MatchRulesPlays, DuplicateBallInOneBatchIsRejectedBeforeAnyChange) {
    MatchRules rules;
    rules.StartSet();
    rules.Eliminate(Blue, 1);
    const MatchRules before = rules;
    // Ball 3 is in the first and last entries with ball 1 between them, so comparing neighbours
    // would not find the repeat. All entries must be checked before any is applied, or the first
    // catch would already have returned Blue 1.
    const std::vector<CatchObservation> catches{CatchObservation(3, Blue, 0, Coral, 1),
                                                CatchObservation(1, Coral, 2, Blue, 3),
                                                CatchObservation(3, Blue, 2, Coral, 4)};
    try {
        rules.ResolvePlays(0b1, 0b10, &catches);
        ADD_FAILURE() << "expected ArgumentError";
    } catch (const ArgumentError& e) {
        EXPECT_EQ(e.ParamName(), "catches");
        EXPECT_STREQ(e.what(), "One ball cannot complete multiple catches in the same observation batch.");
    }
    EXPECT_TRUE(rules == before);
}

// bad is a catch with at least one field out of range, and param is the name of the parameter that
// the exception must report.
struct BadCatchCase {
    CatchObservation bad;
    const char* param;
};

class ResolvePlaysBadCatch : public ::testing::TestWithParam<BadCatchCase> {};

TEST_P(ResolvePlaysBadCatch, FieldIsCheckedBeforeAnyChange) {
    MatchRules rules;
    rules.StartSet();
    // The valid catch comes first, so code that applied catches while checking them would already
    // have changed the state on reaching the bad one. It uses ball 0, which no bad case repeats,
    // so the duplicate check cannot interfere.
    const std::vector<CatchObservation> catches{CatchObservation(0, Blue, 0, Coral, 0), GetParam().bad};
    ExpectOutOfRange(
        rules, [&](MatchRules& r) { r.ResolvePlays(0b1, 0, &catches); }, GetParam().param);
}

// Ball ids and player indexes run from 0 to 5. In the last case the catcher's index and the
// thrower's team are both wrong, and the team is reported, so both teams are checked before either
// index.
INSTANTIATE_TEST_SUITE_P(Fields, ResolvePlaysBadCatch,
                         ::testing::Values(BadCatchCase{CatchObservation(6, Blue, 0, Coral, 0), "ballId"},
                                           BadCatchCase{CatchObservation(-1, Blue, 0, Coral, 0), "ballId"},
                                           BadCatchCase{CatchObservation(1, BadTeam(2), 0, Coral, 0), "team"},
                                           BadCatchCase{CatchObservation(1, Blue, 0, BadTeam(-1), 0), "team"},
                                           BadCatchCase{CatchObservation(1, Blue, 6, Coral, 0), "playerIndex"},
                                           BadCatchCase{CatchObservation(1, Blue, 0, Coral, -1), "playerIndex"},
                                           // The ball id is checked first, then the teams, then the indexes.
                                           BadCatchCase{CatchObservation(9, BadTeam(5), 9, BadTeam(5), 9), "ballId"},
                                           BadCatchCase{CatchObservation(1, Blue, 9, BadTeam(5), 9), "team"}));

TEST(MatchRulesPlays, MasksOutsideSixBitsAreRejected) {
    MatchRules rules;
    rules.StartSet();
    // 64 is the first bit beyond the six players, -1 sets every bit, and 1000 is simply too large.
    // The largest valid mask is 63.
    for (int mask : {64, -1, 1000}) {
        ExpectOutOfRange(
            rules, [mask](MatchRules& r) { r.ResolvePlays(mask, 0, nullptr); }, "mask");
        ExpectOutOfRange(
            rules, [mask](MatchRules& r) { r.ResolvePlays(0, mask, nullptr); }, "mask");
        ExpectOutOfRange(
            rules, [mask](MatchRules& r) { r.EliminateSimultaneously(mask, 0); }, "mask");
        ExpectOutOfRange(
            rules, [mask](MatchRules& r) { r.ActiveMaskCount(Blue, mask); }, "mask");
    }
    // This empties Blue while Coral keeps all its players, so the call is an ordinary batch and
    // not a wash.
    EXPECT_NO_THROW(rules.ResolvePlays(63, 0, nullptr));
}

// Possession stays at 3 each, so only the player counts decide. It goes from 6 v 6 to 6 v 5, which
// puts the burden on Blue, then to 4 v 5, which moves it to Coral. Eliminations and returns both
// update it without another SetBurdenPossession call.
TEST(MatchRulesPlays, EliminationsReassignTheBurden) {
    MatchRules rules;
    rules.StartSet();
    rules.SetBurdenPossession(3, 3);
    ASSERT_FALSE(rules.BurdenTeam()) << "all level: nobody";
    rules.ResolvePlays(0, 0b1, nullptr);
    EXPECT_EQ(rules.BurdenTeam(), Blue) << "more players on court";
    rules.ResolvePlays(0b11, 0, nullptr);
    EXPECT_EQ(rules.BurdenTeam(), Coral);
    rules.ReturnQueued(Blue, 1);
    EXPECT_FALSE(rules.BurdenTeam()) << "5 v 5 again";
}

} // namespace
} // namespace Dodgeball
