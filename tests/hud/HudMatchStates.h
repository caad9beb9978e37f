#pragma once
// Real rules driven into the states the HUD shows, through the rules' own operations only.
#include "rules/MatchRules.h"

#include <gtest/gtest.h>

namespace Dodgeball::HudMatchStates {

inline void Playing(MatchRules& rules) {
    rules.ResetMatch();
    ASSERT_TRUE(rules.StartSet());
    ASSERT_EQ(rules.Phase(), MatchPhase::Playing);
}

// Every player of the loser out, then the set awarded.
inline void WinSet(MatchRules& rules, TeamSide winner) {
    const TeamSide loser = OtherTeam(winner);
    for (int i = 0; i < MatchRules::TeamSize; ++i)
        rules.Eliminate(loser, i);
    ASSERT_TRUE(rules.AwardSet());
}

inline void BetweenSets(MatchRules& rules, TeamSide setWinner) {
    Playing(rules);
    WinSet(rules, setWinner);
    ASSERT_EQ(rules.Phase(), MatchPhase::BetweenSets);
}

inline void Halftime(MatchRules& rules) {
    Playing(rules);
    rules.FinishHalf();
    ASSERT_EQ(rules.Phase(), MatchPhase::Halftime);
}

inline void Timeout(MatchRules& rules) {
    Playing(rules);
    ASSERT_TRUE(rules.RequestTimeout(TeamSide::Blue));
    ASSERT_EQ(rules.Phase(), MatchPhase::Timeout);
}

// Back in play after Blue's timeout: the official stoppage resets the balls, and Blue has none left.
inline void ResetPendingAfterTimeout(MatchRules& rules) {
    Timeout(rules);
    ASSERT_TRUE(rules.ResumeTimeout());
    ASSERT_TRUE(rules.BallResetPending());
}

// The second half level, so one more set decides: the tiebreak announced between sets.
inline void TiebreakAnnounced(MatchRules& rules) {
    Halftime(rules);
    ASSERT_TRUE(rules.StartSecondHalf());
    ASSERT_TRUE(rules.StartSet());
    rules.FinishHalf();
    ASSERT_TRUE(rules.IsTieBreak());
    ASSERT_EQ(rules.Phase(), MatchPhase::BetweenSets);
}

inline void CompleteWonBy(MatchRules& rules, TeamSide winner) {
    TiebreakAnnounced(rules);
    ASSERT_TRUE(rules.StartSet());
    WinSet(rules, winner);
    ASSERT_EQ(rules.Phase(), MatchPhase::Complete);
    ASSERT_EQ(rules.MatchWinner(), winner);
}

// Playing, with the burden on a team and the given whole burden time elapsed.
inline void Burden(MatchRules& rules, TeamSide team, float elapsedSeconds) {
    Playing(rules);
    if (team == TeamSide::Blue)
        rules.SetBurdenPossession(4, 0);
    else
        rules.SetBurdenPossession(0, 4);
    ASSERT_EQ(rules.BurdenTeam(), team);
    rules.AdvanceMatch(elapsedSeconds, true);
    // The whole ten seconds forfeit the balls: the burden is gone and a reset pending.
    if (elapsedSeconds < MatchRules::BurdenDurationSeconds) {
        ASSERT_EQ(rules.BurdenTeam(), team);
    }
}

} // namespace Dodgeball::HudMatchStates
