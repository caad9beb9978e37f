#pragma once
#include "platform/scene/Component.h"

#include <glm/glm.hpp>

namespace Dodgeball {

class Scene;

struct Ray {
    glm::vec3 Origin{0.0f};
    glm::vec3 Direction{0.0f, 0.0f, 1.0f};
    glm::vec3 GetPoint(float distance) const { return Origin + Direction * distance; }
};

// A perspective camera looking along its object's +z with +y up and +x to the right of the picture (the game's
// left-handed frame, never mirrored). Pure maths on the CPU: the renderer only reads it. Screen points are pixels
// from the bottom-left corner of a PixelWidth x PixelHeight picture; their z is the depth in metres in front of
// the camera.
class Camera : public Component {
public:
    float FieldOfView = 60.0f; // vertical, degrees
    float NearClip = 0.3f;
    float FarClip = 1000.0f;
    glm::vec4 ClearColor{0.0f, 0.0f, 0.0f, 1.0f}; // sRGB
    bool AllowHdr = true;
    bool Enabled = true;
    // The main camera is the one the game and the renderer use by default.
    bool IsMain = false;

    int PixelWidth() const { return pixelWidth; }
    int PixelHeight() const { return pixelHeight; }
    // Sets the picture size (the renderer calls it with its target size). Values below 1 become 1.
    void SetPixelSize(int width, int height);
    float Aspect() const { return static_cast<float>(pixelWidth) / static_cast<float>(pixelHeight); }

    glm::vec3 Forward() const;
    glm::vec3 Right() const;
    glm::vec3 Up() const;
    glm::vec3 Position() const;

    // World -> camera space (x right, y up, z forward; no scale).
    glm::mat4 ViewMatrix() const;
    // Camera space -> clip space with w = depth, so the picture keeps the world's handedness.
    glm::mat4 ProjectionMatrix() const;
    glm::mat4 ViewProjection() const { return ProjectionMatrix() * ViewMatrix(); }

    glm::vec3 WorldToViewportPoint(glm::vec3 world) const;
    glm::vec3 WorldToScreenPoint(glm::vec3 world) const;
    glm::vec3 ViewportToWorldPoint(glm::vec3 viewport) const;
    glm::vec3 ScreenToWorldPoint(glm::vec3 screen) const;
    // Ray from the near plane through the pixel (x, y), direction normalised.
    Ray ScreenPointToRay(glm::vec2 screen) const;
    Ray ViewportPointToRay(glm::vec2 viewport) const;

    // The active main camera of the scene, or the first active camera when none is marked main; null if none.
    static Camera* FindMain(const Scene& scene);

private:
    int pixelWidth = 1080;
    int pixelHeight = 1920;
};

} // namespace Dodgeball
