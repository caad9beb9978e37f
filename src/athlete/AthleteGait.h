#pragma once
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace Dodgeball {

// Procedural stepping: each foot is planted at a world position or swinging toward a predicted landing.
// A foot steps when it would be overstretched or when it lags its rest point; teleports and sharp turns
// re-plant both feet. World positions, metres and seconds throughout.
class AthleteGait {
public:
    struct Foot {
        glm::vec3 position{0.0f};
        glm::vec3 liftOff{0.0f};
        glm::vec3 landing{0.0f};
        float age = 0.0f;
        float duration = 0.0f;
        float lift = 0.0f;
        // Toe pitch in degrees during a swing, 0 while planted.
        float swingPitch = 0.0f;
        bool planted = true;
    };

    static constexpr float MovingSpeed = 0.12f;
    static constexpr float TeleportDistanceSquared = 2.25f;
    static constexpr float TeleportTurnDegrees = 40.0f;

    Foot left;
    Foot right;
    bool initialized = false;
    bool wasMoving = false;
    // 0: the left foot steps next, 1: the right one.
    int nextFoot = 0;
    glm::vec3 previousRoot{0.0f};
    glm::quat previousRotation{1.0f, 0.0f, 0.0f, 0.0f};

    void Reset(glm::vec3 rootPosition, glm::quat rootRotation, glm::vec3 leftRestOffset, glm::vec3 rightRestOffset);
    void Step(bool dodging, glm::vec3 rootPosition, glm::quat rootRotation, glm::vec3 velocity, float dt,
              glm::vec3 leftRestOffset, glm::vec3 rightRestOffset, glm::vec3 leftHip, float leftReach,
              glm::vec3 rightHip, float rightReach, float pelvisDropBudget);
    // -1 when only the left foot is planted, +1 when only the right one is, else 0.
    float SupportSide() const;

    static void Initialize(Foot& foot, glm::vec3 position);
    static void Advance(Foot& foot, glm::vec3 goal, glm::vec3 velocity, glm::quat rootRotation, float dt);
    static void BeginStep(Foot& foot, glm::vec3 goal, glm::vec3 velocity, float speed, bool dodging, float bodySize,
                          bool urgent);
    static bool ContactWillOverreach(const Foot& foot, glm::vec3 hip, float reach, float budget, glm::vec3 velocity,
                                     float dt);
    static float StepError(glm::vec3 footPosition, glm::vec3 goal, glm::vec3 velocity);
    static glm::vec3 Landing(glm::vec3 goal, glm::vec3 velocity, float remaining, float lead);
};

} // namespace Dodgeball
