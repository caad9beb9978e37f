/*
 * Reframes the match camera when the teams' ends are set, and refits its field of view to the
 * screen's shape after each frame.
 */
#include "arena/MatchCamera.h"

#include "arena/ArenaView.h"
#include "arena/PortraitFocusFraming.h"
#include "common/Math.h"
#include "platform/render/Camera.h"
#include "platform/scene/SceneObject.h"

namespace Dodgeball {

MatchCamera::MatchCamera(Scene& sceneValue) : scene(sceneValue), camera(&ArenaView::CreateCamera(sceneValue)) {}

void MatchCamera::OnEvents(std::span<const MatchEvent> events, float) {
    for (const MatchEvent& e : events)
        if (e.Type == MatchEvent::Kind::Ends) FaceEnds(e.On);
}

void MatchCamera::OnFrameEnded(float frameSeconds) {
    PortraitFocusFraming::Adjust(camera, nullptr, camera->FieldOfView, frameSeconds);
}

void MatchCamera::FaceEnds(bool swapped) {
    ArenaView::FaceEnds(scene, swapped);
    ArenaView::FrameCamera(camera);
    if (!swapped) return;
    SceneObject& c = camera->Owner();
    const glm::vec3 p = c.Position();
    // Half turn about the world's vertical axis through the origin: from z -16 looking towards +z
    // to z 16 looking towards -z, downward pitch kept.
    c.SetPositionAndRotation({-p.x, p.y, -p.z}, Math::AngleAxis(180.0f, Math::Up()) * c.Rotation());
}

} // namespace Dodgeball
