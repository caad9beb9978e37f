/*
 * Builds athletes from configurable test rigs and checks that the build gets the same measurements
 * however a model is turned, scaled, named or twisted, and that broken models fail with a precise
 * error. For the comparisons, a finished body is reduced to plain numbers and root-relative
 * points, and two such sets are matched within tolerances. The failure tests choose the rig
 * options or the model instantiator first and then construct the body directly, because the
 * constructor reads that shared setup and is where the exception comes from.
 */
#include "TestRig.h"

#include "common/Errors.h"
#include "platform/device/Assets.h"

#include <gtest/gtest.h>

namespace Dodgeball {
namespace {

// Everything the build measures, in the root's frame, after the rest pose.
struct Measurements {
    float modelScale, shoulder, hip, leftReach, rightReach, leftPalm, rightPalm;
    // The order is fixed: 11 named bones at 0 to 10, two ends per capsule, then the body and the
    // hand. Capsule i fills 11 + 2i and 12 + 2i, so a failure at point 15 means the first end of
    // capsule 2.
    std::vector<glm::vec3> points;
};

Measurements Measure(const AthleteBody& v) {
    // The values are matched to the fields by position, and seven of them are floats, so a changed
    // field order would still compile and mix up the measurements.
    Measurements m{v.ModelScale(),    v.Shoulder(),     v.Hip(),           v.LeftLegReach(),
                   v.RightLegReach(), v.LeftPalmSign(), v.RightPalmSign(), {}};
    for (const char* name : {"Hips", "Chest", "Head", "LeftHand", "RightHand", "LeftFoot", "RightFoot", "LeftToe",
                             "RightToe", "RightMiddleTip", "LeftIndex"})
        m.points.push_back(TestRig::InRoot(v, v.BonePosition(name)));
    // The capsule count depends on the athlete (15 for Coral 3, 16 for Blue 4), so only bodies
    // with equal counts can be compared.
    for (int i = 0; i < v.PoseHitCapsuleCount(); ++i) {
        glm::vec3 a, b;
        v.CapsuleWorldEnds(i, a, b);
        m.points.push_back(TestRig::InRoot(v, a));
        m.points.push_back(TestRig::InRoot(v, b));
    }
    m.points.push_back(TestRig::InRoot(v, v.BodyWorldPosition()));
    m.points.push_back(TestRig::InRoot(v, v.HandWorldPosition()));
    return m;
}

void ExpectSame(const Measurements& a, const Measurements& b, const std::string& label) {
    SCOPED_TRACE(label);
    EXPECT_NEAR(a.modelScale, b.modelScale, 1e-6f);
    EXPECT_NEAR(a.shoulder, b.shoulder, 1e-4f);
    EXPECT_NEAR(a.hip, b.hip, 1e-4f);
    EXPECT_NEAR(a.leftReach, b.leftReach, 1e-4f);
    EXPECT_NEAR(a.rightReach, b.rightReach, 1e-4f);
    EXPECT_EQ(a.leftPalm, b.leftPalm);
    EXPECT_EQ(a.rightPalm, b.rightPalm);
    // Stops before the loop could index past the end of b.points. The assertion leaves only this
    // function, so the caller still goes on to its next variant.
    ASSERT_EQ(a.points.size(), b.points.size());
    for (std::size_t i = 0; i < a.points.size(); ++i)
        EXPECT_NEAR(glm::length(a.points[i] - b.points[i]), 0.0f, 2e-4f) << "point " << i;
}

TEST(AthleteBodyBuild, VariantsOfOneModelMeasureTheSame) {
    // The default rig is pinned to absolute values first; otherwise a mistake shared by all
    // variants would pass the comparisons.
    const Measurements reference = Measure(TestRig::Make());
    EXPECT_NEAR(reference.shoulder, 0.375f, 1e-4f);
    EXPECT_NEAR(reference.hip, 0.19f, 1e-4f);
    EXPECT_EQ(reference.leftPalm, -1.0f);
    EXPECT_EQ(reference.rightPalm, 1.0f);

    struct Variant {
        const char* label;
        TestRig::Options options;
    };
    std::vector<Variant> variants;
    // Each variant starts from fresh options, so it differs from the reference only in what its
    // own lambda changes.
    auto add = [&](const char* label, auto change) {
        TestRig::Options o;
        change(o);
        variants.push_back({label, o});
    };
    add("facing -z", [](auto& o) { o.topRotation = Math::AngleAxis(180.0f, Math::Up()); });
    add("lying on its side", [](auto& o) { o.topRotation = Math::AngleAxis(90.0f, Math::Forward()); });
    add("lying on its back", [](auto& o) { o.topRotation = Math::AngleAxis(-90.0f, Math::Right()); });
    add("oblique", [](auto& o) { o.topRotation = Math::Euler(33.0f, 141.0f, -58.0f); });
    // The unit scale must leave no trace: the model scale has to agree within 1e-6 and the lengths
    // within 1e-4.
    add("centimetres", [](auto& o) { o.unitScale = 100.0f; });
    add("name prefix", [](auto& o) { o.prefix = "rig:character:"; });
    add("mirrored names", [](auto& o) { o.mirroredNames = true; });
    add("twisted bone frames", [](auto& o) { o.twistBones = true; });
    // Corrections that work alone can still disturb each other or depend on their order, which
    // only a combined rig shows.
    add("all at once", [](auto& o) {
        o.topRotation = Math::Euler(-75.0f, 20.0f, 160.0f);
        o.unitScale = 100.0f;
        o.prefix = "x:";
        o.mirroredNames = true;
        o.twistBones = true;
    });
    for (const Variant& v : variants)
        ExpectSame(reference, Measure(TestRig::Make(v.options)), v.label);
}

TEST(AthleteBodyBuild, CoralRootTurnedHalfWayMeasuresLikeBlue) {
    AthleteBody blue = TestRig::Make({}, TeamSide::Blue, 7, {1.0f, 0.0f, -3.0f});
    // Same team (same idle phase), root turned like a Coral athlete's.
    AthleteBody coral = TestRig::MakeTurned(Math::AngleAxis(180.0f, Math::Up()), {-2.0f, 0.0f, 4.0f});
    // Proves that the root really faces -z; without this the comparison could pass on an unturned
    // body.
    EXPECT_NEAR(glm::dot(coral.RootFacing(), glm::vec3(0, 0, -1)), 1.0f, 1e-6f);
    ExpectSame(Measure(blue), Measure(coral), "coral");
}

TEST(AthleteBodyBuild, MirroredNamesPutRightOnTheAthletesRight) {
    TestRig::Options o;
    o.mirroredNames = true;
    AthleteBody v = TestRig::Make(o);
    // The side is judged by position, at least 0.3 along the root's +x, so a hand that merely
    // carries the right name does not pass.
    EXPECT_GT(TestRig::InRoot(v, v.BonePosition("RightHand")).x, 0.3f);
    // The socket hangs from the athlete's own right hand.
    EXPECT_EQ(v.Rig().Parent(v.SocketIndex()), v.BoneIndex("RightHand"));
}

TEST(AthleteBodyBuild, HeadBoneEndsAtModelHeight) {
    // The scale varies with team and number: for Blue 4 the expected height is 1.8 * 0.95 = 1.71.
    for (auto [team, number, scale] : {std::tuple{TeamSide::Blue, 3, 0.99f}, std::tuple{TeamSide::Blue, 4, 0.95f},
                                       std::tuple{TeamSide::Coral, 7, 0.97f}}) {
        AthleteBody v = TestRig::Make({}, team, number);
        EXPECT_FLOAT_EQ(v.ModelScale(), scale);
        // Before the pose offsets: the body's bind placement puts the head at 1.8 x modelScale.
        EXPECT_NEAR(v.Rig().LocalScale(0).y * 1.8f, 1.8f * scale, 1e-4f);
    }
}

TEST(AthleteBodyBuild, RigFlagsAndIdentity) {
    AthleteBody v = TestRig::Make({}, TeamSide::Coral, 3);
    EXPECT_TRUE(v.IsRigged());
    EXPECT_EQ(v.AppearanceId(), "CoralPower3");
    EXPECT_EQ(v.ModelVariant(), "PowerAthlete");
    EXPECT_EQ(v.CharacterResource(), "Characters/Reference/CoralPower3");
    EXPECT_TRUE(v.TwoHandedCarry());
    // For number 3 this is 0.41 + 2.01 = 2.42.
    EXPECT_FLOAT_EQ(v.IdlePhaseOffset(), 0.41f + 0.67f * 3.0f);
    EXPECT_EQ(v.PoseHitCapsuleCount(), 15);

    // A number outside the reference athletes still builds, with the generic support identity and
    // the shared hero model.
    AthleteBody support = TestRig::Make({}, TeamSide::Blue, 31);
    EXPECT_FALSE(support.ReferenceAthlete());
    EXPECT_EQ(support.AppearanceId(), "Support");
    EXPECT_EQ(support.ModelVariant(), "HeroAthlete");
    EXPECT_EQ(support.CharacterResource(), "Characters/HeroAthlete");

    EXPECT_EQ(TestRig::Make({}, TeamSide::Blue, 4).PoseHitCapsuleCount(), 16);
}

struct FailureCase {
    const char* label;
    TestRig::Options options;
    // The complete exception text, compared for equality rather than searched for a fragment.
    std::string message;
};

TEST(AthleteBodyBuild, BrokenModelsFailWithClearMessages) {
    std::vector<FailureCase> cases;
    auto add = [&](const char* label, auto change, std::string message) {
        TestRig::Options o;
        change(o);
        cases.push_back({label, o, std::move(message)});
    };
    add(
        "no head", [](auto& o) { o.skipBone = "Head"; }, "HeroAthlete has no required rig bone: Head");
    add(
        "no right toe", [](auto& o) { o.skipBone = "RightToe"; }, "HeroAthlete has no required rig bone: RightToe");
    add(
        "head at hips", [](auto& o) { o.headAtHips = true; }, "HeroAthlete has no usable hips-to-head up direction.");
    add(
        "toes at feet", [](auto& o) { o.bothToesAtFeet = true; },
        "HeroAthlete has no usable foot-to-toe forward direction.");
    // One unusable foot is enough to fail, even though the other foot still gives a direction.
    add(
        "one toe at its foot", [](auto& o) { o.leftToeAtFoot = true; },
        "HeroAthlete has no usable foot-to-toe forward direction.");
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.label);
        TestRig::UseOptions(c.options);
        // Only InvalidOperation is caught, so another exception type fails the test. A build that
        // succeeds is recorded without ending the loop, and the remaining cases still run.
        try {
            const AthleteBody built(TeamSide::Blue, 7, {0, 0, 0});
            ADD_FAILURE() << "built";
        } catch (const InvalidOperation& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
    }
}

TEST(AthleteBodyBuild, MissingCapsuleBoneIsAMissingKey) {
    TestRig::Options o;
    // Unlike Head or RightToe, this bone is not reported by the required-bone message; its absence
    // surfaces as std::out_of_range.
    o.skipBone = "LeftMiddleTip";
    TestRig::UseOptions(o);
    EXPECT_THROW(AthleteBody(TeamSide::Blue, 7, {0, 0, 0}), std::out_of_range);
}

TEST(AthleteBodyBuild, MissingModelFails) {
    // A null result stands for a model that could not be loaded, and the constructor must turn it
    // into an error naming the file.
    AthleteBody::SetModelInstantiator([](const std::string&, SceneObject&) -> SceneObject* { return nullptr; });
    try {
        const AthleteBody built(TeamSide::Coral, 6, {0, 0, 0});
        ADD_FAILURE();
    } catch (const InvalidOperation& e) {
        // The real format, the file looked for and the folder searched.
        EXPECT_EQ(std::string(e.what()),
                  "Athlete model is missing: no glTF file Characters/Reference/CoralLocs6.glb (or .gltf) in " +
                      Assets::Root());
    }
}

TEST(AthleteBodyBuild, AmbiguousPalmTakesTheSignFromTheSide) {
    TestRig::Options o;
    // With flat palms the geometry gives no clear sign, so the side decides: -1 on the left and 1
    // on the right, the same signs as the reference rig.
    o.flatPalms = true;
    AthleteBody v = TestRig::Make(o);
    EXPECT_EQ(v.LeftPalmSign(), -1.0f);
    EXPECT_EQ(v.RightPalmSign(), 1.0f);
}

} // namespace
} // namespace Dodgeball
