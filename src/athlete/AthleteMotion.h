#pragma once
#include <array>
#include <glm/glm.hpp>
#include <string_view>

namespace Dodgeball {

// The overhand throw as seven key frames, and the small curves the pose code blends with.
// Points are model-frame positions for a shoulder half-width of 0.375; angles are degrees.
class AthleteMotion {
public:
    AthleteMotion() = delete;

    static constexpr float ThrowDuration = 0.48f;
    // The simulation lets go of the ball this far into the throw.
    static constexpr float ReleaseTime = 0.16f;

    struct ThrowPose {
        glm::vec3 wrist{0.0f};
        glm::vec3 elbow{0.0f};
        glm::vec3 balanceHand{0.0f};
        glm::vec3 weightShift{0.0f};
        float pelvisYaw = 0.0f;
        float chestYaw = 0.0f;
        float chestPitch = 0.0f;
        float stagger = 0.0f;
        // Points at a static label, so sampling never allocates.
        std::string_view phase;
    };

    struct ThrowKey {
        float time = 0.0f;
        ThrowPose pose;
    };

    static constexpr int ThrowKeyCount = 7;
    static const std::array<ThrowKey, ThrowKeyCount>& ThrowKeys();

    static ThrowPose SampleThrow(float seconds);
    // Cubic Hermite from a to b with end tangents m0 and m1.
    static float Curve(float a, float b, float m0, float m1, float t);
    static glm::vec3 Curve(glm::vec3 a, glm::vec3 b, glm::vec3 m0, glm::vec3 m1, float t);
    // Smootherstep with t clamped to [0, 1].
    static float Smooth(float t);
};

} // namespace Dodgeball
