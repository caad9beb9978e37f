#pragma once

namespace Dodgeball {

class Camera;
class SceneObject;

// The game camera's one fixed portrait framing of the court: behind the near (Blue) end, 20 m from the target
// point and pitched 48 degrees down. The vertical field of view is the reference one at 9:16 and wider (wider
// windows see more of the sides); on taller screens it widens to keep the 9:16 horizontal extent.
class PortraitFocusFraming {
public:
    PortraitFocusFraming() = delete;

    static constexpr float ReferenceAspect = 0.5625f;
    static constexpr float ReferencePitchDegrees = 48.0f;
    static constexpr float ReferenceDistance = 20.0f;
    static constexpr float ReferenceTargetZ = -2.97595f;
    static constexpr float ReferenceVerticalFieldOfView = 47.976181f;
    // Half-width tangent of the view at the reference aspect.
    static constexpr float ReferenceHorizontalTangent = 0.25030103f;

    static void FrameReference(Camera* camera);
    // Restores the reference field of view when something else changed it; never moves the camera.
    static void Adjust(Camera* camera, const SceneObject* athlete, float baseFieldOfView, float deltaSeconds);
    static void ConfigureFixed(Camera* camera, float pitchDegrees, float distance, float targetZ, float viewportInset,
                               float guardX, float guardY, float guardZ);
    static float FieldOfViewForAspect(float aspect);
};

} // namespace Dodgeball
