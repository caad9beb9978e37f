#pragma once
// The browser back end (emscripten, html5.h, WebGL2, Web Audio, localStorage).
//   Implements: events (touches, the mouse as pointer MousePointerId, keys down as DOM codes, page visibility as
//               pause, window focus; delivered as the browser calls, between frames), drawable size (the canvas's
//               backing store at the capped pixel ratio, with the CSS safe-area insets), present (the browser shows
//               the canvas when the frame returns), sound out (WebAudioOutput), storage (data-folder files mirrored
//               into localStorage), haptics (navigator.vibrate where the browser has it), the frame loop
//               (requestAnimationFrame; Run returns at once), a lost WebGL context (reported lost as the browser
//               says so or a frame finds it, restored with the context current again and its extensions asked for).
//   Does not implement: keys held (one warning; the page has no keyboard stick), quitting (the page stays),
//               terminating (a page is not told it ends; it hides first, reported as the pause).
#include "platform/backend/Platform.h"
#include "platform/backend/web/WebAudioOutput.h"
#include "platform/backend/web/WebCanvas.h"
#include "platform/backend/web/WebInput.h"

#include <memory>

namespace Dodgeball {

class WebPlatform final : public Platform, private WebInputListener {
public:
    // Selector of the canvas element, e.g. "#canvas". Throws std::runtime_error when WebGL2 is not available.
    explicit WebPlatform(const std::string& canvasSelector);
    ~WebPlatform() override;

    std::string_view Name() const override { return "web"; }

    bool PumpEvents() override { return !QuitRequested(); }
    bool KeyHeld(std::string_view code) const override;
    DrawableSize Drawable() const override;
    bool CanDraw() const override { return !canvas.ContextLost(); }
    void Present() override {}
    int AudioRateHz() const override { return audio.SampleRate(); }
    void StartAudio(AudioMixer& mixer) override { audio.Attach(mixer); }
    void StopAudio() override { audio.Detach(); }
    void PersistFile(const std::string& path, const std::string& key) override;
    void Haptic(HapticPulse pulse) override;
    void Run(const FrameFunction& frame) override;

    WebCanvas& Canvas() { return canvas; }
    const WebCanvas& Canvas() const { return canvas; }
    WebAudioOutput& Audio() { return audio; }
    const WebAudioOutput& Audio() const { return audio; }

private:
    // --- WebInputListener: the page's events, passed on to the input ------------------------------------------
    void PointerDown(std::int32_t id, float x, float y) override;
    void PointerMove(std::int32_t id, float x, float y) override;
    void PointerUp(std::int32_t id, float x, float y) override;
    void PointerCancel(std::int32_t id) override;
    bool KeyDown(const std::string& code) override;
    void PageHidden(bool hidden) override;
    void Focus(bool focused) override;

    static void OnFrame(void* self);
    void RunFrame();
    void LoseGraphics();

    WebAudioOutput audio; // first: the mixer is made at its rate
    WebCanvas canvas;     // before anything draws: it makes the WebGL2 context current
    std::unique_ptr<WebInput> input;
    FrameFunction frameFunction; // kept: the loop outlives the Run call
    double last = 0;
    bool pageHidden = false;
    bool graphicsLost = false;
};

} // namespace Dodgeball
