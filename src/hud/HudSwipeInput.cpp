// The swipe surface's gesture: tracked from touch down, judged on release by length, duration and angle.
#include "hud/HudSwipeInput.h"

#include "platform/ui/UiCanvas.h"
#include "platform/ui/UiElement.h"
#include "platform/ui/UiRealtime.h"

#include <algorithm>
#include <cmath>

namespace Dodgeball {

namespace {
bool Finite(glm::vec2 v) {
    return std::isfinite(v.x) && std::isfinite(v.y);
}
} // namespace

// The replacement clock wins, then the canvas's time, then UiRealtime; a gesture subtracts two
// readings, so both must come from the same source.
float HudSwipeInput::Clock() const {
    if (UnscaledClock) return UnscaledClock();
    if (Element() && Element()->Canvas()) return static_cast<float>(Element()->Canvas()->Realtime());
    return static_cast<float>(UiRealtime::Seconds());
}

void HudSwipeInput::SetInteractable(bool value) {
    if (value == interactable) return;
    interactable = value;
    if (!value) CancelGesture();
}

void HudSwipeInput::CancelGesture() {
    pointer = UiPointerEvent::NoPointer;
    startedAt = 0;
    start = latest = {0, 0};
}

void HudSwipeInput::OnPointerDown(const UiPointerEvent& e) {
    if (!interactable || HasPointer() || e.PointerId == UiPointerEvent::NoPointer || e.Button != 0 ||
        !Finite(e.Position))
        return;
    // A press that landed on some other element is refused; one on this surface, on a descendant
    // of it or with no known element starts the gesture.
    const UiElement* hit = e.PressElement ? e.PressElement : e.CurrentElement;
    if (hit && hit != Element() && !(Element() && hit->IsDescendantOf(*Element()))) return;
    pointer = e.PointerId;
    start = latest = e.Position;
    startedAt = Clock();
}

void HudSwipeInput::OnDrag(const UiPointerEvent& e) {
    if (interactable && HasPointer() && e.PointerId == pointer && Finite(e.Position)) latest = e.Position;
}

void HudSwipeInput::OnPointerUp(const UiPointerEvent& e) {
    if (!HasPointer() || e.PointerId != pointer) return;
    latest = e.Position;
    const glm::vec2 delta = e.Position - start;
    const float now = Clock();
    // Copied before CancelGesture wipes it, and wiped before any event is raised, so a handler
    // finds no gesture in progress.
    const float began = startedAt;
    const bool wasInteractable = interactable;
    CancelGesture();
    if (!wasInteractable || !Finite(delta)) return;
    const float duration = now - began;
    if (!std::isfinite(duration) || duration < 0 || duration > MaximumDuration) return;
    // 54 canvas units at 2 pixels per unit ask for 108 pixels; the floors keep the threshold above
    // zero, so the division below does not meet a zero length.
    const float threshold = std::max(MinimumDistanceReference, 1.0f) * std::max(ReferencePixelScale, 0.01f);
    const float lengthSquared = delta.x * delta.x + delta.y * delta.y;
    if (!std::isfinite(lengthSquared) || lengthSquared < threshold * threshold) return;
    const glm::vec2 direction = delta / std::sqrt(lengthSquared);
    // Just under sin 30° = 0.5, so rounding cannot drop a stroke at exactly 30°.
    if (direction.y >= 0.49999f) {
        // 30° or more above the horizontal: a throw or nothing, never a dodge.
        if (ThrowAllowed) ThrowCommitted.Invoke(direction);
        return;
    }
    // Within about 24° of the horizontal: (100, 40) dodges right since 40 ≤ 45, while (100, 50) is
    // neither flat enough here nor steep enough to throw.
    if (std::fabs(delta.y) <= 0.45f * std::fabs(delta.x)) {
        if (DodgeAllowed) DodgeCommitted.Invoke(delta.x < 0 ? -1.0f : 1.0f);
    }
}

} // namespace Dodgeball
