#pragma once
// The headless back end, for tools and tests: no window, no sound device, no event source of its own.
//   Implements: events (a queue the owner fills with Push*, delivered by PumpEvents, keys held by HoldKey; a
//               graphics loss and restore, and the app's end, are events like the others),
//               drawable size (as set), present (counted), sound out (the mixer is pulled on demand by PullAudio),
//               storage (files in the data folder persist by themselves), haptics (recorded in order), the frame loop
//               (a fixed step, as many frames as asked for).
//   Does not implement: a graphics context (whoever draws makes one), a real clock (frames are FixedStepSeconds).
#include "platform/backend/Platform.h"

#include <deque>
#include <set>
#include <span>
#include <string>
#include <variant>

namespace Dodgeball {

class HeadlessPlatform final : public Platform {
public:
    static constexpr float FixedStepSeconds = 1.0f / 60.0f;
    static constexpr int DefaultAudioRateHz = 22050;

    explicit HeadlessPlatform(DrawableSize size = {720, 1280, 0, 0, 720, 1280});

    std::string_view Name() const override { return "headless"; }

    bool PumpEvents() override;
    bool KeyHeld(std::string_view code) const override;
    DrawableSize Drawable() const override { return size; }
    bool CanDraw() const override { return !paused && !size.Empty(); }
    void Present() override { ++presented; }
    int AudioRateHz() const override { return DefaultAudioRateHz; }
    void StartAudio(AudioMixer& audioMixer) override { mixer = &audioMixer; }
    void StopAudio() override { mixer = nullptr; }
    void PersistFile(const std::string&, const std::string&) override {}
    void Haptic(HapticPulse pulse) override;
    // Runs FramesPerRun frames (or until Quit), each FixedStepSeconds long.
    void Run(const FrameFunction& frame) override;

    // --- What the owner drives ---------------------------------------------------------------------------------
    void PushPointerDown(std::int32_t id, float x, float y);
    void PushPointerMove(std::int32_t id, float x, float y);
    void PushPointerUp(std::int32_t id, float x, float y);
    void PushPointerCancel(std::int32_t id);
    void PushKeyDown(std::string code);
    void PushApplicationPause(bool isPaused);
    void PushApplicationFocus(bool focused);
    // The system ends the app: delivered like the others, then PumpEvents reports the quit.
    void PushApplicationTerminating();
    void PushGraphicsLost();
    void PushGraphicsRestored();
    // Changes the size; the next PumpEvents reports it.
    void SetDrawable(const DrawableSize& drawable);
    void HoldKey(const std::string& code, bool isHeld);
    // Mixes into out from the started mixer (silence when none is started).
    void PullAudio(std::span<float> out);
    void SetFramesPerRun(int frames) { framesPerRun = frames; }

    int PresentedFrames() const { return presented; }
    int HapticPulses() const { return static_cast<int>(hapticLog.size()); }
    HapticPulse LastHaptic() const { return hapticLog.empty() ? HapticPulse::Light : hapticLog.back(); }
    // Every pulse asked for, in order.
    const std::vector<HapticPulse>& HapticLog() const { return hapticLog; }
    void ClearHaptics() { hapticLog.clear(); }
    // Keys the input used, in order (KeyDown returned true).
    const std::vector<std::string>& UsedKeys() const { return usedKeys; }

private:
    struct Pointer {
        enum class Kind { Down, Move, Up, Cancel } Type;
        std::int32_t Id;
        float X, Y;
    };
    struct Key {
        std::string Code;
    };
    struct Pause {
        bool Paused;
    };
    struct Focus {
        bool Focused;
    };
    struct Graphics {
        bool Lost;
    };
    struct Terminating {};
    using Event = std::variant<Pointer, Key, Pause, Focus, Graphics, Terminating>;

    std::deque<Event> queue;
    std::set<std::string, std::less<>> held;
    std::vector<std::string> usedKeys;
    DrawableSize size;
    bool sizeReported = false;
    bool terminated = false;
    bool paused = false;
    AudioMixer* mixer = nullptr;
    int presented = 0;
    std::vector<HapticPulse> hapticLog;
    int framesPerRun = 1;
};

} // namespace Dodgeball
