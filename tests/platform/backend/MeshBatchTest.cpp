// Small moving meshes whose material allows instancing (the balls, the athletes' contact shadows) draw many at a
// time, in world space: the picture is the one the reference render draws renderer by renderer, a moved member
// shows where it went, and renderers the batch cannot stand for draw on their own.
#include "GlSceneFixture.h"

#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Primitives.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/SkinnedMeshRenderer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

using namespace Dodgeball;

namespace {

constexpr int W = 160, H = 120;

struct BatchScene : Testing::GlSceneFixture<W, H> {
    std::shared_ptr<Material> yellow = Material::Lit("yellow", {1.0f, 0.8f, 0.1f, 1}, 0.4f, 0.0f);
    std::vector<SceneObject*> balls;

    BatchScene() {
        yellow->EnableInstancing = true;
        camera->Owner().SetPosition({0, 3, -2});
        camera->Owner().LookAt({0, 0, 5});
        SceneObject& floor = scene.CreateObject("floor");
        floor.SetPosition({0, -0.05f, 5});
        floor.SetLocalScale({16, 0.1f, 18}); // a flat ellipsoid
        floor.AddComponent<MeshRenderer>(Primitives::SphereMesh(),
                                         Material::Lit("grey", {0.6f, 0.6f, 0.6f, 1}, 0.2f, 0));
        SceneObject& key = scene.CreateObject("key");
        key.SetRotation(glm::quatLookAtLH(glm::normalize(glm::vec3(0.3f, -1.0f, 0.4f)), glm::vec3(0, 1, 0)));
        Light& light = key.AddComponent<Light>();
        light.Shadows = LightShadows::Soft;
        light.ShadowStrength = 1.0f;
        for (int i = 0; i < 6; ++i) {
            SceneObject& ball = Primitives::CreateSphere(scene, "ball");
            ball.SetPosition({-2.5f + 1.0f * i, 0.3f, 4.0f + 0.5f * (i % 3)});
            ball.SetLocalScale(glm::vec3(0.6f));
            ball.GetComponent<MeshRenderer>()->SharedMaterial() = yellow;
            balls.push_back(&ball);
        }
    }
    std::vector<std::uint8_t> Reference() {
        RenderSettings::Active().ReferenceRender = true;
        Draw();
        RenderSettings::Active().ReferenceRender = false;
        return pixels;
    }
    // Mean absolute difference per channel of the last picture against another.
    double MeanDifference(const std::vector<std::uint8_t>& other) const {
        double total = 0;
        for (std::size_t i = 0; i < pixels.size(); ++i)
            if (i % 4 != 3) total += std::abs(static_cast<int>(pixels[i]) - static_cast<int>(other[i]));
        return total / (static_cast<double>(W) * H * 3.0);
    }
    int ColourDraws() const {
        const GlRenderer::FrameStats& stats = renderer->Stats();
        return stats.DrawCalls - stats.ShadowDrawCalls - stats.ShadowCacheCopies;
    }
    // Yellow, not the grey floor.
    bool BallAt(glm::ivec2 p) const { return Pixel(p.x, p.y).r - Pixel(p.x, p.y).b > 80; }
    glm::ivec2 ScreenOf(glm::vec3 world) const {
        const glm::vec3 p = camera->WorldToScreenPoint(world);
        return {static_cast<int>(p.x), H - 1 - static_cast<int>(p.y)};
    }
};

TEST_F(BatchScene, SixBallsDrawAsOneAndLookAsTheReferenceDrawsThem) {
    const std::vector<std::uint8_t> reference = Reference();
    EXPECT_EQ(ColourDraws(), 7);
    const int referenceShadowDraws = renderer->Stats().ShadowDrawCalls;
    Draw();
    Draw();
    // The floor and one draw for the six balls; their shadows in one draw a cascade too.
    EXPECT_EQ(ColourDraws(), 2);
    EXPECT_LT(renderer->Stats().ShadowDrawCalls * 2, referenceShadowDraws);
    EXPECT_LE(MeanDifference(reference), 0.5);
    for (const SceneObject* ball : balls)
        EXPECT_TRUE(BallAt(ScreenOf(ball->Position()))) << ball->Position().x;
}

TEST_F(BatchScene, AMovedBallShowsWhereItWent) {
    Draw();
    const glm::vec3 to{0.0f, 0.3f, 7.5f};
    const glm::ivec2 p = ScreenOf(to);
    EXPECT_FALSE(BallAt(p));
    balls[0]->SetPosition(to);
    Draw();
    EXPECT_TRUE(BallAt(p));
    EXPECT_LE(MeanDifference(Reference()), 0.5);
}

TEST_F(BatchScene, RenderersTheBatchCannotStandForDrawOnTheirOwn) {
    // A colour of its own, a static ball and a material without instancing: three draws of their own beside the
    // floor and the batch of the other three.
    balls[0]->GetComponent<MeshRenderer>()->ColorOverride = glm::vec4(0, 0, 1, 1);
    balls[1]->GetComponent<MeshRenderer>()->Static = true;
    balls[2]->GetComponent<MeshRenderer>()->SharedMaterial() = Material::Lit("plain", {1, 1, 1, 1}, 0.4f, 0);
    Draw();
    Draw();
    EXPECT_EQ(ColourDraws(), 5);
    const glm::ivec2 p = ScreenOf(balls[0]->Position());
    EXPECT_GT(Pixel(p.x, p.y).b, Pixel(p.x, p.y).r);
}

// A finely made ball of radius 0.4 bound wholly to one bone: a figure for the shadow pass.
std::shared_ptr<Mesh> SkinnedBall() {
    auto mesh = std::make_shared<Mesh>("skinned ball");
    const int rings = 96, sides = 128;
    for (int i = 0; i <= rings; ++i)
        for (int j = 0; j <= sides; ++j) {
            const float theta = 3.14159265f * static_cast<float>(i) / rings;
            const float phi = 6.2831853f * static_cast<float>(j) / sides;
            const glm::vec3 n(std::sin(theta) * std::cos(phi), std::cos(theta), std::sin(theta) * std::sin(phi));
            mesh->Vertices.push_back(0.4f * n);
            mesh->Normals.push_back(n);
            mesh->BoneWeights.push_back(BoneWeight{{0, 0, 0, 0}, {1, 0, 0, 0}});
        }
    for (std::uint32_t i = 0; i < rings; ++i)
        for (std::uint32_t j = 0; j < sides; ++j) {
            const std::uint32_t l = (sides + 1) * i + j, below = l + sides + 1;
            mesh->Triangles.insert(mesh->Triangles.end(), {l, below, l + 1, l + 1, below, below + 1});
        }
    mesh->BindPoses = {glm::mat4(1.0f)};
    mesh->RecalculateBounds();
    return mesh;
}

TEST_F(BatchScene, FiguresCastTheirCoarseCopiesTogetherAndTheShadowFollowsTheBone) {
    for (SceneObject* ball : balls)
        ball->SetActive(false);
    RenderSettings::Active().Quality.ShadowCascades = 1;
    auto grey = Material::Lit("figure grey", {0.5f, 0.5f, 0.5f, 1}, 0.3f, 0.0f);
    std::vector<SceneObject*> bones;
    for (float x : {-1.5f, 1.5f}) {
        SceneObject& bone = scene.CreateObject("bone");
        bone.SetPosition({x, 1.0f, 5.0f});
        auto& skin = scene.CreateObject("figure").AddComponent<SkinnedMeshRenderer>();
        skin.MeshData = SkinnedBall();
        skin.Materials = {grey};
        skin.Bones = {&bone};
        bones.push_back(&bone);
    }
    const glm::vec3 dir = glm::normalize(glm::vec3(0.3f, -1.0f, 0.4f));
    auto spot = [&](const SceneObject& bone) { return ScreenOf(bone.Position() + dir * (bone.Position().y / -dir.y)); };
    auto brightness = [&](glm::ivec2 p) { return Pixel(p.x, p.y).r + Pixel(p.x, p.y).g + Pixel(p.x, p.y).b; };

    const std::vector<std::uint8_t> reference = Reference();
    const int referenceShadowDraws = renderer->Stats().ShadowDrawCalls;
    const std::int64_t referenceTriangles = renderer->Stats().Triangles;
    std::vector<int> referenceSpots;
    for (const SceneObject* bone : bones)
        referenceSpots.push_back(brightness(spot(*bone)));
    Draw();
    Draw();
    EXPECT_LT(renderer->Stats().Triangles * 4, referenceTriangles * 3);
    // Beside the floor's, both figures in one shadow draw, with far fewer triangles; the picture as the full
    // meshes cast it.
    EXPECT_EQ(referenceShadowDraws, 3);
    EXPECT_EQ(renderer->Stats().ShadowDrawCalls, 2);
    EXPECT_LE(MeanDifference(reference), 0.5);
    for (std::size_t k = 0; k < bones.size(); ++k)
        EXPECT_NEAR(brightness(spot(*bones[k])), referenceSpots[k], 24);

    // The shadow goes where the bone goes.
    const glm::ivec2 before = spot(*bones[0]);
    const int shaded = brightness(before);
    bones[0]->SetPosition({-1.5f, 1.0f, 8.0f});
    Draw();
    EXPECT_GT(brightness(before), shaded + 60);
    EXPECT_LT(brightness(spot(*bones[0])) + 60, brightness(before));
}

} // namespace
