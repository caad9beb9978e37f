// AthleteBody: the legs' side of the gait: pelvis drop for planted feet, grounded legs, sole outlines and the
// ground contacts the line-fault test reads.
#include "athlete/AthleteBody.h"

#include "common/Errors.h"
#include "common/Math.h"

#include <algorithm>
#include <cmath>

namespace Dodgeball {

// Finds how far the hip must sink, in world units, for the ankle to come within the leg's length.
// The hip may stand at most sqrt(length² - g2) above the ankle, where g2 is the squared horizontal
// distance.
float AthleteBody::RequiredPelvisDropRoot(const Side& side, glm::vec3 ankle, const RootFrame& root) const {
    const glm::vec3 thigh = rig.Position(side.thigh);
    const glm::vec3 hipWorld = root.ToWorldPoint(thigh);
    float length;
    // Equal axis scales stretch every direction alike, so one factor converts both bone lengths.
    // The 0.995 in either branch keeps the knee just short of straight.
    if (root.scale.x == root.scale.y && root.scale.x == root.scale.z && rig.Parent(side.shin) == side.thigh &&
        rig.Parent(side.foot) == side.shin) {
        // A plain leg under a uniformly scaled root: the bone lengths come from the locals, with no refresh.
        length = std::abs(root.scale.x) * (rig.BoneLength(side.shin) + rig.BoneLength(side.foot)) * 0.995f;
    } else {
        length = (glm::length(root.ToWorldVector(thigh - rig.Position(side.shin))) +
                  glm::length(root.ToWorldVector(rig.Position(side.shin) - rig.Position(side.foot)))) *
                 0.995f;
    }
    const float gx = ankle.x - hipWorld.x;
    const float gz = ankle.z - hipWorld.z;
    const float g2 = gx * gx + gz * gz;
    // With length 1, horizontal distance 0.6 and the ankle at 0.1, the hip may be at 0.1 + 0.8 =
    // 0.9, so a hip at 1.0 must drop 0.1. A foot farther away than the leg is long gives a root of
    // 0 and asks for the hip at ankle height.
    return std::max(hipWorld.y - (ankle.y + std::sqrt(std::max(length * length - g2, 0.0f))), 0.0f);
}

float AthleteBody::RequiredPelvisDrop(std::string_view side, glm::vec3 ankle) const {
    if (rig.Empty()) return 0.0f;
    return RequiredPelvisDropRoot(SideOf(side), ankle, Root());
}

// Runs inside ApplyPose, after the gait step and before the limbs: it reads the frame set there,
// and the arm targets follow the lowered bodyOffset. Only planted feet count, and the more
// demanding one wins.
void AthleteBody::KeepPelvisReachable() {
    if (rig.Empty()) return;
    float need = 0.0f;
    if (gait.left.planted) need = std::max(need, RequiredPelvisDropRoot(leftSide, gait.left.position, frame));
    if (gait.right.planted) need = std::max(need, RequiredPelvisDropRoot(rightSide, gait.right.position, frame));
    const float drop = frame.ToRootVector(glm::vec3(0.0f, need, 0.0f)).y;
    // The cap is in root units. At scale 1 a need of 0.25 lowers the body by 0.16, and the leg
    // solver shortens its reach for the rest.
    bodyOffset.y -= std::min(drop, 0.16f);
    // Only the top node moves: the cached bone transforms shift with it.
    rig.MoveTop(bodyBindPosition + bodyOffset);
}

void AthleteBody::PoseGroundedLeg(std::string_view side, glm::vec3 ankleTarget, glm::vec3 kneeDirection) {
    if (rig.Empty()) return;
    frame = Root();
    const Side& s = SideOf(side);
    // The solver wants a bend point, not a direction, so the knee direction is added to the
    // thigh's position.
    SolveTwoBoneIndex(s.thigh, s.shin, s.foot, frame.ToRootPoint(ankleTarget),
                      rig.Position(s.thigh) + frame.ToRootVector(kneeDirection));
    Commit();
}

// Lays a rounded outline round the ankle in the root's axes and stores it in the foot's frame, so
// the pose at the time of the call fixes how the sole sits on the bone. The factor k scales the
// outline by the ankle-to-toe distance.
void AthleteBody::CacheFoot(int foot, int toe, float width, std::vector<glm::vec3>& out) {
    const float k = glm::length(rig.Position(toe) - rig.Position(foot)) / 0.32268405f;
    const glm::vec3 ankle = rig.Position(foot);
    out.clear();
    out.reserve(SolePointCount);
    for (int i = 0; i < SolePointCount; ++i) {
        const float theta = 2.0f * Math::Pi * static_cast<float>(i) / static_cast<float>(SolePointCount);
        const float cs = Math::Cos(theta);
        const float sn = Math::Sin(theta);
        // A power below 1 pushes points outward and squares off the oval: 0.5 becomes about 0.57.
        // It is taken of the absolute value and the sign put back, as a fractional power of a
        // negative number has no real result.
        const float along = std::copysign(Math::Pow(std::abs(cs), 0.8f), cs) * 0.278f + 0.105f;
        float side = std::copysign(Math::Pow(std::abs(sn), 0.72f), sn) * width;
        // The rear part of the outline is narrowed to 81 percent.
        if (along <= 0.045f) side *= 0.81f;
        const glm::vec3 offset(k * side, -0.135f * k, k * (along - 0.015f));
        out.push_back(rig.InverseTransformPoint(foot, ankle + offset));
    }
}

void AthleteBody::CacheGroundSolePoints() {
    // These are half widths: the outline runs from -width to +width before the foot's own scaling.
    const float width = modelVariant == "PowerAthlete"      ? 0.14760901f
                        : modelVariant == "PonytailAthlete" ? 0.11540341f
                                                            : 0.1288224f;
    CacheFoot(leftSide.foot, leftSide.toe, width, leftSoleLocalPoints);
    CacheFoot(rightSide.foot, rightSide.toe, width, rightSoleLocalPoints);
}

// Writes the world positions of the sole points at or below the given height and returns how many
// there are. The buffer is checked even for an empty rig, and entries past the count are left
// untouched.
int AthleteBody::CopyGroundContactPoints(glm::vec3* buffer, std::size_t length, float surfaceContactY) const {
    if (!buffer) throw ArgumentError("Value cannot be null.", "buffer");
    if (length < static_cast<std::size_t>(GroundContactPointCapacity))
        throw ArgumentError("Ground contact buffer must hold both complete sole outlines.", "buffer");
    if (rig.Empty()) return 0;
    const RootFrame root = Root();
    int count = 0;
    for (int i = 0; i < 2; ++i) {
        const int foot = i == 0 ? leftSide.foot : rightSide.foot;
        const auto& points = i == 0 ? leftSoleLocalPoints : rightSoleLocalPoints;
        if (foot < 0) continue;
        for (const glm::vec3& local : points) {
            const glm::vec3 world = root.ToWorldPoint(rig.TransformPoint(foot, local));
            // A point exactly at surface height counts as contact.
            if (world.y <= surfaceContactY && count < GroundContactPointCapacity) buffer[count++] = world;
        }
    }
    return count;
}

glm::vec3 AthleteBody::LeftFootWorldPosition() const {
    const RootFrame root = Root();
    return !rig.Empty() ? root.ToWorldPoint(rig.Position(leftSide.foot)) : root.position;
}

glm::vec3 AthleteBody::RightFootWorldPosition() const {
    const RootFrame root = Root();
    return !rig.Empty() ? root.ToWorldPoint(rig.Position(rightSide.foot)) : root.position;
}

// Distance from the posed ankle to where the gait wants it. It grows when the target lies beyond
// the leg's reach.
float AthleteBody::LeftFootContactError() const {
    return !rig.Empty() ? glm::length(LeftFootWorldPosition() - gait.left.position) : 0.0f;
}

float AthleteBody::RightFootContactError() const {
    return !rig.Empty() ? glm::length(RightFootWorldPosition() - gait.right.position) : 0.0f;
}

} // namespace Dodgeball
