// The stick: finger position in the stick's own units, divided by the travel and clamped to the unit circle.
#include "hud/HudJoystick.h"

#include "platform/ui/UiCanvas.h"
#include "platform/ui/UiElement.h"

#include <algorithm>
#include <cmath>

namespace Dodgeball {

void HudJoystick::SetInteractable(bool v) {
    interactable = v;
    if (!v) Reset();
}

void HudJoystick::Reset() {
    pointer = UiPointerEvent::NoPointer;
    value = {0, 0};
    if (Knob) Knob->AnchoredPosition = {0, 0};
}

bool HudJoystick::UpdatePosition(const UiPointerEvent& e) {
    // A NaN or infinite position would reach the simulation as a NaN movement: refuse it.
    if (!std::isfinite(e.Position.x) || !std::isfinite(e.Position.y)) return false;
    glm::vec2 local;
    if (!e.PressCanvas || !Element() || !e.PressCanvas->ScreenToLocal(*Element(), e.Position, local)) return false;
    glm::vec2 v = local / std::max(Travel, 1.0f);
    const float lengthSquared = v.x * v.x + v.y * v.y;
    if (!std::isfinite(lengthSquared)) return false;
    if (lengthSquared > 1) v /= std::sqrt(lengthSquared);
    value = v;
    if (Knob) Knob->AnchoredPosition = value * Travel;
    return true;
}

void HudJoystick::OnPointerDown(const UiPointerEvent& e) {
    if (!interactable || HasPointer() || e.Button != 0 || e.PointerId == UiPointerEvent::NoPointer) return;
    if (!std::isfinite(e.Position.x) || !std::isfinite(e.Position.y)) return;
    pointer = e.PointerId;
    UpdatePosition(e);
}

void HudJoystick::OnDrag(const UiPointerEvent& e) {
    if (interactable && HasPointer() && e.PointerId == pointer) UpdatePosition(e);
}

void HudJoystick::OnPointerUp(const UiPointerEvent& e) {
    if (HasPointer() && e.PointerId == pointer) Reset();
}

void HudJoystick::OnPointerCancel(const UiPointerEvent& e) {
    if (HasPointer() && e.PointerId == pointer) Reset();
}

} // namespace Dodgeball
