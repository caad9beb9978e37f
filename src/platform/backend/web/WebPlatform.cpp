#include "platform/backend/web/WebPlatform.h"

#include "platform/backend/web/WebStorage.h"

#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

namespace Dodgeball {

namespace {

// The body is JavaScript: the formatter would break its operators.
// clang-format off
EM_JS(void, dodgeball_vibrate, (int milliseconds), {
    if (navigator.vibrate) navigator.vibrate(milliseconds);
});
// clang-format on

constexpr int LightPulseMs = 10;
constexpr int StrongPulseMs = 25;

} // namespace

WebPlatform::WebPlatform(const std::string& canvasSelector) : canvas(canvasSelector) {
    input = std::make_unique<WebInput>(canvas, static_cast<WebInputListener&>(*this));
    last = emscripten_get_now();
    // Handled (true): the browser is told the page wants the context back, and restores it when it can.
    emscripten_set_webglcontextlost_callback(canvas.Selector().c_str(), this, EM_FALSE,
                                             [](int, const void*, void* self) -> EM_BOOL {
                                                 static_cast<WebPlatform*>(self)->LoseGraphics();
                                                 return EM_TRUE;
                                             });
}

WebPlatform::~WebPlatform() {
    emscripten_set_webglcontextlost_callback(canvas.Selector().c_str(), nullptr, EM_FALSE, nullptr);
    input.reset();
    audio.Detach();
}

void WebPlatform::LoseGraphics() {
    if (graphicsLost) return;
    graphicsLost = true;
    if (PlatformInput* target = Input()) target->GraphicsLost();
}

bool WebPlatform::KeyHeld(std::string_view) const {
    Unsupported("keys held");
    return false;
}

DrawableSize WebPlatform::Drawable() const {
    const WebCanvas::SafeArea& safe = canvas.Safe();
    return DrawableSize{canvas.Width(), canvas.Height(), safe.Left, safe.Bottom, safe.Width, safe.Height};
}

void WebPlatform::PersistFile(const std::string& path, const std::string& key) {
    WebStorage::MirrorFile(path, key);
}

void WebPlatform::Haptic(HapticPulse pulse) {
    dodgeball_vibrate(pulse == HapticPulse::Light ? LightPulseMs : StrongPulseMs);
}

// ---- Frame loop -------------------------------------------------------------------------------------------------

void WebPlatform::Run(const FrameFunction& frame) {
    frameFunction = frame;
    if (PlatformInput* target = Input()) target->Resize(Drawable());
    last = emscripten_get_now();
    // requestAnimationFrame pacing: the display's rate, paused by the browser while the page is hidden.
    emscripten_set_main_loop_arg(OnFrame, this, 0, 0);
}

void WebPlatform::OnFrame(void* self) {
    static_cast<WebPlatform*>(self)->RunFrame();
}

void WebPlatform::RunFrame() {
    if (QuitRequested()) {
        emscripten_cancel_main_loop();
        return;
    }
    if (!CanDraw()) {
        LoseGraphics(); // nothing draws until the browser restores the context
        return;
    }
    if (graphicsLost) {
        canvas.MakeCurrent();
        canvas.EnableExtensions();
        graphicsLost = false;
        if (PlatformInput* target = Input()) target->GraphicsRestored();
        // The time without a picture is not play time (the game is paused anyway).
        last = emscripten_get_now();
    }
    if (canvas.Refresh()) {
        if (PlatformInput* target = Input()) target->Resize(Drawable());
    }
    const double now = emscripten_get_now();
    const auto delta = static_cast<float>((now - last) / 1000.0);
    last = now;
    if (frameFunction) frameFunction(delta);
}

// ---- Events -----------------------------------------------------------------------------------------------------

void WebPlatform::PointerDown(std::int32_t id, float x, float y) {
    if (PlatformInput* target = Input()) target->PointerDown(id, x, y);
}
void WebPlatform::PointerMove(std::int32_t id, float x, float y) {
    if (PlatformInput* target = Input()) target->PointerMove(id, x, y);
}
void WebPlatform::PointerUp(std::int32_t id, float x, float y) {
    if (PlatformInput* target = Input()) target->PointerUp(id, x, y);
}
void WebPlatform::PointerCancel(std::int32_t id) {
    if (PlatformInput* target = Input()) target->PointerCancel(id);
}
bool WebPlatform::KeyDown(const std::string& code) {
    PlatformInput* target = Input();
    return target != nullptr && target->KeyDown(code);
}

void WebPlatform::PageHidden(bool hidden) {
    if (hidden == pageHidden) return;
    pageHidden = hidden;
    audio.SetPageHidden(hidden);
    if (PlatformInput* target = Input()) target->ApplicationPause(hidden);
    // The frame after a long absence must not count the absence as play time.
    last = emscripten_get_now();
}

void WebPlatform::Focus(bool focused) {
    if (PlatformInput* target = Input()) target->ApplicationFocus(focused);
}

} // namespace Dodgeball
