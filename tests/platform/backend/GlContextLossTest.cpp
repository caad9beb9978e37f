// A lost GL context under the renderer: the context is destroyed and a new one made, and the rebuilt renderer
// draws the same picture from the CPU side, with meshes and textures whose data was dropped after upload made
// again by their regenerators.
#include "GlSceneFixture.h"

#include "common/Errors.h"

#include "platform/render/Light.h"
#include "platform/render/LineLoop.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Primitives.h"
#include "platform/render/Text3D.h"
#include "platform/render/Texture2D.h"

#include <GLES3/gl3.h>
#include <gtest/gtest.h>

#include <cstdlib>

using namespace Dodgeball;

namespace {

constexpr int W = 96, H = 64;

// A checkerboard of 8 x 8 texels, the generator of the dropped texture.
void Checker(Texture2D& texture) {
    std::vector<glm::u8vec4> pixels(64);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            pixels[static_cast<std::size_t>(y) * 8 + static_cast<std::size_t>(x)] =
                (x + y) % 2 ? glm::u8vec4(250, 40, 30, 255) : glm::u8vec4(30, 60, 240, 255);
    texture.SetPixels(pixels);
}

// A unit quad in the x-y plane facing -z, the generator of the dropped mesh.
void QuadInto(Mesh& mesh) {
    mesh.Vertices = {{-0.5f, -0.5f, 0}, {-0.5f, 0.5f, 0}, {0.5f, 0.5f, 0}, {0.5f, -0.5f, 0}};
    mesh.Uv = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    mesh.Colors.assign(4, glm::vec4(1.0f));
    mesh.Triangles = {0, 1, 2, 0, 2, 3};
    mesh.RecalculateNormals();
    mesh.RecalculateBounds();
}

struct LostContext : Testing::GlSceneFixture<W, H> {
    std::shared_ptr<Texture2D> checker = std::make_shared<Texture2D>("checker", 8, 8, TextureSampling{});
    std::shared_ptr<Mesh> quad = std::make_shared<Mesh>("dropped quad");
    int textureRegenerations = 0, meshRegenerations = 0;

    LostContext() {
        SceneObject& light = scene.CreateObject("light");
        light.SetRotation(glm::angleAxis(glm::radians(35.0f), glm::vec3(1, 0.3f, 0)));
        light.AddComponent<Light>().Intensity = 1.0f;
        // A lit sphere over a lit floor quad: lighting, shadows and the built-in meshes.
        SceneObject& ball = Primitives::CreateSphere(scene, "ball");
        ball.SetPosition({-1.1f, 0.2f, 5});
        ball.GetComponent<MeshRenderer>()->Materials[0] = Material::Lit("ball", {1, 0.8f, 0.1f, 1}, 0.4f, 0.0f);
        SceneObject& floor = Primitives::CreateQuad(scene, "floor");
        floor.SetPosition({0, -0.4f, 5.5f});
        floor.SetRotation(glm::angleAxis(glm::radians(70.0f), glm::vec3(1, 0, 0)));
        floor.SetLocalScale(4.0f);
        floor.GetComponent<MeshRenderer>()->Materials[0] = Material::Lit("floor", {0.5f, 0.55f, 0.6f, 1}, 0.2f, 0.0f);
        // A textured quad whose mesh and texture both drop their data after the first upload.
        Checker(*checker);
        QuadInto(*quad);
        auto textured = std::make_shared<Material>("checker", ShaderKind::Sprite);
        textured->MainTexture = checker;
        SceneObject& board = scene.CreateObject("board");
        board.SetPosition({1.1f, 0.3f, 4.5f});
        board.SetLocalScale(1.2f);
        auto& boardRenderer = board.AddComponent<MeshRenderer>();
        boardRenderer.MeshData = quad;
        boardRenderer.Materials = {textured};
        // 3D text (glyph pages) and a line loop (the dynamic buffer).
        SceneObject& label = scene.CreateObject("label");
        label.SetPosition({-0.4f, 1.0f, 5});
        Text3D& text = label.AddComponent<Text3D>();
        text.Text = "AB";
        text.FontSize = 32;
        text.CharacterSize = 0.25f; // an em of 0.8 m
        text.Color = {1, 1, 1, 1};
        SceneObject& ring = scene.CreateObject("ring");
        ring.SetPosition({0, -0.6f, 5});
        ring.SetRotation(glm::angleAxis(glm::radians(-90.0f), glm::vec3(1, 0, 0)));
        LineLoop& line = ring.AddComponent<LineLoop>();
        line.SetCircle(0.6f, 32);
        line.Width = 0.08f;
        line.StartColor = line.EndColor = {0, 1, 1, 1};
    }

    void DropAfterUpload() {
        checker->DropData([this] {
            ++textureRegenerations;
            Checker(*checker);
        });
        quad->DropData([this] {
            ++meshRegenerations;
            QuadInto(*quad);
        });
    }
};

TEST_F(LostContext, RebuiltFrameMatchesTheFrameBeforeTheLoss) {
    Draw();
    DropAfterUpload();
    ASSERT_TRUE(checker->DataDropped());
    ASSERT_TRUE(quad->Vertices.empty());
    Draw(); // the GPU copies still serve: nothing is regenerated
    const std::vector<std::uint8_t> before = pixels;
    EXPECT_EQ(textureRegenerations + meshRegenerations, 0);

    renderer->ForgetContext();
    Testing::GlContext().RecreateContext();
    // While the context is forgotten nothing draws and there is no picture to read.
    Draw();
    EXPECT_EQ(renderer->Stats().DrawCalls, 0);
    EXPECT_TRUE(pixels.empty());

    renderer->RebuildContext();
    Draw();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    EXPECT_EQ(textureRegenerations, 1);
    EXPECT_EQ(meshRegenerations, 1);
    EXPECT_TRUE(checker->DataDropped()) << "the data is dropped again once uploaded";
    EXPECT_TRUE(quad->Vertices.empty());
    EXPECT_GT(renderer->Stats().GlyphPageUploads, 0);
    ASSERT_EQ(pixels.size(), before.size());
    long total = 0;
    int worst = 0, lit = 0;
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        const int d = std::abs(static_cast<int>(pixels[i]) - static_cast<int>(before[i]));
        total += d;
        worst = std::max(worst, d);
        if (before[i] > 20) ++lit;
    }
    EXPECT_GT(lit, static_cast<int>(pixels.size() / 8)) << "the scene drew something to compare";
    EXPECT_LE(static_cast<double>(total) / static_cast<double>(pixels.size()), 0.5);
    EXPECT_LE(worst, 8);
}

// A mesh asked to drop its data once uploaded keeps it until the first upload, is made just once more for a new
// context, and draws as before.
TEST_F(LostContext, DataDroppedOnceUploadedIsMadeAgainOnlyForANewContext) {
    quad->DropDataOnceUploaded([this] {
        ++meshRegenerations;
        QuadInto(*quad);
    });
    EXPECT_FALSE(quad->Vertices.empty());
    EXPECT_TRUE(quad->DropPendingUpload());
    Draw();
    EXPECT_TRUE(quad->DataDropped());
    EXPECT_FALSE(quad->DropPendingUpload());
    EXPECT_TRUE(quad->Vertices.empty());
    EXPECT_EQ(quad->TriangleCount(), 2u);
    const std::vector<std::uint8_t> before = pixels;
    EXPECT_EQ(meshRegenerations, 0);

    renderer->ForgetContext();
    Testing::GlContext().RecreateContext();
    renderer->RebuildContext();
    Draw();
    EXPECT_EQ(meshRegenerations, 1);
    EXPECT_TRUE(quad->Vertices.empty());
    ASSERT_EQ(pixels.size(), before.size());
    long total = 0;
    for (std::size_t i = 0; i < pixels.size(); ++i)
        total += std::abs(static_cast<int>(pixels[i]) - static_cast<int>(before[i]));
    EXPECT_LE(static_cast<double>(total) / static_cast<double>(pixels.size()), 0.5);
}

TEST(RenderResourceData, DroppedDataComesBackOnlyThroughItsRegenerator) {
    Texture2D texture("plain", 2, 2);
    texture.SetPixels(std::vector<glm::u8vec4>(4, glm::u8vec4(9)));
    int runs = 0;
    texture.DropData([&] {
        ++runs;
        texture.SetPixels(std::vector<glm::u8vec4>(4, glm::u8vec4(9)));
    });
    EXPECT_TRUE(texture.Pixels().empty());
    EXPECT_THROW(texture.GetPixel(0, 0), InvalidOperation);
    ASSERT_TRUE(texture.RegenerateData());
    EXPECT_EQ(texture.GetPixel(1, 1), glm::u8vec4(9));
    texture.DropDataAgain();
    EXPECT_TRUE(texture.Pixels().empty());
    EXPECT_EQ(runs, 1);

    Mesh mesh("no way back");
    QuadInto(mesh);
    mesh.SubMeshes = {{0, 6}};
    mesh.DropData(nullptr);
    EXPECT_TRUE(mesh.Triangles.empty());
    EXPECT_EQ(mesh.SubMeshes.size(), 1u) << "what drawing needs stays";
    EXPECT_GT(mesh.GetBounds().Size().x, 0.0f);
    EXPECT_FALSE(mesh.RegenerateData());
}

} // namespace
