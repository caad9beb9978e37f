/*
 * Declares a touch button that remembers which pointer holds it and keeps a scale and a flash
 * level for its press feedback. Disabling the element and losing application focus both go through
 * ResetFeedback, while Update is given unscaled seconds to work with.
 */
#pragma once
#include "platform/ui/UiBehaviour.h"
#include "platform/ui/UiEvent.h"

#include <cstdint>

namespace Dodgeball {

class UiElement;
struct UiImage;

// A button that fires the moment a finger touches it, with a short shrink-and-flash.
class HudPointerButton : public UiBehaviour {
public:
    static constexpr float PulseSeconds = 0.12f;
    static constexpr float PressedScale = 0.9f;
    static constexpr float PressedFlash = 0.15f;
    static constexpr float EaseRate = 26; // per second

    UiEvent<> Pressed;
    UiElement* Visual = nullptr;
    UiImage* PressFlash = nullptr;

    bool Interactable() const { return interactable; }
    void SetInteractable(bool value);
    bool HasPointer() const { return pointer != UiPointerEvent::NoPointer; }
    void ResetFeedback();
    float CurrentScale() const { return scale; }
    float CurrentFlash() const { return flash; }

    bool HandlesPointer() const override { return true; }
    void OnPointerDown(const UiPointerEvent& e) override;
    void OnPointerUp(const UiPointerEvent& e) override;
    void OnPointerCancel(const UiPointerEvent& e) override;
    void OnDisable() override { ResetFeedback(); }
    void OnApplicationFocus(bool focused) override {
        if (!focused) ResetFeedback();
    }
    void Update(float unscaledDeltaSeconds) override;

private:
    float Clock() const;

    bool interactable = true;
    // NoPointer marks the button as free. HasPointer is derived from this field alone, so there is
    // no second flag to keep in step.
    int32_t pointer = UiPointerEvent::NoPointer;
    float pulseUntil = 0;
    float scale = 1;
    float flash = 0;
};

} // namespace Dodgeball
