#pragma once
// AthletePose: everything a figure's pose carries from one step to the next, as a plain value — the rig's bone
// locals and cached root-frame transforms (four floats each, exactly as the rig holds them), the blend weights
// and clocks, the gait, and the hit and catch geometry of the last pose. A match state keeps one per figure, so
// a copied match poses, hits and catches exactly like the original.
#include "athlete/AthleteGait.h"

#include <array>
#include <cstdint>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <vector>

namespace Dodgeball {

struct AthleteRigState {
    std::vector<glm::vec4> LocalRotations, LocalPositions, FrameRotations, FramePositions;
    // Per node: its local differs from the bind pose.
    std::vector<std::uint8_t> OffBind;
    // One bit per node: its cached root-frame transform is current.
    std::vector<std::uint64_t> Valid;
    bool operator==(const AthleteRigState&) const = default;
};

struct AthletePose {
    static constexpr int MaxCapsules = 16;

    AthleteRigState Rig;
    float Phase = 0.0f, CatchBlend = 0.0f, DodgeBlend = 0.0f, ThrowBlend = 0.0f, SpeedBlend = 0.0f;
    float IdleTime = 0.0f, CatchAge = 0.0f, DodgeAge = 0.0f, CatchRecoilAge = -1.0f, ThrowElapsed = 0.0f;
    glm::vec3 SmoothedLocalVelocity{0.0f}, PreviousLocalVelocity{0.0f}, LocalAcceleration{0.0f};
    glm::vec3 DodgeDirection{1.0f, 0.0f, 0.0f};
    bool CatchWasActive = false, DodgeWasActive = false;
    // The smoothing factors of the last step length.
    float SmoothingDt = -1.0f, SmoothingVelocity = 0.0f, SmoothingAcceleration = 0.0f;
    float SmoothingCatching = 0.0f, SmoothingDodging = 0.0f;
    // The last finger curl per side: degrees and the half-angle sines and cosines.
    std::array<float, 5> LeftCurl{-1.0f, 1.0f, 0.0f, 1.0f, 0.0f}, RightCurl{-1.0f, 1.0f, 0.0f, 1.0f, 0.0f};
    glm::vec3 BodyOffset{0.0f};
    glm::quat BodyPose{1.0f, 0.0f, 0.0f, 0.0f};
    float SimulationDeltaTime = 1.0f / 60.0f;
    AthleteGait Gait;
    std::array<glm::vec3, MaxCapsules> CapsuleRootStart{}, CapsuleRootEnd{};
    glm::vec3 HipsRoot{0.0f}, ChestRoot{0.0f}, LeftHandRoot{0.0f}, RightHandRoot{0.0f}, SocketRoot{0.0f};

    bool operator==(const AthletePose& o) const;
};

} // namespace Dodgeball
