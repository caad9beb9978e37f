/*
 * Poses the camera on the court's centre line and fits its vertical angle to the screen.
 * FrameReference sets fixed pose and angle, and Adjust corrects only the angle. ConfigureFixed
 * derives both from its arguments.
 */
#include "arena/PortraitFocusFraming.h"

#include "platform/render/Camera.h"
#include "platform/scene/SceneObject.h"

#include <algorithm>
#include <cmath>

namespace Dodgeball {

namespace {
constexpr float Deg2Rad = 3.14159265358979f / 180.0f;
}

void PortraitFocusFraming::FrameReference(Camera* camera) {
    if (camera == nullptr) return;
    SceneObject& object = camera->Owner();
    // Matches ConfigureFixed at 48 degrees and 20 m: 20 sin 48 + 0.035 = 14.898, and -2.97595 - 20
    // cos 48 = -16.3586.
    object.SetPosition({0.0f, 14.897898f, -16.35856f});
    object.LookAt({0.0f, 0.035f, -2.97595f}, {0.0f, 1.0f, 0.0f});
    camera->FieldOfView = FieldOfViewForAspect(camera->Aspect());
}

void PortraitFocusFraming::Adjust(Camera* camera, const SceneObject* athlete, float baseFieldOfView,
                                  float deltaSeconds) {
    if (camera == nullptr) return;
    const float wanted = FieldOfViewForAspect(camera->Aspect());
    if (std::abs(camera->FieldOfView - wanted) > 0.000001f) camera->FieldOfView = wanted;
}

void PortraitFocusFraming::ConfigureFixed(Camera* camera, float pitchDegrees, float distance, float targetZ,
                                          float viewportInset, float guardX, float guardY, float guardZ) {
    if (camera == nullptr) return;
    const float pitch = pitchDegrees * Deg2Rad;
    SceneObject& object = camera->Owner();
    object.SetPosition({0.0f, std::sin(pitch) * distance + 0.035f, targetZ - std::cos(pitch) * distance});
    object.LookAt({0.0f, 0.035f, targetZ}, {0.0f, 1.0f, 0.0f});
    // Depth of the guard point in view space, so the pose must be set first.
    const float b = (camera->ViewMatrix() * glm::vec4(0.0f, guardY, guardZ, 1.0f)).z;
    const float aspect = std::max(camera->Aspect(), 0.35f);
    // Puts guardX at the inset edge: an inset of 0.05 leaves 90% of the half-width. Dividing by
    // aspect turns the horizontal tangent into the vertical one.
    camera->FieldOfView =
        2.0f * std::atan(guardX / ((1.0f - 2.0f * viewportInset) * std::max(b, 1.0f)) / aspect) / Deg2Rad;
}

// Taller than 9:16 (19.5:9, 20:9 phones) the vertical angle widens until the view is as wide as at 9:16, so both
// side lines of the near half stay on screen; at 9:16 and wider the reference angle holds.
float PortraitFocusFraming::FieldOfViewForAspect(float aspect) {
    if (!std::isfinite(aspect) || aspect <= 0.0f || aspect >= ReferenceAspect) return 47.97618f;
    // At aspect 0.45 the tangent is 0.2503 / 0.45 = 0.556, giving about 58.2 degrees.
    return 2.0f * std::atan(ReferenceHorizontalTangent / aspect) / Deg2Rad;
}

} // namespace Dodgeball
