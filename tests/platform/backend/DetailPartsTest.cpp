// Levels of detail by part: each part in view draws at the level its projected size allows, parts out of view
// are left out, the parts drawn go in one draw when they follow one another, and the reference render draws the
// full detail.
#include "GlSceneFixture.h"

#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderSettings.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>

using namespace Dodgeball;

namespace {

constexpr int W = 160, H = 120;

// Three parts side by side (x = -1, 0, 1), each a 0.8 m square: 8 triangles at level 0, 4 at level 1, 2 at
// level 2 (the square repeated). Level 0 of every part first, then level 1, then level 2.
std::shared_ptr<Mesh> PartsMesh() {
    auto mesh = std::make_shared<Mesh>("parts");
    const int triangles[Mesh::MaxDetailLevels] = {8, 4, 2};
    mesh->DetailParts.resize(3);
    for (int level = 0; level < Mesh::MaxDetailLevels; ++level)
        for (int part = 0; part < 3; ++part) {
            const float x = static_cast<float>(part - 1);
            const auto base = static_cast<std::uint32_t>(mesh->Vertices.size());
            mesh->Vertices.insert(
                mesh->Vertices.end(),
                {{x - 0.4f, -0.4f, 0}, {x - 0.4f, 0.4f, 0}, {x + 0.4f, 0.4f, 0}, {x + 0.4f, -0.4f, 0}});
            const auto start = static_cast<std::uint32_t>(mesh->Triangles.size());
            for (int t = 0; t < triangles[level] / 2; ++t)
                mesh->Triangles.insert(mesh->Triangles.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
            Mesh::DetailPart& p = mesh->DetailParts[static_cast<std::size_t>(part)];
            p.Center = {x, 0, 0};
            p.Radius = 0.57f;
            p.Levels[level] = {start, static_cast<std::uint32_t>(triangles[level] * 3)};
        }
    mesh->RecalculateNormals();
    mesh->RecalculateBounds();
    mesh->SubMeshes.push_back({0, 3 * 8 * 3});
    // 120 pixels of height over a 60 degree field: 104 pixels a metre one metre away.
    mesh->DetailPixelsPerMetre[0] = 50.0f; // level 0 to about 2 m
    mesh->DetailPixelsPerMetre[1] = 10.0f; // level 1 to about 10 m
    return mesh;
}

struct DetailScene : Testing::GlSceneFixture<W, H> {
    SceneObject* parts = nullptr;
    DetailScene() {
        parts = &scene.CreateObject("parts");
        parts->AddComponent<MeshRenderer>(PartsMesh(), Material::Lit("grey", {0.6f, 0.6f, 0.6f, 1}, 0.2f, 0.0f));
    }
};

struct DetailCase {
    const char* Name;
    glm::vec3 Position;
    bool Reference;
    std::int64_t Triangles;
    int Draws;
};

struct DetailCases : DetailScene, ::testing::WithParamInterface<DetailCase> {};

TEST_P(DetailCases, PartsDrawAtTheirLevelInView) {
    const DetailCase& c = GetParam();
    parts->SetPosition(c.Position);
    RenderSettings::Active().ReferenceRender = c.Reference;
    Draw();
    RenderSettings::Active().ReferenceRender = false;
    EXPECT_EQ(renderer->Stats().Triangles, c.Triangles);
    EXPECT_EQ(renderer->Stats().DrawCalls, c.Draws);
}

INSTANTIATE_TEST_SUITE_P(
    Levels, DetailCases,
    ::testing::Values(DetailCase{"near: full detail, one draw", {0, 0, 2}, false, 24, 1},
                      DetailCase{"middle distance: level 1", {0, 0, 6}, false, 12, 1},
                      DetailCase{"far: level 2", {0, 0, 30}, false, 6, 1},
                      DetailCase{"far, reference render: full detail", {0, 0, 30}, true, 24, 1},
                      // Parts at x = 1.6, 2.6, 3.6 with the view 1.54 m to either side at 2 m: two are out.
                      DetailCase{"two parts out of view", {2.6f, 0, 2}, false, 8, 1},
                      DetailCase{"all out of view", {0, 0, -5}, false, 0, 0}),
    [](const ::testing::TestParamInfo<DetailCase>& c) {
        std::string name;
        for (const char* p = c.param.Name; *p; ++p)
            if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
        return name;
    });

} // namespace
