#pragma once
// The SDL2 back end, shared by the desktop and Android entry points.
//   Implements: events (mouse as pointer MousePointerId, fingers, keys as DOM codes, window minimise and restore,
//               focus, Android's background and foreground, Android ending the app as terminating, quit), drawable size
//               (the GL drawable; the safe area is the whole drawable), present (buffer swap), sound out
//               (SdlAudioDevice), storage (files in the data folder persist by themselves), haptics through the Android
//               bridge when it has an activity, the frame loop (real time from SDL's performance counter). A lost
//               context (SDL's render-device reset, or the driver's reset query) is reported as lost and restored
//               before the next frame, with a new context made when SDL did not make one.
//   Does not implement: haptics on the desktop (one warning), the display's safe-area insets.
#include "platform/backend/Platform.h"
#include "platform/backend/sdl2/SdlWindow.h"

#include <memory>

union SDL_Event;

namespace Dodgeball {

class SdlAudioDevice;

class SdlPlatform final : public Platform {
public:
    static constexpr int AudioRate = 22050;

    explicit SdlPlatform(const SdlWindow::Options& options);
    ~SdlPlatform() override;

    std::string_view Name() const override { return "sdl2"; }

    bool PumpEvents() override;
    bool KeyHeld(std::string_view code) const override;
    DrawableSize Drawable() const override;
    bool CanDraw() const override;
    void Present() override { window.Present(); }
    int AudioRateHz() const override { return AudioRate; }
    void StartAudio(AudioMixer& mixer) override;
    void StopAudio() override;
    void PersistFile(const std::string&, const std::string&) override {}
    void Haptic(HapticPulse pulse) override;
    void Run(const FrameFunction& frame) override;

    SdlWindow& Window() { return window; }
    // True when the window was opened by the offscreen driver because no display was found.
    bool Offscreen() const { return window.Offscreen(); }

    // The DOM KeyboardEvent.code of an SDL scancode ("" for keys the game has no name for).
    static std::string_view KeyCode(int scancode);

private:
    void Deliver(const SDL_Event& event);
    void SetSuspended(bool value);
    void SetFocused(bool value);
    void RecoverGraphics();

    SdlWindow window;
    std::unique_ptr<SdlAudioDevice> audio;
    DrawableSize reported;
    bool minimised = false;
    bool background = false;
    bool suspended = false;
    bool focused = true;
    bool quit = false;
    bool contextReplaced = false; // SDL made a new context for one lost in the background
};

} // namespace Dodgeball
