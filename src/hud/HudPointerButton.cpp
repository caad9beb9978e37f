// The press button: fires on touch down; its visual eases towards the pressed look while held or pulsing.
#include "hud/HudPointerButton.h"

#include "platform/ui/UiCanvas.h"
#include "platform/ui/UiElement.h"
#include "platform/ui/UiRealtime.h"

#include <algorithm>
#include <cmath>

namespace Dodgeball {

// OnPointerDown and Update must read the same time source, since one sets pulseUntil and the other
// compares against it.
float HudPointerButton::Clock() const {
    if (Element() && Element()->Canvas()) return static_cast<float>(Element()->Canvas()->Realtime());
    return static_cast<float>(UiRealtime::Seconds());
}

// Disabling lets go of the finger but leaves the pulse and scale alone, so Update eases the look
// back; ResetFeedback snaps it instead.
void HudPointerButton::SetInteractable(bool value) {
    interactable = value;
    if (!value) pointer = UiPointerEvent::NoPointer;
}

void HudPointerButton::ResetFeedback() {
    flash = 0;
    pointer = UiPointerEvent::NoPointer;
    pulseUntil = 0;
    scale = 1;
    if (Visual) Visual->Scale = {1, 1};
    if (PressFlash) PressFlash->Colour = {0, 0, 0, 0};
}

void HudPointerButton::OnPointerDown(const UiPointerEvent& e) {
    if (!interactable || HasPointer() || e.Button != 0 || e.PointerId == UiPointerEvent::NoPointer) return;
    pointer = e.PointerId;
    // Keeps the pressed look visible after a very short tap. It is set before Pressed is invoked,
    // so a handler that calls ResetFeedback is not overwritten.
    pulseUntil = Clock() + PulseSeconds;
    Pressed.Invoke();
}

void HudPointerButton::OnPointerUp(const UiPointerEvent& e) {
    if (HasPointer() && e.PointerId == pointer) pointer = UiPointerEvent::NoPointer;
}

void HudPointerButton::OnPointerCancel(const UiPointerEvent& e) {
    if (HasPointer() && e.PointerId == pointer) pointer = UiPointerEvent::NoPointer;
}

void HudPointerButton::Update(float dt) {
    const bool pressed = HasPointer() || Clock() < pulseUntil;
    const float targetScale = pressed ? PressedScale : 1.0f;
    const float targetFlash = pressed ? PressedFlash : 0.0f;
    // Exponential easing makes the speed independent of the frame rate: EaseRate * dt = 0.1 covers
    // about 9.5% of the remaining distance.
    float k = 1.0f - std::exp(-EaseRate * dt);
    // A non-finite or negative step gives 0 and leaves the look unchanged.
    k = std::isfinite(k) ? std::clamp(k, 0.0f, 1.0f) : 0.0f;
    scale += (targetScale - scale) * k;
    flash += (targetFlash - flash) * k;
    if (Visual) Visual->Scale = {scale, scale};
    if (PressFlash) PressFlash->Colour = {1, 1, 1, flash};
}

} // namespace Dodgeball
