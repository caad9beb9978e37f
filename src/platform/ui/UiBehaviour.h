#pragma once
#include "platform/ui/UiPointerEvent.h"

namespace Dodgeball {

class UiElement;

// A component attached to a UI element: receives the pointer events routed to its element and the
// canvas's per-frame and application callbacks. Callbacks only arrive while the element is active.
class UiBehaviour {
public:
    virtual ~UiBehaviour() = default;

    UiElement* Element() const { return element; }

    // True when this behaviour takes pointer presses (the event system bubbles a press up to it).
    virtual bool HandlesPointer() const { return false; }
    virtual void OnPointerDown(const UiPointerEvent&) {}
    virtual void OnDrag(const UiPointerEvent&) {}
    virtual void OnPointerUp(const UiPointerEvent&) {}
    virtual void OnPointerCancel(const UiPointerEvent&) {}

    virtual void OnEnable() {}
    virtual void OnDisable() {}
    virtual void OnApplicationFocus(bool focused) {}
    virtual void OnApplicationPause(bool paused) {}
    virtual void Update(float unscaledDeltaSeconds) {}
    virtual void LateUpdate(float unscaledDeltaSeconds) {}

private:
    friend class UiElement;
    UiElement* element = nullptr;
};

} // namespace Dodgeball
