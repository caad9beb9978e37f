/*
 * Turns SDL's event stream into PlatformInput calls and runs the game loop on real time. Run pumps
 * events first, and Deliver either updates window and app state or passes a key or pointer on to
 * the input. The minimised and background flags combine into one suspended state, which stops
 * drawing. Before a frame, Run recovers a lost context and reports a changed drawable size, so the
 * frame function finds both settled. Sound runs beside this, in an SdlAudioDevice held from
 * StartAudio to StopAudio.
 */
#include "platform/backend/sdl2/SdlPlatform.h"

#include "platform/backend/sdl2/SdlAudioDevice.h"
#include "platform/device/AndroidBridge.h"

#include <SDL.h>

#include <array>
#include <exception>
#include <stdexcept>
#include <string>
#include <utility>

namespace Dodgeball {

namespace {

// ---- Key names --------------------------------------------------------------------------------------------------

// The keys with names of their own; letters and digits are named by rule below.
constexpr std::array<std::pair<SDL_Scancode, std::string_view>, 13> NamedKeys{{
    {SDL_SCANCODE_ESCAPE, "Escape"},
    {SDL_SCANCODE_SPACE, "Space"},
    {SDL_SCANCODE_TAB, "Tab"},
    {SDL_SCANCODE_RETURN, "Enter"},
    {SDL_SCANCODE_BACKSPACE, "Backspace"},
    {SDL_SCANCODE_UP, "ArrowUp"},
    {SDL_SCANCODE_DOWN, "ArrowDown"},
    {SDL_SCANCODE_LEFT, "ArrowLeft"},
    {SDL_SCANCODE_RIGHT, "ArrowRight"},
    {SDL_SCANCODE_LSHIFT, "ShiftLeft"},
    {SDL_SCANCODE_RSHIFT, "ShiftRight"},
    {SDL_SCANCODE_AC_BACK, "BrowserBack"}, // Android's back button
    {SDL_SCANCODE_PAUSE, "Pause"},
}};

// Alphabetical like SDL's scancodes, so an index here is also the offset from SDL_SCANCODE_A:
// index 2 is "KeyC" and SDL_SCANCODE_C.
constexpr std::string_view Letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
constexpr std::string_view Digits = "1234567890"; // SDL numbers 1 first and 0 last

// "KeyA".."KeyZ" and "Digit0".."Digit9", built once.
struct RuleNamedKeys {
    // These sizes must equal the lengths of Letters and Digits, since the loops below index
    // without a check.
    std::array<std::string, 26> LetterCodes;
    std::array<std::string, 10> DigitCodes;
    RuleNamedKeys() {
        for (std::size_t i = 0; i < Letters.size(); ++i)
            LetterCodes[i] = std::string("Key") + Letters[i];
        for (std::size_t i = 0; i < Digits.size(); ++i)
            DigitCodes[i] = std::string("Digit") + Digits[i];
    }
};

// KeyCode returns views into these strings, so they must stay put; the static keeps them until the
// program exits.
const RuleNamedKeys& RuleNamed() {
    static const RuleNamedKeys keys;
    return keys;
}

// The reverse of KeyCode. "Digit0" is found at index 9, and SDL_SCANCODE_1 + 9 is SDL_SCANCODE_0.
SDL_Scancode ScancodeOf(std::string_view code) {
    for (const auto& [scancode, name] : NamedKeys)
        if (name == code) return scancode;
    const RuleNamedKeys& rule = RuleNamed();
    for (std::size_t i = 0; i < rule.LetterCodes.size(); ++i)
        if (rule.LetterCodes[i] == code) return static_cast<SDL_Scancode>(SDL_SCANCODE_A + static_cast<int>(i));
    for (std::size_t i = 0; i < rule.DigitCodes.size(); ++i)
        if (rule.DigitCodes[i] == code) return static_cast<SDL_Scancode>(SDL_SCANCODE_1 + static_cast<int>(i));
    return SDL_SCANCODE_UNKNOWN;
}

// Android's HapticFeedbackConstants: VIRTUAL_KEY and KEYBOARD_TAP.
constexpr int VirtualKeyFeedback = 1;
constexpr int KeyboardTapFeedback = 3;

} // namespace

std::string_view SdlPlatform::KeyCode(int scancode) {
    for (const auto& [code, name] : NamedKeys)
        if (code == scancode) return name;
    if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z)
        return RuleNamed().LetterCodes[scancode - SDL_SCANCODE_A];
    // A real range although it reads backwards: SDL puts 0 after 9, so the digits run from
    // SDL_SCANCODE_1 to SDL_SCANCODE_0.
    if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_0)
        return RuleNamed().DigitCodes[scancode - SDL_SCANCODE_1];
    return {};
}

// ---- Set-up -----------------------------------------------------------------------------------------------------

SdlPlatform::SdlPlatform(const SdlWindow::Options& options) : window(options) {}

// The audio callback is stopped here, before the window member shuts SDL's video down.
SdlPlatform::~SdlPlatform() {
    StopAudio();
}

// ---- Events -----------------------------------------------------------------------------------------------------

bool SdlPlatform::PumpEvents() {
    SDL_Event event;
    while (SDL_PollEvent(&event))
        Deliver(event);
    return !quit && !QuitRequested();
}

// Works in two steps. Events about the app, the window or the context update the state first, even
// with no input attached, and return. The rest, keys and pointers, need a target and the scaling
// below.
void SdlPlatform::Deliver(const SDL_Event& event) {
    PlatformInput* target = Input();
    switch (event.type) {
    case SDL_QUIT:
        quit = true;
        return;
    case SDL_RENDER_DEVICE_RESET: // Android's SDL posts this once it has replaced a context lost in the background
        // Stays set until Run can draw again; RecoverGraphics then keeps the context SDL made
        // instead of asking for another.
        contextReplaced = true;
        return;
    case SDL_APP_TERMINATING:
        // Android destroys the activity: it may kill the process as soon as this returns.
        if (target != nullptr) target->ApplicationTerminating();
        quit = true;
        return;
    case SDL_APP_WILLENTERBACKGROUND:
        // Reported as the pause (the session saves on it) before the next pump, which on Android blocks until
        // the app is back in the foreground.
        background = true;
        SetFocused(false);
        SetSuspended(true);
        return;
    case SDL_APP_DIDENTERFOREGROUND:
        background = false;
        // Back in the foreground the window may still be minimised, and then the pause must hold.
        // Going away reports focus and then the pause; coming back reverses that order.
        SetSuspended(minimised);
        SetFocused(true);
        return;
    case SDL_WINDOWEVENT:
        switch (event.window.event) {
        case SDL_WINDOWEVENT_MINIMIZED:
        case SDL_WINDOWEVENT_HIDDEN:
            minimised = true;
            SetSuspended(true);
            break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_SHOWN:
            minimised = false;
            // The same rule from the other side: a window restored while the app is in the
            // background stays suspended.
            SetSuspended(background);
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            SetFocused(true);
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            SetFocused(false);
            break;
        default:
            break;
        }
        return;
    default:
        break;
    }
    if (target == nullptr) return;

    // Mouse and touch both become pointers in drawable pixels; the mouse is one finger. Touch-made mouse events are
    // skipped (the fingers already came).
    int windowW = 0, windowH = 0;
    // SDL gives the mouse in window units and fingers as fractions of the window. With a window
    // 800 wide and a drawable 1600 wide, sx is 2: mouse x 100 becomes 200, and finger x 0.5
    // becomes 800.
    SDL_GetWindowSize(static_cast<SDL_Window*>(window.NativeWindow()), &windowW, &windowH);
    int drawW = 0, drawH = 0;
    window.DrawableSize(drawW, drawH);
    // A window of zero size would divide by zero, so the scale falls back to 1.
    const float sx = windowW > 0 ? static_cast<float>(drawW) / static_cast<float>(windowW) : 1.0f;
    const float sy = windowH > 0 ? static_cast<float>(drawH) / static_cast<float>(windowH) : 1.0f;
    // Lambdas because SDL_Event is a union: tfinger holds meaningful values only in a finger
    // event, so it is read only in those cases.
    const auto fingerId = [&] { return static_cast<std::int32_t>(event.tfinger.fingerId); };
    const auto fingerX = [&] { return event.tfinger.x * static_cast<float>(drawW); };
    const auto fingerY = [&] { return event.tfinger.y * static_cast<float>(drawH); };
    switch (event.type) {
    case SDL_KEYDOWN:
        // SDL repeats a held key; only the first press is passed on.
        if (event.key.repeat == 0) {
            const std::string_view code = KeyCode(event.key.keysym.scancode);
            if (!code.empty()) target->KeyDown(code);
        }
        break;
    case SDL_MOUSEBUTTONDOWN:
        if (event.button.button == SDL_BUTTON_LEFT && event.button.which != SDL_TOUCH_MOUSEID)
            target->PointerDown(PlatformInput::MousePointerId, static_cast<float>(event.button.x) * sx,
                                static_cast<float>(event.button.y) * sy);
        break;
    case SDL_MOUSEMOTION:
        // Moves count only with the left button down, so hovering does not look like a dragging
        // finger.
        if ((event.motion.state & SDL_BUTTON_LMASK) != 0 && event.motion.which != SDL_TOUCH_MOUSEID)
            target->PointerMove(PlatformInput::MousePointerId, static_cast<float>(event.motion.x) * sx,
                                static_cast<float>(event.motion.y) * sy);
        break;
    case SDL_MOUSEBUTTONUP:
        if (event.button.button == SDL_BUTTON_LEFT && event.button.which != SDL_TOUCH_MOUSEID)
            target->PointerUp(PlatformInput::MousePointerId, static_cast<float>(event.button.x) * sx,
                              static_cast<float>(event.button.y) * sy);
        break;
    case SDL_FINGERDOWN:
        target->PointerDown(fingerId(), fingerX(), fingerY());
        break;
    case SDL_FINGERMOTION:
        target->PointerMove(fingerId(), fingerX(), fingerY());
        break;
    case SDL_FINGERUP:
        target->PointerUp(fingerId(), fingerX(), fingerY());
        break;
    default:
        break;
    }
}

// Only a change is reported: a minimise followed by going to the background gives one pause, not
// two.
void SdlPlatform::SetSuspended(bool value) {
    if (value == suspended) return;
    suspended = value;
    if (PlatformInput* target = Input()) target->ApplicationPause(value);
}

void SdlPlatform::SetFocused(bool value) {
    if (value == focused) return;
    focused = value;
    if (PlatformInput* target = Input()) target->ApplicationFocus(value);
}

bool SdlPlatform::KeyHeld(std::string_view code) const {
    const SDL_Scancode scancode = ScancodeOf(code);
    if (scancode == SDL_SCANCODE_UNKNOWN) return false;
    // SDL owns this table and refreshes it as events are pumped, so the answer is as of the last
    // pump.
    const Uint8* keys = SDL_GetKeyboardState(nullptr);
    return keys != nullptr && keys[scancode] != 0;
}

// ---- Drawable ---------------------------------------------------------------------------------------------------

DrawableSize SdlPlatform::Drawable() const {
    DrawableSize size;
    window.DrawableSize(size.Width, size.Height);
    size.SafeWidth = static_cast<float>(size.Width);
    size.SafeHeight = static_cast<float>(size.Height);
    return size;
}

bool SdlPlatform::CanDraw() const {
    return !suspended && !Drawable().Empty();
}

// ---- Sound, haptics ---------------------------------------------------------------------------------------------

void SdlPlatform::StartAudio(AudioMixer& mixer) {
    audio.reset(); // a device pulls from one mixer only
    // Assigning without the reset would open the new device, and start it pulling, before the old
    // one was closed.
    audio = std::make_unique<SdlAudioDevice>(mixer);
}

void SdlPlatform::StopAudio() {
    audio.reset();
}

void SdlPlatform::Haptic(HapticPulse pulse) {
    AndroidBridge& bridge = AndroidBridge::Current();
    if (!bridge.HasActivity()) {
        Unsupported("haptics without an Android activity");
        return;
    }
    const int constant = pulse == HapticPulse::Light ? KeyboardTapFeedback : VirtualKeyFeedback;
    try {
        // The lambda catches for itself: if it runs later or on another thread, the outer catch
        // cannot reach it. The constant is copied in for the same reason.
        bridge.RunOnUiThread([constant] {
            try {
                AndroidBridge::Current().PerformHapticFeedback(constant);
            } catch (...) {
                // A pulse that did not happen is not worth a warning.
            }
        });
    } catch (...) {
    }
}

// ---- Frame loop -------------------------------------------------------------------------------------------------

// Nothing made in the old context may be drawn: the input drops every GPU object, then makes them again in the new
// context.
void SdlPlatform::RecoverGraphics() {
    PlatformInput* target = Input();
    if (target != nullptr) target->GraphicsLost();
    try {
        // The old context is deleted only after the input has let go of its GPU objects.
        if (!contextReplaced) window.RecreateContext();
        if (target != nullptr) target->GraphicsRestored();
    } catch (const std::exception& error) {
        throw std::runtime_error(std::string("the graphics context was lost and could not be made again: ") +
                                 error.what());
    }
    // Reached only when both steps worked; a failure leaves Run through the exception.
    contextReplaced = false;
}

void SdlPlatform::Run(const FrameFunction& frame) {
    Uint64 last = SDL_GetPerformanceCounter();
    while (PumpEvents()) {
        const Uint64 now = SDL_GetPerformanceCounter();
        // Ticks are subtracted as integers before the cast, since floats would lose the small
        // difference between two large counts. At 1,000,000 ticks a second, 16,667 ticks give
        // about 0.0167 s.
        const float delta = static_cast<float>(now - last) / static_cast<float>(SDL_GetPerformanceFrequency());
        last = now;
        // Nothing to draw on while minimised or in the background; the time away is not play time.
        if (!CanDraw()) {
            // Without the sleep this loop would spin; 50 ms still polls about 20 times a second.
            SDL_Delay(50);
            last = SDL_GetPerformanceCounter();
            continue;
        }
        // Comes before Resize and frame, so that both run with a live context. The driver is not
        // queried when SDL has already announced the replacement.
        if (contextReplaced || window.ContextReset()) RecoverGraphics();
        const DrawableSize size = Drawable();
        // Compared on each drawable turn rather than taken from SDL's resize events, which Deliver
        // ignores, so a size change from another cause is caught too.
        if (!(size == reported)) {
            reported = size;
            if (PlatformInput* target = Input()) target->Resize(size);
        }
        frame(delta);
        Present();
    }
}

} // namespace Dodgeball
