/*
 * Converts points between world, viewport and screen space, taking the camera's pose from its
 * owner on each call. Viewport coordinates run from 0 to 1 across the picture, and the screen
 * versions only scale them by the pixel size. FindMain chooses which camera in a scene to use.
 */
#include "platform/render/Camera.h"

#include "platform/scene/Scene.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

namespace Dodgeball {

namespace {
constexpr float Deg2Rad = 3.14159265358979f / 180.0f;
}

void Camera::SetPixelSize(int width, int height) {
    // The minimum of 1 keeps Aspect and the screen conversions from dividing by zero.
    pixelWidth = std::max(1, width);
    pixelHeight = std::max(1, height);
}

glm::vec3 Camera::Forward() const {
    return Owner().Forward();
}
glm::vec3 Camera::Right() const {
    return Owner().Right();
}
glm::vec3 Camera::Up() const {
    return Owner().Up();
}
glm::vec3 Camera::Position() const {
    return Owner().Position();
}

glm::mat4 Camera::ViewMatrix() const {
    // Built from position and rotation alone, so the owner's scale cannot distort the view.
    const glm::mat4 cameraToWorld =
        glm::translate(glm::mat4(1.0f), Owner().Position()) * glm::mat4_cast(glm::normalize(Owner().Rotation()));
    return glm::inverse(cameraToWorld);
}

glm::mat4 Camera::ProjectionMatrix() const {
    // LH_NO means left-handed with clip depth from -1 to 1, the OpenGL convention.
    return glm::perspectiveLH_NO(FieldOfView * Deg2Rad, Aspect(), NearClip, FarClip);
}

glm::vec3 Camera::WorldToViewportPoint(glm::vec3 world) const {
    const glm::vec4 view = ViewMatrix() * glm::vec4(world, 1.0f);
    const glm::vec4 clip = ProjectionMatrix() * view;
    // Avoids dividing by zero for a point level with the camera.
    const float w = std::abs(clip.w) < 1e-20f ? 1e-20f : clip.w;
    // Maps -1..1 to 0..1, so a point straight ahead gives 0.5, 0.5. The z is view depth, not clip
    // depth, and is negative behind the camera.
    return {clip.x / w * 0.5f + 0.5f, clip.y / w * 0.5f + 0.5f, view.z};
}

glm::vec3 Camera::WorldToScreenPoint(glm::vec3 world) const {
    const glm::vec3 v = WorldToViewportPoint(world);
    return {v.x * static_cast<float>(pixelWidth), v.y * static_cast<float>(pixelHeight), v.z};
}

glm::vec3 Camera::ViewportToWorldPoint(glm::vec3 viewport) const {
    // This is half the picture's height at depth 1. With a 60 degree field of view it is about
    // 0.577, so viewport y = 1 at depth 10 lies about 5.77 above the centre.
    const float tanHalf = std::tan(FieldOfView * Deg2Rad * 0.5f);
    const glm::vec3 local((viewport.x * 2.0f - 1.0f) * tanHalf * Aspect() * viewport.z,
                          (viewport.y * 2.0f - 1.0f) * tanHalf * viewport.z, viewport.z);
    return Owner().Position() + glm::normalize(Owner().Rotation()) * local;
}

glm::vec3 Camera::ScreenToWorldPoint(glm::vec3 screen) const {
    return ViewportToWorldPoint(
        {screen.x / static_cast<float>(pixelWidth), screen.y / static_cast<float>(pixelHeight), screen.z});
}

Ray Camera::ViewportPointToRay(glm::vec2 viewport) const {
    const glm::vec3 nearPoint = ViewportToWorldPoint({viewport, NearClip});
    // NearClip must not be 0, or nearPoint would equal the camera position and leave no direction
    // to normalise.
    return Ray{nearPoint, glm::normalize(nearPoint - Owner().Position())};
}

Ray Camera::ScreenPointToRay(glm::vec2 screen) const {
    return ViewportPointToRay({screen.x / static_cast<float>(pixelWidth), screen.y / static_cast<float>(pixelHeight)});
}

Camera* Camera::FindMain(const Scene& scene) {
    Camera* main = nullptr;
    Camera* first = nullptr;
    scene.Walk([&](const SceneObject& object) {
        // A return leaves only this callback, so once a main camera is found the remaining objects
        // are skipped here.
        if (main != nullptr || !object.ActiveInHierarchy()) return;
        for (const auto& component : object.Components()) {
            auto* camera = dynamic_cast<Camera*>(component.get());
            if (camera == nullptr || !camera->Enabled || camera->IsDestroyed()) continue;
            if (camera->IsMain) {
                main = camera;
                return;
            }
            // Remembered as a fallback while the search for a main camera goes on.
            if (first == nullptr) first = camera;
        }
    });
    return main != nullptr ? main : first;
}

} // namespace Dodgeball
