// The GLES renderer on small scenes: orientation, passes, skinning, line loops, read-back and shader faults.
#include "GlSceneFixture.h"

#include "platform/backend/gles3/GlRenderer.h"
#include "platform/device/Log.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/LineLoop.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Primitives.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "platform/scene/Scene.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

using namespace Dodgeball;

namespace {

// Width and height differ, so a mix-up of the two would show in the pixel positions and sizes
// checked below.
constexpr int W = 64, H = 48;

struct SmallScene : Testing::GlSceneFixture<W, H> {
    SmallScene() {
        SceneObject& light = scene.CreateObject("light");
        light.SetRotation(glm::angleAxis(glm::radians(10.0f), glm::vec3(1, 0, 0)));
        light.AddComponent<Light>().Intensity = 1.0f;
    }
    // Returns the new object so a test can turn it or change its components later. The material is
    // held by pointer, so changes made to it after this call still reach the quad.
    SceneObject& Quad(glm::vec3 at, const std::shared_ptr<Material>& m, float size = 1.0f) {
        SceneObject& q = Primitives::CreateQuad(scene, "quad");
        q.SetPosition(at);
        q.SetLocalScale(size);
        q.GetComponent<MeshRenderer>()->Materials[0] = m;
        return q;
    }
};

bool Yellow(glm::ivec4 c) {
    return c.r > 240 && c.g > 240 && c.b < 60;
}

// Makes a new material on each call, so a test can set the queue of one without touching another.
std::shared_ptr<Material> Unlit(glm::vec4 c) {
    auto m = std::make_shared<Material>("unlit", ShaderKind::Sprite);
    m->Color = c;
    return m;
}

TEST_F(SmallScene, PlusXIsOnTheRightAndPlusYOnTop) {
    Quad({1.5f, 0, 5}, Unlit({1, 0, 0, 1}));
    Quad({0, 1.2f, 5}, Unlit({0, 1, 0, 1}));
    Draw();
    // Checked with ASSERT because the pixel reads below index into this buffer.
    ASSERT_EQ(pixels.size(), static_cast<std::size_t>(W * H * 4));
    const glm::vec3 right = camera->WorldToScreenPoint({1.5f, 0, 5});
    EXPECT_GT(right.x, W / 2.0f);
    // Screen points count y from the bottom and Pixel counts rows from the top, hence the flip: a
    // screen y of 10 is row 48 - 1 - 10 = 37. The same conversion recurs throughout these tests.
    EXPECT_EQ(Pixel(static_cast<int>(right.x), H - 1 - static_cast<int>(right.y)), glm::ivec4(255, 0, 0, 255));
    const glm::vec3 top = camera->WorldToScreenPoint({0, 1.2f, 5});
    EXPECT_EQ(Pixel(static_cast<int>(top.x), H - 1 - static_cast<int>(top.y)), glm::ivec4(0, 255, 0, 255));
    EXPECT_EQ(Pixel(2, H - 3), glm::ivec4(0, 0, 0, 255)); // clear colour elsewhere
    EXPECT_EQ(renderer->Stats().DrawCalls, 2);
    EXPECT_EQ(renderer->Stats().Triangles, 4);
}

// Meshes go up in compact encodings: 16-bit indices for small meshes, 32-bit once a vertex lies beyond 65,535,
// colours as bytes. A quad at each end of a large mesh shows both index widths reach the right vertices.
TEST_F(SmallScene, VerticesBeyondSixteenBitIndicesDrawWithTheirColours) {
    // Writes four corners into slots that already exist, from first on, and appends two triangles
    // over them: for first = 4 the indices are 4, 5, 6 and 4, 6, 7. The vertex and colour arrays
    // must be sized beforehand.
    auto QuadAt = [](Mesh& mesh, std::size_t first, glm::vec3 center, glm::vec4 colour) {
        const glm::vec3 corners[] = {{-0.5f, -0.5f, 0}, {-0.5f, 0.5f, 0}, {0.5f, 0.5f, 0}, {0.5f, -0.5f, 0}};
        for (std::size_t k = 0; k < 4; ++k) {
            mesh.Vertices[first + k] = center + corners[k];
            mesh.Colors[first + k] = colour;
        }
        const auto f = static_cast<std::uint32_t>(first);
        mesh.Triangles.insert(mesh.Triangles.end(), {f, f + 1, f + 2, f, f + 2, f + 3});
    };
    const glm::vec4 red(1, 0, 0, 1), green(0, 1, 0, 1), blue(0, 0, 1, 1);
    // With 8 vertices the second quad starts at index 4; with 70,000 it starts at 69,996, which 16
    // bits cannot hold.
    for (const std::size_t vertexCount : {std::size_t{8}, std::size_t{70000}}) {
        Scene fresh;
        SceneObject& c = fresh.CreateObject("camera");
        Camera& view = c.AddComponent<Camera>();
        view.FieldOfView = 60;
        view.ClearColor = {0, 0, 0, 1};
        auto mesh = std::make_shared<Mesh>("two quads");
        mesh->Vertices.assign(vertexCount, glm::vec3(0.0f));
        // The vertices between the quads all sit at the origin in blue and no triangle uses them.
        // An index cut to 16 bits would land there: 69,996 would become 4,460, and the green quad
        // would vanish.
        mesh->Colors.assign(vertexCount, blue);
        mesh->Uv.assign(vertexCount, glm::vec2(0.0f));
        QuadAt(*mesh, 0, {-1.2f, 0, 5}, red);
        QuadAt(*mesh, vertexCount - 4, {1.2f, 0, 5}, green);
        mesh->RecalculateBounds();
        SceneObject& object = fresh.CreateObject("quads");
        object.AddComponent<MeshRenderer>(mesh, Unlit({1, 1, 1, 1}));
        // The renderer is shared by both rounds, so only the growth in mesh memory belongs to this
        // mesh.
        const std::size_t heldBefore = renderer->GpuMemory().MeshBytes;
        renderer->Render(fresh, view, W, H);
        renderer->ReadPixels(pixels);
        const glm::vec3 left = view.WorldToScreenPoint({-1.2f, 0, 5}), right = view.WorldToScreenPoint({1.2f, 0, 5});
        EXPECT_EQ(Pixel(static_cast<int>(left.x), H - 1 - static_cast<int>(left.y)), glm::ivec4(255, 0, 0, 255))
            << vertexCount << " vertices";
        EXPECT_EQ(Pixel(static_cast<int>(right.x), H - 1 - static_cast<int>(right.y)), glm::ivec4(0, 255, 0, 255))
            << vertexCount << " vertices";
        EXPECT_EQ(renderer->Stats().Triangles, 4);
        // Twelve bytes of position, four of colour and four of texture coordinates per vertex,
        // plus twelve indices: 8 * 20 + 12 * 2 = 184 bytes for the small mesh and 70,000 * 20 + 12
        // * 4 = 1,400,048 for the large. With 65,536 vertices the highest index is 65,535, which
        // still fits in 16 bits.
        const std::size_t compact = vertexCount * (12 + 4 + 4) + std::size_t{12} * (vertexCount > 65536 ? 4 : 2);
        EXPECT_EQ(renderer->GpuMemory().MeshBytes - heldBefore, compact) << vertexCount << " vertices";
    }
}

TEST_F(SmallScene, BackFacesOfLitMeshesAreCulled) {
    auto lit = Material::Lit("lit", {1, 1, 1, 1}, 0.5f, 0);
    SceneObject& q = Quad({0, 0, 5}, lit, 2.0f);
    Draw();
    EXPECT_GT(Pixel(W / 2, H / 2).r, 40); // the quad faces -z: toward the camera
    // A half turn about its own centre keeps the quad over the same pixels and only reverses which
    // side faces the camera, so a black centre means culling and not a quad that moved away.
    q.SetRotation(glm::angleAxis(glm::radians(180.0f), glm::vec3(0, 1, 0)));
    Draw();
    EXPECT_EQ(Pixel(W / 2, H / 2), glm::ivec4(0, 0, 0, 255));
}

TEST_F(SmallScene, AdditiveAddsAndAlphaBlendsInDepthOrder) {
    Quad({0, 0, 6}, Unlit({0.4f, 0.0f, 0.0f, 1}), 4.0f);
    auto add = Unlit({0.0f, 0.0f, 0.5f, 1});
    add->Queue = RenderQueue::Additive;
    Quad({0, 0, 5}, add, 1.0f);
    auto half = Unlit({0, 1, 0, 0.5f});
    half->Queue = RenderQueue::AlphaBlended;
    auto nearer = Unlit({1, 1, 1, 0.5f});
    nearer->Queue = RenderQueue::AlphaBlended;
    // Added nearer-first: the renderer must still draw the far one first. Both sit on the ray through
    // (-0.9, 0, 5), outside the additive quad.
    Quad({-0.54f, 0, 3}, nearer, 0.3f);
    // The ray's x shrinks with depth: -0.9 * 4 / 5 = -0.72 here and -0.9 * 3 / 5 = -0.54 for the
    // nearer quad. Both are narrow enough to stay clear of the centre pixel, which is checked for
    // the additive quad alone.
    Quad({-0.72f, 0, 4}, half, 0.5f);
    Draw();
    const glm::ivec4 centre = Pixel(W / 2, H / 2);
    // 0.4 * 255 = 102 for the red below and 0.5 * 255 = 127.5 for the added blue. Alpha blending
    // at full opacity would have wiped out the red.
    EXPECT_NEAR(centre.r, 102, 2); // 0.4 kept under the additive quad
    EXPECT_NEAR(centre.b, 128, 2);
    const glm::vec3 s = camera->WorldToScreenPoint({-0.9f, 0, 5});
    const glm::ivec4 both = Pixel(static_cast<int>(s.x), H - 1 - static_cast<int>(s.y));
    // Far green over red (0.4 * 0.5 = 0.2 red, 0.5 green), then near white at half: r = 0.6, g = 0.75.
    EXPECT_NEAR(both.r, 153, 3);
    // Green comes to 0.75 in either order, so red is what proves the sorting: white first and
    // green second would leave 0.35, about 89, in place of 153.
    EXPECT_NEAR(both.g, 191, 3);
}

TEST_F(SmallScene, SkinnedMeshFollowsItsBone) {
    auto mesh = std::make_shared<Mesh>("skinned quad");
    mesh->Vertices = {{-0.3f, -0.3f, 0}, {-0.3f, 0.3f, 0}, {0.3f, 0.3f, 0}, {0.3f, -0.3f, 0}};
    mesh->Uv.assign(4, glm::vec2(0));
    mesh->Triangles = {0, 1, 2, 0, 2, 3};
    // Every vertex hangs on bone 0 with full weight. With the identity bind pose below, mesh space
    // is the bone's own space, so the quad appears centred on the bone.
    mesh->BoneWeights.assign(4, BoneWeight{{0, 0, 0, 0}, {1, 0, 0, 0}});
    mesh->BindPoses = {glm::mat4(1.0f)};
    mesh->RecalculateBounds();
    SceneObject& bone = scene.CreateObject("bone");
    bone.SetPosition({-1.2f, 0, 5});
    SceneObject& body = scene.CreateObject("body");
    auto& skin = body.AddComponent<SkinnedMeshRenderer>();
    skin.MeshData = mesh;
    // Black and without shine, so the yellow comes from emission and does not depend on how the
    // light falls.
    auto glow = Material::Lit("glow", {0, 0, 0, 1}, 0.0f, 0.0f);
    glow->EmissionEnabled = true;
    glow->EmissionColor = {1, 1, 0, 1};
    skin.Materials = {glow};
    skin.Bones = {&bone};
    SceneObject& plain = scene.CreateObject("plain");
    plain.SetPosition({0, 1.2f, 5});
    // The same mesh in a plain renderer has to ignore its bone weights and stand where its object
    // stands.
    plain.AddComponent<MeshRenderer>(mesh, glow);
    Draw();
    const glm::vec3 p = camera->WorldToScreenPoint({0, 1.2f, 5});
    EXPECT_TRUE(Yellow(Pixel(static_cast<int>(p.x), H - 1 - static_cast<int>(p.y))));
    const glm::vec3 left = camera->WorldToScreenPoint({-1.2f, 0, 5});
    EXPECT_TRUE(Yellow(Pixel(static_cast<int>(left.x), H - 1 - static_cast<int>(left.y))));
    // Only the bone moves; the body object stays at the origin. The old spot must turn black and
    // the mirrored one yellow.
    bone.SetPosition({1.2f, 0, 5});
    Draw();
    EXPECT_EQ(Pixel(static_cast<int>(left.x), H - 1 - static_cast<int>(left.y)), glm::ivec4(0, 0, 0, 255));
    const glm::vec3 right = camera->WorldToScreenPoint({1.2f, 0, 5});
    EXPECT_TRUE(Yellow(Pixel(static_cast<int>(right.x), H - 1 - static_cast<int>(right.y))));
}

// A skinned quad whose bind space lies 10 m ahead, so its draw sorts behind the plain quad's.
std::shared_ptr<Mesh> FarSkinnedQuad() {
    auto mesh = std::make_shared<Mesh>("far skinned quad");
    mesh->Vertices = {{-0.3f, -0.3f, 10}, {-0.3f, 0.3f, 10}, {0.3f, 0.3f, 10}, {0.3f, -0.3f, 10}};
    mesh->Uv.assign(4, glm::vec2(0.5f));
    mesh->Triangles = {0, 1, 2, 0, 2, 3};
    mesh->BoneWeights.assign(4, BoneWeight{{0, 0, 0, 0}, {1, 0, 0, 0}});
    // Cancels the 10 m of the vertices: z = 10 becomes 0 in bone space, so a bone at z = 5 shows
    // the quad at 5. The mesh's bounds, taken from the raw vertices, still lie around z = 10.
    mesh->BindPoses = {glm::translate(glm::mat4(1.0f), glm::vec3(0, 0, -10))};
    mesh->RecalculateBounds();
    return mesh;
}

// The first frame uploads a material's texture in the middle of the colour pass; that upload must not take the
// place of the bone matrices the skinned draws after it read.
TEST_F(SmallScene, SkinnedMeshShowsOnTheFirstFrameAfterATextureUpload) {
    auto texture = std::make_shared<Texture2D>("white", 2, 2);
    texture->SetPixels(std::vector<glm::u8vec4>(4, glm::u8vec4(255)));
    auto glow = Material::Lit("textured glow", {0, 0, 0, 1}, 0.0f, 0.0f);
    glow->MainTexture = texture;
    glow->EmissionEnabled = true;
    glow->EmissionColor = {1, 1, 0, 1};
    // Shares its textured material with the skinned body and sorts in front of it, so the upload
    // happens before the skinned draw.
    SceneObject& plain = Quad({0, 1.2f, 4}, glow, 0.5f);
    // Kept out of the shadow pass, so the colour pass is the first to draw this quad.
    plain.GetComponent<MeshRenderer>()->CastShadows = false;
    SceneObject& bone = scene.CreateObject("bone");
    bone.SetPosition({-1.2f, 0, 5});
    auto& skin = scene.CreateObject("body").AddComponent<SkinnedMeshRenderer>();
    skin.MeshData = FarSkinnedQuad();
    skin.Materials = {glow};
    skin.Bones = {&bone};
    Draw(); // once: no warm-up frame
    const glm::vec3 p = camera->WorldToScreenPoint({0, 1.2f, 4});
    EXPECT_TRUE(Yellow(Pixel(static_cast<int>(p.x), H - 1 - static_cast<int>(p.y))));
    const glm::vec3 left = camera->WorldToScreenPoint({-1.2f, 0, 5});
    EXPECT_TRUE(Yellow(Pixel(static_cast<int>(left.x), H - 1 - static_cast<int>(left.y))));
}

// Three unit quads side by side at x = -1, 0, 1 (z = 0), neighbours sharing their edge vertices; quad k is
// sub-mesh k unless apart, when each quad is its own mesh of one sub-mesh (the same triangles).
std::vector<std::shared_ptr<Mesh>> Strip(bool apart) {
    std::vector<std::shared_ptr<Mesh>> meshes;
    auto mesh = std::make_shared<Mesh>("strip");
    for (int k = 0; k < 3; ++k) {
        if (apart && k > 0) mesh = std::make_shared<Mesh>("strip part");
        // The left edges fall at -1.5, -0.5 and 0.5, which centres the quads on -1, 0 and 1.
        const float x0 = -1.5f + static_cast<float>(k), x1 = x0 + 1.0f;
        const auto base = static_cast<std::uint32_t>(mesh->Vertices.size());
        if (apart || k == 0) {
            mesh->Vertices.insert(mesh->Vertices.end(), {{x0, -0.5f, 0}, {x0, 0.5f, 0}});
        }
        mesh->Vertices.insert(mesh->Vertices.end(), {{x1, -0.5f, 0}, {x1, 0.5f, 0}});
        // A joined quad starts at the previous quad's right edge, two vertices back. For k = 1,
        // base is 4 and bl is 2, so the triangles are 2, 3, 5 and 2, 5, 4: vertices 2 and 3 are
        // shared, 4 and 5 are new.
        const std::uint32_t bl = apart || k == 0 ? base : base - 2;
        const std::uint32_t start = static_cast<std::uint32_t>(mesh->Triangles.size());
        mesh->Triangles.insert(mesh->Triangles.end(), {bl, bl + 1, bl + 3, bl, bl + 3, bl + 2});
        // Start and length count indices, not triangles, so the three sub-meshes begin at 0, 6 and
        // 12.
        if (!apart) mesh->SubMeshes.push_back({start, 6});
        // The joined mesh is completed once, after its last quad, because normals and bounds need
        // all of its triangles and vertices.
        if (apart || k == 2) {
            mesh->RecalculateNormals();
            mesh->RecalculateBounds();
            meshes.push_back(mesh);
        }
    }
    return meshes;
}

struct SlotScene : SmallScene {
    // Slot k colours quad k. The middle one is fully metallic and much smoother than its
    // neighbours, so values taken from the wrong slot would alter the shading as well as the hue.
    std::vector<std::shared_ptr<Material>> slots = {Material::Lit("red", {0.9f, 0.1f, 0.1f, 1}, 0.3f, 0.0f),
                                                    Material::Lit("green metal", {0.1f, 0.9f, 0.2f, 1}, 0.9f, 1.0f),
                                                    Material::Lit("blue", {0.1f, 0.2f, 0.9f, 1}, 0.1f, 0.0f)};
    // Quad k is centred on x = k - 1, so the strip must stand at (0, 0, 4) for this to read the
    // middle of it.
    glm::ivec4 QuadPixel(int k) {
        const glm::vec3 p = camera->WorldToScreenPoint({static_cast<float>(k - 1) * 1.0f, 0, 4});
        return Pixel(static_cast<int>(p.x), H - 1 - static_cast<int>(p.y));
    }
    // DrawCalls includes the shadow pass, so its share is taken off to leave the draws of the
    // colour pass.
    int ColourDraws() const { return renderer->Stats().DrawCalls - renderer->Stats().ShadowDrawCalls; }
};

bool Near(glm::ivec4 a, glm::ivec4 b, int tolerance) {
    return glm::all(glm::lessThanEqual(glm::abs(a - b), glm::ivec4(tolerance)));
}

// Flat-colour lit sub-meshes draw in one go, and look as they do drawn one by one: colour, smoothness and metallic
// per slot, across the seam vertices the slots share.
TEST_F(SlotScene, FlatColourSubMeshesDrawOnceAndLookAsDrawnApart) {
    SceneObject& together = scene.CreateObject("together");
    together.SetPosition({0, 0, 4});
    auto& renderer3 = together.AddComponent<MeshRenderer>();
    renderer3.MeshData = Strip(false)[0];
    renderer3.Materials = slots;
    Draw();
    EXPECT_EQ(ColourDraws(), 1);
    // Kept by value, since the next Draw overwrites the pixels they are read from.
    const glm::ivec4 joined[3] = {QuadPixel(0), QuadPixel(1), QuadPixel(2)};
    EXPECT_GT(joined[0].r, joined[0].g + 40);
    EXPECT_GT(joined[2].b, joined[2].r + 40);

    // Hidden, so that it neither covers the separate parts nor adds to their draw count.
    together.SetActive(false);
    const std::vector<std::shared_ptr<Mesh>> parts = Strip(true);
    for (int k = 0; k < 3; ++k) {
        SceneObject& part = scene.CreateObject("part");
        part.SetPosition({0, 0, 4});
        // The same triangles, each with its slot's material as its only one, so the picture should
        // agree to within one step per channel.
        part.AddComponent<MeshRenderer>(parts[k], slots[k]);
    }
    Draw();
    EXPECT_EQ(ColourDraws(), 3);
    for (int k = 0; k < 3; ++k)
        EXPECT_TRUE(Near(QuadPixel(k), joined[k], 1)) << "quad " << k;
}

// The slots' colours are read from the materials at every frame: a recoloured or replaced material shows at once,
// and a material one slotted draw cannot stand for (textured) splits the mesh into a draw per sub-mesh again.
TEST_F(SlotScene, SkinnedSlotsFollowTheirMaterials) {
    auto mesh = Strip(false)[0];
    mesh->BoneWeights.assign(mesh->Vertices.size(), BoneWeight{{0, 0, 0, 0}, {1, 0, 0, 0}});
    mesh->BindPoses = {glm::mat4(1.0f)};
    SceneObject& bone = scene.CreateObject("bone");
    bone.SetPosition({0, 0, 4});
    auto& skin = scene.CreateObject("figure").AddComponent<SkinnedMeshRenderer>();
    skin.MeshData = mesh;
    skin.Materials = slots;
    skin.Bones = {&bone};
    Draw();
    EXPECT_EQ(ColourDraws(), 1);
    const glm::ivec4 red = QuadPixel(0);
    EXPECT_GT(red.r, red.g + 40);

    // Changes the material object in place, while the next step puts a different object into the
    // slot. A renderer that kept either the colour or the pointer from an earlier frame would fail
    // one of the two.
    slots[0]->Color = {0.1f, 0.1f, 0.9f, 1};
    Draw();
    EXPECT_GT(QuadPixel(0).b, QuadPixel(0).r + 40);
    skin.Materials[0] = Material::Lit("yellow", {0.9f, 0.9f, 0.1f, 1}, 0.3f, 0.0f);
    Draw();
    EXPECT_GT(QuadPixel(0).g, QuadPixel(0).b + 40);

    auto texture = std::make_shared<Texture2D>("white", 1, 1);
    texture->SetPixels({glm::u8vec4(255)});
    // White leaves the slot's blue as it was, so only the number of draws should change. One
    // textured slot splits the whole mesh: three sub-meshes, three draws.
    skin.Materials[2]->MainTexture = texture;
    Draw();
    EXPECT_EQ(ColourDraws(), 3);
    EXPECT_GT(QuadPixel(0).g, QuadPixel(0).b + 40);
    EXPECT_GT(QuadPixel(2).b, QuadPixel(2).r + 40);
}

// A caster far beside every cascade is left out of the shadow pass; one in view casts, skinned or not.
TEST_F(SmallScene, CastersOutsideTheCascadesAreNotDrawnIntoThem) {
    // The fixture's constructor made the light without keeping it, so it is looked up among the
    // scene's roots.
    for (SceneObject* object : scene.Roots())
        if (auto* light = object->GetComponent<Light>()) light->Shadows = LightShadows::Soft;
    RenderSettings::Active().Quality.ShadowCascades = 2;
    auto lit = Material::Lit("grey", {0.5f, 0.5f, 0.5f, 1}, 0.3f, 0.0f);
    SceneObject& bone = scene.CreateObject("bone");
    bone.SetPosition({0, 0, 5});
    auto& skin = scene.CreateObject("figure").AddComponent<SkinnedMeshRenderer>();
    skin.MeshData = FarSkinnedQuad();
    skin.Materials = {lit};
    skin.Bones = {&bone};
    Draw();
    const int inView = renderer->Stats().ShadowDrawCalls;
    // At least one and not an exact number, because with two cascades the same caster may be drawn
    // into one or both.
    EXPECT_GE(inView, 1);
    // Same depth as the bone but 500 units to the side. The count must stay as it was, which shows
    // the quad adds no draw to any cascade.
    SceneObject& far = Quad({500, 0, 5}, lit);
    far.GetComponent<MeshRenderer>()->CastShadows = true;
    Draw();
    EXPECT_EQ(renderer->Stats().ShadowDrawCalls, inView);
    // Moves only the bone, not the object or its mesh bounds, so the skinned caster has to be
    // judged by where its bone puts it. With both casters far off nothing is left to draw.
    bone.SetPosition({-500, 0, 5});
    Draw();
    EXPECT_EQ(renderer->Stats().ShadowDrawCalls, 0);
}

TEST_F(SmallScene, LineLoopDrawsItsOutline) {
    SceneObject& ring = scene.CreateObject("ring");
    ring.SetPosition({0, 0, 5});
    ring.SetRotation(glm::angleAxis(glm::radians(-90.0f), glm::vec3(1, 0, 0))); // x-z circle turned to face us
    LineLoop& line = ring.AddComponent<LineLoop>();
    line.SetCircle(1.0f, 32);
    line.Width = 0.15f;
    line.StartColor = line.EndColor = {0, 1, 1, 1};
    Draw();
    // The circle has radius 1, so this point lies on the middle of the stroke, which is 0.15 wide.
    const glm::vec3 rim = camera->WorldToScreenPoint({1.0f, 0, 5});
    EXPECT_GT(Pixel(static_cast<int>(rim.x), H - 1 - static_cast<int>(rim.y)).g, 200);
    EXPECT_EQ(Pixel(W / 2, H / 2), glm::ivec4(0, 0, 0, 255)); // hollow
    EXPECT_EQ(renderer->Stats().DrawCalls, 1);
}

TEST_F(SmallScene, BrokenCustomShaderIsSkippedWithOneWarning) {
    auto broken = std::make_shared<Material>("broken", ShaderKind::Custom);
    broken->CustomShader = std::make_shared<Shader>("Shaders/Broken", "#version 300 es\nvoid main() { nope; }",
                                                    "#version 300 es\nvoid main() {}");
    Quad({0, 0, 5}, broken);
    // Has to be in place before the first Draw, where the warning is given. The second Draw would
    // add another if the failure were not remembered.
    Log::Capture capture;
    Draw();
    Draw();
    EXPECT_EQ(capture.Warnings().size(), 1u);
    // The mark is on the shader rather than the material, so it is seen by every material that
    // shares the shader.
    EXPECT_TRUE(broken->CustomShader->Unsupported);
    EXPECT_EQ(Pixel(W / 2, H / 2), glm::ivec4(0, 0, 0, 255));
}

TEST_F(SmallScene, OverlayRunsAfterTheSceneAtTheTargetSize) {
    int seenW = 0, seenH = 0;
    // Captures the two locals by reference, so no frame may be drawn once this test has returned.
    // Both start at 0, so an overlay that never ran would fail the size checks.
    renderer->SetOverlay([&](int w, int h) {
        seenW = w;
        seenH = h;
    });
    Draw();
    EXPECT_EQ(seenW, W);
    EXPECT_EQ(seenH, H);
    EXPECT_EQ(camera->PixelWidth(), W);
}

// The window's pixels (the default framebuffer), top row first like ReadPixels.
std::vector<std::uint8_t> WindowPixels(int w, int h) {
    std::vector<std::uint8_t> out(static_cast<std::size_t>(w) * h * 4);
    // Framebuffer 0 is the window. It stays bound for reading when this returns.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
    const std::size_t row = static_cast<std::size_t>(w) * 4;
    // GL hands over the bottom row first, so rows are swapped from the outside in: with 64 rows, 0
    // trades with 63 and the last pair is 31 and 32. The middle row of an odd height stays in
    // place.
    for (int y = 0; y < h / 2; ++y)
        std::swap_ranges(out.begin() + static_cast<std::ptrdiff_t>(y * row),
                         out.begin() + static_cast<std::ptrdiff_t>((y + 1) * row),
                         out.begin() + static_cast<std::ptrdiff_t>((h - 1 - y) * row));
    return out;
}

// Whether the test window's framebuffer has an alpha channel (a direct resolve needs the targets to match it).
bool WindowHasAlpha() {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    GLint bits = 0;
    // The default framebuffer has no colour attachment 0; GL_BACK is the name under which it is
    // asked.
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_BACK, GL_FRAMEBUFFER_ATTACHMENT_ALPHA_SIZE, &bits);
    return bits > 0;
}

constexpr int WindowSide = 64; // the shared test context's window

// A lit quad over an unlit one with an edge across the picture, so that the resolve's samples matter.
struct PresentScene : Testing::GlSceneFixture<WindowSide, WindowSide> {
    PresentScene() {
        SceneObject& light = scene.CreateObject("light");
        light.SetRotation(glm::angleAxis(glm::radians(10.0f), glm::vec3(1, 0, 0)));
        light.AddComponent<Light>().Intensity = 1.0f;
        SceneObject& back = Primitives::CreateQuad(scene, "back");
        back.SetPosition({0, 0, 6});
        // Large enough to reach the picture's corners, where a test below looks for its blue.
        back.SetLocalScale(12.0f);
        back.GetComponent<MeshRenderer>()->Materials[0] = Unlit({0.1f, 0.2f, 0.9f, 1});
        SceneObject& front = Primitives::CreateQuad(scene, "front");
        front.SetPosition({0.3f, 0.2f, 5});
        // Tilted, so its edges cut through pixels at an angle and those pixels mix samples of both
        // quads. Upright edges could hide a difference between two ways of resolving.
        front.SetRotation(glm::angleAxis(glm::radians(30.0f), glm::vec3(0, 0, 1)));
        front.GetComponent<MeshRenderer>()->Materials[0] = Material::Lit("lit", {1, 0.8f, 0.2f, 1}, 0.5f, 0);
    }
    // Builds a new renderer in place of the fixture's, so it must come before the first
    // DrawAndPresent of a test.
    void Use(bool opaqueTargets) {
        GlRenderer::Options options;
        options.OpaqueTargets = opaqueTargets;
        options.ResolveOnPresent = true;
        renderer = std::make_unique<GlRenderer>(options);
    }
    // Draws, presents onto the window at the given size and reads the renderer's own picture back.
    void DrawAndPresent(int windowW, int windowH, int w = WindowSide, int h = WindowSide) {
        renderer->Render(scene, *camera, w, h);
        // Presented before the read-back, so that the present is what meets the freshly drawn,
        // still multisampled frame.
        renderer->PresentToWindow(windowW, windowH);
        renderer->ReadPixels(pixels);
    }
};

TEST_F(PresentScene, ResolvedStraightOntoAMatchingWindowTheWindowShowsThePicture) {
    // A window without alpha gets opaque targets and one with alpha gets targets that have it, so
    // the formats match whatever window the test machine gives.
    Use(!WindowHasAlpha());
    Log::Capture log;
    // The second frame follows a read-back, which must not push the renderer off the direct path.
    for (int frame = 0; frame < 2; ++frame) {
        DrawAndPresent(WindowSide, WindowSide);
        ASSERT_GT(renderer->MsaaSamples(), 1) << "a direct resolve is a multisampled frame's";
        EXPECT_TRUE(renderer->PresentedDirectly());
        // The picture read back afterwards is the frame the window shows, resolved for the read-back.
        const std::vector<std::uint8_t> window = WindowPixels(WindowSide, WindowSide);
        ASSERT_EQ(window.size(), pixels.size());
        // Counts colour channels only and leaves alpha out, since the window may not store any.
        // Not even one step of difference is allowed.
        int differing = 0;
        for (std::size_t i = 0; i < pixels.size(); i += 4)
            for (int c = 0; c < 3; ++c)
                differing += window[i + c] != pixels[i + c];
        EXPECT_EQ(differing, 0);
        // Not an empty frame: the lit quad in the middle over the blue one.
        const glm::ivec4 middle = Pixel(WindowSide / 2 + 4, WindowSide / 2 - 4), corner = Pixel(2, 2);
        EXPECT_GT(middle.r, middle.b + 40);
        EXPECT_GT(corner.b, corner.r + 100);
        EXPECT_EQ(pixels[3], 255) << "opaque alpha";
    }
    EXPECT_TRUE(log.Warnings().empty());
}

TEST_F(PresentScene, AWindowOfAnotherFormatIsPresentedThroughACopyAfterOneWarning) {
    // The same question as in the test above without the negation, so the targets differ from the
    // window on any machine.
    Use(WindowHasAlpha()); // the other format
    Log::Capture log;
    std::vector<std::uint8_t> first;
    for (int frame = 0; frame < 3; ++frame) {
        DrawAndPresent(WindowSide, WindowSide);
        // GLES 3.0 refuses a multisampled blit between different formats.
        EXPECT_FALSE(renderer->PresentedDirectly());
        EXPECT_EQ(WindowPixels(WindowSide, WindowSide), pixels);
        if (frame == 0) first = pixels;
    }
    EXPECT_EQ(pixels, first);
    int warnings = 0;
    // Picks the warning out by its wording, so that unrelated warnings do not upset the count.
    // Three frames were presented, and only one of them may have given it.
    for (const std::string& line : log.Warnings())
        if (line.find("resolved onto the window") != std::string::npos) ++warnings;
    EXPECT_EQ(warnings, 1);
}

TEST_F(PresentScene, AFrameOfAnotherSizeIsResolvedAndScaledOntoTheWindow) {
    Use(!WindowHasAlpha());
    // A 32 by 32 picture on a 64 by 64 window: the sizes differ, so the direct path is out even
    // though the formats match.
    DrawAndPresent(WindowSide, WindowSide, WindowSide / 2, WindowSide / 2);
    EXPECT_FALSE(renderer->PresentedDirectly());
    const std::vector<std::uint8_t> window = WindowPixels(WindowSide, WindowSide);
    // The window's centre shows the picture's centre, twice as big.
    for (const auto& [x, y] : {std::pair{WindowSide / 2 + 8, WindowSide / 2 - 8}, std::pair{4, 4}}) {
        const std::size_t at = (static_cast<std::size_t>(y) * WindowSide + x) * 4;
        const glm::ivec4 shown(window[at], window[at + 1], window[at + 2], 255);
        // Each window pixel is compared with the one at half its coordinates: (40, 24) at byte
        // 6,304 of the window against (20, 12) at byte 1,616 of the picture.
        const std::size_t from = (static_cast<std::size_t>(y / 2) * (WindowSide / 2) + x / 2) * 4;
        const glm::ivec4 drawn(pixels[from], pixels[from + 1], pixels[from + 2], 255);
        const glm::ivec4 off = glm::abs(shown - drawn);
        // Scaling up may blend neighbouring pixels, so the colours need only be close.
        EXPECT_LE(std::max({off.r, off.g, off.b}), 24) << x << "," << y;
    }
}

TEST_F(PresentScene, WithoutTheDirectResolveThePictureIsTheSame) {
    Use(!WindowHasAlpha());
    DrawAndPresent(WindowSide, WindowSide);
    // A copy, because the second DrawAndPresent reads its picture into the same vector.
    const std::vector<std::uint8_t> direct = pixels;
    // Default options, so this renderer's target format may differ from the first one's. For that
    // reason the loop below compares colour and skips alpha.
    renderer = std::make_unique<GlRenderer>();
    DrawAndPresent(WindowSide, WindowSide);
    EXPECT_FALSE(renderer->PresentedDirectly());
    ASSERT_EQ(direct.size(), pixels.size());
    for (std::size_t i = 0; i < pixels.size(); i += 4)
        for (int c = 0; c < 3; ++c)
            ASSERT_EQ(direct[i + c], pixels[i + c]) << "pixel " << i / 4;
    EXPECT_EQ(WindowPixels(WindowSide, WindowSide), pixels);
}

} // namespace
