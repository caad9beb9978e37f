#pragma once
#include "platform/ui/UiBehaviour.h"
#include "platform/ui/UiEvent.h"

#include <cstdint>
#include <functional>
#include <glm/vec2.hpp>

namespace Dodgeball {

// The full-screen swipe surface: a quick upward stroke commits a throw with its screen direction,
// a quick sideways stroke a dodge to that side. The decision is made when the finger lifts.
class HudSwipeInput : public UiBehaviour {
public:
    UiEvent<glm::vec2> ThrowCommitted;   // unit direction in screen space, y upward
    UiEvent<float> DodgeCommitted;       // −1 left, +1 right
    float MinimumDistanceReference = 54; // canvas units
    float MaximumDuration = 0.8f;        // seconds
    float ReferencePixelScale = 1;       // screen pixels per canvas unit
    bool ThrowAllowed = true;
    bool DodgeAllowed = true;
    // Replaces the real-time clock when present (tests); the game never sets it.
    std::function<float()> UnscaledClock;

    bool HasPointer() const { return pointer != UiPointerEvent::NoPointer; }
    bool Interactable() const { return interactable; }
    void SetInteractable(bool value);
    void CancelGesture();
    float Clock() const;

    bool HandlesPointer() const override { return true; }
    void OnPointerDown(const UiPointerEvent& e) override;
    void OnDrag(const UiPointerEvent& e) override;
    void OnPointerUp(const UiPointerEvent& e) override;
    void OnPointerCancel(const UiPointerEvent& e) override { CancelGesture(); }
    void OnDisable() override { CancelGesture(); }
    void OnApplicationFocus(bool focused) override {
        if (!focused) CancelGesture();
    }
    void OnApplicationPause(bool paused) override {
        if (paused) CancelGesture();
    }

private:
    int32_t pointer = UiPointerEvent::NoPointer;
    glm::vec2 start{0, 0};
    glm::vec2 latest{0, 0};
    float startedAt = 0;
    bool interactable = true;
};

} // namespace Dodgeball
