// What the match sounds like: clips a small speaker carries, varied one-shots, the two feet, the rising
// countdown, the referee's whistle, the crowd's reactions and tension, and sound off meaning silence.
#include "FeedbackFixture.h"
#include "FrequencyBands.h"
#include "feedback/SoundSynthesis.h"

#include <gtest/gtest.h>

using namespace Dodgeball;

namespace {

// Frame lengths, band edges and the lengths compared with clips are all worked out from this one
// rate, so the fixture's mixer has to run at it too.
constexpr int Rate = MatchFeedback::SampleRateHz;

// The tests share one pattern: make a feedback object, trigger something on it, pull the mixer's
// output through Listen and measure the samples. The helpers that take plain samples are static,
// as they need nothing of the fixture's state.
class MatchFeedbackSound : public MatchFeedbackTest {
protected:
    // The mix over the next seconds of the mixer's output, the frame updates running at 60 per second.
    std::vector<float> Listen(MatchFeedback& feedback, double seconds) {
        std::vector<float> out;
        const int frames = static_cast<int>(std::lround(seconds * 60));
        for (int f = 0; f < frames; ++f) {
            const size_t from = out.size();
            // The count is taken from the running total, not from a fixed frame length, so
            // rounding never adds up. At 22050 a frame is 367.5 samples: the first ends at 368 and
            // the second at 735, which gives 368 and then 367.
            const auto count = static_cast<size_t>(std::lround((f + 1) * Rate / 60.0)) - from;
            out.resize(from + count);
            // Mixing comes before the update, so what the caller has just triggered is in the
            // first block, and what LateUpdate changes can be heard from the next block on.
            mixer.Mix(out.data() + from, static_cast<int>(count));
            // The clock moves before LateUpdate, which then sees the same 1/60 s pass on the clock
            // as in its argument.
            clock.Set(clock.Now() + 1.0 / 60);
            feedback.LateUpdate(1.0f / 60);
        }
        return out;
    }
    // Samples from the first to the last one louder than a whisper: how long a one-shot sounded.
    static int Sounding(const std::vector<float>& s) {
        // Here -1 means that no loud sample was found yet, and pure silence returns 0. Quiet
        // samples between the first and the last loud one still count, so a wave crossing zero
        // does not shorten the result.
        int first = -1, last = -1;
        for (int i = 0; i < static_cast<int>(s.size()); ++i) {
            if (std::fabs(s[i]) < 1e-5f) continue;
            if (first < 0) first = i;
            last = i;
        }
        return first < 0 ? 0 : last - first + 1;
    }
    // Normalised correlation over the common length with no shift: 1 for the same shape at
    // whatever volume, near 0 for unrelated sounds. Both inputs must therefore start at the same
    // moment. The tiny term under the root makes silence give 0 instead of dividing zero by zero.
    static double Correlation(std::span<const float> a, std::span<const float> b) {
        double ab = 0, aa = 0, bb = 0;
        for (size_t i = 0; i < std::min(a.size(), b.size()); ++i)
            ab += a[i] * b[i], aa += a[i] * a[i], bb += b[i] * b[i];
        return ab / std::sqrt(aa * bb + 1e-30);
    }
    // Only the one-shots of play: the murmur and the crowd muted.
    MatchFeedback& EventsOnly() {
        MatchFeedback& feedback = Make();
        feedback.SetBusGain(MatchFeedback::Bus::Murmur, 0.0f);
        feedback.SetBusGain(MatchFeedback::Bus::Crowd, 0.0f);
        return feedback;
    }
};

} // namespace

TEST_F(MatchFeedbackSound, EveryClipPutsAtLeastFortyPercentOfItsEnergyAboveThreeHundredHertz) {
    MatchFeedback& feedback = Make();
    for (const AudioClip* clip : feedback.AllClips()) {
        ASSERT_NE(clip, nullptr);
        const double share = Spectrum::ShareAbove(clip->Data(), Rate, 300.0);
        EXPECT_GE(share, 0.40) << clip->Name();
        std::printf("%-26s %6d samples, %4.1f %% above 300 Hz\n", clip->Name().c_str(), clip->Samples(), 100 * share);
    }
}

TEST_F(MatchFeedbackSound, TheUpperLayerKeepsEachClipsLengthLevelAndShape) {
    MatchFeedback& feedback = Make();
    // One generator runs through the eight recipes in order, because each noisy clip draws from
    // it. Skipping or reordering a recipe would change the noise of the later ones, and they would
    // no longer match the clips that the feedback built.
    Random tone(MatchFeedback::RandomSeed);
    for (size_t i = 0; i < 8; ++i) {
        const auto plain = MatchFeedback::Tone(tone, MatchFeedback::Recipes()[i]);
        const AudioClip* played = feedback.AllClips()[i];
        const double plainShare = Spectrum::ShareAbove(plain->Data(), Rate, 300.0);
        EXPECT_EQ(played->Samples(), plain->Samples()) << plain->Name();
        EXPECT_EQ(played->Name(), plain->Name());
        // The tolerance is relative, a thousandth of the plain clip's own level, so quiet clips
        // are held as strictly as loud ones.
        EXPECT_NEAR(Spectrum::Rms(played->Data()), Spectrum::Rms(plain->Data()), 1e-3 * Spectrum::Rms(plain->Data()))
            << plain->Name();
        // A clip that already meets the target must come through sample for sample. It skips the
        // remaining checks, since the last one asks for a strictly higher share and identical data
        // would fail it.
        if (plainShare >= SoundSynthesis::TargetShareAbove) {
            EXPECT_TRUE(std::ranges::equal(played->Data(), plain->Data())) << plain->Name() << " was bright already";
            continue;
        }
        // The swept tone is still the clip's body, and a one-shot still starts from silence.
        EXPECT_GT(Correlation(played->Data(), plain->Data()), 0.5) << plain->Name();
        if (!MatchFeedback::Recipes()[i].Loop) {
            EXPECT_EQ(played->Data()[0], 0.0f) << plain->Name();
        }
        EXPECT_LT(plainShare, Spectrum::ShareAbove(played->Data(), Rate, 300.0)) << plain->Name();
    }
}

TEST_F(MatchFeedbackSound, TheMurmurStillLoopsWithoutASeam) {
    MatchFeedback& feedback = Make();
    const auto s = feedback.AmbienceClip()->Data();
    for (const auto loop : {s, feedback.TensionClip()->Data()}) {
        float largest = 0.0f;
        for (size_t k = 1; k < loop.size(); ++k)
            largest = std::max(largest, std::fabs(loop[k] - loop[k - 1]));
        // The step from the last sample back to the first is what a listener hears at the wrap. It
        // passes if the loop itself contains a step at least as large.
        EXPECT_LE(std::fabs(loop[0] - loop[loop.size() - 1]), largest);
    }
}

TEST_F(MatchFeedbackSound, TwoPlaysOfTheSameClipDifferInPitchAndLevelWithinTheirSpread) {
    MatchFeedback& feedback = EventsOnly();
    mixer.Master().Configure({}); // the clip's own level, not the match limiter's
    const int n = feedback.CatchSound()->Samples();
    std::vector<std::vector<float>> plays;
    for (int i = 0; i < 24; ++i) {
        // The quarter second listened to has to outlast the clip at its lowest pitch. Otherwise
        // the tail would run into the next play and falsify both lengths.
        feedback.Catch({0, 1, 0}, true);
        plays.push_back(Listen(feedback, 0.25));
    }
    EXPECT_NE(plays[0], plays[1]);
    double quietest = 1e9, loudest = -1e9, shortest = 1e9, longest = 0;
    for (const auto& play : plays) {
        // Longer at a lower pitch, shorter at a higher one: pitch = length of the clip / length heard.
        const double pitch = static_cast<double>(n) / Sounding(play);
        // The limits lie half a percent outside the 4 % spread, because Sounding cuts off the
        // near-silent ends and so reads a clip slightly short.
        EXPECT_GE(pitch, 0.955) << "pitch within 4 %";
        EXPECT_LE(pitch, 1.045);
        shortest = std::min(shortest, pitch), longest = std::max(longest, pitch);
        // The clip's energy at volume 0.52 and the master gain, spread by the level and (its length) the pitch.
        const double db = Spectrum::Db(Spectrum::Rms(play) * std::sqrt(pitch));
        // The root of the pitch cancels the effect of length on the level. At pitch 0.96 a play
        // lasts 1.042 times as long and carries that much more energy in the same window, so its
        // RMS is 1.021 times higher; multiplying by 0.980 brings it back to 1.
        quietest = std::min(quietest, db), loudest = std::max(loudest, db);
    }
    EXPECT_GT(longest - shortest, 0.03) << "the pitch varies";
    EXPECT_GT(loudest - quietest, 1.0) << "the level varies";
    // A spread of 1.5 dB either way spans 3 dB, and the remaining 0.2 dB is measuring tolerance.
    EXPECT_LT(loudest - quietest, 3.2) << "within +-1.5 dB";
}

TEST_F(MatchFeedbackSound, EachFootHasItsOwnStep) {
    MatchFeedback& feedback = EventsOnly();
    std::vector<std::vector<float>> steps;
    for (int i = 0; i < 4; ++i) {
        feedback.Footstep({0, 0, 0}, i % 2 == 1, 3.0f);
        auto heard = Listen(feedback, 0.4);
        // From its first sound on (the master stage delays the mix by its look-ahead).
        const auto first = std::find_if(heard.begin(), heard.end(), [](float x) { return std::fabs(x) > 1e-6f; });
        // Correlation compares without a shift, so the silence in front has to go. If nothing was
        // heard, the step is empty, both correlations below are 0 and the strict comparison fails.
        steps.emplace_back(first, heard.end());
    }
    const auto one = feedback.StepSound()->Data(), other = feedback.OtherStepSound()->Data();
    EXPECT_EQ(feedback.StepSound()->Samples(), feedback.OtherStepSound()->Samples());
    EXPECT_LT(Correlation(one, other), 0.6); // two different feet, not one clip twice
    for (int i = 0; i < 4; ++i) {
        const bool first = i % 2 == 0;
        EXPECT_GT(Correlation(steps[i], first ? one : other), Correlation(steps[i], first ? other : one)) << i;
    }
}

TEST_F(MatchFeedbackSound, TheBurdenCountdownRisesInPitchOverItsLastFiveSeconds) {
    MatchFeedback& feedback = EventsOnly();
    std::vector<int> lengths;
    for (int s = 5; s >= 1; --s) {
        // A higher pitch plays the clip faster, so the sounding length stands for the pitch. From
        // 5 to 1 there are four steps of two semitones: 3000 samples at the first tick would
        // shrink to about 1890 at the last.
        feedback.BurdenCount(s);
        lengths.push_back(Sounding(Listen(feedback, 0.3)));
    }
    for (size_t i = 1; i < lengths.size(); ++i)
        EXPECT_LT(lengths[i], lengths[i - 1]) << "each tick higher (shorter) than the one before";
    // A whole tone a second: the last tick is eight semitones above the first.
    EXPECT_NEAR(static_cast<double>(lengths[0]) / lengths[4], std::pow(2.0, 8.0 / 12.0), 0.02);
    EXPECT_NEAR(lengths[0], feedback.BounceSound()->Samples(), 10); // the first as recorded
}

TEST_F(MatchFeedbackSound, TheWhistleIsATwoTonePeaWhistleWithItsTrill) {
    MatchFeedback& feedback = Make();
    for (const AudioClip* whistle : {feedback.WhistleSound(), feedback.LongWhistleSound()}) {
        const auto power = Spectrum::PowerOf(whistle->Data(), Rate);
        EXPECT_GT(power.Between(2500, 3500) / power.Total(), 0.7) << whistle->Name();
        // Two tones: a peak in each half of the band, with a dip between them.
        const double low = power.Between(2600, 2800), high = power.Between(3120, 3320), dip = power.Between(2880, 3080);
        // The three bands are each 200 Hz wide, so their energies compare directly.
        EXPECT_GT(low, 3 * dip) << whistle->Name();
        EXPECT_GT(high, 3 * dip) << whistle->Name();
        // The pea's trill: the level wobbles 25 to 40 times a second.
        std::vector<float> level;
        // At 22050 this is 55 samples, or 2.5 ms: long enough to average over several cycles of
        // the tones, short enough to follow the trill. It yields about 400 levels a second, the
        // rate handed to PowerOf below.
        const int window = Rate / 400;
        for (int i = 0; i + window < whistle->Samples(); i += window)
            level.push_back(static_cast<float>(Spectrum::Rms(whistle->Data().subspan(i, window))));
        // Taking this value off removes the bulk of the steady level, which would otherwise swamp
        // the slow wobble in the spectrum.
        const double mean = Spectrum::Rms(level);
        for (float& x : level)
            x -= static_cast<float>(mean);
        const auto wobble = Spectrum::PowerOf(level, 400, true);
        EXPECT_GT(wobble.Between(25, 40), 4 * wobble.Between(45, 100)) << whistle->Name();
        EXPECT_GT(wobble.Between(25, 40), 2 * wobble.Between(5, 20)) << whistle->Name();
    }
    EXPECT_GT(feedback.LongWhistleSound()->LengthSeconds(), 2.5 * feedback.WhistleSound()->LengthSeconds());
}

TEST_F(MatchFeedbackSound, WhistlesAreShortForPlayAndLongForHalftimeAndTheEnd) {
    struct Case {
        MatchFeedback::Whistle Kind;
        bool Long;
    };
    const Case cases[] = {{MatchFeedback::Whistle::SetStart, false}, {MatchFeedback::Whistle::BallReset, false},
                          {MatchFeedback::Whistle::SetEnd, false},   {MatchFeedback::Whistle::Timeout, false},
                          {MatchFeedback::Whistle::Halftime, true},  {MatchFeedback::Whistle::MatchEnd, true}};
    MatchFeedback& feedback = EventsOnly();
    for (const Case& c : cases) {
        feedback.OnWhistle(c.Kind);
        const auto heard = Listen(feedback, 1.6);
        const AudioClip* clip = c.Long ? feedback.LongWhistleSound() : feedback.WhistleSound();
        // The 5 % tolerance cannot confuse the two clips, since the test above requires the long
        // one to last more than 2.5 times as long as the short.
        EXPECT_NEAR(Sounding(heard), clip->Samples(), 0.05 * clip->Samples()) << static_cast<int>(c.Kind);
    }
}

TEST(MatchFeedbackWhistles, ASetEndsOnALongWhistleOnlyWhenItEndsTheHalfOrTheMatch) {
    EXPECT_EQ(MatchFeedback::SetEndWhistle(MatchPhase::BetweenSets), MatchFeedback::Whistle::SetEnd);
    EXPECT_EQ(MatchFeedback::SetEndWhistle(MatchPhase::Halftime), MatchFeedback::Whistle::Halftime);
    EXPECT_EQ(MatchFeedback::SetEndWhistle(MatchPhase::Complete), MatchFeedback::Whistle::MatchEnd);
}

TEST_F(MatchFeedbackSound, TheCrowdSwellsCheersAndGroansAtTheMomentsOfPlay) {
    // The calls are plain function pointers, so the lambdas below cannot capture anything and get
    // the feedback as their argument. AtLeastDb is the smallest rise over the level before the
    // call; 6 dB is about double the RMS.
    struct Case {
        const char* Name;
        void (*Call)(MatchFeedback&);
        double AtLeastDb;
    };
    const Case cases[] = {
        {"catch bringing a teammate back", [](MatchFeedback& f) { f.OnCatch({}, TeamSide::Blue, true); }, 6},
        {"plain Blue catch", [](MatchFeedback& f) { f.OnCatch({}, TeamSide::Blue, false); }, 4},
        {"Coral catch", [](MatchFeedback& f) { f.OnCatch({}, TeamSide::Coral, false); }, 1.5},
        {"Blue athlete out",
         [](MatchFeedback& f) { f.OnElimination({}, TeamSide::Blue, MatchFeedback::OutReason::Hit, false); }, 4},
        {"Coral athlete hit",
         [](MatchFeedback& f) { f.OnElimination({}, TeamSide::Coral, MatchFeedback::OutReason::Hit, false); }, 3},
        {"set won", [](MatchFeedback& f) { f.OnPoint(TeamSide::Coral, true); }, 6},
    };
    std::vector<double> after;
    for (const Case& c : cases) {
        // Each case gets a fresh feedback object, so no reaction or raised crowd level carries
        // over from the case before.
        MatchFeedback& feedback = Make();
        feedback.SetBusGain(MatchFeedback::Bus::Events, 0.0f); // the crowd alone
        Listen(feedback, 0.5);
        // This is the crowd's resting level, taken after half a second of lead-in. Both the rise
        // and the settling are measured against it.
        const double before = Spectrum::Rms(Listen(feedback, 0.5));
        c.Call(feedback);
        after.push_back(Spectrum::Rms(Listen(feedback, 0.5)));
        EXPECT_GT(Spectrum::Db(after.back()) - Spectrum::Db(before), c.AtLeastDb) << c.Name;
        // And it settles again.
        Listen(feedback, 3.0);
        // This window covers 3.5 to 4 seconds after the call: half a second went into the
        // measurement above and three more were skipped.
        EXPECT_LT(Spectrum::Db(Spectrum::Rms(Listen(feedback, 0.5))) - Spectrum::Db(before), 1.5) << c.Name;
        // Without this the old murmur would go on sounding in the shared mixer beside the next
        // case's. The reference must not be used after this line.
        scene.Destroy(feedback.Owner());
    }
    // These indexes rely on the order of the table: first the catch that brings a teammate back,
    // then the plain Blue one.
    EXPECT_GT(after[0], after[1]) << "a catch that brings a teammate back is cheered louder";
    // The groan is a groan: its pitch falls, unlike a cheer's rising shouts.
    MatchFeedback& feedback = Make();
    const auto groan = feedback.GroanSound()->Data();
    const auto firstHalf = Spectrum::PowerOf(groan.first(groan.size() / 2), Rate);
    const auto secondHalf = Spectrum::PowerOf(groan.last(groan.size() / 2), Rate);
    // The mean frequency weighted by power. With bins 10 Hz apart, power 1 in bin 20 and 3 in bin
    // 40 gives (200 + 1200) / 4 = 350 Hz.
    auto centroid = [](const Spectrum::Power& p) {
        double sum = 0, weighted = 0;
        for (size_t k = 0; k < p.Bins.size(); ++k)
            sum += p.Bins[k], weighted += p.Bins[k] * static_cast<double>(k) * p.BinHz;
        return weighted / sum;
    };
    EXPECT_LT(centroid(secondHalf), centroid(firstHalf));
}

TEST_F(MatchFeedbackSound, TensePlayMakesTheCrowdLouderAndBrighter) {
    MatchFeedback& feedback = Make();
    feedback.SetBusGain(MatchFeedback::Bus::Events, 0.0f);
    feedback.OnTension(MatchFeedback::Tension::Calm);
    Listen(feedback, 1.0);
    const auto calm = Listen(feedback, 2.0);
    feedback.OnTension(MatchFeedback::Tension::Tense);
    // These seconds are thrown away so that the change of tension is over before the measured
    // stretch begins.
    Listen(feedback, 3.0);
    const auto tense = Listen(feedback, 2.0);
    feedback.OnTension(MatchFeedback::Tension::Decisive);
    Listen(feedback, 3.0);
    const auto decisive = Listen(feedback, 2.0);
    EXPECT_GT(Spectrum::Db(Spectrum::Rms(tense)) - Spectrum::Db(Spectrum::Rms(calm)), 2.0);
    EXPECT_GT(Spectrum::Rms(decisive), Spectrum::Rms(tense));
    // The shares are fractions, so tense play must put at least five percentage points more of its
    // energy above 1.5 kHz. A crowd that was merely turned up would keep the same share and fail.
    EXPECT_GT(Spectrum::ShareAbove(tense, Rate, 1500), Spectrum::ShareAbove(calm, Rate, 1500) + 0.05);
    std::printf(
        "crowd calm %.1f dBFS, tense %.1f dBFS, decisive %.1f dBFS; above 1.5 kHz %.0f %% calm, %.0f %% tense\n",
        Spectrum::Db(Spectrum::Rms(calm)), Spectrum::Db(Spectrum::Rms(tense)), Spectrum::Db(Spectrum::Rms(decisive)),
        100 * Spectrum::ShareAbove(calm, Rate, 1500), 100 * Spectrum::ShareAbove(tense, Rate, 1500));
    feedback.OnTension(MatchFeedback::Tension::Calm);
    Listen(feedback, 4.0);
    // The tolerance applies both ways: the crowd must come back to its calm level, neither staying
    // raised nor sinking below it.
    EXPECT_NEAR(Spectrum::Db(Spectrum::Rms(Listen(feedback, 2.0))), Spectrum::Db(Spectrum::Rms(calm)), 0.5);
}

TEST_F(MatchFeedbackSound, SoundOffSilencesEverythingAtOnceEvenSoundsStillRinging) {
    MatchFeedback& feedback = Make();
    feedback.OnTension(MatchFeedback::Tension::Decisive);
    feedback.OnPoint(TeamSide::Blue, true);
    Listen(feedback, 1.0);
    feedback.OnTension(MatchFeedback::Tension::Calm);
    feedback.OnWhistle(MatchFeedback::Whistle::MatchEnd);
    const auto ringing = Spectrum::PowerOf(Listen(feedback, 0.3), Rate);
    EXPECT_GT(ringing.Between(2500, 3500), 0.5 * ringing.Total()); // the long whistle sounds
    feedback.ToggleSound();
    // Whistle, cheer, murmur and tense crowd: all gone, once the master's look-ahead (2 ms) has passed.
    const auto off = Listen(feedback, 0.3);
    // The skipped part is 110 samples at 22050, about 5 ms. After it the peak must be exactly
    // zero, so a sound that is only turned down very low would fail.
    EXPECT_EQ(Spectrum::Peak(std::span(off).subspan(Rate / 200)), 0.0);
    feedback.Catch({0, 0, 0}, true);
    feedback.OnWhistle(MatchFeedback::Whistle::SetStart);
    feedback.OnCatch({0, 0, 0}, TeamSide::Blue, true);
    // The three sounds triggered while off must stay unheard for the whole two seconds, not just
    // start late.
    EXPECT_EQ(Spectrum::Peak(Listen(feedback, 2.0)), 0.0);
    // Back on while the long whistle would still be sounding: the murmur returns, the cut one-shots do not.
    feedback.ToggleSound();
    // The whistle starts with sound on and is cut and restored with no mixing or update in
    // between, so the toggle itself has to drop it.
    feedback.OnWhistle(MatchFeedback::Whistle::MatchEnd);
    feedback.ToggleSound();
    feedback.ToggleSound();
    const auto on = Listen(feedback, 0.5);
    EXPECT_GT(Spectrum::Rms(on), 0.005);
    const auto power = Spectrum::PowerOf(on, Rate);
    // The two recordings last 0.5 and 0.3 seconds, so each band energy is divided by its length
    // first. If the ringing whistle had 0.3 in the band, or 1 per second, the limit is 0.02 per
    // second, or 0.01 over this half second.
    EXPECT_LT(power.Between(2500, 3500) / 0.5, 0.02 * ringing.Between(2500, 3500) / 0.3); // per second
}
