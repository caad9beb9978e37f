// The drawing of an athlete's body: its nodes carry the body's root frame and pose only when written, its
// decorations (held ball, selection rings, contact shadow, glasses, the jersey number) show the body's flags, and
// every character model is drawn with the game's materials.
#include "../athlete/TestRig.h"

#include "common/Errors.h"
#include "platform/device/Assets.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "platform/render/Text3D.h"
#include "present/AthleteFigure.h"

#include <gtest/gtest.h>

namespace Dodgeball {
namespace {

constexpr float Dt = 1.0f / 90.0f;

// Steps the body alone and never touches a figure, so a figure's nodes stay as they were until the
// test writes them. With moveRoot false the body animates at the given velocity without
// travelling; 0.4 seconds is about 36 steps.
void Drive(AthleteBody& v, glm::vec3 velocity, float seconds, float throwAmount, bool moveRoot) {
    for (float t = 0.0f; t < seconds; t += Dt) {
        if (moveRoot) v.SetRootPosition(v.RootPosition() + velocity * Dt);
        // Animate takes no time argument, so the step length has to be on the body before the
        // call.
        v.SimulationDeltaTime = Dt;
        v.Animate(velocity, 0.0f, 0.0f, throwAmount);
    }
}

// Without a name the root is called after team and number; a third argument replaces that.
TEST(AthleteFigure, NamesAndTheModelsOwnNodeNames) {
    Scene scene;
    const AthleteBody coral = TestRig::Make({}, TeamSide::Coral, 3);
    AthleteFigure figure(scene, coral);
    EXPECT_EQ(figure.Root().Name(), "Coral Athlete 3");
    EXPECT_EQ(figure.Model()->Name(), "CoralPower3 skinned art");
    EXPECT_EQ(AthleteFigure(scene, coral, "Coral ball retriever left").Root().Name(), "Coral ball retriever left");

    TestRig::Options o;
    // In this rig the node names have left and right swapped. Lookups must go by the body's sides,
    // so asking for the right hand returns a node called LeftHand.
    o.mirroredNames = true;
    const AthleteBody mirrored = TestRig::Make(o);
    AthleteFigure drawn(scene, mirrored);
    EXPECT_EQ(drawn.Bone("RightHand").Name(), "LeftHand"); // the node keeps its own name
    EXPECT_EQ(drawn.BallSocket()->Parent(), &drawn.Bone("RightHand"));
    // In the root's own frame the hand lies well out on the +x side, so the lookup found the right
    // place and not just a matching label.
    EXPECT_GT(drawn.Root().InverseTransformPoint(drawn.Bone("RightHand").Position()).x, 0.3f);
}

// The body puts nothing in the scene; the figure adds a single root with everything beneath it.
// The count is read only after a scene update, which completes the removal.
TEST(AthleteFigure, ADestroyedFigureLeavesNothingInTheScene) {
    Scene scene;
    const AthleteBody body = TestRig::Make();
    scene.Update(0.0f);
    {
        AthleteFigure figure(scene, body);
        EXPECT_EQ(scene.Roots().size(), 1u);
    }
    scene.Update(0.0f);
    EXPECT_EQ(scene.ObjectCount(), 0u);
}

// Both team and number must match: Coral 8 and Blue 31 go without.
TEST(AthleteFigure, GlassesOnlyForBlueEightAndNumbersDiffer) {
    Scene scene;
    EXPECT_NE(AthleteFigure(scene, TestRig::Make({}, TeamSide::Blue, 8)).Glasses(), nullptr);
    EXPECT_EQ(AthleteFigure(scene, TestRig::Make({}, TeamSide::Coral, 8)).Glasses(), nullptr);
    EXPECT_EQ(AthleteFigure(scene, TestRig::Make({}, TeamSide::Blue, 31)).Glasses(), nullptr);
    // A figure keeps referring to its body and reads it again on later writes, so a body must
    // outlive its figure. Declaring the bodies first ensures that, since locals are destroyed in
    // reverse order.
    const AthleteBody twoBody = TestRig::Make({}, TeamSide::Blue, 2);
    const AthleteBody sevenBody = TestRig::Make({}, TeamSide::Blue, 7);
    AthleteFigure two(scene, twoBody);
    AthleteFigure seven(scene, sevenBody);
    // Both players share one character model, so the number has to come from the figure itself.
    EXPECT_EQ(twoBody.AppearanceId(), sevenBody.AppearanceId());
    EXPECT_EQ(two.JerseyNumber()->GetComponent<Text3D>()->Text, "2");
    EXPECT_EQ(seven.JerseyNumber()->GetComponent<Text3D>()->Text, "7");
    EXPECT_EQ(seven.JerseyNumber()->Parent(), &seven.Bone("Chest"));
}

TEST(AthleteFigure, GlassesSitOnTheFaceAndFollowTheHead) {
    Scene scene;
    const AthleteBody body = TestRig::Make({}, TeamSide::Blue, 8);
    AthleteFigure v(scene, body);
    const auto* renderer = v.Glasses()->GetComponent<MeshRenderer>();
    ASSERT_NE(renderer, nullptr);
    // The counts fit eleven boxes, each with 8 shared corners (88) and 12 triangles, which is 36
    // indices.
    EXPECT_EQ(renderer->MeshData->Vertices.size(), 88u);
    EXPECT_EQ(renderer->MeshData->Triangles.size(), 11u * 36u);
    // Being a child of the head bone is what makes the glasses follow the head without any update
    // of their own.
    EXPECT_EQ(v.Glasses()->Parent(), &v.Bone("Head"));
}

// Materials are compared by pointer: equal means one shared object, not merely the same look. Team
// clothing depends on the side alone, so Blue 3's shirt and Blue 8's socks are the same material.
TEST(AthleteFigure, SharedMaterials) {
    const auto teamA = AthleteFigure::CharacterMaterial("TeamShirt", TeamSide::Blue, 3);
    const auto teamB = AthleteFigure::CharacterMaterial("TeamSocks", TeamSide::Blue, 8);
    EXPECT_EQ(teamA, teamB);
    EXPECT_NE(teamA, AthleteFigure::CharacterMaterial("TeamShirt", TeamSide::Coral, 3));
    // Blue 8 and Coral 6 have different hair; Blue 3 (25, 21, 23) is its own.
    const auto hair = AthleteFigure::CharacterMaterial("HairShort", TeamSide::Blue, 8);
    // The name carries the colour in hex: 1A1618 is red 26, green 22, blue 24.
    EXPECT_EQ(hair->Name, "Soft cartoon hair 1A1618");
    EXPECT_FLOAT_EQ(hair->Smoothness, 0.18f);
    EXPECT_EQ(hair, AthleteFigure::CharacterMaterial("Hair", TeamSide::Blue, 8));
    // An empty or unrecognised name falls back to one material common to both teams and all the
    // numbers tried here.
    EXPECT_EQ(AthleteFigure::CharacterMaterial("", TeamSide::Blue, 8),
              AthleteFigure::CharacterMaterial("Other", TeamSide::Coral, 4));
    // EyeWhite is matched before Eyes would be, Eyes not before EyeWhite.
    EXPECT_NE(AthleteFigure::CharacterMaterial("EyeWhite", TeamSide::Blue, 8),
              AthleteFigure::CharacterMaterial("Eyes", TeamSide::Blue, 8));
}

// Flags set on the body reach the nodes only through Write; the constructor has already applied
// the starting state, with the model shown and the extras hidden.
TEST(AthleteFigure, VisibilityFollowsTheBodysFlagsWhenWritten) {
    Scene scene;
    AthleteBody body = TestRig::Make();
    AthleteFigure v(scene, body);
    EXPECT_TRUE(v.Model()->ActiveSelf());
    EXPECT_FALSE(v.HeldBall()->ActiveSelf());
    EXPECT_FALSE(v.SelectionGlow()->ActiveSelf());
    body.SetSelected(true);
    body.SetHolding(true);
    EXPECT_FALSE(v.HeldBall()->ActiveSelf()) << "not before the write";
    v.Write();
    EXPECT_TRUE(v.HeldBall()->ActiveSelf());
    EXPECT_TRUE(v.SelectionCore()->ActiveSelf());
    EXPECT_TRUE(v.SelectionGlow()->ActiveSelf());
    // Selected and holding are still set, so being out has to override both.
    body.SetAlive(false);
    v.Write();
    EXPECT_FALSE(v.Model()->ActiveSelf());
    EXPECT_FALSE(v.HeldBall()->ActiveSelf());
    EXPECT_FALSE(v.SelectionGlow()->ActiveSelf());
    EXPECT_FALSE(v.ContactShadow()->ActiveSelf());
}

TEST(AthleteFigure, PosingLeavesTheSceneNodesUntilTheyAreWritten) {
    Scene scene;
    AthleteBody v = TestRig::Make({}, TeamSide::Coral, 4, {1, 0, 2});
    AthleteFigure figure(scene, v);
    SceneObject& hand = figure.Bone("RightHand");
    // Copies taken before any movement; the checks below compare the live nodes with them.
    const glm::vec3 drawnHand = hand.Position();
    const glm::vec3 drawnBall = figure.HeldBall()->LocalPosition();
    // The root stays put, so only the pose could move the nodes.
    Drive(v, {1, 0, -2}, 0.4f, 0.5f, false);
    // The pose moved the hand (the anchors read the rig), but a figure nobody writes keeps its scene nodes.
    EXPECT_GT(glm::length(v.HandWorldPosition() - drawnHand), 0.05f);
    EXPECT_EQ(hand.Position(), drawnHand);
    EXPECT_EQ(figure.HeldBall()->LocalPosition(), drawnBall);
    // A pose loaded back is written on the next write too, not before.
    const AthletePose posed = PoseOf(v);
    // Back to rest before loading, so the pose that the next write shows must come from LoadPose.
    v.ResetPose();
    ASSERT_TRUE(v.LoadPose(posed));
    EXPECT_EQ(hand.Position(), drawnHand);
    figure.Write();
    EXPECT_NE(hand.Position(), drawnHand);
    // And the root follows the body's root frame only when written.
    v.SetRootPosition({-2.0f, 0.0f, 3.0f});
    v.SetRootRotation(Math::AngleAxis(90.0f, Math::Up()));
    // Still the position given to Make, although the body has been moved and turned.
    EXPECT_EQ(figure.Root().Position(), glm::vec3(1, 0, 2));
    figure.Write();
    EXPECT_EQ(figure.Root().Position(), glm::vec3(-2.0f, 0.0f, 3.0f));
    EXPECT_EQ(figure.Root().Rotation(), v.RootRotation());
}

// Compares two independent routes to the same points: the scene graph's transforms and the body's
// own rig arithmetic. Agreement to 0.1 mm in metre units means hits are tested where the athlete
// is drawn.
TEST(AthleteFigure, SceneGraphCarriesThePoseTheBodyTestsWith) {
    Scene scene;
    AthleteBody v = TestRig::Make({}, TeamSide::Coral, 4, {1, 0, 2});
    AthleteFigure figure(scene, v);
    Drive(v, {1, 0, -2}, 0.4f, 0.5f, true);
    // A retriever-sized root too: the drawing takes the body's scale.
    v.SetRootScale(glm::vec3(0.78f));
    v.ResetPose();
    Drive(v, {1, 0, -2}, 0.2f, 0.5f, true);
    figure.Write();
    for (int i = 0; i < v.PoseHitCapsuleCount(); ++i) {
        const auto& c = v.HitCapsules()[i];
        const SceneObject& start = figure.Node(c.start);
        const SceneObject& end = figure.Node(c.end);
        // Offsets are stored in the node's local frame. TransformVector turns and scales them, so
        // with the 0.78 root a missing scale would show up here.
        const glm::vec3 a = start.Position() + start.TransformVector(c.startOffset);
        const glm::vec3 b = end.Position() + end.TransformVector(c.endOffset);
        glm::vec3 ea, eb;
        v.CapsuleWorldEnds(i, ea, eb);
        EXPECT_NEAR(glm::length(a - ea), 0.0f, 1e-4f) << i;
        EXPECT_NEAR(glm::length(b - eb), 0.0f, 1e-4f) << i;
    }
    // The held ball is placed at the socket even though the body was never set to hold it.
    EXPECT_NEAR(glm::length(figure.HeldBall()->Position() - figure.BallSocket()->Position()), 0.0f, 1e-4f);
    // Capsules touch only some nodes, so every named bone is compared as well.
    for (const auto& [name, index] : v.Bones())
        EXPECT_NEAR(glm::length(figure.Bone(name).Position() - v.BonePosition(name)), 0.0f, 1e-4f) << name;
}

TEST(AthleteFigure, ADrawingOfAnotherModelIsRefused) {
    Scene scene;
    const AthleteBody body = TestRig::Make();
    TestRig::Options other;
    other.ponytail = false;
    // The body already exists with the earlier model; only the figure, created next, gets the one
    // without a ponytail. Its nodes no longer match the body's rig, and construction must throw
    // instead of posing the wrong nodes.
    TestRig::UseOptions(other);
    try {
        AthleteFigure figure(scene, body);
        ADD_FAILURE() << "drawn";
    } catch (const InvalidOperation& e) {
        // The message is checked too, so an InvalidOperation raised for another reason does not
        // pass.
        EXPECT_NE(std::string(e.what()).find("drawing has"), std::string::npos) << e.what();
    }
}

// Team and number together select the character model to load.
struct Identity {
    TeamSide team;
    int number;
};

TEST(AthleteFigure, EveryCharacterModelIsDrawnWithTheGamesMaterials) {
    // Models and shaders look up their files through separate roots, so both must be set before
    // the first body is made.
    Assets::SetRoot(DODGEBALL_BINARY_DIR "/assets");
    Shader::SetAssetRoot(DODGEBALL_BINARY_DIR "/assets");
    AthleteBody::SetModelInstantiator({});
    Scene scene;
    for (const Identity id : {Identity{TeamSide::Blue, 3}, Identity{TeamSide::Coral, 3}, Identity{TeamSide::Blue, 4},
                              Identity{TeamSide::Coral, 4}, Identity{TeamSide::Blue, 8}, Identity{TeamSide::Coral, 6},
                              Identity{TeamSide::Blue, 31}}) {
        // Body before figure in each round, so the figure is destroyed first while its body still
        // exists.
        const AthleteBody body(id.team, id.number, {0.5f, 0.0f, -2.0f});
        AthleteFigure figure(scene, body);
        std::vector<SkinnedMeshRenderer*> parts;
        figure.Model()->GetComponentsInChildren<SkinnedMeshRenderer>(parts, true);
        // Without a part the loops below would check nothing and pass.
        ASSERT_FALSE(parts.empty()) << body.AppearanceId();
        for (const SkinnedMeshRenderer* part : parts)
            for (const auto& slot : part->Materials) {
                // A null slot ends the test here; the other checks only record a failure and carry
                // on to the next model.
                ASSERT_NE(slot, nullptr) << body.AppearanceId();
                EXPECT_TRUE(part->CastShadows);
            }
        // Its nodes sit where the body's rig puts its bones.
        for (const auto& [name, index] : body.Bones())
            EXPECT_NEAR(glm::length(figure.Bone(name).Position() - body.BonePosition(name)), 0.0f, 1e-4f)
                << body.AppearanceId() << " " << name;
    }
}

} // namespace
} // namespace Dodgeball
