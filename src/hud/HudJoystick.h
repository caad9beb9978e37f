#pragma once
#include "platform/ui/UiBehaviour.h"

#include <cstdint>
#include <glm/vec2.hpp>

namespace Dodgeball {

class UiElement;

// The movement stick: Value follows the finger (length at most 1) and the thumb follows Value.
class HudJoystick : public UiBehaviour {
public:
    UiElement* Knob = nullptr;
    float Travel = 73; // full deflection, canvas units

    glm::vec2 Value() const { return value; }
    void SetValue(glm::vec2 v) { value = v; }
    bool HasPointer() const { return pointer != UiPointerEvent::NoPointer; }
    bool Interactable() const { return interactable; }
    void SetInteractable(bool value);
    void Reset();

    bool HandlesPointer() const override { return true; }
    void OnPointerDown(const UiPointerEvent& e) override;
    void OnDrag(const UiPointerEvent& e) override;
    void OnPointerUp(const UiPointerEvent& e) override;
    void OnPointerCancel(const UiPointerEvent& e) override;
    void OnDisable() override { Reset(); }
    void OnApplicationFocus(bool focused) override {
        if (!focused) Reset();
    }

private:
    // False (and nothing changes) when the position cannot be used: not finite, or not convertible.
    bool UpdatePosition(const UiPointerEvent& e);

    glm::vec2 value{0, 0};
    int32_t pointer = UiPointerEvent::NoPointer;
    bool interactable = true;
};

} // namespace Dodgeball
