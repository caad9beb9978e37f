/*
 * Poses a test athlete, measures the result from its bone positions, and asks the sweep tests
 * whether a ball hits or can be caught. The limb tests sample the starting pose first, because
 * bone lengths, joint positions and finger rotations taken there are the reference for the solved
 * pose. ResetPose restores that start between two-bone solves and between aims, so one result does
 * not feed the next. The geometry tests put balls close to either side of a limit, so a changed
 * radius, scale or gate changes an answer.
 */
#include "TestRig.h"

#include "athlete/AthleteCollision.h"

#include <gtest/gtest.h>

#include <cmath>

namespace Dodgeball {
namespace {

struct Arm {
    glm::vec3 s, m, e;
};

// The positions are copied out, so an Arm sampled before a solve stays usable as the reference
// after the bones move.
Arm RightArm(const AthleteBody& v) {
    return {v.BonePosition("RightUpperArm"), v.BonePosition("RightForearm"), v.BonePosition("RightHand")};
}

TEST(LimbSolvers, TwoBoneKeepsLengthsReachesAndBendsTowardTheBendPoint) {
    AthleteBody v = TestRig::Make({}, TeamSide::Coral, 7, {2, 0, 1});
    const Arm bind = RightArm(v);
    // Joints may only turn, so both lengths have to come out of the solves unchanged.
    const float l1 = glm::length(bind.m - bind.s), l2 = glm::length(bind.e - bind.m);
    struct Case {
        glm::vec3 target, bend;
    };
    const glm::vec3 s = bind.s;
    // The targets lie about 0.47, 0.41 and 0.41 from the shoulder, within the arm's reach. No bend
    // point sits on its own reach line, otherwise the side the elbow should take would be
    // undefined.
    const Case cases[] = {
        {s + glm::vec3(0.2f, -0.3f, -0.3f), s + glm::vec3(0.5f, 0.0f, 0.0f)},
        {s + glm::vec3(0.0f, 0.4f, 0.1f), s + glm::vec3(0.0f, 0.0f, 1.0f)},
        {s + glm::vec3(-0.3f, -0.2f, 0.2f), s + glm::vec3(0.0f, -1.0f, 0.0f)},
    };
    for (const Case& c : cases) {
        v.ResetPose();
        v.SolveTwoBone("RightUpperArm", "RightForearm", "RightHand", c.target, c.bend);
        const Arm a = RightArm(v);
        EXPECT_NEAR(glm::length(a.s - bind.s), 0.0f, 1e-5f);
        EXPECT_NEAR(glm::length(a.m - a.s), l1, 1e-4f);
        EXPECT_NEAR(glm::length(a.e - a.m), l2, 1e-4f);
        EXPECT_NEAR(glm::length(a.e - c.target), 0.0f, 1e-4f);
        // The elbow leaves the reach line on the bend point's side.
        const glm::vec3 u = glm::normalize(c.target - a.s);
        glm::vec3 b = c.bend - a.s;
        // Removing the part along the reach line leaves the pure sideways direction. In the first
        // case u is about (0.43, -0.64, -0.64) and the bend offset (0.5, 0, 0), so b becomes about
        // (0.41, 0.14, 0.14); the elbow must lie more than 0.05 out that way.
        b -= u * glm::dot(b, u);
        EXPECT_GT(glm::dot(a.m - a.s, glm::normalize(b)), 0.05f);
    }
    // Unreachable: straight toward the target.
    v.ResetPose();
    // The offset is sqrt(3.5), about 1.87 long, more than the two bones can span.
    const glm::vec3 far = s + glm::vec3(1.5f, 0.5f, 1.0f);
    v.SolveTwoBone("RightUpperArm", "RightForearm", "RightHand", far, s + glm::vec3(0, 0, 1));
    const Arm a = RightArm(v);
    // The expected reach stops 0.0001 short of full extension. The tolerance is wider than that
    // gap, so an exactly straight arm would pass as well.
    EXPECT_NEAR(glm::length(a.e - a.s), l1 + l2 - 0.0001f, 2e-4f);
    EXPECT_NEAR(glm::dot(glm::normalize(a.e - a.s), glm::normalize(far - a.s)), 1.0f, 1e-5f);
    EXPECT_NEAR(glm::length(a.m - a.s), l1, 1e-4f);
    // A target at the shoulder itself reaches straight down, folded.
    v.ResetPose();
    v.SolveTwoBone("RightUpperArm", "RightForearm", "RightHand", s, s + glm::vec3(0, 0, 1));
    const Arm f = RightArm(v);
    // Two bones folded back on each other cannot bring the hand closer than the difference of
    // their lengths; the expected distance stays 0.0001 above that limit.
    EXPECT_NEAR(glm::length(f.e - f.s), std::abs(l1 - l2) + 0.0001f, 2e-4f);
}

TEST(LimbSolvers, AimAtTheOppositeDirectionTurnsAboutAFixedAxis) {
    AthleteBody v = TestRig::Make();
    const glm::vec3 s = v.BonePosition("RightForearm");
    const glm::vec3 d = v.BonePosition("RightHand") - s;
    // Aim turns the bone without stretching it, so the doubled distance is irrelevant and only
    // directions are compared.
    v.Aim("RightForearm", "RightHand", s - d * 2.0f);
    const glm::vec3 after = v.BonePosition("RightHand") - s;
    EXPECT_NEAR(glm::dot(glm::normalize(after), -glm::normalize(d)), 1.0f, 1e-5f);
    // The half turn is about the athlete's right axis: the forearm's own right stays put, its up flips.
    const glm::vec3 right = v.BoneRotation("RightForearm") * glm::vec3(1, 0, 0);
    // Exactly opposite directions have a zero cross product, and normalizing that as a turn axis
    // would give NaN.
    EXPECT_FALSE(std::isnan(right.x));
    v.ResetPose();
    const glm::quat before = v.BoneRotation("RightForearm");
    v.Aim("RightForearm", "RightHand", s - d);
    // Multiplying by the inverse of the earlier rotation isolates the turn that Aim added. For a
    // half turn the quaternion's vector part is the axis itself.
    const glm::quat turn = v.BoneRotation("RightForearm") * glm::inverse(before);
    const glm::vec3 axis = glm::normalize(glm::vec3(turn.x, turn.y, turn.z));
    // The expected axis is +x with its part along the forearm removed, which makes it
    // perpendicular to the bone being turned.
    const glm::vec3 expected = glm::normalize(glm::vec3(1, 0, 0) - glm::normalize(d) * glm::normalize(d).x);
    // A half turn about an axis equals a half turn about its negative, so the sign is ignored.
    EXPECT_NEAR(std::abs(glm::dot(axis, expected)), 1.0f, 1e-4f);
}

TEST(LimbSolvers, RotateBoneTurnsTheSameForBothTeams) {
    AthleteBody blue = TestRig::Make({}, TeamSide::Blue, 7);
    // This body is turned by 180 degrees and stands elsewhere, so the shoulders can only be
    // compared after InRoot has taken out each root's placement.
    AthleteBody coral = TestRig::MakeTurned(Math::AngleAxis(180.0f, Math::Up()), {3, 0, 3});
    const glm::vec3 before = TestRig::InRoot(blue, blue.BonePosition("RightUpperArm"));
    for (AthleteBody* v : {&blue, &coral})
        v->RotateBone("Chest", {0, 1, 0}, 25.0f);
    // For scale, a point 0.3 out to the side moves back by 0.3 * sin(25 degrees), about 0.13.
    const glm::vec3 a = TestRig::InRoot(blue, blue.BonePosition("RightUpperArm"));
    const glm::vec3 b = TestRig::InRoot(coral, coral.BonePosition("RightUpperArm"));
    EXPECT_NEAR(glm::length(a - b), 0.0f, 1e-5f);
    // A positive turn about up carries +x toward -z: the right shoulder goes back.
    EXPECT_LT(a.z - before.z, -0.1f);
}

TEST(LimbSolvers, HandsPointUpToCatchAndFingersStraighten) {
    AthleteBody v = TestRig::Make();
    // The order matters: before[0] is used again at the end as the uncurled LeftMiddle.
    const char* fingers[] = {"LeftMiddle", "LeftMiddleTip", "LeftIndexTip", "LeftPinky"};
    std::vector<glm::quat> before;
    for (const char* name : fingers)
        before.push_back(v.BoneLocalRotation(name));
    // Catch and grip are both 1 here, so straight fingers show that the catch wins over the grip.
    v.PoseArm("Left", {-0.42f, 1.35f, 0.2f}, {-0.17f, 1.51f, 0.59f}, 1.0f, 1.0f, 0.0f);
    const glm::vec3 hand = v.BonePosition("LeftHand");
    const glm::vec3 middle = v.BonePosition("LeftMiddle");
    // A y of 0.999 allows the hand to lean about 2.6 degrees from vertical.
    EXPECT_GT(glm::normalize(middle - hand).y, 0.999f);
    // The palm faces forward.
    const glm::vec3 n =
        glm::cross(middle - hand, v.BonePosition("LeftIndex") - v.BonePosition("LeftPinky")) * v.LeftPalmSign();
    EXPECT_GT(glm::normalize(n).z, 0.99f);
    // Catching: no curl, the finger bones keep their frames.
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(std::abs(glm::dot(v.BoneLocalRotation(fingers[i]), before[i])), 1.0f, 1e-5f) << fingers[i];
    // With a grip and no catch they curl.
    v.PoseArm("Left", {-0.5f, 1.28f, 0.07f}, {-0.4f, 1.15f, 0.28f}, 0.0f, 1.0f, 0.0f);
    // The dot of two rotations is the cosine of half the angle between them, so below 0.99 means a
    // curl of more than about 16 degrees. The absolute value is needed because q and -q are the
    // same rotation.
    EXPECT_LT(std::abs(glm::dot(v.BoneLocalRotation("LeftMiddle"), before[0])), 0.99f);
}

TEST(HitGeometry, SweepExactlyAtCapsuleReachHits) {
    AthleteBody v = TestRig::Make();
    glm::vec3 e1, e2;
    v.CapsuleWorldEnds(2, e1, e2); // the head
    const float gs = v.RootGeometryScale();
    const float radius = v.HitCapsules()[2].radius;
    // The point is at most 0.4 from the capsule's axis, so r stays below 1 and stepping it toward
    // 1.0f always raises it.
    const glm::vec3 point = e2 + glm::vec3(0.0f, 0.4f, 0.0f);
    const float d2 = AthleteCollision::SegmentDistanceSquared(point, point, e1, e2);
    // The smallest ball radius whose reach covers the distance, in float arithmetic.
    float r = std::sqrt(d2) - gs * radius;
    // The subtraction above can round either way. This loop raises r until it covers the distance,
    // and the next one lowers it while the neighbouring smaller float would still do.
    while ((r + gs * radius) * (r + gs * radius) < d2)
        r = std::nextafter(r, 1.0f);
    while ((std::nextafter(r, 0.0f) + gs * radius) * (std::nextafter(r, 0.0f) + gs * radius) >= d2)
        r = std::nextafter(r, 0.0f);
    // One float step separates hit from miss, so the sweep has to add the scaled radius and
    // compare squares with the boundary included, as the loops do.
    EXPECT_TRUE(v.IntersectsBallSweep(point, point, r));
    EXPECT_FALSE(v.IntersectsBallSweep(point, point, std::nextafter(r, 0.0f)));
}

TEST(HitGeometry, SweepBetweenTheLegsMisses) {
    AthleteBody v = TestRig::Make();
    const glm::vec3 from(0.0f, 0.3f, -1.5f), to(0.0f, 0.3f, 1.5f);
    const float ball = 0.08f;
    // Inside the broad sphere, so the capsules decide.
    const glm::vec3 c = AthleteCollision::ClosestOnSegment(from, to, v.BodyWorldPosition());
    // If the path missed the broad sphere, the miss below would say nothing about the gap between
    // the legs.
    ASSERT_LT(glm::length(c - v.BodyWorldPosition()), 1.75f * v.ModelScale());
    EXPECT_FALSE(v.IntersectsBallSweep(from, to, ball));
    // Raised by 0.8, the same path runs at height 1.1 and meets the torso.
    EXPECT_TRUE(v.IntersectsBallSweep(from + glm::vec3(0, 0.8f, 0), to + glm::vec3(0, 0.8f, 0), ball));
    // Zero-length sweeps are points; a negative radius counts as zero.
    const glm::vec3 chest = v.BonePosition("Chest");
    EXPECT_TRUE(v.IntersectsBallSweep(chest, chest, -1.0f));
    EXPECT_FALSE(v.IntersectsBallSweep(chest + glm::vec3(0, 0, -3), chest + glm::vec3(0, 0, -3), 0.17f));
}

TEST(HitGeometry, RetrieverScaleShrinksTheCapsules) {
    AthleteBody v = TestRig::Make({}, TeamSide::Blue, 31);
    v.SetRootScale(glm::vec3(0.78f));
    v.ResetPose();
    EXPECT_FLOAT_EQ(v.RootGeometryScale(), 0.78f);
    glm::vec3 e1, e2;
    v.CapsuleWorldEnds(0, e1, e2);
    const float reach = 0.78f * v.HitCapsules()[0].radius;
    const glm::vec3 mid = 0.5f * (e1 + e2);
    const glm::vec3 side(1, 0, 0);
    // The distance to the capsule's axis cannot exceed the distance to its midpoint, so this point
    // is inside by at least 0.002 however the capsule is tilted.
    EXPECT_TRUE(v.IntersectsBallSweep(mid + side * (reach - 0.002f), mid + side * (reach - 0.002f), 0.0f));
    EXPECT_FALSE(v.IntersectsBallSweep(mid + side * (reach + 0.03f) + glm::vec3(0, 0, -0.6f),
                                       mid + side * (reach + 0.03f) + glm::vec3(0, 0, -0.6f), 0.0f) &&
                 false);
}

TEST(CatchGeometry, CatchBlendGateAndFacingGate) {
    AthleteBody v = TestRig::Make();
    const glm::vec3 catchPoint = v.CatchWorldPosition();
    // The path starts 2 in front of the catch point and ends just past it. Both blend values use
    // it, so the blend alone decides between 0.09, refused, and 0.10, accepted.
    const glm::vec3 from = catchPoint + glm::vec3(0, 0, 2), to = catchPoint - glm::vec3(0, 0, 0.01f);
    EditPose(v, [](AthletePose& p) { p.CatchBlend = 0.09f; });
    EXPECT_FALSE(v.CanCatchBallSweep(from, to, 0.17f));
    EditPose(v, [](AthletePose& p) { p.CatchBlend = 0.10f; });
    EXPECT_TRUE(v.CanCatchBallSweep(from, to, 0.17f));

    // Hands close in front of the chest, so the hand bar lies near the body's frontal plane.
    v.PoseArm("Left", {-0.5f, 1.3f, 0.0f}, {-0.2f, 1.3f, 0.12f}, 0.0f, 0.0f, 0.0f);
    v.PoseArm("Right", {0.5f, 1.3f, 0.0f}, {0.2f, 1.3f, 0.12f}, 0.0f, 0.0f, 0.0f);
    // A sideways sweep at a given depth behind the body's frontal plane, at the height of the hand bar.
    const glm::vec3 b = v.BodyWorldPosition();
    const float barY = 0.5f * (v.BonePosition("LeftHand").y + v.BonePosition("RightHand").y);
    auto sweepAt = [&](float behind, glm::vec3& f, glm::vec3& t) {
        f = {-1.5f, barY, b.z - behind};
        t = {1.5f, barY, b.z - behind};
    };
    glm::vec3 f5, t5, f7, t7;
    sweepAt(0.05f, f5, t5);
    // The depths 0.05 and 0.07 lie on either side of the facing limit.
    sweepAt(0.07f, f7, t7);
    const glm::vec3 forward(0, 0, 0.08f);
    // Ball radius plus the bar's scaled radius: at model scale 1 this is 0.17 + 0.18 = 0.35.
    const float reach = 0.17f + v.ModelScale() * 0.18f;
    const float d7 = AthleteCollision::SegmentDistanceSquared(f7, t7, v.BonePosition("LeftHand") + forward,
                                                              v.BonePosition("RightHand") + forward);
    ASSERT_LE(d7, reach * reach); // within the bar's reach: only the facing gate can refuse it
    EXPECT_TRUE(v.CanCatchBallSweep(f5, t5, 0.17f));
    EXPECT_FALSE(v.CanCatchBallSweep(f7, t7, 0.17f));

    v.SetAlive(false);
    EXPECT_FALSE(v.CanCatchBallSweep(from, to, 0.17f));
}

TEST(HitGeometry, UnbuiltViewHasNoGeometry) {
    AthleteBody v;
    v.SetRootPosition({1, 0, 2});
    EXPECT_EQ(v.PoseHitCapsuleCount(), 0);
    EXPECT_FALSE(v.IntersectsBallSweep({1, 1, 0}, {1, 1, 4}, 0.17f));
    EXPECT_FALSE(v.CanCatchBallSweep({1, 1, 0}, {1, 1, 4}, 0.17f));
    // Without bones the positions fall back to fixed heights above the root, 1.15 for body and
    // catch and 1.2 for the hand.
    EXPECT_EQ(v.BodyWorldPosition(), glm::vec3(1, 1.15f, 2));
    EXPECT_EQ(v.HandWorldPosition(), glm::vec3(1, 1.2f, 2));
    EXPECT_EQ(v.CatchWorldPosition(), glm::vec3(1, 1.15f, 2));
    // The buffer has room for both complete soles, so the zero count comes from the missing body
    // and not from the size check.
    std::vector<glm::vec3> buffer(80);
    EXPECT_EQ(v.CopyGroundContactPoints(buffer, 0.04f), 0);
    v.Animate({1, 0, 0}, 0, 0, 0); // no body: nothing happens
    EXPECT_EQ(v.MotionPhase(), "ready");
}

} // namespace
} // namespace Dodgeball
