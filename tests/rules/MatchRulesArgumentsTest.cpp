// Every operation that takes a team, player index, ball id or mask checks it before it changes anything.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "RulesTestSupport.h"

namespace Dodgeball {
namespace {

using namespace Testing;

// One row of the table: name labels the failure trace, call runs the operation with a bad
// argument, and param is the parameter name the resulting error has to carry.
struct CheckedCall {
    const char* name;
    std::function<void(MatchRules&)> call;
    const char* param;
};

// Several rows pass more than one bad argument to pin down the order of the checks. Eliminate(two,
// 7) must complain about the team, not the index, and Catch(Blue, 9, two, 0) shows that both teams
// are checked before either index. Swapping checks inside an operation breaks such rows. A new
// operation with a checked argument needs its own row here.
std::vector<CheckedCall> CheckedCalls() {
    // The lambdas are stored and run after this function has returned, so they capture these two
    // locals by value; a reference would dangle.
    const TeamSide two = BadTeam(2);
    // The values 2 and -1 lie just outside the two teams on either side. In the same way indexes
    // and ball ids stop at 5, so 6 and -1 are tried, and a mask has six bits, so 64 is the first
    // value too large.
    const TeamSide minusOne = BadTeam(-1);
    return {
        {"TeamIndex", [=](MatchRules&) { MatchRules::TeamIndex(two); }, "team"},
        {"PlayerIndex", [](MatchRules&) { MatchRules::PlayerIndex(6); }, "playerIndex"},
        {"BallIndex", [](MatchRules&) { MatchRules::BallIndex(-1); }, "ballId"},
        {"ValidateMask", [](MatchRules&) { MatchRules::ValidateMask(64); }, "mask"},
        {"RequestTimeout", [=](MatchRules& r) { r.RequestTimeout(two); }, "team"},
        {"TimeoutAvailable", [=](MatchRules& r) { r.TimeoutAvailable(minusOne); }, "team"},
        {"Score", [=](MatchRules& r) { r.Score(two); }, "team"},
        {"Other", [=](MatchRules&) { MatchRules::Other(two); }, "team"},
        {"IsActive team", [=](MatchRules& r) { r.IsActive(two, 9); }, "team"},
        {"IsActive index", [](MatchRules& r) { r.IsActive(Blue, 6); }, "playerIndex"},
        {"IsActive negative", [](MatchRules& r) { r.IsActive(Coral, -1); }, "playerIndex"},
        {"ActiveCount", [=](MatchRules& r) { r.ActiveCount(two); }, "team"},
        {"ActiveMask", [=](MatchRules& r) { r.ActiveMask(minusOne); }, "team"},
        {"ActiveMaskCount team", [=](MatchRules& r) { r.ActiveMaskCount(two, 64); }, "team"},
        {"ActiveMaskCount mask", [](MatchRules& r) { r.ActiveMaskCount(Blue, -1); }, "mask"},
        {"Queue", [=](MatchRules& r) { r.Queue(two); }, "team"},
        {"Eliminate team", [=](MatchRules& r) { r.Eliminate(two, 7); }, "team"},
        {"Eliminate index", [](MatchRules& r) { r.Eliminate(Blue, 6); }, "playerIndex"},
        {"Catch catcher team", [=](MatchRules& r) { r.Catch(two, 9, Coral, 9); }, "team"},
        {"Catch thrower team before indexes", [=](MatchRules& r) { r.Catch(Blue, 9, two, 0); }, "team"},
        {"Catch catcher index", [](MatchRules& r) { r.Catch(Blue, 6, Coral, 0); }, "playerIndex"},
        {"Catch thrower index", [](MatchRules& r) { r.Catch(Blue, 0, Coral, -1); }, "playerIndex"},
        {"ReturnQueued", [=](MatchRules& r) { r.ReturnQueued(two, 1); }, "team"},
        {"ResolvePlays blue mask", [](MatchRules& r) { r.ResolvePlays(64, 0, nullptr); }, "mask"},
        {"ResolvePlays coral mask", [](MatchRules& r) { r.ResolvePlays(1, -1, nullptr); }, "mask"},
        {"EliminateSimultaneously", [](MatchRules& r) { r.EliminateSimultaneously(0, 128); }, "mask"},
        {"DesignatedTeam", [](MatchRules&) { MatchRules::DesignatedTeam(6); }, "ballId"},
        {"GetBallActivation", [](MatchRules& r) { r.GetBallActivation(-1); }, "ballId"},
        {"RushBallsActivated", [=](MatchRules& r) { r.RushBallsActivated(two); }, "team"},
        {"FalseStartWarnings", [=](MatchRules& r) { r.FalseStartWarnings(minusOne); }, "team"},
        {"CanRetrieveRushBall team", [=](MatchRules& r) { r.CanRetrieveRushBall(two, 9); }, "team"},
        {"CanRetrieveRushBall ball", [](MatchRules& r) { r.CanRetrieveRushBall(Blue, 6); }, "ballId"},
        {"RecordRushPickup team", [=](MatchRules& r) { r.RecordRushPickup(two, 0); }, "team"},
        {"RecordRushPickup ball", [](MatchRules& r) { r.RecordRushPickup(Coral, 6); }, "ballId"},
        {"TryActivateBall team", [=](MatchRules& r) { r.TryActivateBall(two, 0, true); }, "team"},
        {"TryActivateBall ball", [](MatchRules& r) { r.TryActivateBall(Blue, -1, true); }, "ballId"},
        {"RecordThrow", [=](MatchRules& r) { r.RecordThrow(two, true); }, "team"},
        {"RecordFalseStart team", [=](MatchRules& r) { r.RecordFalseStart(two, 0); }, "team"},
        {"RecordFalseStart index", [](MatchRules& r) { r.RecordFalseStart(Blue, 6); }, "playerIndex"},
        {"IsBoundaryFault team", [=](MatchRules& r) { r.IsBoundaryFault(two, 9, false, false); }, "team"},
        {"IsBoundaryFault index", [](MatchRules& r) { r.IsBoundaryFault(Blue, 6, false, false); }, "playerIndex"},
        {"RecordBoundaryContact team", [=](MatchRules& r) { r.RecordBoundaryContact(minusOne, 0, false, false); },
         "team"},
        {"RecordBoundaryContact index", [](MatchRules& r) { r.RecordBoundaryContact(Coral, 6, false, false); },
         "playerIndex"},
    };
}

// A state in which most operations would change something if they did not check first.
MatchRules BusyState(bool playing) {
    MatchRules rules;
    // This comes before StartSet because false starts count only before the whistle. It uses up
    // Blue's warning, so another false start by Blue would eliminate a player.
    rules.RecordFalseStart(Blue, 0);
    if (playing) {
        rules.StartSet();
        rules.AdvanceMatch(20.0f, false);
        // Gives Blue the burden with four balls to one, so the burden state is no longer at its
        // defaults when the bad call arrives.
        rules.SetBurdenPossession(4, 1);
        // Puts out one Blue player and two Coral players, so queues and active counts hold
        // something a faulty call could disturb.
        rules.ResolvePlays(0b100, 0b1010, nullptr);
        // Ball 4 is picked up but not activated, which leaves the opening rush half done.
        rules.RecordRushPickup(Coral, 4);
    }
    return rules;
}

TEST(MatchRulesArguments, EveryCheckNamesItsParameterAndChangesNothing) {
    // Arguments must be checked before the phase is looked at. Otherwise an operation that does
    // nothing before the whistle could ignore a bad argument without reporting it.
    for (bool playing : {false, true}) {
        for (const CheckedCall& c : CheckedCalls()) {
            // All rows fail at the same source position, so the trace has to say which row and
            // phase was running.
            SCOPED_TRACE(std::string(c.name) + (playing ? " while playing" : " before play"));
            // Each row gets a fresh state, so a call that wrongly changed something cannot affect
            // the rows after it.
            MatchRules rules = BusyState(playing);
            ExpectOutOfRange(rules, c.call, c.param);
        }
    }
}

TEST(MatchRulesArguments, ValidValuesPassThroughTheChecks) {
    // The checks return the value they accept, so callers can use the result directly; for a team
    // it is the array index, with Coral as 1.
    EXPECT_EQ(MatchRules::TeamIndex(Coral), 1);
    EXPECT_EQ(MatchRules::PlayerIndex(5), 5);
    EXPECT_EQ(MatchRules::BallIndex(0), 0);
    // With one bit for each of six players, 63 selects the whole team and is the largest valid
    // mask. The empty mask 0 is valid too.
    EXPECT_EQ(MatchRules::ValidateMask(63), 63);
    EXPECT_EQ(MatchRules::ValidateMask(0), 0);
    EXPECT_EQ(MatchRules::ValidateSeconds(0.25f), 0.25f);
}

} // namespace
} // namespace Dodgeball
