// The ladder's two tests against values worked out by hand.
#include "control/Proportions.h"

#include <gtest/gtest.h>

namespace Dodgeball {
namespace {

struct BinomialCase {
    long K, N;
    double P;
};

TEST(Proportions, BinomialTwoSidedAgainstEvenChances) {
    const BinomialCase cases[] = {
        {0, 10, 2.0 / 1024.0},   // both all-or-nothing outcomes
        {10, 10, 2.0 / 1024.0},  //
        {2, 10, 112.0 / 1024.0}, // 2 * (1 + 10 + 45) / 1024
        {5, 10, 1.0},            // the middle
        {60, 100, 0.056887},     // tables of the exact test
        {1060, 2000, 0.0077771}, //
        {0, 0, 1.0},             // nothing to test
    };
    for (const BinomialCase& c : cases)
        EXPECT_NEAR(Proportions::BinomialTwoSidedP(c.K, c.N), c.P, 1e-4 * std::max(c.P, 0.01)) << c.K << "/" << c.N;
}

TEST(Proportions, TwoProportionTest) {
    // 0.6 against 0.4 of 100 each: z = 0.2 / sqrt(0.25 * 0.02) = 2.828.
    EXPECT_NEAR(Proportions::TwoProportionP(60, 100, 40, 100), 0.0046777, 1e-6);
    EXPECT_NEAR(Proportions::TwoProportionP(40, 100, 60, 100), 0.0046777, 1e-6);
    EXPECT_DOUBLE_EQ(Proportions::TwoProportionP(30, 100, 30, 100), 1.0);
    EXPECT_DOUBLE_EQ(Proportions::TwoProportionP(1, 0, 1, 10), 1.0);
}

} // namespace
} // namespace Dodgeball
