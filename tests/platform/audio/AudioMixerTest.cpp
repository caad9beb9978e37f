#include "platform/audio/AudioMixer.h"
#include "common/Errors.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

using namespace Dodgeball;

namespace {

constexpr int Rate = 22050;

std::vector<float> Ramp(int n, float scale) {
    std::vector<float> samples(n);
    for (int i = 0; i < n; ++i)
        samples[i] = scale * static_cast<float>(i + 1) / static_cast<float>(n);
    return samples;
}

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
    for (float s : Pull(mixer, 120))
        EXPECT_FLOAT_EQ(s, 0.2f);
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
    EXPECT_EQ(AudioMixer::Limit(-AudioMixer::LimiterKnee), -AudioMixer::LimiterKnee);
    EXPECT_LE(AudioMixer::Limit(100.0f), 1.0f);
    EXPECT_GT(AudioMixer::Limit(100.0f), 0.99f);
    EXPECT_EQ(AudioMixer::Limit(-3.0f), -AudioMixer::Limit(3.0f));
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
    for (int i = 0; i < AudioMixer::MaxVoices; ++i)
        source.PlayOneShot(rest);
    const auto out = Pull(mixer, 1);
    EXPECT_EQ(mixer.ActiveVoices(), AudioMixer::MaxVoices);
    EXPECT_NEAR(out[0], AudioMixer::MaxVoices * 0.01f, 1e-5f); // the first voice gave way
}

TEST(AudioMixer, CommandsBeyondTheRingAreDroppedNotQueuedForever) {
    AudioMixer mixer(Rate);
    AudioClip clip("Click", std::vector<float>(4, 0.1f), Rate);
    AudioSource source(&mixer);
    for (int i = 0; i < AudioMixer::CommandCapacity + 5; ++i)
        source.PlayOneShot(clip);
    EXPECT_EQ(mixer.DroppedCommands(), 5);
    Pull(mixer, 8); // draining frees the ring again
    source.PlayOneShot(clip);
    EXPECT_EQ(mixer.DroppedCommands(), 5);
}

TEST(AudioMixer, AClipDestroyedWhilePlayingKeepsSoundingSafely) {
    AudioMixer mixer(Rate);
    AudioSource source(&mixer);
    {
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
        Pull(mixer, 5);
        EXPECT_EQ(mixer.ActiveVoices(), 1);
    }
    for (float s : Pull(mixer, 5))
        EXPECT_EQ(s, 0.0f);
    std::vector<std::unique_ptr<AudioSource>> all;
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
    for (int i = 0; i < AudioMixer::CommandCapacity; ++i)
        source->PlayOneShot(clip, 0.0f);
    source.reset(); // its stop cannot get through
    for (float s : Pull(mixer, 20))
        EXPECT_EQ(s, 0.0f);
    AudioSource next(&mixer); // must not take over the old slot and bring its loop back to full volume
    for (float s : Pull(mixer, 20))
        EXPECT_EQ(s, 0.0f);
}
