#include "arena/ArenaView.h"

#include "arena/PortraitFocusFraming.h"
#include "common/Math.h"
#include "platform/device/Log.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderSettings.h"
#include "platform/scene/Scene.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <utility>
#include <vector>

using namespace Dodgeball;

namespace {

// Children are found by exact name: batch names contain " / ", which Find would read as a path.
SceneObject* ChildNamed(const SceneObject& parent, const std::string& name) {
    // Looks at direct children only and returns the first match, so the name must be the full
    // batch name, material part included.
    for (SceneObject* child : parent.Children())
        if (child->Name() == name) return child;
    // A missing child gives null; callers assert on the result before they use it.
    return nullptr;
}

// The work is in the constructor so that a fixture can inherit it and have the asset root set
// before its own members exist. The path is joined by string literal concatenation, so
// DODGEBALL_SOURCE_DIR has to be a quoted literal.
struct UseSourceAssets {
    UseSourceAssets() { Shader::SetAssetRoot(DODGEBALL_SOURCE_DIR "/assets"); }
};

// Materials are shared by colour after rounding each channel to 8 bits. Comparing the returned
// pointers shows whether two colours fell on the same key, and the name shows the rounded red,
// green and blue in hex.
TEST(ArenaViewMaterial, KeysNamesAndSharing) {
    auto navy = ArenaView::Material(ArenaView::Navy);
    EXPECT_EQ(navy->Name, "Arena 16233B");
    EXPECT_FLOAT_EQ(navy->Smoothness, 0.27f);
    EXPECT_FLOAT_EQ(navy->Metallic, 0.0f);
    // Less than half an 8-bit step apart: same material; a whole step: another one.
    EXPECT_EQ(ArenaView::Material(ArenaView::Navy + glm::vec4(0.4f / 255, -0.4f / 255, 0, 0)), navy);
    // One whole step in red moves 0x16 to 0x17, which is a new key and therefore a new material.
    EXPECT_NE(ArenaView::Material(ArenaView::Navy + glm::vec4(1.0f / 255, 0, 0, 0)), navy);
    EXPECT_EQ(ArenaView::Material(ArenaView::Coral)->Name, "Arena F35B41");
    // 10, 17 and 32 are 0A, 11 and 20 in hex; the leading zero must stay so that each name has six
    // digits.
    EXPECT_EQ(ArenaView::Material({10 / 255.0f, 17 / 255.0f, 32 / 255.0f, 1})->Name, "Arena 0A1120");
    // Out-of-range channels clamp.
    EXPECT_EQ(ArenaView::MaterialKey({2.0f, -1.0f, 0.5f, 1.0f}), 0xFF0080FFu);
    // Quantisation rounds halves to even: 0.5 * 255 = 127.5 -> 128, 2.5 / 255 * 255 -> 2.
    EXPECT_EQ(ArenaView::MaterialKey({2.5f / 255, 0, 0, 1}) >> 24, 2u);
}

// Walks all places of the side and far stands and compares each variation with its closed formula.
// An aisle place gives -1 but still uses up its index, so the seats behind it keep their numbers.
TEST(ArenaViewCrowd, VariationsFollowThePlaces) {
    int left = 0, right = 0, far = 0;
    std::set<int> leftVariations;
    for (int r = 0; r < 4; ++r)
        for (int j = 0; j <= 30; ++j) {
            // The side is passed as -1 for left and 1 for right; both use the same place and row
            // arithmetic from different bases, 57 and 151.
            const int l = ArenaView::SideSeatVariation(-1, r, j), rr = ArenaView::SideSeatVariation(1, r, j);
            if (j == 15 || j == 16) {
                EXPECT_EQ(l, -1);
                EXPECT_EQ(rr, -1);
                continue;
            }
            // The row stride of 37 is larger than the 31 places in a row, so no two seats on one
            // side share a variation.
            ASSERT_EQ(l, 57 + j + 37 * r);
            ASSERT_EQ(rr, 151 + j + 37 * r);
            ++left;
            ++right;
            leftVariations.insert(l);
        }
    for (int r = 0; r < 5; ++r)
        for (int j = 0; j <= 27; ++j) {
            const int v = ArenaView::FarSeatVariation(r, j);
            if (j == 13 || j == 14) {
                EXPECT_EQ(v, -1);
                continue;
            }
            // Here the stride is 31 for 28 places, again wide enough to keep the rows apart.
            EXPECT_EQ(v, 300 + 31 * r + j);
            ++far;
        }
    // Each side has 4 rows of 31 places less 2 for the aisle: 4 * 29 = 116. The far stand has 5 *
    // (28 - 2) = 130.
    EXPECT_EQ(left, 116);
    EXPECT_EQ(right, 116);
    EXPECT_EQ(far, 130);
    EXPECT_EQ(*leftVariations.begin(), 57);
    // The last seat is row 3, place 30: 57 + 30 + 37 * 3 = 198.
    EXPECT_EQ(*leftVariations.rbegin(), 198);
    // The place after the aisle still counts the aisle places.
    EXPECT_EQ(ArenaView::SideSeatVariation(1, 0, 17), 168);
}

// A look has to be a pure function of the variation, because the triangle count further down calls
// LookFor again and expects the answer that Build used.
TEST(ArenaViewCrowd, LookDependsOnlyOnTheVariation) {
    const auto a = ArenaView::LookFor(210), b = ArenaView::LookFor(210);
    EXPECT_EQ(a.Shirt, b.Shirt);
    EXPECT_EQ(a.Size, b.Size);
    EXPECT_TRUE(a.Bun);
    EXPECT_TRUE(a.CheeringArm);
    EXPECT_EQ(a.Shirt, ArenaView::CrowdShirts[0]);
    EXPECT_EQ(a.Skin, ArenaView::CrowdSkins[2]);
    EXPECT_EQ(a.Hair, ArenaView::CrowdHairs[1]); // 210 / 3 = 70, 70 mod 3 = 1
    // The long decimals are the expected fractions for variation 210. The size comes to about
    // 1.076, and the shift below to about -0.019, because a fraction under one half moves the
    // figure the negative way.
    EXPECT_FLOAT_EQ(a.Size, 0.93f + 0.16f * 0.9103524684906006f);
    EXPECT_FLOAT_EQ(a.Shift, (0.11324644833803177f - 0.5f) * 0.05f);
    // The neighbouring variation has neither bun nor raised arm, so those two flags are not simply
    // always on.
    const auto c = ArenaView::LookFor(211);
    EXPECT_FALSE(c.Bun);
    EXPECT_FALSE(c.CheeringArm);
}

// The function names tell where a spectator looks, not where local +z ends up. FacingMinusX
// therefore turns local +z onto +x.
TEST(ArenaViewRotations, FacingsTurnLocalZOntoTheSides) {
    const glm::vec3 right = ArenaView::FacingMinusX() * glm::vec3(0, 0, 1);
    const glm::vec3 left = ArenaView::FacingPlusX() * glm::vec3(0, 0, 1);
    EXPECT_NEAR(right.x, 1.0f, 1e-6f);
    EXPECT_NEAR(left.x, -1.0f, 1e-6f);
    // Spectators face local -z: toward the court on both sides.
    EXPECT_LT((ArenaView::FacingMinusX() * glm::vec3(0, 0, -1)).x, 0.0f);
}

// Base classes are constructed before members, so the asset root points at the source tree before
// the scene is made.
struct ArenaBuild : ::testing::Test, UseSourceAssets {
    Scene scene;
};

// The children's names and triangles of a built arena, in order.
std::vector<std::pair<std::string, std::size_t>> Contents(const SceneObject& root) {
    std::vector<std::pair<std::string, std::size_t>> out;
    for (SceneObject* child : root.Children()) {
        const auto* r = child->GetComponent<MeshRenderer>();
        out.emplace_back(child->Name(), r && r->MeshData ? r->MeshData->TriangleCount() : 0);
    }
    return out;
}

TEST_F(ArenaBuild, TheCrowdCanBeSeatedAfterTheRestAndMakesTheSameArena) {
    EXPECT_FALSE(ArenaView::AddCrowd(scene)); // no arena yet
    SceneObject& root = ArenaView::Build(scene, false);
    EXPECT_EQ(root.Find(ArenaView::CrowdName), nullptr);
    EXPECT_EQ(&ArenaView::Build(scene), &root); // a later full build finds this arena and adds nothing
    EXPECT_EQ(root.Find(ArenaView::CrowdName), nullptr);
    EXPECT_TRUE(ArenaView::AddCrowd(scene));
    EXPECT_FALSE(ArenaView::AddCrowd(scene)); // seated once
    Scene whole;
    EXPECT_EQ(Contents(root), Contents(ArenaView::Build(whole)));
}

TEST_F(ArenaBuild, BuildsOnceWithTheNamedBatchesAndLights) {
    SceneObject& root = ArenaView::Build(scene);
    EXPECT_EQ(root.Name(), "Velmarsh");
    EXPECT_EQ(&ArenaView::Build(scene), &root);
    EXPECT_EQ(scene.Roots().size(), 1u);

    std::set<std::string> prefixes;
    std::size_t crowdTriangles = 0;
    for (SceneObject* child : root.Children()) {
        const std::string& name = child->Name();
        const auto slash = name.find(" / ");
        if (slash != std::string::npos) prefixes.insert(name.substr(0, slash));
        if (name == ArenaView::CrowdName) {
            auto* r = child->GetComponent<MeshRenderer>();
            ASSERT_NE(r, nullptr);
            EXPECT_FALSE(r->CastShadows);
            // The full detail of every section is the first range.
            ASSERT_EQ(r->MeshData->SubMeshes.size(), 1u);
            crowdTriangles += r->MeshData->SubMeshes[0].IndexCount / 3;
        }
        if (name.rfind("Dimensional stadium structure", 0) == 0) {
            EXPECT_TRUE(child->GetComponent<MeshRenderer>()->CastShadows);
        }
    }
    EXPECT_EQ(prefixes, (std::set<std::string>{"Court and inlaid markings", "Dimensional stadium structure",
                                               "Warm aisle light falloff"}));
    EXPECT_NE(root.Find(ArenaView::CrowdName), nullptr);
    // 362 spectators and seats: a spectator without bun is 4 ellipsoid-free parts... count exactly per piece:
    // seat 3 cubes; spectator torso + lap + 2 shoes + 2 eyes (6 boxes, 12 triangles each), 3 or 4 ellipsoids
    // plus 2 fists (80 each), neck + 6 arm + 4 leg segments (11 cylinders, 32 each).
    std::size_t expected = 0;
    auto spectator = [&](int v) { expected += 3 * 12 + 6 * 12 + (ArenaView::LookFor(v).Bun ? 6 : 5) * 80 + 11 * 32; };
    for (int side : {-1, 1})
        for (int r = 0; r < 4; ++r)
            for (int j = 0; j <= 30; ++j)
                if (int v = ArenaView::SideSeatVariation(side, r, j); v >= 0) spectator(v);
    for (int r = 0; r < 5; ++r)
        for (int j = 0; j <= 27; ++j)
            if (int v = ArenaView::FarSeatVariation(r, j); v >= 0) spectator(v);
    EXPECT_EQ(crowdTriangles, expected);

    SceneObject* key = root.Find("Warm soft stadium key");
    ASSERT_NE(key, nullptr);
    const glm::vec3 dir = key->GetComponent<Light>()->Direction();
    EXPECT_NEAR(dir.x, -0.3546f, 1e-3f);
    EXPECT_NEAR(dir.y, -0.7431f, 1e-3f);
    EXPECT_NEAR(dir.z, 0.5675f, 1e-3f);
    EXPECT_EQ(key->GetComponent<Light>()->Shadows, LightShadows::Soft);
    const glm::vec3 fill = root.Find("Cool open-side stadium fill")->GetComponent<Light>()->Direction();
    EXPECT_NEAR(fill.x, 0.4548f, 1e-3f);
    EXPECT_NEAR(fill.z, -0.7568f, 1e-3f);
    EXPECT_EQ(RenderSettings::Active().Quality.ShadowCascades, 2);
    EXPECT_FLOAT_EQ(RenderSettings::Active().ReflectionIntensity, 0.5f);
    EXPECT_EQ(RenderSettings::Active().Reflection->Name, "Soft indoor arena reflection");
}

// Every section of the crowd at every level: the same places (the same outline, within a few centimetres) in the
// same colours, each coarser level with fewer triangles.
TEST_F(ArenaBuild, CrowdLevelsKeepEveryPlaceAndColour) {
    SceneObject& root = ArenaView::Build(scene);
    SceneObject* crowd = root.Find(ArenaView::CrowdName);
    ASSERT_NE(crowd, nullptr);
    const Mesh& mesh = *crowd->GetComponent<MeshRenderer>()->MeshData;
    ASSERT_EQ(mesh.DetailParts.size(), static_cast<std::size_t>(ArenaView::CrowdSections));
    ASSERT_EQ(mesh.Colors.size(), mesh.Vertices.size());
    for (const Mesh::DetailPart& part : mesh.DetailParts) {
        std::set<std::uint32_t> colours[Mesh::MaxDetailLevels];
        glm::vec3 low[Mesh::MaxDetailLevels], high[Mesh::MaxDetailLevels];
        for (int level = 0; level < Mesh::MaxDetailLevels; ++level) {
            const Mesh::SubMesh& range = part.Levels[level];
            ASSERT_GT(range.IndexCount, 0u);
            if (level > 0) {
                EXPECT_LT(range.IndexCount, part.Levels[level - 1].IndexCount);
            }
            low[level] = glm::vec3(1e9f);
            high[level] = glm::vec3(-1e9f);
            for (std::uint32_t i = range.IndexStart; i < range.IndexStart + range.IndexCount; ++i) {
                const std::uint32_t v = mesh.Triangles[i];
                colours[level].insert(ArenaView::MaterialKey(mesh.Colors[v]));
                low[level] = glm::min(low[level], mesh.Vertices[v]);
                high[level] = glm::max(high[level], mesh.Vertices[v]);
            }
            EXPECT_EQ(colours[level], colours[0]) << "level " << level;
            for (int axis = 0; axis < 3; ++axis) {
                EXPECT_NEAR(low[level][axis], low[0][axis], 0.03f) << "level " << level;
                EXPECT_NEAR(high[level][axis], high[0][axis], 0.03f) << "level " << level;
            }
        }
        // The part's sphere and box hold its full detail.
        EXPECT_LE(glm::length((high[0] - low[0]) * 0.5f), part.Radius + 1e-4f);
        for (int axis = 0; axis < 3; ++axis) {
            EXPECT_LE(high[0][axis], part.Center[axis] + part.Extents[axis] + 1e-4f);
            EXPECT_GE(low[0][axis], part.Center[axis] - part.Extents[axis] - 1e-4f);
        }
    }
}

// The crowd lets its CPU copy go once the GPU holds it; a GPU context made anew gets exactly the same data back.
TEST_F(ArenaBuild, TheCrowdIsMadeAgainExactlyAfterItsCopyIsDropped) {
    SceneObject& root = ArenaView::Build(scene);
    const Mesh& mesh = *root.Find(ArenaView::CrowdName)->GetComponent<MeshRenderer>()->MeshData;
    ASSERT_TRUE(mesh.DropPendingUpload());
    const Mesh built = mesh;
    mesh.DropAfterUpload(); // as the back end does after the upload
    EXPECT_TRUE(mesh.Vertices.empty());
    EXPECT_EQ(mesh.TriangleCount(), built.TriangleCount());
    EXPECT_EQ(mesh.DetailParts.size(), built.DetailParts.size());
    ASSERT_TRUE(mesh.RegenerateData());
    EXPECT_EQ(mesh.Vertices, built.Vertices);
    EXPECT_EQ(mesh.Normals, built.Normals);
    EXPECT_EQ(mesh.Colors, built.Colors);
    EXPECT_EQ(mesh.Extra0, built.Extra0);
    EXPECT_EQ(mesh.Triangles, built.Triangles);
    mesh.DropDataAgain();
    EXPECT_TRUE(mesh.Triangles.empty());
}

// Measures the ivory court batch as a whole. Since one mesh holds all ivory markings, its bounds
// are set by the outermost lines.
TEST_F(ArenaBuild, CourtLinesSitWhereTheCourtFrameSays) {
    SceneObject& root = ArenaView::Build(scene);
    SceneObject* ivory = ChildNamed(root, "Court and inlaid markings / " + ArenaView::Material(ArenaView::Ivory)->Name);
    ASSERT_NE(ivory, nullptr);
    const Bounds b = ivory->GetComponent<MeshRenderer>()->MeshData->GetBounds();
    // Outer edges of the side and end lines: x = +-4.5, z = +-9.
    EXPECT_NEAR(b.Max().x, 4.5f, 1e-4f);
    EXPECT_NEAR(b.Min().x, -4.5f, 1e-4f);
    // Half of 18.05 is 9.025, so the side lines reach 0.025 past the end lines at 9 and the bounds
    // follow them.
    EXPECT_NEAR(b.Max().z, 9.025f, 1e-4f); // the side lines run 18.05 m
    EXPECT_NEAR(b.Min().z, -9.025f, 1e-4f);
}

// At the switch of ends the whole arena turns half a turn with its root, lights included, and turns back for a new
// match; the meshes themselves are untouched.
TEST_F(ArenaBuild, FacingEndsTurnsTheWholeArenaAboutTheVerticalAxis) {
    Scene empty;
    ArenaView::FaceEnds(empty, true); // nothing built yet: nothing to turn
    SceneObject& root = ArenaView::Build(scene);
    SceneObject* key = root.Find("Warm soft stadium key");
    ASSERT_NE(key, nullptr);
    const glm::vec3 light = key->Forward();
    const Bounds court = ChildNamed(root, "Court and inlaid markings / " + ArenaView::Material(ArenaView::Ivory)->Name)
                             ->GetComponent<MeshRenderer>()
                             ->MeshData->GetBounds();
    ArenaView::FaceEnds(scene, true);
    const glm::vec3 turned = key->Forward();
    EXPECT_NEAR(turned.x, -light.x, 1e-5f);
    EXPECT_NEAR(turned.y, light.y, 1e-5f);
    EXPECT_NEAR(turned.z, -light.z, 1e-5f);
    // A point of the near (Blue) end of the first half now lies at the other end.
    const glm::vec3 nearCorner = root.TransformPoint({4.5f, 0.0f, -9.0f});
    EXPECT_NEAR(nearCorner.x, -4.5f, 1e-4f);
    EXPECT_NEAR(nearCorner.z, 9.0f, 1e-4f);
    EXPECT_EQ(ChildNamed(root, "Court and inlaid markings / " + ArenaView::Material(ArenaView::Ivory)->Name)
                  ->GetComponent<MeshRenderer>()
                  ->MeshData->GetBounds()
                  .Max(),
              court.Max());
    ArenaView::FaceEnds(scene, false);
    EXPECT_NEAR(glm::distance(key->Forward(), light), 0.0f, 1e-5f);
}

// Builds the arena twice, first with an asset root that has no shaders and then with the real one,
// and compares the two trees.
TEST(ArenaBuildWithoutPools, MissingPoolShaderSkipsPoolsWithOneWarning) {
    const std::filesystem::path empty = std::filesystem::temp_directory_path() / "dodgeball-no-assets";
    std::filesystem::create_directories(empty);
    Shader::SetAssetRoot(empty.string());
    // The pool is remembered between calls, so it has to be forgotten whenever the asset root
    // changes; otherwise an earlier result would answer for the new root.
    ArenaArt::ResetLightPoolForTests();
    std::vector<std::string> warnings;
    std::size_t children = 0;
    bool hasPools = true;
    {
        Log::Capture capture;
        Scene scene;
        SceneObject& root = ArenaView::Build(scene);
        EXPECT_EQ(ArenaArt::LightPool(), nullptr); // stays absent, no second warning
        // The warnings are copied out because the capture ends with this block.
        warnings = capture.Warnings();
        hasPools = false;
        for (SceneObject* child : root.Children()) {
            if (child->Name().rfind("Warm aisle light falloff", 0) == 0) hasPools = true;
            ++children;
        }
    }
    EXPECT_FALSE(hasPools);
    // Must stop the test on a mismatch, since the next line reads the first element.
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("Shaders/ArenaAdditivePool"), std::string::npos);

    // With the shader back, the same build has the pools and nothing else changes.
    Shader::SetAssetRoot(DODGEBALL_SOURCE_DIR "/assets");
    // Forget the remembered absence, or the second build would find no pools either.
    ArenaArt::ResetLightPoolForTests();
    Scene scene;
    SceneObject& root = ArenaView::Build(scene);
    ASSERT_NE(ArenaArt::LightPool(), nullptr);
    EXPECT_NE(ChildNamed(root, "Warm aisle light falloff / Additive warm aisle light pools"), nullptr);
    // All pools share one batch, so they add exactly one child.
    EXPECT_EQ(root.ChildCount(), children + 1);
}

// --- Camera framing ---------------------------------------------------------------------------------------------

struct CameraFixture : ::testing::Test {
    Scene scene;
    // The camera is created from scene while the fixture is being constructed, so scene has to
    // stay declared above it.
    Camera& camera = ArenaView::CreateCamera(scene);
    CameraFixture() { camera.SetPixelSize(720, 1280); }
};

// Pins the numbers of the default framing. From the target, 20 units back at 48 degrees gives a
// camera at about (0, 14.90, -16.36).
TEST_F(CameraFixture, ReferenceFraming) {
    EXPECT_EQ(camera.Owner().Name(), "Portrait Rear Camera");
    EXPECT_TRUE(camera.IsMain);
    EXPECT_EQ(Camera::FindMain(scene), &camera);
    EXPECT_FLOAT_EQ(camera.NearClip, 0.1f);
    EXPECT_FLOAT_EQ(camera.FarClip, 110.0f);
    EXPECT_FLOAT_EQ(camera.FieldOfView, 47.97618f);
    const glm::vec3 target(0, 0.035f, -2.97595f);
    EXPECT_NEAR(glm::distance(camera.Position(), target), 20.0f, 1e-4f);
    // Pitched 48 degrees down, looking along +z.
    EXPECT_NEAR(std::asin(-camera.Forward().y) * Math::Rad2Deg, 48.0f, 1e-3f);
    // The pitch alone would also fit a camera looking toward -z, so the heading is checked
    // separately.
    EXPECT_GT(camera.Forward().z, 0.0f);
    // A right vector along +x rules out both roll and sideways turn.
    EXPECT_NEAR(camera.Right().x, 1.0f, 1e-6f);
    // Half-width tangent at 9:16.
    EXPECT_NEAR(std::tan(camera.FieldOfView * Math::Deg2Rad / 2) * 0.5625f,
                PortraitFocusFraming::ReferenceHorizontalTangent, 1e-6f);
}

TEST_F(CameraFixture, ProjectsKnownCourtPoints) {
    const glm::vec3 centre = camera.WorldToViewportPoint({0, 0.035f, -2.97595f});
    EXPECT_NEAR(centre.x, 0.5f, 1e-5f);
    EXPECT_NEAR(centre.y, 0.5f, 1e-5f);
    // The third component is the depth in world units, not a value scaled to 0..1.
    EXPECT_NEAR(centre.z, 20.0f, 1e-4f);
    // Not mirrored: +x is on the right; the far end line is above the near one.
    const glm::vec3 right = camera.WorldToScreenPoint({4.5f, 0, -2.97595f});
    const glm::vec3 left = camera.WorldToScreenPoint({-4.5f, 0, -2.97595f});
    EXPECT_GT(right.x, 360.0f);
    EXPECT_NEAR(right.x - 360.0f, 360.0f - left.x, 1e-2f);
    EXPECT_GT(camera.WorldToScreenPoint({0, 0, 9}).y, camera.WorldToScreenPoint({0, 0, -9}).y);
    // The side lines at the target depth lie inside the picture: the framing shows the whole width.
    EXPECT_GT(left.x, 0.0f);
    // At depth 20 half the picture is about 20 * 0.2503 = 5.0 wide, so x = 4.5 lands near pixel
    // 683 of 720.
    EXPECT_LT(right.x, 720.0f);
    // Through the centre of the picture, the ray hits the target point.
    const Ray ray = camera.ScreenPointToRay({360, 640});
    // Solves for the ray parameter at the height of the target. The camera looks down, so the
    // divisor is not zero.
    const float t = (0.035f - ray.Origin.y) / ray.Direction.y;
    const glm::vec3 hit = ray.GetPoint(t);
    EXPECT_NEAR(hit.x, 0.0f, 1e-3f);
    EXPECT_NEAR(hit.z, -2.97595f, 1e-3f);
    // A ray through any pixel comes back to that pixel.
    const Ray corner = camera.ScreenPointToRay({100, 1000});
    // The distance 12 is arbitrary: every point ahead on one ray projects to the same pixel.
    const glm::vec3 back = camera.WorldToScreenPoint(corner.GetPoint(12.0f));
    EXPECT_NEAR(back.x, 100.0f, 1e-2f);
    EXPECT_NEAR(back.y, 1000.0f, 1e-2f);
}

TEST_F(CameraFixture, AdjustRestoresTheFieldOfViewWithoutMoving) {
    const glm::vec3 before = camera.Position();
    camera.FieldOfView = 60.0f;
    PortraitFocusFraming::Adjust(&camera, nullptr, 47.97618f, 0.0f);
    EXPECT_FLOAT_EQ(camera.FieldOfView, 47.97618f);
    EXPECT_EQ(camera.Position(), before);
    PortraitFocusFraming::Adjust(nullptr, nullptr, 0, 0); // absent camera: nothing
    EXPECT_FLOAT_EQ(PortraitFocusFraming::FieldOfViewForAspect(0.5625f), 47.97618f);
    EXPECT_FLOAT_EQ(PortraitFocusFraming::FieldOfViewForAspect(2.0f), 47.97618f);
    EXPECT_FLOAT_EQ(PortraitFocusFraming::FieldOfViewForAspect(std::nanf("")), 47.97618f);
}

// Taller than 9:16 the view widens to keep the 9:16 width: both side lines of Blue's half stay on screen from the
// centre line down to the attack line, and at 9:16 nothing changes.
TEST_F(CameraFixture, TallPhonesKeepTheWidthOfTheNearHalf) {
    struct Case {
        int Width, Height;
    };
    for (const Case c : {Case{720, 1280}, Case{720, 1520}, Case{720, 1600}, Case{1080, 2400}, Case{360, 800}}) {
        SCOPED_TRACE(std::to_string(c.Width) + "x" + std::to_string(c.Height));
        camera.SetPixelSize(c.Width, c.Height);
        PortraitFocusFraming::Adjust(&camera, nullptr, 0, 0);
        const float aspect = static_cast<float>(c.Width) / static_cast<float>(c.Height);
        EXPECT_NEAR(std::tan(camera.FieldOfView * Math::Deg2Rad / 2) * aspect,
                    PortraitFocusFraming::ReferenceHorizontalTangent, 1e-6f);
        for (const float x : {-4.5f, 4.5f})
            for (const float z : {0.0f, -1.5f, -3.0f}) {
                const glm::vec3 p = camera.WorldToViewportPoint({x, 0, z});
                EXPECT_TRUE(p.x >= 0 && p.x <= 1 && p.y >= 0 && p.y <= 1) << x << "," << z << " at " << p.x;
            }
    }
    camera.SetPixelSize(720, 1280);
    PortraitFocusFraming::Adjust(&camera, nullptr, 0, 0);
    EXPECT_FLOAT_EQ(camera.FieldOfView, 47.97618f);
}

// Uses the reference pitch, distance and target but a guard half-width of 4.5, so the position
// must agree while the field of view becomes narrower.
TEST_F(CameraFixture, ConfigureFixedWithReferenceValuesMatchesTheReferencePosition) {
    const glm::vec3 reference = camera.Position();
    PortraitFocusFraming::ConfigureFixed(&camera, 48, 20, -2.97595f, 0.0f, 4.5f, 0.0f, -2.97595f);
    EXPECT_NEAR(glm::distance(camera.Position(), reference), 0.0f, 1e-3f);
    // Guard point at the target (depth 20): the field of view puts x = +-4.5 exactly on the picture edges.
    const glm::vec3 edge = camera.WorldToViewportPoint({4.5f, 0.0f, -2.97595f});
    // Half-width 4.5 at depth 20 is a tangent of 0.225; divided by 0.5625 that is 0.4, or about
    // 43.6 degrees of vertical view.
    EXPECT_NEAR(edge.x, 1.0f, 2e-3f);
    // Moving the camera back with FrameCamera restores the reference.
    ArenaView::FrameCamera(&camera);
    // The angle was about 43.6 degrees before this call, so FrameCamera has to write the lens and
    // not just the position.
    EXPECT_FLOAT_EQ(camera.FieldOfView, 47.97618f);
}

} // namespace
