/*
 * Checks sound output sample by sample, with no audio device. A source turns calls such as Play
 * and PlayOneShot into commands for its mixer, and they are heard once Mix runs, so the tests
 * queue first, then pull frames and compare them with the clip's own data. Later tests feed
 * buffers straight to the master stage, which applies gain and limiting in place. No state carries
 * over between tests. Mixers are declared before the sources that point to them, so the sources
 * are destroyed first.
 */
#include "platform/audio/AudioMixer.h"
#include "common/Errors.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

using namespace Dodgeball;

namespace {

// Clips and mixers mostly share this rate, so one output frame consumes one clip sample and
// results can be compared index by index.
constexpr int Rate = 22050;

// Starts at i + 1 so that the first sample is not zero and the last equals scale: Ramp(100, 0.5f)
// runs from 0.005 to 0.5. Neighbouring samples differ, so reading the clip one sample off shows up
// as a wrong value.
std::vector<float> Ramp(int n, float scale) {
    std::vector<float> samples(n);
    for (int i = 0; i < n; ++i)
        samples[i] = scale * static_cast<float>(i + 1) / static_cast<float>(n);
    return samples;
}

// The buffer starts at -99 so that a value Mix fails to write cannot pass for silence. Playback
// continues from one call to the next, which is why some tests pull and ignore the result just to
// move the mixer on.
std::vector<float> Pull(AudioMixer& mixer, int frames, int channels = 1) {
    std::vector<float> out(static_cast<size_t>(frames) * channels, -99.0f);
    mixer.Mix(out.data(), frames, channels);
    return out;
}

} // namespace

TEST(AudioClip, HoldsMonoSamplesAndRejectsBadShapes) {
    AudioClip clip("Tone", 10, 1, Rate);
    EXPECT_EQ(clip.Samples(), 10);
    EXPECT_DOUBLE_EQ(clip.LengthSeconds(), 10.0 / Rate);
    const std::vector<float> part{0.5f, -0.5f};
    clip.SetData(part, 8);
    EXPECT_EQ(clip.Data()[8], 0.5f);
    EXPECT_EQ(clip.Data()[9], -0.5f);
    EXPECT_EQ(clip.Data()[0], 0.0f);
    // Offset 8 with two samples ended exactly at the clip's tenth sample; offset 9 would need an
    // eleventh.
    EXPECT_THROW(clip.SetData(part, 9), ArgumentOutOfRange);
    EXPECT_THROW(AudioClip("Stereo", 10, 2, Rate), ArgumentOutOfRange);
    EXPECT_THROW(AudioClip("Rateless", 10, 1, 0), ArgumentOutOfRange);
}

TEST(AudioMixer, SilentWithNothingPlaying) {
    AudioMixer mixer(Rate);
    for (float s : Pull(mixer, 300, 2))
        EXPECT_EQ(s, 0.0f);
}

TEST(AudioMixer, OneShotPlaysTheClipAtItsVolumeThenStops) {
    AudioMixer mixer(Rate);
    AudioClip clip("Ramp", Ramp(100, 0.5f), Rate);
    AudioSource source(&mixer);
    source.PlayOneShot(clip, 0.5f);
    const auto out = Pull(mixer, 300); // longer than a chunk, so the voice spans chunk edges
    for (int i = 0; i < 100; ++i)
        EXPECT_FLOAT_EQ(out[i], 0.5f * clip.Data()[i]) << i;
    for (int i = 100; i < 300; ++i)
        EXPECT_EQ(out[i], 0.0f) << i;
    EXPECT_EQ(mixer.ActiveVoices(), 0);
}

TEST(AudioMixer, OverlappingVoicesSum) {
    AudioMixer mixer(Rate);
    AudioClip a("A", Ramp(400, 0.3f), Rate);
    AudioClip b("B", std::vector<float>(200, -0.1f), Rate);
    AudioSource source(&mixer);
    source.PlayOneShot(a, 1.0f);
    source.PlayOneShot(b, 0.5f);
    source.PlayOneShot(a, 0.25f); // the same clip twice overlaps too
    const auto out = Pull(mixer, 400);
    EXPECT_EQ(mixer.ActiveVoices(), 0);
    for (int i = 0; i < 400; ++i) {
        // The two plays of the first clip add up to 1.0 + 0.25 = 1.25 of it, and the second clip
        // adds -0.05 until its 200 samples run out. The sum peaks at 0.375, low enough for the
        // limiter to leave it alone.
        const float expected = 1.25f * a.Data()[i] + (i < 200 ? 0.5f * -0.1f : 0.0f);
        EXPECT_NEAR(out[i], expected, 1e-6f) << i;
    }
}

TEST(AudioMixer, SourceVolumeScalesItsVoicesAndZeroSilences) {
    AudioMixer mixer(Rate);
    AudioClip clip("Flat", std::vector<float>(50, 0.4f), Rate);
    AudioSource source(&mixer);
    source.SetClip(&clip);
    source.SetLoop(true);
    source.SetVolume(0.5f);
    source.Play();
    // 0.4 at volume 0.5 gives 0.2. Pulling 120 frames of a 50-sample loop wraps twice, so the
    // volume must also hold across the wraps.
    for (float s : Pull(mixer, 120))
        EXPECT_FLOAT_EQ(s, 0.2f);
    // Set with no new Play, so the voice already sounding must take the new volume, and from the
    // first frame of the next pull.
    source.SetVolume(0.0f);
    for (float s : Pull(mixer, 120))
        EXPECT_EQ(s, 0.0f);
    EXPECT_EQ(mixer.ActiveVoices(), 1); // muted, not stopped: the loop keeps its place
}

TEST(AudioMixer, LoopWrapsSampleExactAndStopEndsIt) {
    AudioMixer mixer(Rate);
    AudioClip clip("Loop", Ramp(70, 0.6f), Rate);
    AudioSource source(&mixer);
    source.SetClip(&clip);
    source.SetLoop(true);
    source.Play();
    const auto out = Pull(mixer, 500); // seven wraps, across chunk boundaries
    for (int i = 0; i < 500; ++i)
        EXPECT_FLOAT_EQ(out[i], clip.Data()[i % 70]) << i;
    // The stop is expected to act before the next pull writes its first frame; no tail of the loop
    // may remain.
    source.Stop();
    for (float s : Pull(mixer, 10))
        EXPECT_EQ(s, 0.0f);
    EXPECT_EQ(mixer.ActiveVoices(), 0);
}

TEST(AudioMixer, PlayRestartsTheMainVoiceButLeavesOneShots) {
    AudioMixer mixer(Rate);
    AudioClip loop("Loop", std::vector<float>(10, 0.1f), Rate);
    AudioClip shot("Shot", std::vector<float>(1000, 0.2f), Rate);
    AudioSource source(&mixer);
    source.SetClip(&loop);
    source.SetLoop(true);
    source.PlayOneShot(shot);
    source.Play();
    source.Play(); // a restart, not a second loop
    const auto out = Pull(mixer, 20);
    // 0.1 from the loop plus 0.2 from the one-shot. A second stacked loop would give 0.4, and a
    // Play that also cut the one-shot would give 0.1.
    for (float s : out)
        EXPECT_FLOAT_EQ(s, 0.3f);
    EXPECT_EQ(mixer.ActiveVoices(), 2);
}

TEST(AudioMixer, ResamplesToTheOutputRate) {
    AudioMixer mixer(2 * Rate); // twice the clip's rate: every other output sample is interpolated
    AudioClip clip("Ramp", Ramp(10, 1.0f), Rate);
    AudioSource source(&mixer);
    source.PlayOneShot(clip, 0.5f);
    const auto out = Pull(mixer, 30);
    // Ends at 9 because the halfway value needs sample k + 1, and the clip has only ten. For k = 0
    // the pair is 0.05 and 0.25 * (0.1 + 0.2) = 0.075. Outputs 18 and 19, at the clip's last
    // sample, are left unchecked.
    for (int i = 0; i < 9; ++i) {
        const auto k = static_cast<std::size_t>(i);
        EXPECT_FLOAT_EQ(out[2 * k], 0.5f * clip.Data()[k]);
        EXPECT_FLOAT_EQ(out[2 * k + 1], 0.25f * (clip.Data()[k] + clip.Data()[k + 1]));
    }
    for (int i = 20; i < 30; ++i)
        EXPECT_EQ(out[i], 0.0f);
}

TEST(AudioMixer, LimiterBoundsLoudMixesAndKeepsQuietOnesExact) {
    EXPECT_EQ(AudioMixer::Limit(0.5f), 0.5f);
    // The knee itself still belongs to the range that passes through unchanged.
    EXPECT_EQ(AudioMixer::Limit(-AudioMixer::LimiterKnee), -AudioMixer::LimiterKnee);
    EXPECT_LE(AudioMixer::Limit(100.0f), 1.0f);
    EXPECT_GT(AudioMixer::Limit(100.0f), 0.99f);
    EXPECT_EQ(AudioMixer::Limit(-3.0f), -AudioMixer::Limit(3.0f));
    // A NaN becomes silence instead of reaching the output.
    EXPECT_EQ(AudioMixer::Limit(NAN), 0.0f);
    // Monotonic across the knee, so the limiter never folds a louder input below a quieter one.
    float previous = 0.0f;
    for (float x = 0.0f; x < 4.0f; x += 0.01f) {
        const float y = AudioMixer::Limit(x);
        EXPECT_GE(y, previous);
        previous = y;
    }

    AudioMixer mixer(Rate);
    AudioClip loud("Loud", std::vector<float>(64, 0.9f), Rate);
    AudioSource source(&mixer);
    for (int i = 0; i < 8; ++i)
        source.PlayOneShot(loud, 1.0f); // 7.2 before limiting
    // Pulls exactly the clip's 64 frames: any further frame would be silent and fail the lower
    // bound.
    for (float s : Pull(mixer, 64, 2)) {
        EXPECT_LE(s, 1.0f);
        EXPECT_GT(s, 0.99f);
    }
}

TEST(AudioMixer, WritesTheSameMixToEveryChannel) {
    AudioMixer mixer(Rate);
    AudioClip clip("Ramp", Ramp(40, 0.5f), Rate);
    AudioSource source(&mixer);
    source.PlayOneShot(clip);
    const auto out = Pull(mixer, 40, 2);
    for (int i = 0; i < 40; ++i) {
        const auto k = static_cast<std::size_t>(i);
        // Channels are interleaved, so frame k sits at 2k and 2k + 1.
        EXPECT_FLOAT_EQ(out[2 * k], clip.Data()[k]);
        EXPECT_EQ(out[2 * k], out[2 * k + 1]);
    }
}

TEST(AudioMixer, AFullVoiceTableRecyclesTheOldestVoice) {
    AudioMixer mixer(Rate);
    AudioClip first("First", std::vector<float>(100, 0.001f), Rate);
    AudioClip rest("Rest", std::vector<float>(100, 0.01f), Rate);
    AudioSource source(&mixer);
    source.PlayOneShot(first);
    // Together with the first clip this asks for one voice more than the table holds, with no pull
    // between, so the command ring must have room for MaxVoices + 1 entries.
    for (int i = 0; i < AudioMixer::MaxVoices; ++i)
        source.PlayOneShot(rest);
    const auto out = Pull(mixer, 1);
    EXPECT_EQ(mixer.ActiveVoices(), AudioMixer::MaxVoices);
    // Had the newest voice been refused instead, the sum would be 0.009 lower, far outside the
    // tolerance. The expected sum must also stay under the limiter's knee, which matters if
    // MaxVoices is raised.
    EXPECT_NEAR(out[0], AudioMixer::MaxVoices * 0.01f, 1e-5f); // the first voice gave way
}

TEST(AudioMixer, CommandsBeyondTheRingAreDroppedNotQueuedForever) {
    AudioMixer mixer(Rate);
    AudioClip clip("Click", std::vector<float>(4, 0.1f), Rate);
    AudioSource source(&mixer);
    for (int i = 0; i < AudioMixer::CommandCapacity + 5; ++i)
        source.PlayOneShot(clip);
    // The count is exact only because creating the source takes no place in the ring.
    EXPECT_EQ(mixer.DroppedCommands(), 5);
    Pull(mixer, 8); // draining frees the ring again
    source.PlayOneShot(clip);
    // The count is a running total that the pull does not reset; staying at 5 shows that the last
    // command was accepted.
    EXPECT_EQ(mixer.DroppedCommands(), 5);
}

TEST(AudioMixer, AClipDestroyedWhilePlayingKeepsSoundingSafely) {
    AudioMixer mixer(Rate);
    AudioSource source(&mixer);
    {
        // The clip is gone before the first pull, while its command is still waiting, so the
        // samples must outlive the clip object.
        AudioClip clip("Short-lived", std::vector<float>(50, 0.3f), Rate);
        source.PlayOneShot(clip);
    }
    for (float s : Pull(mixer, 50))
        EXPECT_FLOAT_EQ(s, 0.3f);
}

TEST(AudioMixer, ReleasedSourcesStopAndFreeTheirSlot) {
    AudioMixer mixer(Rate);
    AudioClip clip("Loop", std::vector<float>(10, 0.2f), Rate);
    {
        AudioSource source(&mixer);
        source.SetClip(&clip);
        source.SetLoop(true);
        source.Play();
        // Starts the loop and leaves it halfway through its ten samples, so the silence checked
        // below can only come from the source's release.
        Pull(mixer, 5);
        EXPECT_EQ(mixer.ActiveVoices(), 1);
    }
    for (float s : Pull(mixer, 5))
        EXPECT_EQ(s, 0.0f);
    std::vector<std::unique_ptr<AudioSource>> all;
    // Reaching MaxSources here requires that the slot of the source released above has come back.
    for (int i = 0; i < AudioMixer::MaxSources; ++i)
        all.push_back(std::make_unique<AudioSource>(&mixer));
    EXPECT_THROW(AudioSource extra(&mixer), InvalidOperation);
}

TEST(AudioSource, WithoutAMixerEveryCallIsHarmless) {
    AudioClip clip("Clip", std::vector<float>(10, 0.2f), Rate);
    AudioSource source(nullptr);
    source.PlayOneShot(clip);
    source.SetClip(&clip);
    source.SetVolume(0.3f);
    source.Play();
    // No Mix ever runs here, so the playing state cannot depend on a voice being mixed.
    EXPECT_TRUE(source.IsPlaying());
    source.Stop();
    EXPECT_FALSE(source.IsPlaying());
}

TEST(AudioMixer, ASourceReleasedWhileTheRingIsFullStaysSilentAndIsNotReused) {
    AudioMixer mixer(Rate);
    AudioClip clip("Loop", std::vector<float>(10, 0.2f), Rate);
    auto source = std::make_unique<AudioSource>(&mixer);
    source->SetClip(&clip);
    source->SetLoop(true);
    source->Play();
    Pull(mixer, 5);
    // Volume 0 fills the ring without adding sound, so any non-zero output below would have to
    // come from the loop.
    for (int i = 0; i < AudioMixer::CommandCapacity; ++i)
        source->PlayOneShot(clip, 0.0f);
    source.reset(); // its stop cannot get through
    for (float s : Pull(mixer, 20))
        EXPECT_EQ(s, 0.0f);
    AudioSource next(&mixer); // must not take over the old slot and bring its loop back to full volume
    for (float s : Pull(mixer, 20))
        EXPECT_EQ(s, 0.0f);
}

TEST(AudioMixer, PitchResamplesAOneShotFasterOrSlower) {
    AudioMixer mixer(Rate);
    AudioClip clip("Ramp", Ramp(100, 0.5f), Rate);
    AudioSource source(&mixer);
    source.PlayOneShot(clip, 1.0f, 2.0f); // an octave up: every other sample, half the length
    auto out = Pull(mixer, 100);
    for (int i = 0; i < 50; ++i)
        EXPECT_FLOAT_EQ(out[i], clip.Data()[2 * static_cast<std::size_t>(i)]) << i;
    for (int i = 50; i < 100; ++i)
        EXPECT_EQ(out[i], 0.0f) << i;
    source.PlayOneShot(clip, 1.0f, 0.5f); // an octave down: twice the length, halfway samples between
    // At half speed output i reads position i / 2, so out[3] lies between samples 1 and 2. The
    // clip lasts about 200 frames; stopping at 190 leaves the voice alive, and the 20 frames
    // pulled later finish it.
    out = Pull(mixer, 190);
    EXPECT_FLOAT_EQ(out[2], clip.Data()[1]);
    EXPECT_FLOAT_EQ(out[3], 0.5f * (clip.Data()[1] + clip.Data()[2]));
    EXPECT_NE(out[189], 0.0f);
    EXPECT_EQ(mixer.ActiveVoices(), 1); // still sounding past the clip's own 100 samples
    Pull(mixer, 20);
    EXPECT_EQ(mixer.ActiveVoices(), 0);
    source.PlayOneShot(clip, 1.0f, NAN); // nonsense plays as recorded
    out = Pull(mixer, 100);
    EXPECT_FLOAT_EQ(out[99], clip.Data()[99]);
    source.PlayOneShot(clip, 1.0f, 1000.0f); // and the pitch is kept within bounds
    out = Pull(mixer, 30);
    EXPECT_FLOAT_EQ(out[1], clip.Data()[static_cast<int>(AudioMixer::MaxPitch)]);
    // Frame 26 is past the end only if 26 * MaxPitch reaches the clip's 100 samples, so lowering
    // MaxPitch below about 4 breaks this check. The index above also relies on MaxPitch being a
    // whole number.
    EXPECT_EQ(out[26], 0.0f);
}

namespace {

std::vector<float> Sine(int n, float amplitude, double hz) {
    std::vector<float> s(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        s[i] = amplitude * static_cast<float>(std::sin(2 * 3.14159265358979 * hz * i / Rate));
    return s;
}

// Covers from up to but not including to, and gives 0 for an empty range. A NaN sample is passed
// over, since std::max keeps its first argument when the comparison fails.
float Peak(const std::vector<float>& s, size_t from, size_t to) {
    float peak = 0.0f;
    for (size_t i = from; i < to; ++i)
        peak = std::max(peak, std::fabs(s[i]));
    return peak;
}

} // namespace

TEST(AudioMaster, UnconfiguredItIsTheMixersSoftClip) {
    AudioMaster master(Rate);
    std::vector<float> s{0.0f, 0.3f, -0.75f, 0.9f, -2.0f, 50.0f, NAN, INFINITY};
    // Process overwrites its buffer, so the input is copied first. The NaN entry can be compared
    // with EXPECT_EQ because Limit turns it into 0.
    const std::vector<float> in = s;
    master.Process(s.data(), static_cast<int>(s.size()));
    for (size_t i = 0; i < s.size(); ++i)
        EXPECT_EQ(s[i], AudioMixer::Limit(in[i])) << i;
    EXPECT_THROW(AudioMaster(0), ArgumentOutOfRange);
}

TEST(AudioMaster, GainLiftsQuietPassagesExactly) {
    AudioMaster master(Rate);
    AudioMaster::Settings settings;
    // 20 dB is a factor of 10, and the -4 dB threshold is about 0.63, so a peak of 0.4 must leave
    // the limiter's gain at exactly 1.
    settings.GainDb = 20.0f;
    settings.LimiterThresholdDb = -4.0f;
    settings.CeilingDb = -1.0f;
    master.Configure(settings);
    auto s = Sine(2000, 0.04f, 440); // 0.4 after the gain: under the limiter and the knee
    const auto in = s;
    master.Process(s.data(), 2000);
    for (size_t i = 0; i < s.size(); ++i)
        ASSERT_NEAR(s[i], 10.0f * in[i], 1e-5f) << i;
    EXPECT_EQ(master.LimiterGain(), 1.0f);
}

TEST(AudioMaster, LoudPassagesAreLimitedUnderTheCeilingAndRecoverAfterwards) {
    AudioMaster master(Rate);
    AudioMaster::Settings settings;
    settings.GainDb = 12.0f;
    settings.LimiterThresholdDb = -4.0f;
    settings.ReleaseSeconds = 0.15f;
    settings.CeilingDb = -1.0f;
    master.Configure(settings);
    const float ceiling = AudioMaster::FromDb(-1.0f);
    // A burst eight times louder than the threshold (+18 dB), then a quiet tone.
    auto s = Sine(Rate / 2, 1.6f, 300);
    const auto quiet = Sine(2 * Rate, 0.05f, 300);
    // The burst is 150 whole cycles (300 Hz for half a second), so both tones meet at a zero
    // crossing and the join adds no jump of its own.
    s.insert(s.end(), quiet.begin(), quiet.end());
    master.Process(s.data(), static_cast<int>(s.size()));
    EXPECT_LE(Peak(s, 0, s.size()), ceiling);
    // After the attack the limiter holds the burst near its threshold, not at the ceiling's shoulder.
    EXPECT_NEAR(Peak(s, Rate / 4, Rate / 2), AudioMaster::FromDb(-4.0f), 0.03f);
    // Right after it the gain is still down; a second later the quiet tone comes through at full gain.
    EXPECT_LT(Peak(s, Rate / 2, Rate / 2 + 500), 0.5f * 0.05f * 4.0f);
    // The last 2000 samples come about 1.9 s after the burst, more than twelve release times, so
    // the gain should be back at 12 dB: 0.05 * 3.98 = 0.199.
    EXPECT_NEAR(Peak(s, Rate / 2 + 2 * Rate - 2000, s.size()), 0.05f * AudioMaster::FromDb(12.0f), 0.004f);
    // Once the envelope has caught the burst (a few milliseconds), the gain changes slowly: no
    // sample-to-sample jump larger than the limited tone's own steepest step.
    float largest = 0.0f;
    for (size_t i = Rate / 100; i < s.size(); ++i)
        largest = std::max(largest, std::fabs(s[i] - s[i - 1]));
    // A sine of amplitude A moves at most A * 2 * pi * f / Rate per sample. At the ceiling of
    // 0.891 that is about 0.076, and the factor 1.5 leaves room up to 0.114.
    EXPECT_LT(largest, ceiling * 2 * 3.1416f * 300 / Rate * 1.5f);
}

TEST(AudioMixer, TheConfiguredMasterShapesTheWholeMix) {
    AudioMixer mixer(Rate);
    AudioMaster::Settings settings;
    settings.GainDb = 6.0f;
    settings.LimiterThresholdDb = -3.0f;
    settings.CeilingDb = -1.0f;
    mixer.Master().Configure(settings);
    EXPECT_EQ(mixer.Master().Current().GainDb, 6.0f);
    AudioClip quiet("Quiet", std::vector<float>(100, 0.1f), Rate);
    AudioClip loud("Loud", std::vector<float>(4000, 0.9f), Rate);
    AudioSource source(&mixer);
    source.PlayOneShot(quiet);
    // Uses up the whole quiet clip, so it does not add to the loud mix that follows.
    auto out = Pull(mixer, 100);
    for (float s : out)
        EXPECT_NEAR(s, 0.1f * AudioMaster::FromDb(6.0f), 1e-5f);
    for (int i = 0; i < 8; ++i)
        source.PlayOneShot(loud);
    out = Pull(mixer, 4000, 2);
    EXPECT_LE(Peak(out, 0, out.size()), AudioMaster::FromDb(-1.0f));
    // The input is constant, so after 4000 frames (about 180 ms) the limiter should have settled
    // at its threshold of 0.708. The last frame is still inside the clip.
    EXPECT_NEAR(out.back(), AudioMaster::FromDb(-3.0f), 0.01f);
}

TEST(AudioMaster, LookingAheadTheLimiterMeetsASuddenPeakAlreadyDown) {
    // A step from silence to four times the threshold: without look-ahead the first millisecond overshoots
    // into the ceiling's shoulder; looking 2 ms ahead, the delayed step arrives with the gain already down.
    auto run = [](float lookahead) {
        // Each run gets a new master, so no gain reduction or delayed samples leak from one
        // setting into the other.
        AudioMaster master(Rate);
        AudioMaster::Settings settings;
        settings.LimiterThresholdDb = -6.0f;
        settings.CeilingDb = -1.0f;
        settings.LookaheadSeconds = lookahead;
        master.Configure(settings);
        std::vector<float> s(2000, 0.0f);
        // A square wave of 20 samples a period keeps its magnitude at 2 from the first sample on,
        // four times the -6 dB threshold of about 0.5.
        for (size_t i = 1000; i < s.size(); ++i)
            s[i] = (i % 20 < 10 ? 2.0f : -2.0f);
        master.Process(s.data(), static_cast<int>(s.size()));
        return s;
    };
    const auto plain = run(0.0f), ahead = run(0.002f);
    // 0.002 * 22050 = 44.1 rounds to 44, so the step is expected at index 1044 and index 1043 must
    // still be silent.
    const int delay = static_cast<int>(std::lround(0.002 * Rate));
    EXPECT_EQ(ahead[1000 + delay - 1], 0.0f); // the mix is that much later
    EXPECT_NE(ahead[1000 + delay], 0.0f);
    EXPECT_GT(Peak(plain, 1000, 1100), 0.8f);
    // The window is longer by the delay so that it covers the same 100 samples of the step as the
    // plain run. The bound is about 0.68, against more than 0.8 without look-ahead.
    EXPECT_LT(Peak(ahead, 1000, 1100 + delay), AudioMaster::FromDb(-6.0f) * 1.35f);
    EXPECT_LE(Peak(ahead, 0, ahead.size()), AudioMaster::FromDb(-1.0f));
}
