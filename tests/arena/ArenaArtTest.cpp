/*
 * Pins down the arena's procedural art: the hash behind its noise, the textures, the shared
 * materials and meshes, and the batch that merges primitives by material. The maple reference
 * calls the same Hash as it recomputes texels, so the fixed hash values are what catch a change in
 * the noise itself. Mesh checks run one test body over a table of getters. Batch tests share a
 * fixture of materials and a scene, and follow primitives from being added, through material
 * groups or one vertex-coloured mesh, to the scene objects that Flush makes.
 */
#include "arena/ArenaArt.h"

#include "platform/render/MeshRenderer.h"
#include "platform/scene/Scene.h"

#include <cmath>
#include <gtest/gtest.h>

using namespace Dodgeball;

namespace {

// Reference values worked out by hand from the 32-bit recipe (independent of the implementation).
TEST(ArenaArtHash, MatchesKnownValues) {
    // The pairs cover zero, swapped arguments ((1, 0) against (0, 1)), a negative argument and
    // large ones. Expected values are narrowed to float, and EXPECT_FLOAT_EQ then allows 4 units
    // in the last place.
    struct Case {
        int A, B;
        double Expected;
    } cases[] = {{0, 0, 0.0},
                 {1, 0, 0.5081244707107544},
                 {0, 1, 0.7682745456695557},
                 {17, 11, 0.4892452359199524},
                 {210, 2, 0.9103524684906006},
                 {210, 7, 0.11324644833803177},
                 {-5, 3, 0.7685016393661499},
                 {123456, 654321, 0.7357712984085083}};
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(ArenaArt::Hash(c.A, c.B), static_cast<float>(c.Expected)) << c.A << "," << c.B;
}

TEST(ArenaArtHash, StaysInUnitInterval) {
    // Samples both signs of the first argument, 86 by 67 pairs in all. Both ends of the interval
    // are accepted, so callers must not count on a result below 1.
    for (int a = -300; a < 300; a += 7)
        for (int b = 0; b < 200; b += 3) {
            const float h = ArenaArt::Hash(a, b);
            ASSERT_GE(h, 0.0f);
            ASSERT_LE(h, 1.0f);
        }
}

// The maple recipe recomputed in double precision; the texture must agree within one step per channel.
glm::ivec3 MapleReference(int i, int j) {
    // Row i runs across the boards: 512 rows hold 80 boards, 6.4 rows each. Row 3 gives v =
    // 0.46875, so board b = 0 and f = 0.46875 of the way across it.
    const double v = i / 512.0 * 80.0;
    const int b = static_cast<int>(std::floor(v));
    const double f = v - b;
    // Each board draws its own grain phase and joint offset. The second hash arguments, 11 and 29,
    // keep the two draws apart for the same board.
    const double phase = ArenaArt::Hash(b, 11) * 6.28318, shift = ArenaArt::Hash(b, 29) * 2.4;
    // f moves in steps of 1/32, so the groove takes the rows at 0 and 1/32 of a board, and the
    // faint highlight those at 30/32 and 31/32.
    const double edge = f < 0.045 ? -0.025 : (f > 0.93 ? 0.006 : 0.0);
    // Column j runs along the board, 9 units over 1024 texels, cut into pieces 2.35 long. The
    // board's shift moves the cuts, so joints of neighbouring boards do not line up.
    const double r = j / 1024.0 * 9.0, s = (shift + r) / 2.35;
    const int k = static_cast<int>(std::floor(s));
    // A joint darkens only the first 0.8% of a piece, about 2 texels of the 267 or so that a piece
    // spans.
    const double joint = s - k < 0.008 ? -0.025 : 0.0;
    // The inner sine bends the grain lines as they run along the board; without it they would be
    // straight.
    const double t = std::sin(phase + 35 * f + 1.3 * std::sin(phase + 1.6 * r));
    const double u = std::sin(phase + 113 * f + 2.3 * r);
    // Fine ripple, broad grain, noise per texel and a tone per board piece add up to one
    // brightness offset. The piece tone is the widest, up to 0.0225 either way. Its argument k +
    // 61 stays within 61 to 65, clear of the 11 and 29 used above.
    const double F = 0.0035 * u + 0.009 * t + 0.008 * (ArenaArt::Hash(17 * b + j, i) - 0.5) +
                     0.045 * (ArenaArt::Hash(b, k + 61) - 0.5) + edge + joint;
    auto ch = [](double x) { return static_cast<int>(std::nearbyint(std::clamp(x, 0.0, 1.0) * 255.0)); };
    // One offset drives the three channels by different amounts, so dark grain also shifts in hue.
    // A groove's -0.025 takes about 6.4 steps off red, 5.2 off green and 3.9 off blue.
    return {ch(0.86 + F), ch(0.7 + 0.82 * F), ch(0.48 + 0.61 * F)};
}

TEST(ArenaArtTextures, MapleTexelsFollowTheRecipe) {
    auto maple = ArenaArt::MakeMapleTexture();
    ASSERT_EQ(maple->Width(), 1024);
    ASSERT_EQ(maple->Height(), 512);
    EXPECT_EQ(maple->Name, "Fine maple grain and staggered board joints");
    EXPECT_TRUE(maple->Sampling.Mipmaps);
    EXPECT_EQ(maple->Sampling.ColorSpace, TextureColorSpace::Srgb);
    EXPECT_EQ(maple->Sampling.Wrap, TextureWrap::Clamp);
    EXPECT_EQ(maple->Sampling.AnisoLevel, 4);
    // The strides share no factor with the texture's sides, so the 14 rows and 20 columns fall at
    // varying places within boards. GetPixel takes the column first, hence (j, i) here against (i,
    // j) for the reference.
    for (int i = 0; i < 512; i += 37)
        for (int j = 0; j < 1024; j += 53) {
            const glm::u8vec4 p = maple->GetPixel(j, i);
            const glm::ivec3 e = MapleReference(i, j);
            ASSERT_NEAR(p.r, e.r, 1) << i << "," << j;
            ASSERT_NEAR(p.g, e.g, 1) << i << "," << j;
            ASSERT_NEAR(p.b, e.b, 1) << i << "," << j;
            ASSERT_EQ(p.a, 255);
        }
}

TEST(ArenaArtTextures, BoardGroovesAreDarkerThanBoardMiddles) {
    auto maple = ArenaArt::MakeMapleTexture();
    // Row 0 lies in the groove of board 0 (f = 0); row 3 is mid-board (f = 0.47). Average over a row.
    double groove = 0, middle = 0;
    for (int j = 0; j < 1024; ++j) {
        groove += maple->GetPixel(j, 0).r;
        middle += maple->GetPixel(j, 3).r;
    }
    // Both rows belong to board 0, so piece tones and joints are the same in each and cancel out,
    // while averaging flattens the noise. The groove's 6.4 steps of red remain, give or take the
    // grain, and the margin of 4 leaves room for that.
    EXPECT_LT(groove / 1024, middle / 1024 - 4.0);
}

TEST(ArenaArtTextures, LightPoolFalloffIsRadial) {
    auto pool = ArenaArt::MakeLightPoolTexture();
    ASSERT_EQ(pool->Width(), 64);
    EXPECT_EQ(pool->Name, "Radial warm light falloff");
    EXPECT_FALSE(pool->Sampling.Mipmaps);
    EXPECT_EQ(pool->Sampling.ColorSpace, TextureColorSpace::Linear);
    // Centre texels: d = 0.5/31.5*sqrt(2), alpha = (1 - d)^2 * 255 = 243.7.
    EXPECT_EQ(pool->GetPixel(31, 31), glm::u8vec4(255, 255, 255, 244));
    EXPECT_EQ(pool->GetPixel(32, 32).a, 244);
    // The corner lies beyond the rim at d = sqrt(2). Squaring 1 - d without clamping it at zero
    // first would give an alpha of about 44 here, a lit corner.
    EXPECT_EQ(pool->GetPixel(0, 0).a, 0);
    EXPECT_EQ(pool->GetPixel(63, 31).a, 0); // dx = 1 exactly on the rim
    // Halfway out along a row: dx = 16/31.5, alpha = (1 - sqrt(dx^2 + (0.5/31.5)^2))^2.
    EXPECT_NEAR(pool->GetPixel(47, 31).a,
                255.0 * std::pow(1 - std::sqrt(std::pow(15.5 / 31.5, 2) + std::pow(0.5 / 31.5, 2)), 2), 0.6);
}

// The procedural textures drop their pixels once the GPU holds them; a new GPU context makes them again, and
// they must come back texel for texel.
TEST(ArenaArtTextures, ReleasedPixelsAreMadeAgainExactly) {
    for (const auto& texture : {ArenaArt::MakeMapleTexture(), ArenaArt::MakeLightPoolTexture()}) {
        EXPECT_FALSE(texture->Readable) << texture->Name;
        // A copy, not a reference: the texture's own pixels are empty after the release, and the
        // comparison below needs the old ones.
        const std::vector<glm::u8vec4> original = texture->Pixels();
        const std::uint32_t version = texture->Version();
        texture->ReleasePixels();
        ASSERT_TRUE(texture->PixelsReleased());
        EXPECT_TRUE(texture->Pixels().empty());
        ASSERT_TRUE(texture->RestorePixels()) << texture->Name;
        ASSERT_EQ(texture->Pixels().size(), original.size());
        EXPECT_TRUE(texture->Pixels() == original) << texture->Name;
        EXPECT_EQ(texture->Version(), version) << "what the GPU holds stays valid";
    }
}

TEST(ArenaArtTextures, ReflectionFacesCarryTheCeilingStrips) {
    auto cube = ArenaArt::MakeReflectionCubemap();
    EXPECT_EQ(cube->Name, "Soft indoor arena reflection");
    ASSERT_EQ(cube->Size(), 16);
    // Expected colours go through ToBytes so that they compare exactly with stored texels.
    const glm::u8vec4 strip = ToBytes({0.86f, 0.75f, 0.57f, 1}), ceiling = ToBytes({0.47f, 0.49f, 0.52f, 1});
    EXPECT_EQ(cube->GetPixel(2, 5, 4), strip);
    EXPECT_EQ(cube->GetPixel(2, 10, 10), strip);
    EXPECT_EQ(cube->GetPixel(2, 4, 4), ceiling); // j = 4 is outside the strip
    EXPECT_EQ(cube->GetPixel(2, 7, 5), ceiling); // row 5 has no strip
    // Face 3 looks down at the floor, opposite the ceiling on face 2; the remaining four are the
    // walls and share one colour.
    EXPECT_EQ(cube->GetPixel(3, 7, 4), ToBytes({0.13f, 0.1f, 0.075f, 1}));
    for (int face : {0, 1, 4, 5})
        EXPECT_EQ(cube->GetPixel(face, 7, 4), ToBytes({0.12f, 0.17f, 0.25f, 1}));
}

TEST(ArenaArtMaterials, SharedMaterialsHaveTheirProperties) {
    EXPECT_EQ(ArenaArt::Maple()->Name, "Satin maple parquet");
    EXPECT_FLOAT_EQ(ArenaArt::Maple()->Smoothness, 0.46f);
    ASSERT_TRUE(ArenaArt::Maple()->MainTexture);
    EXPECT_EQ(ArenaArt::Rubber()->Name, "Runoff navy rubber");
    EXPECT_EQ(ArenaArt::Metal()->Name, "Brushed stadium aluminum");
    EXPECT_FLOAT_EQ(ArenaArt::Metal()->Metallic, 0.72f);
    EXPECT_TRUE(ArenaArt::Lamp()->EmissionEnabled);
    EXPECT_FLOAT_EQ(ArenaArt::Lamp()->EmissionColor.r, 1.7f);
    // Repeated calls must hand out the same object, not an equal copy, so that whatever is built
    // from it shares one material.
    EXPECT_EQ(ArenaArt::Maple().get(), ArenaArt::Maple().get());
    EXPECT_TRUE(ArenaArt::Surface("x", glm::vec4(1), 0.1f, 0.2f)->EnableInstancing);
}

// --- Meshes ---------------------------------------------------------------------------------------------------

struct MeshCase {
    const char* Name;
    // A function pointer lets the table name a mesh without building it: the getter runs in the
    // test body, not while the cases are being registered.
    const std::shared_ptr<Mesh>& (*Get)();
    std::size_t Vertices, Triangles;
};

class SharedMeshTest : public ::testing::TestWithParam<MeshCase> {};

TEST_P(SharedMeshTest, CountsAndOutwardWindings) {
    const Mesh& mesh = *GetParam().Get();
    EXPECT_EQ(mesh.Name, GetParam().Name);
    EXPECT_EQ(mesh.Vertices.size(), GetParam().Vertices);
    EXPECT_EQ(mesh.TriangleCount(), GetParam().Triangles);
    EXPECT_NO_THROW(mesh.Validate());
    // The shield is a flat sheet with no inside, so its outward direction is given as -z instead
    // of being taken from its centre.
    const bool flat = mesh.Name == "Original arena team shield";
    for (std::size_t t = 0; t < mesh.Triangles.size(); t += 3) {
        const glm::vec3 a = mesh.Vertices[mesh.Triangles[t]], b = mesh.Vertices[mesh.Triangles[t + 1]],
                        c = mesh.Vertices[mesh.Triangles[t + 2]];
        const glm::vec3 n = glm::cross(b - a, c - a);
        // A collapsed triangle has no usable normal, and its dot product of about zero would fail
        // the strict checks below.
        if (glm::length(n) < 1e-7f) continue; // the sphere's pole triangles collapse
        // For a convex shape around the origin, a triangle's centroid already points outward. A
        // new mesh that is hollowed or off centre would need its own rule here.
        const glm::vec3 outward = flat ? glm::vec3(0, 0, -1) : (a + b + c) / 3.0f;
        EXPECT_GT(glm::dot(n, outward), 0.0f) << "triangle " << t / 3;
        // Windings agree with the stored normals.
        EXPECT_GT(glm::dot(n, mesh.Normals[mesh.Triangles[t]] + mesh.Normals[mesh.Triangles[t + 1]] +
                                  mesh.Normals[mesh.Triangles[t + 2]]),
                  0.0f)
            << "triangle " << t / 3;
    }
}

// Counts follow from how corners are split: the cube has 6 faces of 4 corners, 24 vertices, so
// that each face keeps its own flat normal, and 2 triangles per face make 12. A change in the
// detail of a shape has to be matched here.
INSTANTIATE_TEST_SUITE_P(Arena, SharedMeshTest,
                         ::testing::Values(MeshCase{"Shared arena cube", &ArenaArt::Cube, 24, 12},
                                           MeshCase{"Shared tailored crowd jersey", &ArenaArt::Torso, 24, 12},
                                           MeshCase{"Shared soft eight-sided crowd ellipsoid", &ArenaArt::Sphere, 54,
                                                    80},
                                           MeshCase{"Shared eight-sided limb and rail", &ArenaArt::Cylinder, 38, 32},
                                           MeshCase{"Original arena team shield", &ArenaArt::ShieldMesh, 5, 3}));

TEST(ArenaArtMeshes, TorsoIsNarrowerAtTheBottom) {
    const Bounds b = ArenaArt::Torso()->GetBounds();
    EXPECT_FLOAT_EQ(b.Extents.x, 0.5f);
    // The bounds give only the widest half-width, 0.5, so the lower end is measured from the
    // vertices below y = 0.
    float bottomWidth = 0;
    for (const glm::vec3& v : ArenaArt::Torso()->Vertices)
        if (v.y < 0) bottomWidth = std::max(bottomWidth, std::abs(v.x));
    EXPECT_FLOAT_EQ(bottomWidth, 0.37f);
}

// --- Batch ----------------------------------------------------------------------------------------------------

struct BatchFixture : ::testing::Test {
    // Red and green differ in colour but share smoothness 0.3 and metallic 0. The vertex-colour
    // test relies on this: to it they are two materials with one surface.
    std::shared_ptr<Material> red = ArenaArt::Surface("Red", {1, 0, 0, 1}, 0.3f, 0);
    std::shared_ptr<Material> green = ArenaArt::Surface("Green", {0, 1, 0, 1}, 0.3f, 0);
    Scene scene;
    // Members initialise in the order they are declared, so the scene has to stay above the
    // reference to an object made in it.
    SceneObject& root = scene.CreateObject("Root");
};

TEST_F(BatchFixture, GroupsByMaterialInFirstUseOrder) {
    ArenaArt::Batch batch(true);
    // glm::quat takes w first, so (1, 0, 0, 0) is the identity rotation.
    batch.Box({0, 0, 0}, {1, 1, 1}, green, glm::quat(1, 0, 0, 0));
    batch.Box({2, 0, 0}, {1, 1, 1}, red, glm::quat(1, 0, 0, 0));
    batch.Ball({4, 0, 0}, {1, 1, 1}, green, glm::quat(1, 0, 0, 0));
    // The ball reuses green and joins the first group even though red came in between, so three
    // primitives make two groups.
    ASSERT_EQ(batch.GroupCount(), 2u);
    EXPECT_EQ(batch.Groups()[0].first, green);
    const ArenaArt::Geometry& g = batch.Groups()[0].second;
    EXPECT_EQ(g.Vertices.size(), 24u + 54u);
    EXPECT_EQ(g.Triangles.size(), 3u * (12 + 80));
    // The second primitive's indices start after the first one's vertices.
    EXPECT_EQ(g.Triangles[36], 24u + 0u);
    EXPECT_EQ(g.Normals.size(), g.Vertices.size());
    EXPECT_EQ(g.Uv.size(), g.Vertices.size());
}

TEST_F(BatchFixture, ZeroQuaternionMeansUnrotatedAndTransformIsTRS) {
    ArenaArt::Batch a(false), b(false);
    a.Box({1, 2, 3}, {2, 4, 6}, red, glm::quat(0, 0, 0, 0));
    b.Box({1, 2, 3}, {2, 4, 6}, red, glm::quat(1, 0, 0, 0));
    const auto& va = a.Groups()[0].second.Vertices;
    const auto& vb = b.Groups()[0].second.Vertices;
    ASSERT_EQ(va.size(), vb.size());
    for (std::size_t i = 0; i < va.size(); ++i)
        EXPECT_EQ(va[i], vb[i]);
    // Corner 0 of the unit cube (-0.5, -0.5, -0.5) lands at centre - size / 2.
    EXPECT_EQ(va[0], glm::vec3(0, 0, 0));
    // Normals stay unit length under non-uniform scale.
    for (const glm::vec3& n : a.Groups()[0].second.Normals)
        EXPECT_NEAR(glm::length(n), 1.0f, 1e-5f);
}

TEST_F(BatchFixture, SegmentSpansItsEndPoints) {
    ArenaArt::Batch batch(false);
    // The 0.2 is the full thickness, not a radius: the extent across the segment is checked
    // against the same 0.2 below.
    batch.Segment({1, 1, 1}, {1, 1, 5}, 0.2f, red);
    // Starting with the limits reversed lets the first vertex set both of them.
    glm::vec3 lo(1e9f), hi(-1e9f);
    for (const glm::vec3& v : batch.Groups()[0].second.Vertices) {
        lo = glm::min(lo, v);
        hi = glm::max(hi, v);
    }
    EXPECT_NEAR(lo.z, 1.0f, 1e-5f);
    EXPECT_NEAR(hi.z, 5.0f, 1e-5f);
    EXPECT_NEAR(hi.x - lo.x, 0.2f, 1e-5f);
}

// A vertex-coloured batch keeps a surface per vertex only once its materials differ in it; the vertices made
// before the second surface turned up then carry the first. Counting gives the sizes the real pass makes.
TEST_F(BatchFixture, VertexColouredSurfacesArePerVertexOnlyWhenTheyDiffer) {
    // Unlike red and green, this one differs in smoothness and metallic, which is what makes a
    // surface per vertex necessary.
    const auto shiny = ArenaArt::Surface("Shiny", {0, 0, 1, 1}, 0.8f, 0.5f);
    ArenaArt::Batch count(false, ArenaArt::Batch::Output::Counting),
        one(false, ArenaArt::Batch::Output::VertexColoured);
    // Both batches get the same calls, so the counting pass can be held against the sizes really
    // produced.
    for (ArenaArt::Batch* batch : {&count, &one}) {
        batch->Box({0, 0, 0}, {1, 1, 1}, red, glm::quat(1, 0, 0, 0));
        batch->Segment({0, 0, 0}, {0, 2, 0}, 0.1f, green);
    }
    EXPECT_EQ(count.CountedVertices(), one.Combined().Vertices.size());
    // Triangles holds indices, three per triangle, so it is compared with the index count and not
    // with a number of triangles.
    EXPECT_EQ(count.CountedIndices(), one.Combined().Triangles.size());
    std::shared_ptr<Mesh> plain = one.TakeCombined("one surface");
    EXPECT_TRUE(plain->Extra0.empty()) << "the material drawing it carries the one surface";
    ASSERT_EQ(plain->Colors.size(), plain->Vertices.size());
    EXPECT_EQ(plain->Colors.front(), red->Color);
    EXPECT_EQ(plain->Colors.back(), green->Color);

    ArenaArt::Batch two(false, ArenaArt::Batch::Output::VertexColoured);
    // The order matters: the first two boxes are made before the surfaces differ and must be
    // filled in afterwards, the third brings the new surface, and the fourth checks that later
    // vertices return to the old one.
    two.Box({0, 0, 0}, {1, 1, 1}, red, glm::quat(1, 0, 0, 0));
    two.Box({2, 0, 0}, {1, 1, 1}, green, glm::quat(1, 0, 0, 0));
    two.Box({4, 0, 0}, {1, 1, 1}, shiny, glm::quat(1, 0, 0, 0));
    two.Box({6, 0, 0}, {1, 1, 1}, red, glm::quat(1, 0, 0, 0));
    std::shared_ptr<Mesh> mixed = two.TakeCombined("two surfaces");
    ASSERT_EQ(mixed->Extra0.size(), mixed->Vertices.size());
    // Four equal boxes, so v / box is the box a vertex came from. With 24 vertices each, vertices
    // 48 to 71 belong to the shiny one.
    const std::size_t box = mixed->Vertices.size() / 4;
    for (std::size_t v = 0; v < mixed->Vertices.size(); ++v) {
        const glm::vec2 expected = v / box == 2 ? glm::vec2(0.8f, 0.5f) : glm::vec2(0.3f, 0.0f);
        ASSERT_EQ(mixed->Extra0[v], expected) << "vertex " << v;
    }
}

TEST_F(BatchFixture, EllipseAndRingShapes) {
    ArenaArt::Batch batch(false);
    // A null material means nothing is drawn: the call is accepted and leaves no group behind.
    batch.Ellipse({0, 0, 0}, {2, 1}, nullptr, 0, 6.28318f);
    EXPECT_EQ(batch.GroupCount(), 0u);
    batch.Ellipse({0, 1, 0}, {2, 1}, red, 0, 3.14159265f);
    const auto& g = batch.Groups()[0].second;
    // One centre and 49 rim points close 48 triangles. Rim point k sits at angle pi * k / 48 and
    // is vertex k + 1, so vertex 25 is at a quarter turn.
    ASSERT_EQ(g.Vertices.size(), 50u);
    EXPECT_EQ(g.Triangles.size(), 48u * 3);
    EXPECT_NEAR(g.Vertices[1].x, 2.0f, 1e-5f);   // rim point 0 at angle 0
    EXPECT_NEAR(g.Vertices[49].x, -2.0f, 1e-4f); // rim point 48 at angle pi
    EXPECT_NEAR(g.Vertices[25].z, 1.0f, 1e-4f);  // halfway: on the z radius
    batch.Ring({0, 0, 0}, 1.0f, 0.2f, green);    // may move the first group: fetch both again
    const auto& fan = batch.Groups()[0].second;
    const auto& ring = batch.Groups()[1].second;
    // 65 pairs of inner and outer points bound 64 segments of two triangles each. The width of 0.2
    // is centred on radius 1, which puts the edges at 0.9 and 1.1.
    EXPECT_EQ(ring.Vertices.size(), 130u);
    EXPECT_EQ(ring.Triangles.size(), 128u * 3);
    EXPECT_NEAR(ring.Vertices[0].x, 0.9f, 1e-5f);
    EXPECT_NEAR(ring.Vertices[1].x, 1.1f, 1e-5f);
    // Both face up: windings point +y.
    for (const auto* geometry : {&fan, &ring})
        for (std::size_t t = 0; t < geometry->Triangles.size(); t += 3) {
            const glm::vec3 a = geometry->Vertices[geometry->Triangles[t]];
            const glm::vec3 b = geometry->Vertices[geometry->Triangles[t + 1]];
            const glm::vec3 c = geometry->Vertices[geometry->Triangles[t + 2]];
            // The rim runs from +x towards +z, and x cross z is -y, so the fan must take its rim
            // points in reverse to face up.
            EXPECT_GT(glm::cross(b - a, c - a).y, 0.0f);
        }
}

TEST_F(BatchFixture, FlushMakesOneStaticMeshPerMaterialAndEmpties) {
    ArenaArt::Batch batch(true);
    batch.Box({0, 0, 0}, {1, 1, 1}, red, glm::quat(1, 0, 0, 0));
    batch.Box({0, 3, 0}, {1, 1, 1}, green, glm::quat(1, 0, 0, 0));
    auto made = batch.Flush(root, "Stuff");
    ASSERT_EQ(made.size(), 2u);
    EXPECT_EQ(made[0]->Name(), "Stuff / Red");
    EXPECT_EQ(made[1]->Name(), "Stuff / Green");
    EXPECT_EQ(made[0]->Parent(), &root);
    auto* renderer = made[1]->GetComponent<MeshRenderer>();
    ASSERT_NE(renderer, nullptr);
    EXPECT_TRUE(renderer->CastShadows);
    EXPECT_TRUE(renderer->Static);
    EXPECT_EQ(renderer->Materials[0], green);
    // The position is baked into the vertices: the mesh itself is centred at y = 3, where the box
    // was placed.
    EXPECT_NEAR(renderer->MeshData->GetBounds().Center.y, 3.0f, 1e-5f);
    // Flushing empties the batch, so the same one can be filled again for the next set of objects.
    EXPECT_EQ(batch.GroupCount(), 0u);

    // A second flush holds only what was added since.
    batch.Box({5, 0, 0}, {1, 1, 1}, red, glm::quat(1, 0, 0, 0));
    auto again = batch.Flush(root, "More");
    ASSERT_EQ(again.size(), 1u);
    const Mesh& mesh = *again[0]->GetComponent<MeshRenderer>()->MeshData;
    EXPECT_EQ(mesh.Vertices.size(), 24u);
    EXPECT_NEAR(mesh.GetBounds().Center.x, 5.0f, 1e-5f);
    EXPECT_NO_THROW(mesh.Validate());
    // With nothing added, no object is made, so callers need no check of their own before
    // flushing.
    EXPECT_TRUE(ArenaArt::Batch(false).Flush(root, "Empty").empty());
}

} // namespace
