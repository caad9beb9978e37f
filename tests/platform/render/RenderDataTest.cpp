/*
 * Works out CPU-side render data by hand and compares it with what the engine computes: mesh
 * normals and bounds, colour bytes, camera mapping, trail points, skinning and static batching.
 * Tetrahedron supplies the mesh for the mesh and batching tests, while CameraAtOrigin gives each
 * camera test its own 200 by 100 pixel camera. Components are created through a Scene object, but
 * no test runs a frame: positions are set directly and the result is asked for at once.
 */
#include "common/Errors.h"
#include "platform/render/Camera.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "platform/render/StaticBatcher.h"
#include "platform/render/Texture2D.h"
#include "platform/render/Trail.h"
#include "platform/scene/Scene.h"

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

using namespace Dodgeball;

namespace {

// Each call builds a separate mesh, so a test may spoil its copy. Normals, colours and texture
// coordinates stay empty, which the batching test relies on to recognise the combined mesh.
std::shared_ptr<Mesh> Tetrahedron() {
    auto mesh = std::make_shared<Mesh>("tetra");
    mesh->Vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    // Clockwise seen from outside (left-handed frame): the cross product points outward.
    mesh->Triangles = {0, 2, 1, 0, 1, 3, 0, 3, 2, 1, 2, 3};
    return mesh;
}

TEST(MeshData, RecalculatedNormalsAndBounds) {
    auto mesh = Tetrahedron();
    mesh->RecalculateNormals();
    mesh->RecalculateBounds();
    ASSERT_EQ(mesh->Normals.size(), 4u);
    // The corner at the origin touches the three axis faces: its normal points into the negative octant.
    EXPECT_LT(mesh->Normals[0].x, 0);
    EXPECT_LT(mesh->Normals[0].y, 0);
    EXPECT_LT(mesh->Normals[0].z, 0);
    for (const glm::vec3& n : mesh->Normals)
        EXPECT_NEAR(glm::length(n), 1.0f, 1e-5f);
    EXPECT_EQ(mesh->GetBounds().Center, glm::vec3(0.5f));
    EXPECT_EQ(mesh->GetBounds().Size(), glm::vec3(1.0f));
    // Large meshes use 32-bit indices without trouble.
    mesh->Vertices.resize(70000, glm::vec3(2.0f));
    // Four normals would not match 70000 vertices, the kind of length mismatch the next test shows
    // Validate refusing for Uv. An empty array counts as absent and passes.
    mesh->Normals.clear();
    mesh->Triangles.insert(mesh->Triangles.end(), {69999, 69998, 69997});
    EXPECT_NO_THROW(mesh->Validate());
    mesh->RecalculateBounds();
    EXPECT_EQ(mesh->GetBounds().Max(), glm::vec3(2.0f));
}

TEST(MeshData, ValidateRejectsBadIndicesAndLengths) {
    auto mesh = Tetrahedron();
    // Index 9 lies past the last vertex, 3, and also leaves 13 indices, which do not divide into
    // whole triangles.
    mesh->Triangles.push_back(9);
    EXPECT_THROW(mesh->Validate(), ArgumentError);
    mesh = Tetrahedron();
    mesh->Uv.resize(3);
    EXPECT_THROW(mesh->Validate(), ArgumentError);
    EXPECT_THROW(Texture2D("t", 0, 4), ArgumentOutOfRange);
}

TEST(ColorBytes, RoundHalvesToEvenAndClamp) {
    EXPECT_EQ(ToBytes({0.5f, 2.0f, -1.0f, 1.0f}), glm::u8vec4(128, 255, 0, 255)); // 127.5 -> 128 (even)
    // A tie at 2.5 tells the rounding rules apart: half to even gives 2, half up would give 3. The
    // tie at 3.5 goes up to 4, so plain truncation fails too.
    EXPECT_EQ(ToBytes({2.5f / 255, 3.5f / 255, 0, 0}).r, 2);
    EXPECT_EQ(ToBytes({2.5f / 255, 3.5f / 255, 0, 0}).g, 4);
}

struct CameraAtOrigin : ::testing::Test {
    Scene scene;
    SceneObject& object = scene.CreateObject("cam");
    Camera& camera = object.AddComponent<Camera>();
    CameraAtOrigin() {
        // Half of 90 degrees has a tangent of 1, so half the picture's height equals the depth,
        // which keeps the expected numbers below simple.
        camera.FieldOfView = 90;
        camera.NearClip = 0.5f;
        camera.SetPixelSize(200, 100);
    }
};

TEST_F(CameraAtOrigin, LeftHandedProjectionWithDepth) {
    // Aspect 2, vertical half-angle 45 degrees: at depth 5 the picture spans x in [-10, 10], y in [-5, 5].
    const glm::vec3 p = camera.WorldToScreenPoint({5, 2.5f, 5});
    // x is halfway from the centre to the right edge, 100 + 0.5 * 100 = 150, and y is 50 + 0.5 *
    // 50 = 75, counted upward. z is the distance along the view, not a depth buffer value.
    EXPECT_NEAR(p.x, 150.0f, 1e-3f);
    EXPECT_NEAR(p.y, 75.0f, 1e-3f);
    EXPECT_NEAR(p.z, 5.0f, 1e-5f);
    EXPECT_NEAR(camera.WorldToViewportPoint({-10, -5, 5}).x, 0.0f, 1e-5f);
    EXPECT_LT(camera.WorldToViewportPoint({0, 0, -3}).z, 0.0f); // behind
    // Turned a quarter to the right (+z toward +x), the same world point is now straight ahead.
    object.SetRotation(glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0)));
    EXPECT_NEAR(camera.Forward().x, 1.0f, 1e-5f);
    EXPECT_NEAR(camera.Right().z, -1.0f, 1e-5f);
    EXPECT_NEAR(camera.WorldToViewportPoint({7, 0, 0}).x, 0.5f, 1e-5f);
    EXPECT_NEAR(camera.WorldToViewportPoint({7, 0, 0}).z, 7.0f, 1e-4f);
}

TEST_F(CameraAtOrigin, RaysStartOnTheNearPlaneAndRoundTrip) {
    object.SetPosition({1, 2, 3});
    const Ray ray = camera.ScreenPointToRay({100, 50});
    EXPECT_NEAR(ray.Origin.z, 3.5f, 1e-5f);
    EXPECT_NEAR(ray.Direction.z, 1.0f, 1e-5f);
    const Ray corner = camera.ScreenPointToRay({200, 100});
    // At depth 1 the top right corner lies 2 to the right and 1 up, because the aspect is 2 and
    // the half-angle 45 degrees.
    const glm::vec3 n = glm::normalize(glm::vec3(2, 1, 1));
    EXPECT_NEAR(glm::dot(corner.Direction, n), 1.0f, 1e-5f);
    const glm::vec3 world = camera.ScreenToWorldPoint({30, 80, 9});
    const glm::vec3 back = camera.WorldToScreenPoint(world);
    EXPECT_NEAR(back.x, 30, 1e-3f);
    EXPECT_NEAR(back.y, 80, 1e-3f);
    EXPECT_NEAR(back.z, 9, 1e-4f);
    camera.SetPixelSize(0, -4);
    EXPECT_EQ(camera.PixelWidth(), 1);
}

TEST(TrailRing, KeepsRecentPointsWithinItsCapacity) {
    Scene scene;
    SceneObject& ball = scene.CreateObject("ball");
    Trail& trail = ball.AddComponent<Trail>(4);
    trail.TimeSeconds = 1.0f;
    trail.MinVertexDistance = 0.1f;
    for (int i = 0; i < 6; ++i) {
        ball.SetPosition({static_cast<float>(i), 0, 0});
        trail.Sample(0.1f * i);
    }
    // Six samples one unit apart all exceed the minimum distance, so the ring overwrites x = 0 and
    // x = 1. Index 0 is the newest point, index 3 the oldest.
    ASSERT_EQ(trail.Count(), 4);
    EXPECT_EQ(trail.PointAt(0).Position.x, 5.0f);
    EXPECT_EQ(trail.PointAt(3).Position.x, 2.0f);
    // Standing still adds nothing; time drops the old points.
    trail.Sample(1.35f);
    // At 1.35 the points taken at 0.2 and 0.3 are older than one second and go; those from 0.4 and
    // 0.5 are 0.95 and 0.85 old and stay.
    EXPECT_EQ(trail.Count(), 2);
    trail.Emitting = false;
    trail.Sample(5.0f);
    EXPECT_EQ(trail.Count(), 0);
    EXPECT_THROW(trail.PointAt(0), ArgumentOutOfRange);
}

TEST(Skinning, BoneMatricesFollowTheSceneGraph) {
    Scene scene;
    SceneObject& root = scene.CreateObject("root");
    SceneObject& bone = scene.CreateObject("bone", &root);
    bone.SetPosition({0, 1, 0});
    auto mesh = std::make_shared<Mesh>("skin");
    mesh->Vertices = {{0, 1, 0}, {0, 2, 0}};
    mesh->BoneWeights = {BoneWeight{{0, 1, 0, 0}, {1, 0, 0, 0}}, BoneWeight{{0, 1, 0, 0}, {0.5f, 0.5f, 0, 0}}};
    // Bind poses: the inverse of each bone's world matrix at bind time.
    mesh->BindPoses = {glm::mat4(1.0f), glm::inverse(bone.LocalToWorld())};
    SkinnedMeshRenderer& skin = root.AddComponent<SkinnedMeshRenderer>();
    skin.MeshData = mesh;
    // The order must match BindPoses and the indices in BoneWeights: 0 is the root, 1 the bone.
    skin.Bones = {&root, &bone};
    std::vector<glm::mat4> matrices;
    skin.ComputeBoneMatrices(matrices);
    EXPECT_EQ(skin.SkinVertex(matrices, 1), glm::vec3(0, 2, 0)); // bind pose: unchanged
    bone.SetPosition({1, 1, 0});
    // SkinVertex works from the matrices it is handed, so they must be computed again after a bone
    // moves.
    skin.ComputeBoneMatrices(matrices);
    EXPECT_EQ(skin.SkinVertex(matrices, 0), glm::vec3(0, 1, 0));    // only the root
    EXPECT_EQ(skin.SkinVertex(matrices, 1), glm::vec3(0.5f, 2, 0)); // half follows the bone
}

TEST(StaticCombination, FlatMaterialsFoldIntoOneMeshPerShadowSetting) {
    Scene scene;
    SceneObject& root = scene.CreateObject("root");
    auto cube = Tetrahedron();
    auto red = Material::Lit("red", {1, 0, 0, 1}, 0.2f, 0.1f), blue = Material::Lit("blue", {0, 0, 1, 1}, 0.6f, 0.9f);
    auto textured = Material::Lit("textured", {1, 1, 1, 1}, 0.5f, 0);
    textured->MainTexture = std::make_shared<Texture2D>("t", 2, 2);
    int i = 0;
    for (const auto& m : {red, blue, textured}) {
        SceneObject& o = scene.CreateObject("piece", &root);
        o.SetPosition({static_cast<float>(3 * i++), 0, 0});
        auto& r = o.AddComponent<MeshRenderer>(cube, m);
        r.Static = true;
    }
    EXPECT_EQ(StaticBatcher::Combine(root), 2u);
    std::vector<MeshRenderer*> renderers;
    root.GetComponentsInChildren<MeshRenderer>(renderers);
    int enabled = 0;
    const Mesh* combined = nullptr;
    for (MeshRenderer* r : renderers)
        if (r->Enabled) {
            ++enabled;
            // Only the combined mesh has vertex colours, since they replace the separate material
            // colours.
            if (!r->MeshData->Colors.empty()) combined = r->MeshData.get();
        }
    EXPECT_EQ(enabled, 2); // the combined mesh and the textured piece
    ASSERT_NE(combined, nullptr);
    EXPECT_EQ(combined->Vertices.size(), 8u);
    // Each piece brings four vertices, so 4 to 7 are the blue one's, moved by its object's x of 3.
    EXPECT_EQ(combined->Vertices[4], glm::vec3(3, 0, 0)); // world space
    EXPECT_EQ(combined->Colors[5], glm::vec4(0, 0, 1, 1));
    EXPECT_EQ(combined->Extra0[6], glm::vec2(0.6f, 0.9f));
    EXPECT_NO_THROW(combined->Validate());
}

} // namespace
