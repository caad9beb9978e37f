#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/Errors.h"
#include "rules/MatchRules.h"

namespace Dodgeball::Testing {

constexpr TeamSide Blue = TeamSide::Blue;
constexpr TeamSide Coral = TeamSide::Coral;

// A team value outside 0..1, as a careless cast from an int would give.
inline TeamSide BadTeam(int value) {
    return static_cast<TeamSide>(value);
}

// Runs call on rules and expects ArgumentOutOfRange with the given parameter and message, and no change at all.
template <class Call>
void ExpectOutOfRange(MatchRules& rules, Call call, const std::string& param,
                      const std::string& message = DefaultOutOfRangeMessage) {
    const MatchRules before = rules;
    try {
        call(rules);
        ADD_FAILURE() << "expected ArgumentOutOfRange naming " << param;
    } catch (const ArgumentOutOfRange& e) {
        EXPECT_EQ(e.ParamName(), param);
        EXPECT_EQ(std::string(e.what()), message);
    }
    EXPECT_TRUE(rules == before) << "a rejected call changed the rules (" << param << ")";
}

// Puts every player of team out in one batch, the usual way a set is decided.
inline void KnockOut(MatchRules& rules, TeamSide team) {
    const int mask = rules.ActiveMask(team);
    if (team == TeamSide::Blue)
        rules.ResolvePlays(mask, 0, nullptr);
    else
        rules.ResolvePlays(0, mask, nullptr);
}

// Starts a set if needed, puts the loser out and awards the set to winner.
inline void WinSet(MatchRules& rules, TeamSide winner) {
    if (rules.Phase() != MatchPhase::Playing) {
        ASSERT_TRUE(rules.StartSet());
    }
    KnockOut(rules, MatchRules::Other(winner));
    ASSERT_TRUE(rules.AwardSet());
}

// Plays a set until the half clock runs out, then awards it to winner (ends the half).
inline void WinLastSetOfHalf(MatchRules& rules, TeamSide winner) {
    if (rules.Phase() != MatchPhase::Playing) {
        ASSERT_TRUE(rules.StartSet());
    }
    rules.AdvanceMatch(rules.HalfSecondsRemaining() + 1.0f, false);
    ASSERT_EQ(rules.PendingBallReset(), BallResetReason::HalfExpired);
    rules.ConsumeBallReset();
    WinSet(rules, winner);
}

} // namespace Dodgeball::Testing
