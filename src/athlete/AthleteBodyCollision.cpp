// AthleteBody: hit and catch geometry: the capsule set hung on the bones, the sweep tests and the anchors the
// simulation aims at. Capsule ends are refreshed in the root's frame after every pose.
#include "athlete/AthleteBody.h"

#include "athlete/AthleteCollision.h"

#include <algorithm>
#include <cmath>

namespace Dodgeball {

// Turns the name tables into capsules tied to bone indexes. Offsets are written in the root's axes
// and stored in each bone's frame as the rig stands now, so the pose held during this call decides
// where the head, toe and ponytail ends sit afterwards. RefreshGeometry then fills the root-frame
// ends that the sweep tests read.
void AthleteBody::CacheHitCapsules() {
    for (const char* name : {"Hips", "Chest", "LeftHand", "RightHand"})
        BoneIndex(name);
    const bool power = modelVariant == "PowerAthlete";
    // Radii and offsets are in model units, before modelScale. The first radius applies to the
    // PowerAthlete variant, the second to the others.
    struct Row {
        const char* start;
        const char* end;
        float power, other;
        glm::vec3 startOffset, endOffset;
    };
    // The head row names one bone twice, so its length comes from the offsets alone: 0.30 - 0.13 =
    // 0.17 model units.
    static const Row Torso[] = {
        {"Hips", "Chest", 0.33f, 0.285f, {0, 0, 0}, {0, 0, 0}},
        {"Chest", "Neck", 0.34f, 0.30f, {0, 0, 0}, {0, 0, 0}},
        {"Head", "Head", 0.245f, 0.245f, {0, 0.13f, 0}, {0, 0.30f, 0}},
    };
    // These names lack their side; the loop below puts Left or Right in front of them.
    static const Row Limbs[] = {
        {"UpperArm", "Forearm", 0.17f, 0.14f, {0, 0, 0}, {0, 0, 0}},
        {"Forearm", "Hand", 0.13f, 0.11f, {0, 0, 0}, {0, 0, 0}},
        {"Hand", "MiddleTip", 0.10f, 0.10f, {0, 0, 0}, {0, 0, 0}},
        {"Thigh", "Shin", 0.19f, 0.17f, {0, 0, 0}, {0, 0, 0}},
        {"Shin", "Foot", 0.11f, 0.11f, {0, 0, 0}, {0, 0, 0}},
        {"Foot", "Toe", 0.13f, 0.13f, {0, 0, 0}, {0, 0, 0.055f}},
    };
    static const Row Ponytail = {"Ponytail", "Ponytail", 0.105f, 0.105f, {0, 0, 0}, {0, -0.23f, -0.25f}};

    std::vector<HitCapsule> capsules;
    // The tables give at most 3 torso + 2 * 6 limb + 1 ponytail = 16 capsules. A new row also
    // needs room in the index arrays and a free bit in the two masks.
    capsules.reserve(MaxHitCapsules);
    auto add = [&](const std::string& start, const std::string& end, const Row& row) {
        HitCapsule capsule;
        const int a = BoneIndex(start);
        const int b = BoneIndex(end);
        capsule.start = a;
        capsule.end = b;
        capsule.radius = (power ? row.power : row.other) * modelScale;
        // Once in the bone's frame, the offset turns with the bone in later poses.
        capsule.startOffset = rig.InverseTransformVector(a, row.startOffset * modelScale);
        capsule.endOffset = rig.InverseTransformVector(b, row.endOffset * modelScale);
        // Written before the push, while size() is still the slot this capsule is about to take.
        capsuleStartIndex[capsules.size()] = a;
        capsuleEndIndex[capsules.size()] = b;
        capsules.push_back(capsule);
    };
    for (const Row& row : Torso)
        add(row.start, row.end, row);
    for (const char* side : {"Left", "Right"})
        for (const Row& row : Limbs)
            add(std::string(side) + row.start, std::string(side) + row.end, row);
    if (appearance.LongPonytail) add(Ponytail.start, Ponytail.end, Ponytail);
    hitCapsules = std::move(capsules);
    // Bit i marks a capsule end lying exactly on its bone. With this row order the head is slot 2
    // and has both bits clear, while the left foot is slot 8 and has only its end bit clear. The
    // masks must be complete before RefreshGeometry reads them.
    capsuleStartOnBone = capsuleEndOnBone = 0;
    for (std::size_t i = 0; i < hitCapsules.size(); ++i) {
        if (hitCapsules[i].startOffset == glm::vec3(0.0f)) capsuleStartOnBone |= 1u << i;
        if (hitCapsules[i].endOffset == glm::vec3(0.0f)) capsuleEndOnBone |= 1u << i;
    }
    geometryCached = true;
    RefreshGeometry();
}

// Results stay in the root's frame, so moving or turning the root needs no refresh: each query
// applies the current Root() itself. A changed bone does need one.
void AthleteBody::RefreshGeometry() {
    for (std::size_t i = 0; i < hitCapsules.size(); ++i) {
        // Most capsules end on their bones: those need no offset turned.
        const HitCapsule& capsule = hitCapsules[i];
        capsuleRootStart[i] = (capsuleStartOnBone >> i) & 1u
                                  ? rig.Position(capsuleStartIndex[i])
                                  : rig.TransformPoint(capsuleStartIndex[i], capsule.startOffset);
        capsuleRootEnd[i] = (capsuleEndOnBone >> i) & 1u ? rig.Position(capsuleEndIndex[i])
                                                         : rig.TransformPoint(capsuleEndIndex[i], capsule.endOffset);
    }
    // A bone that was not found has a negative index, and its anchor keeps the value it had.
    if (hipsIndex >= 0) hipsRoot = rig.Position(hipsIndex);
    if (chestIndex >= 0) chestRoot = rig.Position(chestIndex);
    if (leftSide.hand >= 0) leftHandRoot = rig.Position(leftSide.hand);
    if (rightSide.hand >= 0) rightHandRoot = rig.Position(rightSide.hand);
    if (socketIndex >= 0) socketRoot = rig.Position(socketIndex);
}

void AthleteBody::Commit() {
    // Single solver calls build on whatever the rig holds, so their rotations are renormalised.
    rig.RenormaliseChanged();
    // Cleared only after the renormalising, which works from the record of changed bones.
    rig.ClearChanged();
    RefreshGeometry();
}

// The index is not checked: i must be below the number of capsules.
void AthleteBody::CapsuleWorldEnds(int i, glm::vec3& a, glm::vec3& b) const {
    const RootFrame root = Root();
    a = root.ToWorldPoint(capsuleRootStart[i]);
    b = root.ToWorldPoint(capsuleRootEnd[i]);
}

// Takes the largest axis, so a radius never shrinks below any stretched axis: a scale of (1, -2,
// 1.5) gives 2.
float AthleteBody::RootGeometryScale() const {
    const glm::vec3 s = glm::abs(rootScale);
    return std::max(s.x, std::max(s.y, s.z));
}

glm::vec3 AthleteBody::BodyWorldPosition() const {
    const RootFrame root = Root();
    // The point lies 55 percent of the way from hips to chest. Before the geometry is cached a
    // fixed height above the root stands in, unaffected by the root's scale.
    if (geometryCached) return root.ToWorldPoint(hipsRoot + 0.55f * (chestRoot - hipsRoot));
    return root.position + glm::vec3(0.0f, 1.15f, 0.0f);
}

// Midway between the hands, pushed 0.08 scaled units along the root's forward axis.
glm::vec3 AthleteBody::CatchWorldPosition() const {
    if (!geometryCached) return BodyWorldPosition();
    const RootFrame root = Root();
    const glm::vec3 mid = root.ToWorldPoint(0.5f * (leftHandRoot + rightHandRoot));
    return mid + (root.rotation * glm::vec3(0.0f, 0.0f, 1.0f)) * (RootGeometryScale() * 0.08f);
}

glm::vec3 AthleteBody::HandWorldPosition() const {
    const RootFrame root = Root();
    if (socketIndex >= 0) return root.ToWorldPoint(socketRoot);
    return root.position + glm::vec3(0.0f, 1.2f, 0.0f);
}

// The moving ball is a segment with a radius, so it touches a capsule when the distance between
// the two segments is at most the sum of the radii. Dead athletes are never hit.
bool AthleteBody::IntersectsBallSweep(glm::vec3 from, glm::vec3 to, float ballRadius) const {
    if (!alive || hitCapsules.empty()) return false;
    const RootFrame root = Root();
    const float gs = RootGeometryScale();
    const float r = std::max(ballRadius, 0.0f);
    const glm::vec3 centre = root.ToWorldPoint(hipsRoot + 0.55f * (chestRoot - hipsRoot));
    const glm::vec3 c = AthleteCollision::ClosestOnSegment(from, to, centre);
    // A cheap sphere test first. Every capsule, radius included, must fit within 1.75 model units
    // of the centre, or real hits would be dropped here.
    const float broad = r + gs * modelScale * 1.75f;
    const glm::vec3 off = c - centre;
    if (glm::dot(off, off) > broad * broad) return false;
    for (std::size_t i = 0; i < hitCapsules.size(); ++i) {
        const glm::vec3 e1 = root.ToWorldPoint(capsuleRootStart[i]);
        const glm::vec3 e2 = root.ToWorldPoint(capsuleRootEnd[i]);
        // A ball of 0.12 against a radius of 0.30 at scale 1 gives 0.42, compared as squares
        // (0.1764) to spare a root.
        const float reach = r + gs * hitCapsules[i].radius;
        if (AthleteCollision::SegmentDistanceSquared(from, to, e1, e2) <= reach * reach) return true;
    }
    return false;
}

// A catch needs raised hands (a blend of at least 0.1), a ball not behind the body, and a path
// close to the line between the hands.
bool AthleteBody::CanCatchBallSweep(glm::vec3 from, glm::vec3 to, float ballRadius) const {
    if (!alive || catchBlend < 0.1f || !geometryCached) return false;
    const RootFrame root = Root();
    const glm::vec3 q = AthleteCollision::ClosestOnSegment(from, to, CatchWorldPosition());
    const float gs = RootGeometryScale();
    const glm::vec3 b = BodyWorldPosition();
    const glm::vec3 f = root.rotation * glm::vec3(0.0f, 0.0f, 1.0f);
    // At scale 1 a closest point 0.05 behind the body centre still passes, and one 0.07 behind
    // fails.
    if (glm::dot(q - b, f) < -0.06f * gs) return false;
    const glm::vec3 hl = root.ToWorldPoint(leftHandRoot) + 0.08f * gs * f;
    const glm::vec3 hr = root.ToWorldPoint(rightHandRoot) + 0.08f * gs * f;
    // With both scales at 1, a ball of 0.12 is caught within 0.30 of the line.
    const float reach = std::max(ballRadius, 0.0f) + gs * modelScale * 0.18f;
    return AthleteCollision::SegmentDistanceSquared(from, to, hl, hr) <= reach * reach;
}

} // namespace Dodgeball
