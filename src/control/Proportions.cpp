#include "control/Proportions.h"

#include <algorithm>
#include <cmath>

namespace Dodgeball {

double Proportions::BinomialTwoSidedP(long k, long n) {
    if (n <= 0 || k < 0 || k > n) return 1.0;
    // Even chances are symmetric: twice the smaller tail, each term summed from its logarithm.
    const long tail = std::min(k, n - k);
    const double logHalfN = static_cast<double>(n) * std::log(0.5);
    const double logN = std::lgamma(static_cast<double>(n) + 1.0);
    double sum = 0.0;
    for (long i = 0; i <= tail; ++i)
        sum += std::exp(logN - std::lgamma(static_cast<double>(i) + 1.0) -
                        std::lgamma(static_cast<double>(n - i) + 1.0) + logHalfN);
    // The middle term of an even n is counted on both sides.
    if (2 * tail == n) return 1.0;
    return std::min(1.0, 2.0 * sum);
}

double Proportions::TwoProportionP(long k1, long n1, long k2, long n2) {
    if (n1 <= 0 || n2 <= 0) return 1.0;
    const double p1 = static_cast<double>(k1) / static_cast<double>(n1);
    const double p2 = static_cast<double>(k2) / static_cast<double>(n2);
    const double pooled = static_cast<double>(k1 + k2) / static_cast<double>(n1 + n2);
    const double se =
        std::sqrt(pooled * (1.0 - pooled) * (1.0 / static_cast<double>(n1) + 1.0 / static_cast<double>(n2)));
    if (!(se > 0.0)) return p1 == p2 ? 1.0 : 0.0;
    const double z = (p1 - p2) / se;
    return std::erfc(std::abs(z) / std::sqrt(2.0));
}

} // namespace Dodgeball
