/*
 * Runs the foot stepping logic alone, with no skeleton: a rig supplies root, rotation, rest points
 * and hips, and the tests read the state of both feet. Reset plants the feet at their rest points
 * and has to come before the first Step. Each Step may then keep a foot where it is, start or
 * advance a swing, or replant both feet after a jump or sharp turn. The tests move one input at a
 * time to show which condition causes a step, and a long mixed run checks that planted feet stay
 * still.
 */
#include "athlete/AthleteGait.h"
#include "common/Math.h"

#include <gtest/gtest.h>

namespace Dodgeball {
namespace {

// A court athlete of body size 1: rest points 0.17 high, legs long enough that nothing overreaches by accident.
struct GaitRig {
    AthleteGait gait;
    glm::vec3 root{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    // Rest points are turned with the body but are relative to the root, so comparisons with a
    // foot position add root first. The hips given to Step already include it.
    glm::vec3 LeftRest() const { return rotation * glm::vec3(-0.41f, 0.17f, 0.05f); }
    glm::vec3 RightRest() const { return rotation * glm::vec3(0.41f, 0.17f, -0.04f); }
    void Reset() { gait.Reset(root, rotation, LeftRest(), RightRest()); }
    // At rest the hip is about 0.76 from the foot, so the default reach of 2.0 leaves ample room.
    void Step(glm::vec3 velocity, float dt, bool dodging = false, float reach = 2.0f) {
        gait.Step(dodging, root, rotation, velocity, dt, LeftRest(), RightRest(),
                  root + rotation * glm::vec3(-0.19f, 0.9f, 0.0f), reach,
                  root + rotation * glm::vec3(0.19f, 0.9f, 0.0f), reach, 0.15f);
    }
};

TEST(AthleteGait, StandingFeetNearRestDoNotStep) {
    GaitRig r;
    r.Reset();
    // An error of 0.08 is tolerated when standing; the next test shows that 0.1 is not.
    r.gait.right.position += glm::vec3(0.08f, 0.0f, 0.0f);
    r.Step({0, 0, 0}, 1.0f / 90.0f);
    EXPECT_TRUE(r.gait.left.planted);
    EXPECT_TRUE(r.gait.right.planted);
}

TEST(AthleteGait, PushedFootStepsWithAShortLowSwing) {
    GaitRig r;
    r.Reset();
    r.gait.right.position += glm::vec3(0.1f, 0.0f, 0.0f);
    r.Step({0, 0, 0}, 1.0f / 90.0f);
    // The left foot was next but has no error, so the right one steps.
    EXPECT_TRUE(r.gait.left.planted);
    ASSERT_FALSE(r.gait.right.planted);
    EXPECT_FLOAT_EQ(r.gait.right.duration, 0.17f);
    EXPECT_FLOAT_EQ(r.gait.right.lift, 0.055f);
    // nextFoot is 0 for left and 1 for right, and a step hands the turn to the other foot.
    EXPECT_EQ(r.gait.nextFoot, 0);
    // Thirty steps last 0.33 s, well beyond the 0.17 s swing.
    for (int i = 0; i < 30; ++i)
        r.Step({0, 0, 0}, 1.0f / 90.0f);
    EXPECT_TRUE(r.gait.right.planted);
    EXPECT_NEAR(glm::length(r.gait.right.position - (r.root + r.RightRest())), 0.0f, 1e-3f);
}

TEST(AthleteGait, RunningAndDodgingSwings) {
    struct Case {
        bool dodging;
        float duration, lift;
    };
    // A dodge step is quicker and lower than a running one.
    for (Case c : {Case{false, 0.175f, 0.18f}, Case{true, 0.145f, 0.115f}}) {
        GaitRig r;
        r.Reset();
        r.Step({0, 0, 3.4f}, 1.0f / 90.0f, c.dodging);
        // The first moving step always takes the foot named next (the left), whatever its error.
        ASSERT_FALSE(r.gait.left.planted);
        EXPECT_TRUE(r.gait.right.planted);
        EXPECT_NEAR(r.gait.left.duration, c.duration, 1e-6f);
        EXPECT_NEAR(r.gait.left.lift, c.lift, 1e-6f);
    }
}

TEST(AthleteGait, FirstMovingStepTakesTheNamedFootEvenWithoutError) {
    GaitRig r;
    r.Reset();
    // Both feet are exactly at rest, so only the turn order can pick the right foot. A speed of
    // 0.2 is enough to count as moving.
    r.gait.nextFoot = 1;
    r.Step({0.2f, 0, 0}, 1.0f / 90.0f);
    EXPECT_TRUE(r.gait.left.planted);
    EXPECT_FALSE(r.gait.right.planted);
}

TEST(AthleteGait, TeleportsAndSharpTurnsReplant) {
    for (auto [distance, replant] : {std::pair{1.6f, true}, std::pair{1.4f, false}}) {
        GaitRig r;
        r.Reset();
        const glm::vec3 before = r.gait.left.position;
        r.root.z += distance;
        // A zero time step keeps a swing from advancing, so a changed position can only come from
        // a replant.
        r.Step({0, 0, 0}, 0.0f);
        if (replant) {
            EXPECT_EQ(r.gait.left.position, r.root + r.LeftRest());
            EXPECT_EQ(r.gait.right.position, r.root + r.RightRest());
        } else {
            // At 1.4 the hip is about 1.55 from the old foot, still within the reach of 2.0.
            EXPECT_EQ(r.gait.left.position, before);
        }
    }
    // The limit for a turn within one step lies between 30 and 45 degrees.
    for (auto [degrees, replant] : {std::pair{45.0f, true}, std::pair{30.0f, false}}) {
        GaitRig r;
        r.Reset();
        const glm::vec3 before = r.gait.right.position;
        r.rotation = Math::AngleAxis(degrees, Math::Up());
        r.Step({0, 0, 0}, 0.0f);
        if (replant)
            EXPECT_NEAR(glm::length(r.gait.right.position - (r.root + r.RightRest())), 0.0f, 1e-6f);
        else
            EXPECT_EQ(r.gait.right.position, before);
    }
}

TEST(AthleteGait, PlantedFeetNeverSlide) {
    GaitRig r;
    r.Reset();
    const float dt = 1.0f / 90.0f;
    // These are copies of the feet, taken so that each step can be compared with the one before.
    AthleteGait::Foot lastLeft = r.gait.left, lastRight = r.gait.right;
    int steps = 0;
    for (int i = 0; i < 540; ++i) {
        const float t = i * dt;
        // Run, curve, stop, strafe, backpedal.
        glm::vec3 v(0.0f);
        if (t < 1.5f)
            v = {std::sin(t) * 2.0f, 0.0f, 3.0f};
        else if (t < 2.5f)
            v = {0.0f, 0.0f, 0.0f};
        else if (t < 4.0f)
            v = {2.5f, 0.0f, 0.0f};
        else
            v = {0.0f, 0.0f, -1.8f};
        r.root += v * dt;
        // The yaw changes by at most 0.2 degrees per step and the root moves at most about 0.04,
        // far below the replant limits. A replant would move planted feet and fail the check.
        r.rotation = Math::AngleAxis(std::sin(t * 0.7f) * 25.0f, Math::Up());
        r.Step(v, dt, false, 0.95f);
        for (auto [now, last] : {std::pair{&r.gait.left, &lastLeft}, std::pair{&r.gait.right, &lastRight}}) {
            // Both states must be planted, because a foot that has just landed is meant to be
            // somewhere new.
            if (now->planted && last->planted) EXPECT_EQ(now->position, last->position) << "step " << i;
            if (!now->planted && last->planted) ++steps;
        }
        lastLeft = r.gait.left;
        lastRight = r.gait.right;
    }
    // Feet that never lifted would pass the sliding check trivially, so a minimum number of steps
    // is required.
    EXPECT_GT(steps, 10);
}

TEST(AthleteGait, OverreachStepsUrgently) {
    GaitRig r;
    r.Reset();
    // A short leg: the planted left foot is already out of reach of its hip.
    r.gait.Step(false, r.root, r.rotation, {0, 0, 0}, 1.0f / 90.0f, r.LeftRest(), r.RightRest(),
                r.root + glm::vec3(-0.19f, 0.9f, 0.0f), 0.6f, r.root + glm::vec3(0.19f, 0.9f, 0.0f), 2.0f, 0.0f);
    EXPECT_FALSE(r.gait.left.planted);
    EXPECT_EQ(r.gait.nextFoot, 1);
    EXPECT_LE(r.gait.left.duration, 0.17f);
}

TEST(AthleteGait, SupportSideAndLanding) {
    AthleteGait g;
    // Zero means both feet carry; otherwise the sign gives the side of the planted foot, -1 for
    // left and 1 for right.
    EXPECT_EQ(g.SupportSide(), 0.0f);
    g.right.planted = false;
    EXPECT_EQ(g.SupportSide(), -1.0f);
    g.right.planted = true;
    g.left.planted = false;
    EXPECT_EQ(g.SupportSide(), 1.0f);
    // The lead is capped at 1.25 m.
    const glm::vec3 far = AthleteGait::Landing({1, 0.2f, 1}, {0, 5, 30}, 0.2f, 0.075f);
    // The speed is sqrt(5 * 5 + 30 * 30) = sqrt(925), vertical part included, so z gains 1.25 * 30
    // / 30.41, about 1.23. The height stays at 0.2 despite the upward velocity.
    EXPECT_NEAR(far.z - 1.0f, 1.25f * 30.0f / std::sqrt(925.0f), 1e-5f);
    EXPECT_EQ(far.y, 0.2f);
}

} // namespace
} // namespace Dodgeball
