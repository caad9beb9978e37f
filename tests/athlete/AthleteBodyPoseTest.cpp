/*
 * Steps an athlete through time and checks what the pose code reports: motion labels, action
 * clocks, foot contacts and hand positions. Drive is the usual way in; it moves the root, sets the
 * time step and then calls Animate, so the feet see the same motion that the velocity claims.
 * Labels depend on time already spent in an action, which makes the order and length of the Drive
 * calls part of each test. ResetPose ends a running action before another one is tried on the same
 * body.
 */
#include "TestRig.h"

#include "athlete/AthleteCollision.h"
#include "common/Errors.h"

#include <gtest/gtest.h>

namespace Dodgeball {
namespace {

constexpr float Dt = 1.0f / 90.0f;

// A step runs whenever t is still below seconds, so any positive duration gives at least one.
// Callers pass Dt * 0.5f to get exactly one step without depending on float rounding.
void Drive(AthleteBody& v, glm::vec3 velocity, float seconds, float catchAmount = 0, float dodgeAmount = 0,
           float throwAmount = 0, bool moveRoot = true) {
    for (float t = 0.0f; t < seconds; t += Dt) {
        if (moveRoot) v.SetRootPosition(v.RootPosition() + velocity * Dt);
        // Animate takes no time argument, so the step length has to be set before the call.
        v.SimulationDeltaTime = Dt;
        v.Animate(velocity, catchAmount, dodgeAmount, throwAmount);
    }
}

TEST(AthleteBodyPose, StandingAthleteIsReadyWithEightyContacts) {
    AthleteBody v = TestRig::Make();
    // The spare room shows that the count comes from the soles, not from the buffer's size.
    std::vector<glm::vec3> buffer(AthleteBody::GroundContactPointCapacity + 5);
    EXPECT_EQ(v.CopyGroundContactPoints(buffer, 0.04f), 80);
    Drive(v, {0, 0, 0}, 1.0f);
    EXPECT_EQ(v.MotionPhase(), "ready");
    EXPECT_NEAR(v.SpeedBlend(), 0.0f, 1e-6f);
    EXPECT_EQ(v.CopyGroundContactPoints(buffer, 0.04f), 80);
    // The soles are flat: every point sits at one height, and a contact height just under it reports none.
    float low = 1e9f, high = -1e9f;
    for (int i = 0; i < 80; ++i) {
        low = std::min(low, buffer[i].y);
        high = std::max(high, buffer[i].y);
    }
    EXPECT_LT(high - low, 1e-4f);
    // The contact height is inclusive: with the limit exactly at the highest point, that point
    // still counts.
    EXPECT_EQ(v.CopyGroundContactPoints(buffer, high), 80);
    EXPECT_EQ(v.CopyGroundContactPoints(buffer, low - 0.001f), 0);
    // The relaxed arms reach their targets.
    const glm::vec3 target = v.ModelPoint({v.Shoulder() + 0.025f, 1.15f, 0.28f});
    EXPECT_NEAR(glm::length(v.BonePosition("RightHand") - target), 0.0f, 1e-3f);
}

TEST(AthleteBodyPose, ContactBufferIsChecked) {
    AthleteBody v = TestRig::Make();
    // One entry short of the 80 points that two soles need.
    std::vector<glm::vec3> small(79);
    // A plain try block is used because both the message and the parameter name are checked;
    // ADD_FAILURE is reached only if nothing was thrown.
    try {
        v.CopyGroundContactPoints(small, 0.04f);
        ADD_FAILURE();
    } catch (const ArgumentError& e) {
        EXPECT_STREQ(e.what(), "Ground contact buffer must hold both complete sole outlines.");
        EXPECT_EQ(e.ParamName(), "buffer");
    }
    // The stated size is sufficient, so it is the null pointer that must be refused.
    EXPECT_THROW(v.CopyGroundContactPoints(nullptr, 80, 0.04f), ArgumentError);
}

TEST(AthleteBodyPose, MovementLabels) {
    struct Case {
        glm::vec3 velocity;
        const char* label;
    };
    // The last velocity has a forward part too, but the larger sideways part decides the label. A
    // new body per case keeps earlier speed out of the result.
    for (Case c : {Case{{0, 0, 3}, "run"}, Case{{0, 0, -2}, "backpedal"}, Case{{2.5f, 0, 1}, "strafe"}}) {
        AthleteBody v = TestRig::Make();
        Drive(v, c.velocity, 0.5f);
        EXPECT_EQ(v.MotionPhase(), c.label);
    }
}

TEST(AthleteBodyPose, ThrowCatchAndDodgeLabels) {
    AthleteBody v = TestRig::Make();
    // Throw: the simulation's amount falls from 1 to 0 over 0.48 s.
    std::vector<std::string> seen;
    // Step 43 is at 43 / 90 = 0.478 s, just before the throw ends, so the amount is still about
    // 0.005.
    for (int i = 0; i <= 43; ++i) {
        v.SimulationDeltaTime = Dt;
        v.Animate({0, 0, 0}, 0, 0, std::clamp(1.0f - i * Dt / 0.48f, 0.0f, 1.0f));
        // Only changes are stored, which turns the 44 samples into the sequence of phases.
        if (seen.empty() || seen.back() != v.MotionPhase()) seen.emplace_back(v.MotionPhase());
    }
    const std::vector<std::string> expected = {"throw-load",    "throw-cock",           "throw-accelerate",
                                               "throw-release", "throw-follow-through", "throw-recover"};
    EXPECT_EQ(std::vector<std::string>(seen.begin(), seen.begin() + 6), expected);
    v.ResetPose();
    EXPECT_EQ(v.MotionPhase(), "ready");
    // After a reset the throw clock rests at the full 0.48 s, the end of a throw, and not at zero.
    EXPECT_FLOAT_EQ(v.ThrowElapsedSeconds(), 0.48f);

    // This runs three steps, about 0.033 s, which is still in the anticipation.
    Drive(v, {0, 0, 0}, 0.03f, 1.0f);
    EXPECT_EQ(v.MotionPhase(), "catch-anticipate");
    Drive(v, {0, 0, 0}, 0.1f, 1.0f);
    EXPECT_EQ(v.MotionPhase(), "catch-ready");
    // Taking the ball while the catch is on starts the recoil; the clock test below covers a ball
    // given without one.
    v.SetHolding(true);
    Drive(v, {0, 0, 0}, 0.05f, 1.0f);
    EXPECT_EQ(v.MotionPhase(), "catch-recoil");

    v.ResetPose();
    v.SetHolding(false);
    std::vector<std::string> dodge;
    for (int i = 0; i < 30; ++i) {
        Drive(v, {0, 0, 0}, Dt * 0.5f, 0, 1.0f);
        // The wave needs a moment to rise above the label's threshold.
        if (v.MotionPhase() == "ready" && dodge.empty()) continue;
        // Once a dodge label has been seen, "ready" is no longer skipped. The expected list
        // therefore also requires the recovery to last through the 30 steps, a third of a second.
        if (dodge.empty() || dodge.back() != v.MotionPhase()) dodge.emplace_back(v.MotionPhase());
    }
    EXPECT_EQ(dodge, (std::vector<std::string>{"dodge-load", "dodge-push", "dodge-recover"}));
}

TEST(AthleteBodyPose, CatchesAndDodgesKeepTheirClocks) {
    AthleteBody v = TestRig::Make();
    EditPose(v, [](AthletePose& p) { p.DodgeDirection = {-1, 0, 0}; });
    Drive(v, {0, 0, 0}, 0.1f, 0, 1.0f);
    EXPECT_EQ(PoseOf(v).DodgeDirection, glm::vec3(-1, 0, 0));
    // A second catch request while the first is still on does not restart the clock.
    Drive(v, {0, 0, 0}, 0.1f, 1.0f);
    const float age = PoseOf(v).CatchAge;
    // The request drops to 0.5 but never to zero, so it is still the same catch and its age must
    // go on rising.
    Drive(v, {0, 0, 0}, 0.05f, 0.5f);
    EXPECT_GT(PoseOf(v).CatchAge, age);
    // A ball given without a catch pose shows no recoil.
    v.ResetPose();
    v.SetHolding(true);
    // An age of -1 means that no recoil is running.
    EXPECT_EQ(PoseOf(v).CatchRecoilAge, -1.0f);
}

TEST(AthleteBodyPose, PlantedFeetHoldTheirGroundWhileRunning) {
    AthleteBody v = TestRig::Make();
    glm::vec3 left = v.LeftFootContactWorldPosition();
    bool wasPlanted = true;
    int plantedSteps = 0;
    for (int i = 0; i < 300; ++i) {
        const float t = i * Dt;
        const glm::vec3 velocity = t < 1.5f ? glm::vec3(0.6f, 0, 2.2f) : glm::vec3(-1.5f, 0, -0.5f);
        Drive(v, velocity, Dt * 0.5f);
        if (v.LeftFootPlanted()) {
            // Position is compared only when the foot was planted in the previous step too,
            // because a landing rightly changes it. The match is exact, since a planted contact is
            // held and not recomputed.
            if (wasPlanted) {
                EXPECT_EQ(v.LeftFootContactWorldPosition(), left);
            }
            EXPECT_LT(v.LeftFootContactError(), 2e-3f) << i;
            ++plantedSteps;
        }
        wasPlanted = v.LeftFootPlanted();
        left = v.LeftFootContactWorldPosition();
    }
    // Without this the loop could pass with the foot hardly ever on the ground.
    EXPECT_GT(plantedSteps, 50);
}

TEST(AthleteBodyPose, RetrieversStandNarrowAndUpright) {
    AthleteBody court = TestRig::Make({}, TeamSide::Blue, 7);
    AthleteBody support = TestRig::Make({}, TeamSide::Blue, 31);
    // With a hip of 0.19, for example, the foot stands at 0.41 * 0.97 = 0.398 here and at 0.29 *
    // 0.97 = 0.281 for number 31.
    EXPECT_NEAR(court.RightFootContactWorldPosition().x, (court.Hip() + 0.22f) * 0.97f, 1e-5f);
    EXPECT_NEAR(support.RightFootContactWorldPosition().x, (support.Hip() + 0.10f) * 0.97f, 1e-5f);
    EXPECT_GT(court.BodyOffset().y + 0.12f, -0.02f);
    EXPECT_GT(support.BodyOffset().y, court.BodyOffset().y + 0.05f);
}

TEST(AthleteBodyPose, NotAliveIsNotPosed) {
    AthleteBody v = TestRig::Make();
    v.SetAlive(false);
    Drive(v, {0, 0, 3}, 0.3f);
    EXPECT_EQ(v.MotionPhase(), "ready");
    EXPECT_EQ(v.SpeedBlend(), 0.0f);
    // Drive still moved the root to about z = 0.9, which lies on this path, so the miss comes from
    // the athlete not being alive.
    EXPECT_FALSE(v.IntersectsBallSweep({0, 1, -2}, {0, 1, 2}, 0.17f));
}

TEST(AthleteBodyPose, ModelWithoutRingOrTipsStillPoses) {
    TestRig::Options o;
    o.skipBone = "RightRing";
    AthleteBody v = TestRig::Make(o);
    Drive(v, {0, 0, 2}, 0.3f, 0, 0, 0.7f);
    // Leaving out the ring finger's base takes its tip away as well, and the throw above has to
    // pose the hand without either.
    EXPECT_TRUE(v.HasBone("RightRingTip") == false);
}

TEST(AthleteBodyPose, NoNaNAnywhereThroughAMixOfActions) {
    AthleteBody v = TestRig::Make({}, TeamSide::Coral, 3);
    v.SetHolding(true);
    for (int i = 0; i < 200; ++i) {
        const float t = i * Dt;
        // Catch switches every 40 steps, dodge every 55, and a throw starts every 60, so the
        // actions overlap in changing ways. At step 60 all three amounts are 1.
        Drive(v, {3.0f * std::sin(t * 3), 0, 4.0f * std::cos(t * 2)}, Dt * 0.5f, (i / 40) % 2, (i / 55) % 2,
              std::max(0.0f, 1.0f - (i % 60) * Dt / 0.48f));
        for (const auto& [name, bone] : v.Bones()) {
            const glm::vec3 p = v.BonePosition(name);
            ASSERT_FALSE(std::isnan(p.x) || std::isnan(p.y) || std::isnan(p.z)) << name << " at " << i;
        }
    }
}

} // namespace
} // namespace Dodgeball
