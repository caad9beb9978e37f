/*
 * Checks the throw as a function of time, the curve helpers beneath it, and the table that turns
 * team and number into a look. SampleThrow needs only the elapsed time, so its tests call it
 * directly at key times, between them and outside the throw. The appearance test is independent of
 * the motion and compares Resolve with expected rows.
 */
#include "athlete/AthleteMotion.h"
#include "athlete/CharacterAppearance.h"

#include <gtest/gtest.h>

namespace Dodgeball {
namespace {

// Compares exactly, since a sample on a key should return the key's own values. The phase is left
// out: times 0 and 0.48 share a pose but carry different labels.
void ExpectPose(const AthleteMotion::ThrowPose& a, const AthleteMotion::ThrowPose& b) {
    EXPECT_EQ(a.wrist, b.wrist);
    EXPECT_EQ(a.elbow, b.elbow);
    EXPECT_EQ(a.balanceHand, b.balanceHand);
    EXPECT_EQ(a.weightShift, b.weightShift);
    EXPECT_EQ(a.pelvisYaw, b.pelvisYaw);
    EXPECT_EQ(a.chestYaw, b.chestYaw);
    EXPECT_EQ(a.chestPitch, b.chestPitch);
    EXPECT_EQ(a.stagger, b.stagger);
}

TEST(AthleteMotion, KeysAreMetExactly) {
    const auto& keys = AthleteMotion::ThrowKeys();
    ExpectPose(AthleteMotion::SampleThrow(0.0f), keys[0].pose);
    // The throw ends in the pose it started from, so the arm can go back to rest without a jump.
    ExpectPose(AthleteMotion::SampleThrow(0.48f), keys[0].pose);
    ExpectPose(AthleteMotion::SampleThrow(0.075f), keys[1].pose);
    // Times outside the throw are held at its ends, and both ends are the first key.
    ExpectPose(AthleteMotion::SampleThrow(-1.0f), keys[0].pose);
    ExpectPose(AthleteMotion::SampleThrow(5.0f), keys[0].pose);
}

TEST(AthleteMotion, PhaseLabels) {
    // A phase includes its start time: 0.074 is still the load, 0.075 already the cock. The last
    // label also holds at the very end.
    const std::pair<float, const char*> cases[] = {{0.0f, "throw-load"},     {0.074f, "throw-load"},
                                                   {0.075f, "throw-cock"},   {0.11f, "throw-accelerate"},
                                                   {0.16f, "throw-release"}, {0.235f, "throw-follow-through"},
                                                   {0.34f, "throw-recover"}, {0.48f, "throw-recover"}};
    for (auto [t, label] : cases)
        EXPECT_EQ(AthleteMotion::SampleThrow(t).phase, label) << t;
}

TEST(AthleteMotion, BetweenKeysTheCurveIsSmoothAndBounded) {
    // Sampling densely never jumps: neighbouring samples 1 ms apart stay within a few centimetres.
    glm::vec3 previous = AthleteMotion::SampleThrow(0.0f).wrist;
    // The 480 samples cover the complete 0.48 s. A limit of 0.03 per millisecond corresponds to a
    // wrist speed of 30 units per second.
    for (int i = 1; i <= 480; ++i) {
        const auto p = AthleteMotion::SampleThrow(i * 0.001f);
        EXPECT_LT(glm::length(p.wrist - previous), 0.03f) << i;
        EXPECT_GE(p.stagger, 0.0f);
        // A cubic can swing past its keys, so the stagger is checked against its range between
        // them too.
        EXPECT_LE(p.stagger, 0.14f);
        previous = p.wrist;
    }
}

TEST(AthleteMotion, CurveAndSmooth) {
    EXPECT_FLOAT_EQ(AthleteMotion::Curve(2.0f, 5.0f, 1.0f, 1.0f, 0.0f), 2.0f);
    EXPECT_FLOAT_EQ(AthleteMotion::Curve(2.0f, 5.0f, 1.0f, 1.0f, 1.0f), 5.0f);
    // Tangent at the start: derivative m0.
    const float h = 1e-3f;
    // With both values 0 and a start slope of 3, the curve divided by h is 3 * (1 - 2h + h * h).
    // At h = 0.001 that is 2.994, within the tolerance.
    EXPECT_NEAR((AthleteMotion::Curve(0.0f, 0.0f, 3.0f, 0.0f, h) - 0.0f) / h, 3.0f, 1e-2f);
    // Input outside 0 to 1 is clamped.
    EXPECT_EQ(AthleteMotion::Smooth(-1.0f), 0.0f);
    EXPECT_EQ(AthleteMotion::Smooth(2.0f), 1.0f);
    EXPECT_FLOAT_EQ(AthleteMotion::Smooth(0.5f), 0.5f);
}

TEST(CharacterAppearance, TableByNumber) {
    struct Row {
        TeamSide team;
        int number;
        const char* identity;
        const char* role;
        glm::u8vec4 skin;
        // The body role does not settle the ponytail: CoralBun4 and CoralLocs6 have the
        // PonytailAthlete role with the flag off.
        bool glasses, ponytail;
    };
    // Several numbers can share one identity: Blue 2 and Blue 7 both give the captain, and so does
    // Coral 32 for its own team.
    const Row rows[] = {
        {TeamSide::Blue, 3, "BluePower3", "PowerAthlete", {126, 74, 46, 255}, false, false},
        {TeamSide::Coral, 3, "CoralPower3", "PowerAthlete", {244, 187, 138, 255}, false, false},
        {TeamSide::Blue, 4, "BlueBlonde4", "PonytailAthlete", {246, 194, 145, 255}, false, true},
        {TeamSide::Coral, 4, "CoralBun4", "PonytailAthlete", {203, 136, 88, 255}, false, false},
        {TeamSide::Blue, 6, "BluePony6", "PonytailAthlete", {185, 117, 76, 255}, false, true},
        {TeamSide::Coral, 6, "CoralLocs6", "PonytailAthlete", {140, 84, 56, 255}, false, false},
        {TeamSide::Blue, 8, "BlueGuard8", "HeroAthlete", {241, 188, 143, 255}, true, false},
        {TeamSide::Coral, 8, "CoralPony8", "PonytailAthlete", {208, 138, 87, 255}, false, true},
        {TeamSide::Blue, 2, "BlueCaptain7", "HeroAthlete", {218, 147, 96, 255}, false, false},
        {TeamSide::Blue, 7, "BlueCaptain7", "HeroAthlete", {218, 147, 96, 255}, false, false},
        {TeamSide::Coral, 32, "CoralCaptain7", "HeroAthlete", {231, 165, 111, 255}, false, false},
    };
    for (const Row& r : rows) {
        const auto a = CharacterAppearance::Resolve(r.team, r.number);
        EXPECT_EQ(a.Identity, r.identity);
        EXPECT_EQ(a.Resource, std::string("Characters/Reference/") + r.identity);
        EXPECT_EQ(a.BodyRole, r.role);
        EXPECT_EQ(a.Skin, r.skin);
        // The rows hold no hair colour, so only its full opacity is checked.
        EXPECT_EQ(a.Hair.a, 255);
        EXPECT_EQ(a.Glasses, r.glasses);
        EXPECT_EQ(a.LongPonytail, r.ponytail);
    }
}

} // namespace
} // namespace Dodgeball
