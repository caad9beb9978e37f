/*
 * Builds athletes from a rig made in code and checks what the build derives from it: measurements,
 * identity, materials, visibility and errors. Measure turns a built view into sizes, palm signs
 * and points in the root's frame, and ExpectSame compares two such records, so a change of
 * orientation, unit or bone naming must leave the record unchanged. The model comes from a static
 * instantiator that stays installed between views, so rig options have to be set before a view is
 * created. Make does that itself, while the failure tests call UseOptions and then Create.
 */
#include "TestRig.h"

#include "common/Errors.h"
#include "platform/device/Assets.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Text3D.h"

#include <gtest/gtest.h>

namespace Dodgeball {
namespace {

// Everything the build measures, in the root's frame, after the rest pose.
struct Measurements {
    // The palm values are signs, -1 or 1, and are compared exactly; the other values are compared
    // within a tolerance.
    float modelScale, shoulder, hip, leftReach, rightReach, leftPalm, rightPalm;
    // Order matters, because points are compared by index: 0 to 10 are the named bones, then two
    // per capsule, then the body and the hand. A failure at "point 13" is the first end of capsule
    // 1.
    std::vector<glm::vec3> points;
};

Measurements Measure(AthleteView& v) {
    Measurements m{v.ModelScale(),    v.Shoulder(),     v.Hip(),           v.LeftLegReach(),
                   v.RightLegReach(), v.LeftPalmSign(), v.RightPalmSign(), {}};
    // Working in the root's frame takes out where the athlete stands and faces, so bodies built in
    // different places can be compared.
    SceneObject& root = v.Owner();
    for (const char* name : {"Hips", "Chest", "Head", "LeftHand", "RightHand", "LeftFoot", "RightFoot", "LeftToe",
                             "RightToe", "RightMiddleTip", "LeftIndex"})
        m.points.push_back(root.InverseTransformPoint(v.Bone(name).Position()));
    for (int i = 0; i < v.PoseHitCapsuleCount(); ++i) {
        glm::vec3 a, b;
        v.CapsuleWorldEnds(i, a, b);
        // Ends are stored in the order the view returns them, so a capsule with its ends swapped
        // counts as a difference.
        m.points.push_back(root.InverseTransformPoint(a));
        m.points.push_back(root.InverseTransformPoint(b));
    }
    m.points.push_back(root.InverseTransformPoint(v.BodyWorldPosition()));
    m.points.push_back(root.InverseTransformPoint(v.HandWorldPosition()));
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
    // Stops here when the capsule counts differ, since the loop below would otherwise index past
    // the end of b.points.
    ASSERT_EQ(a.points.size(), b.points.size());
    for (std::size_t i = 0; i < a.points.size(); ++i)
        EXPECT_NEAR(glm::length(a.points[i] - b.points[i]), 0.0f, 2e-4f) << "point " << i;
}

TEST(AthleteViewBuild, VariantsOfOneModelMeasureTheSame) {
    Scene scene;
    // Default options give an upright model in metres with plain names, and every variant is held
    // against it.
    const Measurements reference = Measure(TestRig::Make(scene));
    // Fixed numbers anchor the reference, or all variants could agree on a wrong value. The rig
    // puts the upper arms at x = 0.375 and the thighs at x = 0.19 on either side.
    EXPECT_NEAR(reference.shoulder, 0.375f, 1e-4f);
    EXPECT_NEAR(reference.hip, 0.19f, 1e-4f);
    EXPECT_EQ(reference.leftPalm, -1.0f);
    EXPECT_EQ(reference.rightPalm, 1.0f);

    struct Variant {
        const char* label;
        TestRig::Options options;
    };
    std::vector<Variant> variants;
    // Each variant starts from default options, so it differs from the reference only in what its
    // lambda changes.
    auto add = [&](const char* label, auto change) {
        TestRig::Options o;
        change(o);
        variants.push_back({label, o});
    };
    add("facing -z", [](auto& o) { o.topRotation = Math::AngleAxis(180.0f, Math::Up()); });
    add("lying on its side", [](auto& o) { o.topRotation = Math::AngleAxis(90.0f, Math::Forward()); });
    add("lying on its back", [](auto& o) { o.topRotation = Math::AngleAxis(-90.0f, Math::Right()); });
    add("oblique", [](auto& o) { o.topRotation = Math::Euler(33.0f, 141.0f, -58.0f); });
    // The rig multiplies joint offsets by 100 and scales the top node by 1/100: the hips sit 110
    // units up and still end at 1.10.
    add("centimetres", [](auto& o) { o.unitScale = 100.0f; });
    add("name prefix", [](auto& o) { o.prefix = "rig:character:"; });
    // Only the names swap sides; the joints stay where they are, so the build has to tell left
    // from right by position.
    add("mirrored names", [](auto& o) { o.mirroredNames = true; });
    add("twisted bone frames", [](auto& o) { o.twistBones = true; });
    // Combines the corrections, because one that works alone may fail when applied in the wrong
    // order with another.
    add("all at once", [](auto& o) {
        o.topRotation = Math::Euler(-75.0f, 20.0f, 160.0f);
        o.unitScale = 100.0f;
        o.prefix = "x:";
        o.mirroredNames = true;
        o.twistBones = true;
    });
    for (const Variant& v : variants)
        ExpectSame(reference, Measure(TestRig::Make(scene, v.options)), v.label);
}

TEST(AthleteViewBuild, CoralRootTurnedHalfWayMeasuresLikeBlue) {
    Scene scene;
    // Number 7 matches the default of MakeTurned, so both athletes share one model scale and only
    // the root's turn and place differ.
    AthleteView& blue = TestRig::Make(scene, {}, TeamSide::Blue, 7, {1.0f, 0.0f, -3.0f});
    // Same team (same idle phase), root turned like a Coral athlete's.
    AthleteView& coral = TestRig::MakeTurned(scene, Math::AngleAxis(180.0f, Math::Up()), {-2.0f, 0.0f, 4.0f});
    EXPECT_NEAR(glm::dot(coral.RootFacing(), glm::vec3(0, 0, -1)), 1.0f, 1e-6f);
    ExpectSame(Measure(blue), Measure(coral), "coral");
}

TEST(AthleteViewBuild, MirroredNamesPutRightOnTheAthletesRight) {
    Scene scene;
    TestRig::Options o;
    o.mirroredNames = true;
    AthleteView& v = TestRig::Make(scene, o);
    // The rig's hands are at x = 0.42 on either side, so 0.3 tells the sides apart and leaves room
    // for the pose.
    EXPECT_GT(v.Owner().InverseTransformPoint(v.Bone("RightHand").Position()).x, 0.3f);
    EXPECT_EQ(v.Bone("RightHand").Name(), "LeftHand"); // the node keeps its own name
    // The ball has to hang from the corrected right hand, which is the node named LeftHand.
    EXPECT_EQ(v.BallSocket()->Parent(), &v.Bone("RightHand"));
}

TEST(AthleteViewBuild, HeadBoneEndsAtModelHeight) {
    Scene scene;
    // Scale goes with the single athlete and not just the team: Blue 3 and Blue 4 differ.
    for (auto [team, number, scale] : {std::tuple{TeamSide::Blue, 3, 0.99f}, std::tuple{TeamSide::Blue, 4, 0.95f},
                                       std::tuple{TeamSide::Coral, 7, 0.97f}}) {
        AthleteView& v = TestRig::Make(scene, {}, team, number);
        EXPECT_FLOAT_EQ(v.ModelScale(), scale);
        // Before the pose offsets: the body's bind placement puts the head at 1.8 x modelScale.
        EXPECT_NEAR(v.Body()->LocalScale().y * 1.8f, 1.8f * scale, 1e-4f);
    }
}

TEST(AthleteViewBuild, RigFlagsAndIdentity) {
    Scene scene;
    AthleteView& v = TestRig::Make(scene, {}, TeamSide::Coral, 3);
    EXPECT_TRUE(v.IsRigged());
    EXPECT_EQ(v.Owner().Name(), "Coral Athlete 3");
    EXPECT_EQ(v.AppearanceId(), "CoralPower3");
    EXPECT_EQ(v.ModelVariant(), "PowerAthlete");
    EXPECT_EQ(v.CharacterResource(), "Characters/Reference/CoralPower3");
    EXPECT_TRUE(v.TwoHandedCarry());
    EXPECT_EQ(v.Body()->Name(), "CoralPower3 skinned art");
    // For number 3 this is 0.41 + 2.01 = 2.42.
    EXPECT_FLOAT_EQ(v.IdlePhaseOffset(), 0.41f + 0.67f * 3.0f);
    EXPECT_EQ(v.PoseHitCapsuleCount(), 15);

    // Number 31 is not a reference athlete, so it gets the general appearance and model in place
    // of its own.
    AthleteView& support = TestRig::Make(scene, {}, TeamSide::Blue, 31);
    EXPECT_FALSE(support.ReferenceAthlete());
    EXPECT_EQ(support.AppearanceId(), "Support");
    EXPECT_EQ(support.ModelVariant(), "HeroAthlete");
    EXPECT_EQ(support.CharacterResource(), "Characters/HeroAthlete");

    // The rig options are the same as for Coral 3 above, which has 15 capsules, so the extra one
    // comes from the athlete chosen.
    EXPECT_EQ(TestRig::Make(scene, {}, TeamSide::Blue, 4).PoseHitCapsuleCount(), 16);
}

TEST(AthleteViewBuild, GlassesOnlyForBlueEightAndNumbersDiffer) {
    Scene scene;
    EXPECT_NE(TestRig::Make(scene, {}, TeamSide::Blue, 8).Glasses(), nullptr);
    EXPECT_EQ(TestRig::Make(scene, {}, TeamSide::Coral, 8).Glasses(), nullptr);
    EXPECT_EQ(TestRig::Make(scene, {}, TeamSide::Blue, 31).Glasses(), nullptr);
    AthleteView& two = TestRig::Make(scene, {}, TeamSide::Blue, 2);
    AthleteView& seven = TestRig::Make(scene, {}, TeamSide::Blue, 7);
    // Both wear one appearance, which leaves the number text to tell them apart.
    EXPECT_EQ(two.AppearanceId(), seven.AppearanceId());
    EXPECT_EQ(two.JerseyNumber()->GetComponent<Text3D>()->Text, "2");
    EXPECT_EQ(seven.JerseyNumber()->GetComponent<Text3D>()->Text, "7");
    EXPECT_EQ(seven.JerseyNumber()->Parent(), &seven.Bone("Chest"));
}

TEST(AthleteViewBuild, GlassesSitOnTheFaceAndFollowTheHead) {
    Scene scene;
    AthleteView& v = TestRig::Make(scene, {}, TeamSide::Blue, 8);
    const auto* renderer = v.Glasses()->GetComponent<MeshRenderer>();
    ASSERT_NE(renderer, nullptr);
    // 88 vertices and 396 indices fit eleven boxes with 8 corners and 12 triangles each.
    EXPECT_EQ(renderer->MeshData->Vertices.size(), 88u);
    EXPECT_EQ(renderer->MeshData->Triangles.size(), 11u * 36u);
    EXPECT_EQ(v.Glasses()->Parent(), &v.Bone("Head"));
}

TEST(AthleteViewBuild, SharedMaterials) {
    const auto teamA = AthleteView::CharacterMaterial("TeamShirt", TeamSide::Blue, 3);
    const auto teamB = AthleteView::CharacterMaterial("TeamSocks", TeamSide::Blue, 8);
    // Compares the material objects themselves: shirt and socks of one team share an instance,
    // whatever the athlete's number.
    EXPECT_EQ(teamA, teamB);
    EXPECT_NE(teamA, AthleteView::CharacterMaterial("TeamShirt", TeamSide::Coral, 3));
    // Blue 8 and Coral 6 have different hair; Blue 3 (25, 21, 23) is its own.
    const auto hair = AthleteView::CharacterMaterial("HairShort", TeamSide::Blue, 8);
    EXPECT_EQ(hair->Name, "Soft cartoon hair 1A1618");
    EXPECT_FLOAT_EQ(hair->Smoothness, 0.18f);
    EXPECT_EQ(hair, AthleteView::CharacterMaterial("Hair", TeamSide::Blue, 8));
    EXPECT_EQ(AthleteView::CharacterMaterial("", TeamSide::Blue, 8),
              AthleteView::CharacterMaterial("Other", TeamSide::Coral, 4));
    // EyeWhite is matched before Eyes would be, Eyes not before EyeWhite.
    EXPECT_NE(AthleteView::CharacterMaterial("EyeWhite", TeamSide::Blue, 8),
              AthleteView::CharacterMaterial("Eyes", TeamSide::Blue, 8));
}

TEST(AthleteViewBuild, VisibilityFollowsFlags) {
    Scene scene;
    AthleteView& v = TestRig::Make(scene);
    EXPECT_TRUE(v.Body()->ActiveSelf());
    EXPECT_FALSE(v.HeldBall()->ActiveSelf());
    EXPECT_FALSE(v.SelectionGlow()->ActiveSelf());
    v.SetSelected(true);
    v.SetHolding(true);
    EXPECT_TRUE(v.HeldBall()->ActiveSelf());
    EXPECT_TRUE(v.SelectionCore()->ActiveSelf());
    // The selected and holding flags are still set here, so being out has to override both of
    // them.
    v.SetAlive(false);
    EXPECT_FALSE(v.Body()->ActiveSelf());
    EXPECT_FALSE(v.HeldBall()->ActiveSelf());
    EXPECT_FALSE(v.SelectionGlow()->ActiveSelf());
    EXPECT_FALSE(v.ContactShadow()->ActiveSelf());
}

struct FailureCase {
    const char* label;
    TestRig::Options options;
    std::string message;
};

TEST(AthleteViewBuild, BrokenModelsFailWithClearMessages) {
    std::vector<FailureCase> cases;
    // The expected message is matched whole, so rewording an error in the build means changing it
    // here too.
    auto add = [&](const char* label, auto change, std::string message) {
        TestRig::Options o;
        change(o);
        cases.push_back({label, o, std::move(message)});
    };
    add(
        "no head", [](auto& o) { o.skipBone = "Head"; }, "HeroAthlete has no required rig bone: Head");
    add(
        "no right toe", [](auto& o) { o.skipBone = "RightToe"; }, "HeroAthlete has no required rig bone: RightToe");
    // With the head joint on the hips, the vector that gives the up direction has zero length.
    add(
        "head at hips", [](auto& o) { o.headAtHips = true; }, "HeroAthlete has no usable hips-to-head up direction.");
    add(
        "toes at feet", [](auto& o) { o.bothToesAtFeet = true; },
        "HeroAthlete has no usable foot-to-toe forward direction.");
    // The right toe is still usable here, so this fails unless the build checks each foot by
    // itself.
    add(
        "one toe at its foot", [](auto& o) { o.leftToeAtFoot = true; },
        "HeroAthlete has no usable foot-to-toe forward direction.");
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.label);
        // A new scene for each case keeps a half-built athlete out of the next one.
        Scene scene;
        TestRig::UseOptions(c.options);
        try {
            AthleteView::Create(scene, TeamSide::Blue, 7, {0, 0, 0});
            // Reached only when Create returns without throwing.
            ADD_FAILURE() << "built";
        } catch (const InvalidOperation& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
    }
}

TEST(AthleteViewBuild, MissingCapsuleBoneIsAMissingKey) {
    Scene scene;
    TestRig::Options o;
    // A fingertip has no children in the rig, so nothing else goes missing, and the failure is
    // std::out_of_range instead of InvalidOperation.
    o.skipBone = "LeftMiddleTip";
    TestRig::UseOptions(o);
    EXPECT_THROW(AthleteView::Create(scene, TeamSide::Blue, 7, {0, 0, 0}), std::out_of_range);
}

TEST(AthleteViewBuild, MissingModelFails) {
    Scene scene;
    // The null-returning instantiator stays installed after this test; later tests that need the
    // rig must install it again, as Make does.
    AthleteView::SetModelInstantiator([](const std::string&, SceneObject&) -> SceneObject* { return nullptr; });
    try {
        AthleteView::Create(scene, TeamSide::Coral, 6, {0, 0, 0});
        ADD_FAILURE();
    } catch (const InvalidOperation& e) {
        // The real format, the file looked for and the folder searched.
        EXPECT_EQ(std::string(e.what()),
                  "Athlete model is missing: no glTF file Characters/Reference/CoralLocs6.glb (or .gltf) in " +
                      Assets::Root());
    }
}

TEST(AthleteViewBuild, AmbiguousPalmTakesTheSignFromTheSide) {
    Scene scene;
    TestRig::Options o;
    // All finger bases then share the hand's x of 0.42, so the palm has no forward part to read a
    // sign from. The expected signs equal those of the normal rig.
    o.flatPalms = true;
    AthleteView& v = TestRig::Make(scene, o);
    EXPECT_EQ(v.LeftPalmSign(), -1.0f);
    EXPECT_EQ(v.RightPalmSign(), 1.0f);
}

} // namespace
} // namespace Dodgeball
