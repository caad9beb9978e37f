#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace Dodgeball {

class AudioMixer;

// The drawable surface: its size in pixels and the part of it not covered by notches and rounded corners, in the
// same pixels with the origin at the bottom-left.
struct DrawableSize {
    int Width = 0;
    int Height = 0;
    float SafeLeft = 0, SafeBottom = 0, SafeWidth = 0, SafeHeight = 0;

    bool Empty() const { return Width <= 0 || Height <= 0; }
    bool operator==(const DrawableSize&) const = default;
};

// What a back end's events become: the entry point implements this and forwards to the game shell.
// Pointers are in drawable pixels with the origin at the top-left; the mouse is pointer MousePointerId.
class PlatformInput {
public:
    static constexpr std::int32_t MousePointerId = -1;

    virtual ~PlatformInput() = default;
    virtual void PointerDown(std::int32_t id, float x, float y) = 0;
    virtual void PointerMove(std::int32_t id, float x, float y) = 0;
    virtual void PointerUp(std::int32_t id, float x, float y) = 0;
    virtual void PointerCancel(std::int32_t id) = 0;
    // A key went down, named as the DOM's KeyboardEvent.code ("Escape", "Space", "KeyW", "ArrowUp", "Tab"); key
    // repeats are not reported. True when the key was used (the browser then skips its own action).
    virtual bool KeyDown(std::string_view code) = 0;
    // The app went to the background, was minimised or its page hidden (true), or came back (false). Reported on
    // changes only.
    virtual void ApplicationPause(bool paused) = 0;
    virtual void ApplicationFocus(bool focused) = 0;
    // The system is ending the app (Android destroying its activity): what must outlive it is written now, on the
    // loop's own thread; no frame follows and the loop stops.
    virtual void ApplicationTerminating() = 0;
    // The drawable size changed (also reported once before the first frame).
    virtual void Resize(const DrawableSize& size) = 0;
    // The graphics context was lost (a browser dropped WebGL, a driver reset): nothing may draw or touch GPU objects
    // until GraphicsRestored, which comes with a new (or restored) context current and may throw when the game
    // cannot take it.
    virtual void GraphicsLost() = 0;
    virtual void GraphicsRestored() = 0;
};

// One short haptic pulse: a light tap or a firmer press.
enum class HapticPulse { Light, Strong };

// The one contract between the game and the machine it runs on: events into shell input, the drawable and its
// presentation, sound out, storage that outlives the app, haptics and the frame loop. One implementation per back end
// (sdl2/ for the desktop and Android, web/ for the browser, headless/ for tools and tests); each lists at its top
// what it implements and what not. Calls a back end cannot honour log one warning (once per call) and do nothing.
class Platform {
public:
    // Called once per frame with the real seconds since the previous frame.
    using FrameFunction = std::function<void(float deltaSeconds)>;

    virtual ~Platform() = default;
    Platform() = default;
    Platform(const Platform&) = delete;
    Platform& operator=(const Platform&) = delete;

    // "sdl2", "web" or "headless".
    virtual std::string_view Name() const = 0;

    // --- Events -----------------------------------------------------------------------------------------------
    // Where events go from now on (nullptr: nowhere).
    void SetInput(PlatformInput* target) { input = target; }
    PlatformInput* Input() const { return input; }
    // Delivers the events that arrived since the last call; false once the app was asked to quit. Back ends whose
    // events arrive by callback (the browser) deliver them as they come and only report here.
    virtual bool PumpEvents() = 0;
    // True while the key (DOM code, as in KeyDown) is held, for controls read each frame (the keyboard stick).
    virtual bool KeyHeld(std::string_view code) const = 0;

    // --- Drawable ---------------------------------------------------------------------------------------------
    virtual DrawableSize Drawable() const = 0;
    // False while nothing can be drawn: minimised, in the background, or the graphics context lost.
    virtual bool CanDraw() const = 0;
    // Shows the frame drawn into the default framebuffer.
    virtual void Present() = 0;

    // --- Sound out --------------------------------------------------------------------------------------------
    // The output's sample rate, for the mixer to mix at.
    virtual int AudioRateHz() const = 0;
    // Starts pulling the mix from the mixer, which must outlive the platform or a StopAudio call.
    virtual void StartAudio(AudioMixer& mixer) = 0;
    virtual void StopAudio() = 0;

    // --- Storage ----------------------------------------------------------------------------------------------
    // Keeps the file (in the data folder) across runs of the app under the key. Where files persist by themselves
    // this does nothing.
    virtual void PersistFile(const std::string& path, const std::string& key) = 0;

    // --- Haptics ----------------------------------------------------------------------------------------------
    virtual void Haptic(HapticPulse pulse) = 0;

    // --- Frame loop -------------------------------------------------------------------------------------------
    // Pumps events and calls frame while something can be drawn, until the app quits or Quit is called. Where the
    // host drives the frames (the browser) this returns at once and frames keep coming.
    virtual void Run(const FrameFunction& frame) = 0;
    // Asks the loop to stop after the current frame.
    void Quit() { quitRequested = true; }
    bool QuitRequested() const { return quitRequested; }

protected:
    // Logs "<back end> does not support <what>" the first time a given call is made.
    void Unsupported(std::string_view what) const;

private:
    PlatformInput* input = nullptr;
    bool quitRequested = false;
    mutable std::vector<std::string> warned; // the unsupported calls already logged
};

} // namespace Dodgeball
