#pragma once
// Proportions: the two tests the difficulty ladder is judged by.
namespace Dodgeball {

struct Proportions {
    Proportions() = delete;
    // Two-sided exact binomial p of k successes in n trials against even chances (1 when n is 0).
    static double BinomialTwoSidedP(long k, long n);
    // Two-sided p that two shares k1/n1 and k2/n2 are equal (pooled two-proportion z test; 1 when undefined).
    static double TwoProportionP(long k1, long n1, long k2, long n2);
};

} // namespace Dodgeball
