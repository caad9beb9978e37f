// The arena drawn headless at a small size, checked by properties of the picture rather than a golden image.
#include "platform/backend/AllocationCounting.h"
#include "platform/backend/GlTestContext.h"

#include "arena/ArenaView.h"
#include "platform/backend/gles3/GlRenderer.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderSettings.h"
#include "platform/scene/Scene.h"

#include <gtest/gtest.h>

using namespace Dodgeball;

namespace {

constexpr int Width = 270, Height = 480;

struct Picture {
    std::vector<std::uint8_t> Rgba;
    glm::ivec3 At(const Camera& camera, glm::vec3 world) const {
        const glm::vec3 v = camera.WorldToViewportPoint(world);
        const int x = static_cast<int>(v.x * Width), yFromTop = Height - 1 - static_cast<int>(v.y * Height);
        EXPECT_TRUE(x >= 0 && x < Width && yFromTop >= 0 && yFromTop < Height) << "outside the picture";
        const std::size_t i =
            (static_cast<std::size_t>(std::clamp(yFromTop, 0, Height - 1)) * Width + std::clamp(x, 0, Width - 1)) * 4;
        return {Rgba[i], Rgba[i + 1], Rgba[i + 2]};
    }
    bool Inside(const Camera& camera, glm::vec3 world) const {
        const glm::vec3 v = camera.WorldToViewportPoint(world);
        return v.z > 0 && v.x > 0.02f && v.x < 0.98f && v.y > 0.02f && v.y < 0.98f;
    }
};

class ArenaRender : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        Testing::GlContext();
        scene = new Scene();
        ArenaView::Build(*scene);
        camera = &ArenaView::CreateCamera(*scene);
        renderer = new GlRenderer();
        renderer->Render(*scene, *camera, Width, Height);
        renderer->ReadPixels(picture.Rgba);
    }
    static void TearDownTestSuite() {
        delete renderer;
        delete scene;
    }
    static Scene* scene;
    static Camera* camera;
    static GlRenderer* renderer;
    static Picture picture;
};
Scene* ArenaRender::scene = nullptr;
Camera* ArenaRender::camera = nullptr;
GlRenderer* ArenaRender::renderer = nullptr;
Picture ArenaRender::picture;

TEST_F(ArenaRender, MapleAtTheCourtCentres) {
    // Centre of each half (the court's own centre carries the centre mark).
    for (glm::vec3 p : {glm::vec3(0, 0.015f, -5.5f), glm::vec3(-2.2f, 0.015f, 5.5f)}) {
        const glm::ivec3 c = picture.At(*camera, p);
        EXPECT_GT(c.r, 150) << p.z;
        EXPECT_GT(c.r, c.g + 15) << p.z;
        EXPECT_GT(c.g, c.b + 25) << p.z;
    }
}

TEST_F(ArenaRender, CentreLineIsIvory) {
    const glm::ivec3 line = picture.At(*camera, {2.6f, 0.03f, 0.0f});
    const glm::ivec3 maple = picture.At(*camera, {2.6f, 0.03f, 0.5f});
    // Ivory is lighter than the maple beside it and much less orange.
    EXPECT_GT(line.r + line.g + line.b, maple.r + maple.g + maple.b + 30);
    EXPECT_GT(line.b * 100, line.r * 70);
    EXPECT_LT(maple.b * 100, maple.r * 65);
}

TEST_F(ArenaRender, LeftHalfOfTheCentreMarkIsBlueAndRightIsCoral) {
    const glm::ivec3 left = picture.At(*camera, {-0.7f, 0.03f, -0.4f});
    const glm::ivec3 right = picture.At(*camera, {0.7f, 0.03f, -0.4f});
    EXPECT_GT(left.b, left.r + 60);
    EXPECT_GT(right.r, right.b + 60);
}

TEST_F(ArenaRender, KeyLightShadowOfTheRightWallIsDarkerThanTheLitBand) {
    // The key light shines toward -x, so the right wall (inner face x = 5.915, about 0.8 m high) shadows the
    // Coral band from x = 5.5 outward; x = 5.0 on the same band is lit. Between the light pools (z = 2.96, 5.08).
    int compared = 0;
    for (float z : {4.0f, 1.9f, 6.1f}) {
        const glm::vec3 shadowed(5.62f, 0.014f, z), lit(5.0f, 0.014f, z);
        if (!picture.Inside(*camera, shadowed)) continue;
        const glm::ivec3 s = picture.At(*camera, shadowed), l = picture.At(*camera, lit);
        EXPECT_LT(s.r + s.g + s.b + 40, l.r + l.g + l.b) << "z " << z;
        ++compared;
    }
    EXPECT_GT(compared, 0);
}

TEST_F(ArenaRender, ClearColourAboveTheArena) {
    // Look up over the far stands: nothing is built above 4.6 m.
    Scene sky;
    SceneObject& object = sky.CreateObject("Sky camera");
    Camera& up = object.AddComponent<Camera>();
    up.ClearColor = camera->ClearColor;
    up.FieldOfView = 30;
    object.SetPosition(camera->Position());
    object.LookAt({0, 40, 20});
    ArenaView::Build(*scene); // same arena (idempotent)
    SceneObject& cameraObject = camera->Owner();
    const glm::vec3 position = cameraObject.Position();
    const glm::quat rotation = cameraObject.Rotation();
    cameraObject.SetRotation(object.Rotation());
    Picture skyPicture;
    renderer->Render(*scene, *camera, Width, Height);
    renderer->ReadPixels(skyPicture.Rgba);
    const glm::ivec3 c = skyPicture.At(*camera, position + glm::normalize(glm::vec3(0, 40, 20) - position) * 30.0f);
    cameraObject.SetPositionAndRotation(position, rotation);
    EXPECT_NEAR(c.r, 10, 1);
    EXPECT_NEAR(c.g, 17, 1);
    EXPECT_NEAR(c.b, 32, 1);
    ArenaView::FrameCamera(camera);
}

TEST_F(ArenaRender, WholeArenaIsAFewDrawsAndASteadyFrameAllocatesNothing) {
    // The reference render draws everything at full detail; the game's own draws the crowd coarser where it is
    // small and leaves out what is out of view.
    RenderSettings::Active().ReferenceRender = true;
    renderer->Render(*scene, *camera, Width, Height);
    RenderSettings::Active().ReferenceRender = false;
    const std::int64_t everything = renderer->Stats().Triangles;
    EXPECT_GT(everything, 300000);
    renderer->Render(*scene, *camera, Width, Height);
    EXPECT_LE(renderer->Stats().DrawCalls, 60);
    EXPECT_LT(renderer->Stats().Triangles, everything / 2);
    EXPECT_GT(renderer->GpuMemory().TextureBytes, 2u * 1024 * 1024); // the maple mip chain alone
    for (glm::ivec2 size : {glm::ivec2(Width, Height), glm::ivec2(720, 1280)}) {
        renderer->Render(*scene, *camera, size.x, size.y); // a new size makes new targets
        allocations = 0;
        countAllocations = true;
        for (int i = 0; i < 2; ++i)
            renderer->Render(*scene, *camera, size.x, size.y);
        countAllocations = false;
        EXPECT_EQ(allocations.load(), 0) << "at " << size.x << "x" << size.y;
    }
}

TEST_F(ArenaRender, PictureIsNotMirrored) {
    // Blue band beside the left side line of Blue's half, Coral band beside the right side line of Coral's half.
    const glm::vec3 blueBand(-5.0f, 0.014f, -0.8f), coralBand(5.0f, 0.014f, 0.8f);
    ASSERT_TRUE(picture.Inside(*camera, blueBand));
    const glm::ivec3 blue = picture.At(*camera, blueBand), coral = picture.At(*camera, coralBand);
    EXPECT_GT(blue.b, blue.r + 60);
    EXPECT_GT(coral.r, coral.b + 60);
    EXPECT_LT(camera->WorldToViewportPoint(blueBand).x, 0.5f);
}

} // namespace
