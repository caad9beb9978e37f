/*
 * Drives HeadlessPlatform by hand and checks what comes out. The Push calls queue events, and
 * PumpEvents or Run hands them to a RecordingInput, whose lines are then compared as one ordered
 * list. Run also counts frames, which shows when a pause, a quit or the app's end stops the loop.
 * The last test needs no input: it sets keys, haptics and audio on the platform directly and reads
 * them back.
 */
#include "platform/backend/headless/HeadlessPlatform.h"

#include "RecordingInput.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioMixer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace Dodgeball {
namespace {

using Testing::RecordingInput;

TEST(HeadlessPlatformTest, DeliversTheSizeFirstThenTheQueuedEventsInOrder) {
    HeadlessPlatform platform(DrawableSize{300, 600, 0, 0, 300, 600});
    RecordingInput input;
    input.UsedKeys = {"Escape"};
    platform.SetInput(&input);
    platform.PushPointerDown(2, 10, 20);
    platform.PushPointerMove(2, 11, 21);
    platform.PushKeyDown("Escape");
    platform.PushKeyDown("KeyZ");
    platform.PushPointerUp(2, 12, 22);
    platform.PushPointerCancel(4);
    platform.PushApplicationFocus(false);
    platform.PushGraphicsLost();
    platform.PushGraphicsRestored();
    ASSERT_TRUE(platform.PumpEvents());
    EXPECT_EQ(input.Calls,
              (std::vector<std::string>{"size 300x600", "down 2 10 20", "move 2 11 21", "key Escape", "key KeyZ",
                                        "up 2 12 22", "cancel 4", "blur", "graphics lost", "graphics restored"}));
    // Both keys were delivered, but only Escape is listed in input.UsedKeys, so KeyDown returned
    // false for KeyZ and the platform leaves it out here.
    EXPECT_EQ(platform.UsedKeys(), std::vector<std::string>{"Escape"});

    // Nothing new: nothing delivered, not even the size again; a new size is reported once.
    input.Calls.clear();
    platform.PumpEvents();
    EXPECT_TRUE(input.Calls.empty());
    platform.SetDrawable(DrawableSize{400, 800, 0, 0, 400, 800});
    platform.PumpEvents();
    platform.PumpEvents();
    EXPECT_EQ(input.Calls, std::vector<std::string>{"size 400x800"});
}

TEST(HeadlessPlatformTest, PauseIsReportedOnChangesOnlyAndStopsTheFrames) {
    HeadlessPlatform platform;
    RecordingInput input;
    platform.SetInput(&input);
    // Takes the initial size report out of the way, so that after the clear only pause and resume
    // can appear in Calls.
    platform.PumpEvents();
    input.Calls.clear();
    platform.PushApplicationPause(true);
    platform.PushApplicationPause(true);
    platform.SetFramesPerRun(3);
    int frames = 0;
    // This Run delivers both queued pauses before any frame: the callback is not called even once,
    // although three frames were asked for.
    platform.Run([&frames](float) { ++frames; });
    EXPECT_EQ(frames, 0);
    EXPECT_FALSE(platform.CanDraw());
    platform.PushApplicationPause(false);
    platform.Run([&frames](float delta) {
        EXPECT_FLOAT_EQ(delta, HeadlessPlatform::FixedStepSeconds);
        ++frames;
    });
    EXPECT_EQ(frames, 3);
    // Three, not six: the paused Run presented nothing.
    EXPECT_EQ(platform.PresentedFrames(), 3);
    EXPECT_EQ(input.Calls, (std::vector<std::string>{"pause", "resume"}));
}

TEST(HeadlessPlatformTest, QuitEndsTheLoopAfterTheCurrentFrame) {
    HeadlessPlatform platform;
    platform.SetFramesPerRun(10);
    int frames = 0;
    platform.Run([&](float) {
        // Quit comes in the middle of frame 2. That frame still finishes, the other eight of the
        // ten are dropped, and the later PumpEvents keeps answering false.
        if (++frames == 2) platform.Quit();
    });
    EXPECT_EQ(frames, 2);
    EXPECT_FALSE(platform.PumpEvents());
}

TEST(HeadlessPlatformTest, TheAppsEndIsDeliveredInOrderAndEndsTheLoop) {
    HeadlessPlatform platform;
    RecordingInput input;
    platform.SetInput(&input);
    platform.PushApplicationFocus(false);
    platform.PushApplicationTerminating();
    EXPECT_FALSE(platform.PumpEvents());
    // The size heads the list because this is the first pump; 720x1280 is what a platform built
    // without a DrawableSize reports.
    EXPECT_EQ(input.Calls, (std::vector<std::string>{"size 720x1280", "blur", "terminating"}));
    platform.SetFramesPerRun(5);
    int frames = 0;
    platform.Run([&](float) { ++frames; });
    EXPECT_EQ(frames, 0);
}

TEST(HeadlessPlatformTest, KeysHeldAndHapticsAndSound) {
    HeadlessPlatform platform;
    platform.HoldKey("KeyW", true);
    EXPECT_TRUE(platform.KeyHeld("KeyW"));
    EXPECT_FALSE(platform.KeyHeld("KeyS"));
    platform.HoldKey("KeyW", false);
    EXPECT_FALSE(platform.KeyHeld("KeyW"));

    platform.Haptic(HapticPulse::Strong);
    platform.Haptic(HapticPulse::Light);
    EXPECT_EQ(platform.HapticPulses(), 2);
    EXPECT_EQ(platform.LastHaptic(), HapticPulse::Light);

    // No mixer: silence over whatever was in the buffer; a started mixer is pulled, a stopped one no more.
    std::array<float, 64> out{};
    // Ones, so that a PullAudio that left the buffer untouched would fail the check for zeros.
    out.fill(1.0f);
    platform.PullAudio(out);
    for (const float sample : out)
        EXPECT_EQ(sample, 0.0f);
    AudioMixer mixer(platform.AudioRateHz());
    // 256 samples at the mixer's own rate outlast the 64 floats pulled below, so the later silence
    // comes from StopAudio and not from the clip running out.
    const AudioClip clip("tone", std::vector<float>(256, 0.5f), platform.AudioRateHz());
    platform.StartAudio(mixer);
    ASSERT_TRUE(mixer.PlayOneShot(mixer.CreateSource(), clip, 1.0f));
    platform.PullAudio(out);
    float loudest = 0.0f;
    for (const float sample : out)
        loudest = std::max(loudest, std::abs(sample));
    // Asks only for clearly audible output, well under the clip's 0.5, so the exact gain of the
    // mix is not fixed here.
    EXPECT_GT(loudest, 0.1f);
    platform.StopAudio();
    out.fill(1.0f);
    platform.PullAudio(out);
    EXPECT_EQ(out[0], 0.0f);
}

} // namespace
} // namespace Dodgeball
