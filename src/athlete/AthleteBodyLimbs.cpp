// AthleteBody: the limb solvers (bone turns, aiming, the two-bone solver, arms, hands and fingers).
// The public operations take world values; the pose code calls the root-frame forms on rig indexes.
#include "athlete/AthleteBody.h"

#include "common/Math.h"

#include <algorithm>
#include <cmath>

namespace Dodgeball {

namespace {

constexpr glm::vec3 RootRight{1.0f, 0.0f, 0.0f};
constexpr glm::vec3 RootForward{0.0f, 0.0f, 1.0f};

glm::vec3 NormalizeOrZero(glm::vec3 v) {
    const float len = glm::length(v);
    return len > 1e-5f ? v / len : glm::vec3(0.0f);
}

// AngleAxis for an axis known to be unit length.
glm::quat UnitAxisTurn(float degrees, glm::vec3 unitAxis) {
    const float half = 0.5f * Math::Deg2Rad * degrees;
    float s = 0.0f, c = 1.0f;
    Math::SinCos(half, s, c);
    return {c, unitAxis.x * s, unitAxis.y * s, unitAxis.z * s};
}

} // namespace

void AthleteBody::TurnBone(int index, glm::vec3 rootAxis, float degrees) {
    if (index < 0) return;
    rig.Turn(index, UnitAxisTurn(degrees, rootAxis));
}

void AthleteBody::TurnBone(int index, glm::vec3 firstAxis, float firstDegrees, glm::vec3 secondAxis,
                           float secondDegrees) {
    if (index < 0) return;
    rig.Turn(index, UnitAxisTurn(secondDegrees, secondAxis) * UnitAxisTurn(firstDegrees, firstAxis));
}

void AthleteBody::RotateBone(const std::string& name, glm::vec3 rootAxis, float degrees) {
    const int index = IndexOf(name);
    if (index < 0) return;
    frame = Root();
    // Any axis length: AngleAxis normalises it.
    rig.Turn(index, Math::AngleAxis(degrees, rootAxis));
    Commit();
}

glm::vec3 AthleteBody::ModelPointRoot(glm::vec3 point) const {
    return bodyOffset + bodyPose * (point * modelScale);
}

glm::vec3 AthleteBody::ModelPoint(glm::vec3 point) const {
    return Root().ToWorldPoint(ModelPointRoot(point));
}

void AthleteBody::AimIndex(int start, int child, glm::vec3 rootTarget) {
    rig.Aim(start, child, rootTarget);
}

void AthleteBody::Aim(const std::string& startBone, const std::string& childBone, glm::vec3 target) {
    const int start = RequireIndex(startBone);
    const int child = RequireIndex(childBone);
    frame = Root();
    AimIndex(start, child, frame.ToRootPoint(target));
    Commit();
}

void AthleteBody::SolveTwoBoneIndex(int start, int middle, int end, glm::vec3 rootTarget, glm::vec3 rootBend) {
    const glm::vec3 s = rig.Position(start);
    // A plain chain has its bone lengths in the locals: the middle and end bones need no refresh before the aims.
    const bool chain = rig.Parent(middle) == start && rig.Parent(end) == middle;
    const float l1 = chain ? rig.BoneLength(middle) : glm::length(s - rig.Position(middle));
    const float l2 = chain ? rig.BoneLength(end) : glm::length(rig.Position(middle) - rig.Position(end));
    if (l1 < 0.0001f || l2 < 0.0001f) return;
    const glm::vec3 t = rootTarget - s;
    float dist = glm::length(t);
    const glm::vec3 u = dist < 0.0001f ? NormalizeOrZero(frame.ToRootVector({0.0f, -1.0f, 0.0f})) : t / dist;
    dist = std::clamp(dist, std::abs(l1 - l2) + 0.0001f, l1 + l2 - 0.0001f);
    glm::vec3 b = rootBend - s;
    b -= u * glm::dot(b, u);
    if (glm::dot(b, b) < 0.0001f) {
        b = RootForward - u * glm::dot(RootForward, u);
        if (glm::dot(b, b) < 0.0001f) b = RootRight - u * glm::dot(RootRight, u);
    }
    const float a = (l1 * l1 - l2 * l2 + dist * dist) / (2.0f * dist);
    const float h = std::sqrt(std::max(l1 * l1 - a * a, 0.0f));
    const float bl = glm::length(b);
    glm::vec3 elbow = s + u * a;
    if (bl > 0.00001f) elbow += (b / bl) * h;
    AimIndex(start, middle, elbow);
    AimIndex(middle, end, s + u * dist);
}

void AthleteBody::SolveTwoBone(const std::string& start, const std::string& middle, const std::string& end,
                               glm::vec3 target, glm::vec3 bendPoint) {
    const int a = RequireIndex(start);
    const int b = RequireIndex(middle);
    const int c = RequireIndex(end);
    frame = Root();
    SolveTwoBoneIndex(a, b, c, frame.ToRootPoint(target), frame.ToRootPoint(bendPoint));
    Commit();
}

void AthleteBody::PoseArmSide(const Side& side, float palmSign, glm::vec3 elbowBendPoint, glm::vec3 handTarget,
                              float catching, float grip, float release) {
    SolveTwoBoneIndex(side.upperArm, side.forearm, side.hand, ModelPointRoot(handTarget),
                      ModelPointRoot(elbowBendPoint));

    PoseHand(side, palmSign, catching, grip, release);
}

void AthleteBody::PoseHand(const Side& side, float palmSign, float catching, float grip, float release) {
    // Hand direction: forward and down at rest, up when catching, forward when letting go.
    const float a = std::clamp(catching, 0.0f, 1.0f);
    glm::vec3 dir(0.0f, -0.8f + 1.8f * a, 0.55f - 0.55f * a);
    const float c = std::clamp(release, 0.0f, 1.0f);
    dir += (glm::vec3(0.0f, -0.24f, 0.94f) - dir) * c;
    const glm::vec3 d = NormalizeOrZero(dir);
    const int hand = side.hand;
    const int middle = side.fingers[1];
    glm::vec3 f = NormalizeOrZero(RootForward - d * glm::dot(RootForward, d));
    if (glm::dot(f, f) < 0.01f) f = NormalizeOrZero(frame.ToRootVector({0.0f, 1.0f, 0.0f}));

    if (side.directPalm) {
        // The fingers hang from the hand, so aiming and the palm normal follow from their locals: the hand is
        // turned once instead of being turned, re-measured and turned again.
        rig.AimAndRoll(hand, middle, 0.2f * d, side.fingers[0], side.fingers[3], palmSign, d, f);
    } else {
        AimIndex(hand, middle, rig.Position(hand) + 0.2f * d);
        const glm::vec3 h = rig.Position(hand);
        const glm::vec3 n = NormalizeOrZero(glm::cross(rig.Position(middle) - h,
                                                       rig.Position(side.fingers[0]) - rig.Position(side.fingers[3]))) *
                            palmSign;
        if (glm::dot(n, n) > 0.01f) rig.Turn(hand, Math::AngleAxis(Math::SignedAngle(n, f, d), d));
    }

    // Finger curl: a loose hand, a fist round a held ball, straight fingers to catch or let go.
    const glm::vec3 axis = NormalizeOrZero(glm::cross(d, f));
    const float kappa = (1.0f - release) * (1.0f - catching) * (6.0f + 30.0f * std::clamp(grip, 0.0f, 1.0f));
    CurlFingers(side, axis, kappa);
}

void AthleteBody::CurlFingers(const Side& side, glm::vec3 axis, float kappa) {
    if (!side.directFingers || glm::dot(axis, axis) < 0.5f) {
        const glm::quat curl = Math::AngleAxis(kappa, axis);
        const glm::quat tipCurl = Math::AngleAxis(0.75f * kappa, axis);
        for (int i = 0; i < 4; ++i) {
            if (side.fingers[i] >= 0) rig.Turn(side.fingers[i], curl);
            if (side.tips[i] >= 0) rig.Turn(side.tips[i], tipCurl);
        }
        return;
    }
    // All curls turn about the same axis, so they commute: turning a finger and then its tip about the root
    // axis equals turning each in its parent's frame about that axis as the parent's bind pose sees it.
    CurlTurn& turn = &side == &leftSide ? leftCurl : rightCurl;
    if (kappa != turn.degrees) {
        const float half = 0.5f * Math::Deg2Rad * kappa;
        float s1 = 0.0f, c1 = 1.0f, s2 = 0.0f, c2 = 1.0f;
        Math::SinCos(half, s1, c1);
        Math::SinCos(0.75f * half, s2, c2);
        turn = {kappa, c1, s1, c2, s2};
    }
    rig.CurlChildren(side.hand, side.fingers.data(), side.tips.data(), 4, axis, turn.c1, turn.s1, turn.c2, turn.s2);
}

void AthleteBody::PoseArm(std::string_view side, glm::vec3 elbowBendPoint, glm::vec3 handTarget, float catching,
                          float grip, float release) {
    if (rig.Empty()) return;
    frame = Root();
    PoseArmSide(SideOf(side), side == "Left" ? leftPalmSign : rightPalmSign, elbowBendPoint, handTarget, catching, grip,
                release);
    Commit();
}

void AthleteBody::CurlFinger(const std::string& name, glm::vec3 worldAxis, float degrees) {
    const int index = IndexOf(name);
    if (index < 0) return;
    frame = Root();
    rig.Turn(index, Math::AngleAxis(degrees, glm::inverse(frame.rotation) * worldAxis));
    Commit();
}

} // namespace Dodgeball
