#pragma once
#include "common/MatchEventListener.h"

namespace Dodgeball {

class Camera;
class Scene;

// The game camera as the match moves it: created with the portrait framing behind Blue's end, mirrored to the
// other end when the teams switch for the second half (the arena, when built, turns with it so the second half
// looks like the first), and kept at the field of view the screen's shape wants after every frame. It follows the
// match's events only; nothing in the match moves it.
class MatchCamera final : public MatchEventListener {
public:
    explicit MatchCamera(Scene& scene);

    Camera& View() const { return *camera; }

    void OnEvents(std::span<const MatchEvent> events, float now) override;
    void OnFrameEnded(float frameSeconds) override;

    // Frames the camera for the ends the teams play from (swapped: the second half's).
    void FaceEnds(bool swapped);

private:
    Scene& scene;
    Camera* camera;
};

} // namespace Dodgeball
