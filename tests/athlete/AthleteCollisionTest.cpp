/*
 * Checks the closest-distance functions for line segments against a brute-force search and against
 * cases worked out by hand. ExpectAgrees compares the exact answer with densely sampled point
 * pairs and also swaps the two segments. The random test covers general positions, and the later
 * ones cover parallel, touching and zero-length segments.
 */
#include "athlete/AthleteCollision.h"

#include <gtest/gtest.h>

#include <random>

namespace Dodgeball {
namespace {

// Tries 401 x 401 point pairs. Both loops include n, so the segment ends themselves are sampled.
float DenseDistanceSquared(glm::vec3 p1, glm::vec3 q1, glm::vec3 p2, glm::vec3 q2) {
    float best = 1e30f;
    const int n = 400;
    for (int i = 0; i <= n; ++i) {
        const glm::vec3 a = p1 + (q1 - p1) * (float(i) / n);
        for (int j = 0; j <= n; ++j) {
            const glm::vec3 d = a - (p2 + (q2 - p2) * (float(j) / n));
            best = std::min(best, glm::dot(d, d));
        }
    }
    return best;
}

void ExpectAgrees(glm::vec3 p1, glm::vec3 q1, glm::vec3 p2, glm::vec3 q2) {
    const float exact = AthleteCollision::SegmentDistanceSquared(p1, q1, p2, q2);
    const float dense = DenseDistanceSquared(p1, q1, p2, q2);
    // Dense sampling can only overestimate, and by little at this resolution.
    EXPECT_LE(exact, dense + 1e-5f);
    // Compares distances rather than squares, because the same sampling error grows with distance
    // once squared.
    EXPECT_NEAR(std::sqrt(exact), std::sqrt(dense), 0.01f);
    // The distance must not depend on which segment is named first.
    EXPECT_NEAR(exact, AthleteCollision::SegmentDistanceSquared(p2, q2, p1, q1), 1e-4f);
}

TEST(AthleteCollision, SegmentDistanceAgreesWithDenseSampling) {
    // A fixed seed gives the same segments on each run of a build, so the traced index identifies
    // a failing trial.
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> u(-2.0f, 2.0f);
    for (int i = 0; i < 40; ++i) {
        SCOPED_TRACE(i);
        ExpectAgrees({u(rng), u(rng), u(rng)}, {u(rng), u(rng), u(rng)}, {u(rng), u(rng), u(rng)},
                     {u(rng), u(rng), u(rng)});
    }
}

TEST(AthleteCollision, ParallelAndDegenerateSegments) {
    // Parallel, overlapping and apart.
    ExpectAgrees({0, 0, 0}, {2, 0, 0}, {1, 1, 0}, {3, 1, 0});
    // The segments overlap for x from 1 to 2, so many pairs are equally close and only the gap of
    // 1 remains.
    EXPECT_NEAR(AthleteCollision::SegmentDistanceSquared({0, 0, 0}, {2, 0, 0}, {1, 1, 0}, {3, 1, 0}), 1.0f, 1e-6f);
    ExpectAgrees({0, 0, 0}, {1, 0, 0}, {2, 1, 0}, {3, 1, 0});
    // No overlap here: the nearest ends are (1, 0, 0) and (2, 1, 0), giving 1 + 1 = 2.
    EXPECT_NEAR(AthleteCollision::SegmentDistanceSquared({0, 0, 0}, {1, 0, 0}, {2, 1, 0}, {3, 1, 0}), 2.0f, 1e-6f);
    // Anti-parallel.
    ExpectAgrees({0, 0, 0}, {2, 0, 0}, {3, 0.5f, 0}, {-1, 0.5f, 0});
    // Collinear.
    ExpectAgrees({0, 0, 0}, {1, 0, 0}, {3, 0, 0}, {5, 0, 0});
    // Point against segment, segment against point, point against point.
    ExpectAgrees({1, 1, 1}, {1, 1, 1}, {0, 0, 0}, {2, 0, 0});
    EXPECT_NEAR(AthleteCollision::SegmentDistanceSquared({1, 1, 1}, {1, 1, 1}, {0, 0, 0}, {2, 0, 0}), 2.0f, 1e-6f);
    ExpectAgrees({0, 0, 0}, {2, 0, 0}, {3, 1, 0}, {3, 1, 0});
    // Both lengths are zero, so dividing by a squared length would give no number; the answer is 2
    // squared.
    EXPECT_FLOAT_EQ(AthleteCollision::SegmentDistanceSquared({1, 2, 3}, {1, 2, 3}, {1, 2, 5}, {1, 2, 5}), 4.0f);
    // Crossing segments touch.
    EXPECT_NEAR(AthleteCollision::SegmentDistanceSquared({-1, 0, 0}, {1, 0, 0}, {0, -1, 0}, {0, 1, 0}), 0.0f, 1e-9f);
}

TEST(AthleteCollision, ClosestOnSegment) {
    // The projection falls at 2 / 4 = 0.5 of the segment. The next two fall at -1.5 and 4.5 and
    // are clamped to the ends.
    EXPECT_EQ(AthleteCollision::ClosestOnSegment({0, 0, 0}, {2, 0, 0}, {1, 5, 0}), glm::vec3(1, 0, 0));
    EXPECT_EQ(AthleteCollision::ClosestOnSegment({0, 0, 0}, {2, 0, 0}, {-3, 1, 0}), glm::vec3(0, 0, 0));
    EXPECT_EQ(AthleteCollision::ClosestOnSegment({0, 0, 0}, {2, 0, 0}, {9, 1, 0}), glm::vec3(2, 0, 0));
    // A zero-length segment returns its own point.
    EXPECT_EQ(AthleteCollision::ClosestOnSegment({1, 1, 1}, {1, 1, 1}, {9, 1, 0}), glm::vec3(1, 1, 1));
}

} // namespace
} // namespace Dodgeball
