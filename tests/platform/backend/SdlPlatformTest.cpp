#include "platform/backend/sdl2/SdlPlatform.h"

#include "GlTestContext.h"
#include "RecordingInput.h"
#include "platform/device/Log.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace Dodgeball {
namespace {

using Testing::RecordingInput;

// A hidden offscreen window of its own; events are pushed into SDL's queue as the system would send them.
class SdlPlatformTest : public ::testing::Test {
protected:
    static SdlWindow::Options Hidden() {
        // The shared test context stays for the whole run, so the GL driver is not unloaded (and its live
        // allocations reported as leaks) when this window's context goes.
        Testing::GlContext();
        SdlWindow::Options options;
        options.Width = 80;
        options.Height = 160;
        options.Hidden = true;
        options.Resizable = false;
        return options;
    }

    void SetUp() override {
        platform.PumpEvents(); // whatever opening the window queued
        platform.SetInput(&input);
    }

    static void PushWindow(Uint8 what) {
        SDL_Event event{};
        event.type = SDL_WINDOWEVENT;
        event.window.event = what;
        SDL_PushEvent(&event);
    }
    static void PushType(Uint32 type) {
        SDL_Event event{};
        event.type = type;
        SDL_PushEvent(&event);
    }
    static void PushFinger(Uint32 type, SDL_FingerID id, float x, float y) {
        SDL_Event event{};
        event.type = type;
        event.tfinger.fingerId = id;
        event.tfinger.x = x;
        event.tfinger.y = y;
        SDL_PushEvent(&event);
    }
    static void PushKey(SDL_Scancode scancode, Uint8 repeat) {
        SDL_Event event{};
        event.type = SDL_KEYDOWN;
        event.key.keysym.scancode = scancode;
        event.key.repeat = repeat;
        SDL_PushEvent(&event);
    }

    SdlPlatform platform{Hidden()};
    RecordingInput input;
};

TEST_F(SdlPlatformTest, FingersBecomePointersInDrawablePixels) {
    const DrawableSize size = platform.Drawable();
    ASSERT_FALSE(size.Empty());
    PushFinger(SDL_FINGERDOWN, 7, 0.5f, 0.25f);
    PushFinger(SDL_FINGERMOTION, 7, 0.5f, 0.5f);
    PushFinger(SDL_FINGERUP, 7, 1.0f, 1.0f);
    ASSERT_TRUE(platform.PumpEvents());
    const auto at = [](const char* what, int x, int y) {
        return std::string(what) + " 7 " + std::to_string(x) + " " + std::to_string(y);
    };
    EXPECT_EQ(input.Calls, (std::vector<std::string>{at("down", size.Width / 2, size.Height / 4),
                                                     at("move", size.Width / 2, size.Height / 2),
                                                     at("up", size.Width, size.Height)}));
}

TEST_F(SdlPlatformTest, KeysArriveAsDomCodesWithoutRepeats) {
    PushKey(SDL_SCANCODE_ESCAPE, 0);
    PushKey(SDL_SCANCODE_W, 0);
    PushKey(SDL_SCANCODE_W, 1);
    PushKey(SDL_SCANCODE_0, 0);
    PushKey(SDL_SCANCODE_LEFT, 0);
    PushKey(SDL_SCANCODE_F7, 0); // no name: not reported
    platform.PumpEvents();
    EXPECT_EQ(input.Calls, (std::vector<std::string>{"key Escape", "key KeyW", "key Digit0", "key ArrowLeft"}));
}

TEST_F(SdlPlatformTest, KeyNamesCoverLettersDigitsAndTheGamesKeys) {
    const struct {
        SDL_Scancode Scancode;
        const char* Code;
    } cases[] = {{SDL_SCANCODE_A, "KeyA"},
                 {SDL_SCANCODE_Z, "KeyZ"},
                 {SDL_SCANCODE_1, "Digit1"},
                 {SDL_SCANCODE_9, "Digit9"},
                 {SDL_SCANCODE_0, "Digit0"},
                 {SDL_SCANCODE_SPACE, "Space"},
                 {SDL_SCANCODE_TAB, "Tab"},
                 {SDL_SCANCODE_UP, "ArrowUp"},
                 {SDL_SCANCODE_RIGHT, "ArrowRight"},
                 {SDL_SCANCODE_F1, ""},
                 {SDL_SCANCODE_AC_BACK, "BrowserBack"}};
    for (const auto& c : cases)
        EXPECT_EQ(SdlPlatform::KeyCode(c.Scancode), c.Code) << c.Code;
    // Nothing is held in a window that never had a key press, and unknown names are never held.
    EXPECT_FALSE(platform.KeyHeld("KeyW"));
    EXPECT_FALSE(platform.KeyHeld("NoSuchKey"));
}

// Minimising and Android's background both pause; the app resumes only when neither holds, and each change is
// reported once however many events say it.
TEST_F(SdlPlatformTest, MinimiseAndBackgroundPauseOnceAndResumeWhenBothAreOver) {
    PushWindow(SDL_WINDOWEVENT_RESTORED);
    PushWindow(SDL_WINDOWEVENT_FOCUS_GAINED);
    platform.PumpEvents();
    input.Calls.clear();

    PushWindow(SDL_WINDOWEVENT_MINIMIZED);
    PushWindow(SDL_WINDOWEVENT_HIDDEN);
    PushType(SDL_APP_WILLENTERBACKGROUND);
    platform.PumpEvents();
    EXPECT_FALSE(platform.CanDraw());
    PushWindow(SDL_WINDOWEVENT_RESTORED);
    platform.PumpEvents();
    EXPECT_FALSE(platform.CanDraw()); // still in the background
    PushType(SDL_APP_DIDENTERFOREGROUND);
    platform.PumpEvents();
    EXPECT_TRUE(platform.CanDraw());
    PushWindow(SDL_WINDOWEVENT_FOCUS_LOST);
    PushWindow(SDL_WINDOWEVENT_FOCUS_LOST);
    platform.PumpEvents();
    EXPECT_EQ(input.Calls, (std::vector<std::string>{"pause", "blur", "resume", "focus", "blur"}));
}

// Android ending the app: the input hears it (and saves) before the pump says the loop is over.
TEST_F(SdlPlatformTest, TheAppBeingEndedIsReportedThenTheLoopStops) {
    PushWindow(SDL_WINDOWEVENT_RESTORED);
    platform.PumpEvents();
    input.Calls.clear();
    PushType(SDL_APP_TERMINATING);
    EXPECT_FALSE(platform.PumpEvents());
    EXPECT_EQ(input.Calls, std::vector<std::string>{"terminating"});
}

TEST_F(SdlPlatformTest, RunReportsTheSizeOnceAndStopsOnQuit) {
    PushWindow(SDL_WINDOWEVENT_RESTORED);
    platform.PumpEvents();
    input.Calls.clear();
    int frames = 0;
    platform.Run([&](float delta) {
        EXPECT_GE(delta, 0.0f);
        if (++frames == 3) PushType(SDL_QUIT);
    });
    EXPECT_EQ(frames, 3);
    const DrawableSize size = platform.Drawable();
    EXPECT_EQ(input.Calls,
              std::vector<std::string>{"size " + std::to_string(size.Width) + "x" + std::to_string(size.Height)});
}

// Android's SDL replaces a context lost in the background itself and says so: the input hears of the loss and then
// of the new context, before the next frame draws.
TEST_F(SdlPlatformTest, ARenderDeviceResetIsReportedLostThenRestoredBeforeTheNextFrame) {
    PushWindow(SDL_WINDOWEVENT_RESTORED);
    platform.PumpEvents();
    input.Calls.clear();
    PushType(SDL_RENDER_DEVICE_RESET);
    int frames = 0;
    std::vector<std::string> beforeFirstFrame;
    platform.Run([&](float) {
        if (++frames == 1) beforeFirstFrame = input.Calls;
        if (frames == 2) PushType(SDL_QUIT);
    });
    ASSERT_GE(beforeFirstFrame.size(), 2u);
    EXPECT_EQ(beforeFirstFrame[0], "graphics lost");
    EXPECT_EQ(beforeFirstFrame[1], "graphics restored");
    // Once only: the second frame brought no new loss.
    EXPECT_EQ(std::count(input.Calls.begin(), input.Calls.end(), "graphics lost"), 1);
}

TEST_F(SdlPlatformTest, HapticsWithoutAnActivityWarnOnce) {
    Log::Capture log;
    platform.Haptic(HapticPulse::Light);
    platform.Haptic(HapticPulse::Strong);
    EXPECT_EQ(log.Warnings(), std::vector<std::string>{"sdl2 does not support haptics without an Android activity"});
}

} // namespace
} // namespace Dodgeball
