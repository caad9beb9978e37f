/*
 * Turns browser events into WebInputListener calls. The constructor registers the free functions
 * below with this object as their user pointer; each one recovers it, scales positions from CSS to
 * drawable pixels where there are any, and forwards the event. The value a handler returns tells
 * the browser whether its default action is suppressed. The mouse-down flag ties a press to its
 * moves and its release or cancel. Canvas and listener are held by reference and must outlive this
 * object.
 */
#include "platform/backend/web/WebInput.h"

#include "platform/backend/web/WebCanvas.h"

#include <emscripten/html5.h>

namespace Dodgeball {

namespace {

const char* const WindowTarget = EMSCRIPTEN_EVENT_TARGET_WINDOW;

// Serves all four touch events. The list can also hold fingers that did not cause the event, so
// only changed points are forwarded: when a second finger lands, the first does not get another
// PointerDown.
EM_BOOL OnTouch(int type, const EmscriptenTouchEvent* event, void* user) {
    auto& input = *static_cast<WebInput*>(user);
    const auto sx = static_cast<float>(input.Canvas().ScaleX()), sy = static_cast<float>(input.Canvas().ScaleY());
    for (int i = 0; i < event->numTouches; ++i) {
        const EmscriptenTouchPoint& t = event->touches[i];
        if (!t.isChanged) continue;
        const auto id = static_cast<std::int32_t>(t.identifier);
        // With a canvas 400 CSS pixels wide and 800 drawable pixels wide, sx is 2 and a touch at
        // 100 is reported at 200.
        const float x = static_cast<float>(t.targetX) * sx, y = static_cast<float>(t.targetY) * sy;
        switch (type) {
        case EMSCRIPTEN_EVENT_TOUCHSTART:
            input.Listener().PointerDown(id, x, y);
            break;
        case EMSCRIPTEN_EVENT_TOUCHMOVE:
            input.Listener().PointerMove(id, x, y);
            break;
        case EMSCRIPTEN_EVENT_TOUCHEND:
            input.Listener().PointerUp(id, x, y);
            break;
        // Touchcancel is the one remaining type registered with this handler; it carries no
        // position on to the listener.
        default:
            input.Listener().PointerCancel(id);
            break;
        }
    }
    return EM_TRUE;
}

EM_BOOL OnMouse(int type, const EmscriptenMouseEvent* event, void* user) {
    auto& input = *static_cast<WebInput*>(user);
    const auto sx = static_cast<float>(input.Canvas().ScaleX()), sy = static_cast<float>(input.Canvas().ScaleY());
    const float x = static_cast<float>(event->targetX) * sx, y = static_cast<float>(event->targetY) * sy;
    switch (type) {
    case EMSCRIPTEN_EVENT_MOUSEDOWN:
        // Button 0 is the main button; the others start no pointer and keep their browser action.
        if (event->button != 0) return EM_FALSE;
        input.SetMouseDown(true);
        input.Listener().PointerDown(WebInput::MousePointerId, x, y);
        return EM_TRUE;
    case EMSCRIPTEN_EVENT_MOUSEMOVE:
        // Hovering is not reported: moves count only between a press on the canvas and its end.
        if (!input.MouseDown()) return EM_FALSE;
        input.Listener().PointerMove(WebInput::MousePointerId, x, y);
        return EM_TRUE;
    case EMSCRIPTEN_EVENT_MOUSEUP:
        // A release without a tracked press is dropped, whether the press began off the canvas or
        // was already cancelled by a loss of focus.
        if (event->button != 0 || !input.MouseDown()) return EM_FALSE;
        input.SetMouseDown(false);
        input.Listener().PointerUp(WebInput::MousePointerId, x, y);
        return EM_TRUE;
    default:
        return EM_FALSE;
    }
}

EM_BOOL OnKey(int, const EmscriptenKeyboardEvent* event, void* user) {
    auto& input = *static_cast<WebInput*>(user);
    // A held key repeats its keydown event; only the first one reaches the listener.
    if (event->repeat) return EM_FALSE;
    // The listener's answer decides the default action, so keys the game does not use keep their
    // browser function.
    return input.Listener().KeyDown(event->code) ? EM_TRUE : EM_FALSE;
}

EM_BOOL OnVisibility(int, const EmscriptenVisibilityChangeEvent* event, void* user) {
    static_cast<WebInput*>(user)->Listener().PageHidden(event->hidden != 0);
    return EM_FALSE;
}

EM_BOOL OnFocus(int type, const EmscriptenFocusEvent*, void* user) {
    auto& input = *static_cast<WebInput*>(user);
    const bool focused = type == EMSCRIPTEN_EVENT_FOCUS;
    // A mouse button held while the window lost focus never reports its release.
    if (!focused && input.MouseDown()) {
        // Clearing the flag before the cancel means a late mouseup is ignored and the pointer ends
        // once. The listener hears of the cancel before it hears of the lost focus.
        input.SetMouseDown(false);
        input.Listener().PointerCancel(WebInput::MousePointerId);
    }
    input.Listener().Focus(focused);
    return EM_FALSE;
}

} // namespace

WebInput::WebInput(const WebCanvas& webCanvas, WebInputListener& inputListener)
    : canvas(webCanvas), listener(inputListener) {
    const char* target = canvas.Selector().c_str();
    emscripten_set_touchstart_callback(target, this, EM_FALSE, OnTouch);
    emscripten_set_touchmove_callback(target, this, EM_FALSE, OnTouch);
    emscripten_set_touchend_callback(target, this, EM_FALSE, OnTouch);
    emscripten_set_touchcancel_callback(target, this, EM_FALSE, OnTouch);
    // Presses are taken on the canvas only, so a click elsewhere on the page starts no pointer.
    emscripten_set_mousedown_callback(target, this, EM_FALSE, OnMouse);
    // Moves and releases are followed on the window, so a drag that leaves the canvas still ends.
    emscripten_set_mousemove_callback(WindowTarget, this, EM_FALSE, OnMouse);
    emscripten_set_mouseup_callback(WindowTarget, this, EM_FALSE, OnMouse);
    emscripten_set_keydown_callback(WindowTarget, this, EM_FALSE, OnKey);
    emscripten_set_visibilitychange_callback(this, EM_FALSE, OnVisibility);
    emscripten_set_focus_callback(WindowTarget, this, EM_FALSE, OnFocus);
    emscripten_set_blur_callback(WindowTarget, this, EM_FALSE, OnFocus);
}

// A null callback removes the handler for that event and target, so the targets here must match
// those in the constructor. A handler left behind would be called with a pointer to a destroyed
// object.
WebInput::~WebInput() {
    const char* target = canvas.Selector().c_str();
    emscripten_set_touchstart_callback(target, nullptr, EM_FALSE, nullptr);
    emscripten_set_touchmove_callback(target, nullptr, EM_FALSE, nullptr);
    emscripten_set_touchend_callback(target, nullptr, EM_FALSE, nullptr);
    emscripten_set_touchcancel_callback(target, nullptr, EM_FALSE, nullptr);
    emscripten_set_mousedown_callback(target, nullptr, EM_FALSE, nullptr);
    emscripten_set_mousemove_callback(WindowTarget, nullptr, EM_FALSE, nullptr);
    emscripten_set_mouseup_callback(WindowTarget, nullptr, EM_FALSE, nullptr);
    emscripten_set_keydown_callback(WindowTarget, nullptr, EM_FALSE, nullptr);
    emscripten_set_visibilitychange_callback(nullptr, EM_FALSE, nullptr);
    emscripten_set_focus_callback(WindowTarget, nullptr, EM_FALSE, nullptr);
    emscripten_set_blur_callback(WindowTarget, nullptr, EM_FALSE, nullptr);
}

} // namespace Dodgeball
