#include "feedback/MatchFeedback.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace Dodgeball;

namespace {

constexpr double Pi = 3.14159265358979323846;
using Recipe = MatchFeedback::ClipRecipe;

std::vector<float> Samples(const Recipe& recipe, std::uint64_t seed = 99) {
    Random random(seed);
    const auto clip = MatchFeedback::Tone(random, recipe);
    return {clip->Data().begin(), clip->Data().end()};
}

int ZeroCrossings(const std::vector<float>& s, size_t from, size_t to) {
    int count = 0;
    for (size_t i = from + 1; i < to; ++i)
        if ((s[i - 1] < 0) != (s[i] < 0)) ++count;
    return count;
}

} // namespace

TEST(MatchFeedbackClips, TheEightRecipesHaveTheirSampleCounts) {
    struct Expected {
        const char* Name;
        int Samples;
        bool Loop;
    };
    // ceil(duration x 22050); 0.14 s and 0.42 s are whole sample counts and must not gain one to rounding.
    const Expected expected[] = {{"Throw air", 4190, false},   {"Catch pop", 3087, false},
                                 {"Foam impact", 4410, false}, {"Rubber bounce", 3087, false},
                                 {"Dodge air", 3308, false},   {"Point chime", 9261, false},
                                 {"Court step", 1213, false},  {"Arena murmur", 66150, true}};
    Random random(MatchFeedback::RandomSeed);
    for (size_t i = 0; i < 8; ++i) {
        const Recipe& recipe = MatchFeedback::Recipes()[i];
        EXPECT_STREQ(recipe.Name, expected[i].Name);
        EXPECT_EQ(recipe.Loop, expected[i].Loop);
        const auto clip = MatchFeedback::Tone(random, recipe);
        EXPECT_EQ(clip->Name(), expected[i].Name);
        EXPECT_EQ(clip->Samples(), expected[i].Samples) << recipe.Name;
        EXPECT_EQ(clip->Frequency(), 22050);
        EXPECT_EQ(clip->Channels(), 1);
    }
}

TEST(MatchFeedbackClips, OneShotsStartSilentAndTheEnvelopeBoundsEverySample) {
    for (const Recipe& recipe : MatchFeedback::Recipes()) {
        const auto s = Samples(recipe);
        const int n = static_cast<int>(s.size());
        if (!recipe.Loop) {
            EXPECT_EQ(s[0], 0.0f) << recipe.Name;
        }
        float peak = 0.0f;
        for (int k = 0; k < n; ++k) {
            const double bound = MatchFeedback::Envelope(k, n, recipe.Loop) * 0.7;
            ASSERT_LE(std::fabs(s[k]), bound + 1e-6) << recipe.Name << " sample " << k;
            peak = std::max(peak, std::fabs(s[k]));
        }
        EXPECT_GT(peak, 0.05f) << recipe.Name; // and the clip is not silent
    }
}

TEST(MatchFeedbackClips, EnvelopeShapes) {
    int n = 1100;
    EXPECT_DOUBLE_EQ(MatchFeedback::Envelope(0, n, false), 0.0);
    EXPECT_NEAR(MatchFeedback::Envelope(10, n, false), std::pow(1 - 10.0 / n, 2.6) * 0.5, 1e-12); // in the attack
    EXPECT_NEAR(MatchFeedback::Envelope(20, n, false), std::pow(1 - 20.0 / n, 2.6), 1e-12);       // attack done
    EXPECT_NEAR(MatchFeedback::Envelope(550, n, false), std::pow(0.5, 2.6), 1e-12);
    n = 1200;
    EXPECT_DOUBLE_EQ(MatchFeedback::Envelope(0, n, true), 0.7);
    EXPECT_NEAR(MatchFeedback::Envelope(n / 12, n, true), 0.85, 1e-9); // the top of the first of three swells
    EXPECT_NEAR(MatchFeedback::Envelope(n / 4, n, true), 0.55, 1e-9);  // the bottom of the second
}

TEST(MatchFeedbackClips, APureToneIsALinearSweepWithThePhaseAdvancedFirst) {
    const Recipe sweep{"Sweep", 0.2, 750, 130, 0.0, false};
    const auto s = Samples(sweep);
    const int n = static_cast<int>(s.size());
    for (int k = 0; k < n; k += 37) {
        // Sum of the first k+1 phase steps, in closed form.
        const double phase = 2 * Pi / 22050 * ((k + 1) * 750.0 + (130.0 - 750.0) / n * k * (k + 1) / 2.0);
        const double expected = std::sin(phase) * MatchFeedback::Envelope(k, n, false) * 0.7;
        EXPECT_NEAR(s[k], expected, 1e-5) << k;
    }
    // Falling pitch: the first tenth crosses zero far more often than the last tenth.
    const int early = ZeroCrossings(s, 0, n / 10);
    const int late = ZeroCrossings(s, n - n / 10, n);
    EXPECT_NEAR(early, 2 * 0.1 * 0.2 * (750 - 31), 3); // about 2 x mean frequency x span
    EXPECT_NEAR(late, 2 * 0.1 * 0.2 * (130 + 31), 3);
}

TEST(MatchFeedbackClips, TheNoiseShareMixesToneAndLowPassedNoiseLinearly) {
    const Recipe tone{"Tone", 0.1, 400, 200, 0.0, false};
    const Recipe noise{"Noise", 0.1, 400, 200, 1.0, false};
    const Recipe mix{"Mix", 0.1, 400, 200, 0.42, false};
    const auto t = Samples(tone), z = Samples(noise), m = Samples(mix);
    for (size_t k = 0; k < m.size(); ++k)
        EXPECT_NEAR(m[k], 0.58f * t[k] + 0.42f * z[k], 1e-6) << k;
    // Pure noise does not depend on the sweep at all, only on the generator.
    EXPECT_EQ(z, Samples(Recipe{"Other", 0.1, 1000, 50, 1.0, false}));
    EXPECT_NE(z, Samples(noise, 100));
    // The one-pole low-pass: neighbouring noise samples are strongly correlated (white noise would give ~0).
    const auto w = Samples(Recipe{"Long noise", 2.0, 100, 100, 1.0, true});
    double product = 0, power = 0;
    for (size_t k = 1; k < w.size(); ++k)
        product += w[k] * w[k - 1], power += w[k] * w[k];
    EXPECT_NEAR(product / power, 0.72, 0.05);
}

TEST(MatchFeedbackClips, TheMurmurLoopsSeamlessly) {
    const Recipe& murmur = MatchFeedback::Recipes()[7];
    const auto s = Samples(murmur, MatchFeedback::RandomSeed);
    const size_t n = s.size();
    float largestStep = 0.0f;
    for (size_t k = 1; k < n; ++k)
        largestStep = std::max(largestStep, std::fabs(s[k] - s[k - 1]));
    EXPECT_LE(std::fabs(s[0] - s[n - 1]), largestStep); // the wrap is no bigger a step than any inside
    // Without noise the seam is a plain sine step: 84 Hz for 3 s is a whole number of cycles and the
    // envelope's three swells end where they began.
    Recipe pure = murmur;
    pure.NoiseShare = 0.0;
    const auto p = Samples(pure);
    const float sineStep = static_cast<float>(2 * Pi * 84 / 22050 * 0.85 * 0.7);
    EXPECT_LE(std::fabs(p[0] - p[n - 1]), sineStep);
    EXPECT_GT(std::fabs(p[0]), 0.0f); // a loop starts at full swell, not silent
}

TEST(MatchFeedbackClips, TheSameSeedRebuildsIdenticalClips) {
    Random a(MatchFeedback::RandomSeed), b(MatchFeedback::RandomSeed);
    for (const Recipe& recipe : MatchFeedback::Recipes()) {
        const auto x = MatchFeedback::Tone(a, recipe), y = MatchFeedback::Tone(b, recipe);
        ASSERT_TRUE(std::equal(x->Data().begin(), x->Data().end(), y->Data().begin(), y->Data().end())) << recipe.Name;
    }
}

TEST(MatchFeedbackClips, GlintTextureIsASoftDisc) {
    EXPECT_EQ(MatchFeedback::GlintAlpha(0, 0), 0);
    EXPECT_EQ(MatchFeedback::GlintAlpha(63, 63), 0);
    EXPECT_EQ(MatchFeedback::GlintAlpha(31, 0), 0); // r = 1 at the edge's middle
    EXPECT_GE(MatchFeedback::GlintAlpha(31, 32), 254);
    // trunc(255 x (1 - r^2)^1.8) at r^2 = 0.5: u = v = 0.5 -> i = j = 47.25; take a texel near it.
    const double u = (40 - 31.5) / 31.5, r2 = 2 * u * u;
    EXPECT_EQ(MatchFeedback::GlintAlpha(40, 40), static_cast<int>(255 * std::pow(1 - r2, 1.8)));
    EXPECT_EQ(MatchFeedback::GlintAlpha(10, 50), MatchFeedback::GlintAlpha(50, 10));
}
