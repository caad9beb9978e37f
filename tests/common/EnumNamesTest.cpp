/*
 * Pins the text that ToString gives for three enums, one literal per listed enumerator, and the
 * fallback text for numbers that match none of them.
 */
#include "common/EnumNames.h"

#include <gtest/gtest.h>

namespace Dodgeball {
namespace {

// The records, the page state and the logs print these names; a renamed enumerator must not change them.
TEST(EnumNamesTest, EveryEnumeratorPrintsItsOwnName) {
    EXPECT_EQ("MainMenu", ToString(SessionPhase::MainMenu));
    EXPECT_EQ("Match", ToString(SessionPhase::Match));
    EXPECT_EQ("Tutorial", ToString(SessionPhase::Tutorial));
    EXPECT_EQ("Results", ToString(SessionPhase::Results));
    EXPECT_EQ("Ready", ToString(MatchPhase::Ready));
    EXPECT_EQ("Playing", ToString(MatchPhase::Playing));
    EXPECT_EQ("BetweenSets", ToString(MatchPhase::BetweenSets));
    EXPECT_EQ("Halftime", ToString(MatchPhase::Halftime));
    EXPECT_EQ("Timeout", ToString(MatchPhase::Timeout));
    EXPECT_EQ("Complete", ToString(MatchPhase::Complete));
    EXPECT_EQ("Easy", ToString(GameDifficulty::Easy));
    EXPECT_EQ("Normal", ToString(GameDifficulty::Normal));
    EXPECT_EQ("Hard", ToString(GameDifficulty::Hard));
}

TEST(EnumNamesTest, AValueOutsideTheEnumIsUnknown) {
    // The cast builds values no enumerator has, so ToString must end in a fallback.
    EXPECT_EQ("Unknown", ToString(static_cast<SessionPhase>(9)));
    EXPECT_EQ("Unknown", ToString(static_cast<MatchPhase>(-1)));
    // Three difficulties are listed above, so counting from zero 3 is the first value past them,
    // where an off-by-one bound would show.
    EXPECT_EQ("Unknown", ToString(static_cast<GameDifficulty>(3)));
}

} // namespace
} // namespace Dodgeball
