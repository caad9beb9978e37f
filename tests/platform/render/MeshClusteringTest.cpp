// The coarser copy of a mesh a depth pass draws: fewer triangles, none collapsed or repeated, the outline kept to
// within a cell, and the vertices of different bones never fused.
#include "platform/render/MeshClustering.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <set>

using namespace Dodgeball;

namespace {

// A unit sphere of rings x sides quads, every vertex bound wholly to bone 0 above the equator and to bone 1 on and
// below it.
Mesh FineSphere(int rings, int sides) {
    Mesh mesh("sphere");
    for (int i = 0; i <= rings; ++i)
        for (int j = 0; j <= sides; ++j) {
            const float theta = 3.14159265f * static_cast<float>(i) / static_cast<float>(rings);
            const float phi = 6.2831853f * static_cast<float>(j) / static_cast<float>(sides);
            const glm::vec3 p(std::sin(theta) * std::cos(phi), std::cos(theta), std::sin(theta) * std::sin(phi));
            mesh.Vertices.push_back(p);
            BoneWeight w;
            w.Indices = glm::u16vec4(p.y > 0.01f ? 0 : 1, 0, 0, 0);
            w.Weights = glm::vec4(1, 0, 0, 0);
            mesh.BoneWeights.push_back(w);
        }
    const auto row = static_cast<std::uint32_t>(sides + 1);
    for (std::uint32_t i = 0; i < static_cast<std::uint32_t>(rings); ++i)
        for (std::uint32_t j = 0; j < static_cast<std::uint32_t>(sides); ++j) {
            const std::uint32_t l = row * i + j;
            mesh.Triangles.insert(mesh.Triangles.end(), {l, l + 1, l + row, l + 1, l + row + 1, l + row});
        }
    mesh.BindPoses.assign(2, glm::mat4(1.0f));
    return mesh;
}

struct ClusterCase {
    int CellsAcross;
    double MostTrianglesKept; // of the source's
};

class Clustering : public ::testing::TestWithParam<ClusterCase> {};

TEST_P(Clustering, FewerWholeTrianglesOnTheSameOutline) {
    const Mesh source = FineSphere(48, 64);
    const std::shared_ptr<Mesh> coarse = MeshClustering::Cluster(source, GetParam().CellsAcross);
    ASSERT_NE(coarse, nullptr);
    EXPECT_NO_THROW(coarse->Validate());
    EXPECT_GT(coarse->TriangleCount(), 0u);
    EXPECT_LE(static_cast<double>(coarse->TriangleCount()),
              GetParam().MostTrianglesKept * static_cast<double>(source.TriangleCount()));
    // No collapsed triangle, none twice.
    std::set<std::array<std::uint32_t, 3>> seen;
    for (std::size_t t = 0; t < coarse->Triangles.size(); t += 3) {
        std::array<std::uint32_t, 3> k{coarse->Triangles[t], coarse->Triangles[t + 1], coarse->Triangles[t + 2]};
        EXPECT_TRUE(k[0] != k[1] && k[1] != k[2] && k[0] != k[2]);
        std::sort(k.begin(), k.end());
        EXPECT_TRUE(seen.insert(k).second);
    }
    // Every vertex lies within a cell of the surface, and the outline spans what the source spans, less a cell.
    const float cell = 2.0f / static_cast<float>(GetParam().CellsAcross);
    for (const glm::vec3& v : coarse->Vertices)
        EXPECT_NEAR(glm::length(v), 1.0f, cell * 0.87f);
    const Bounds& b = coarse->GetBounds();
    for (int axis = 0; axis < 3; ++axis)
        EXPECT_GT(b.Extents[axis], 1.0f - cell);
    // The bind poses carry over; each vertex keeps one bone whole, and none fuses the two halves.
    EXPECT_EQ(coarse->BindPoses.size(), 2u);
    ASSERT_EQ(coarse->BoneWeights.size(), coarse->Vertices.size());
    for (std::size_t v = 0; v < coarse->Vertices.size(); ++v) {
        const BoneWeight& w = coarse->BoneWeights[v];
        EXPECT_EQ(w.Weights, glm::vec4(1, 0, 0, 0));
        EXPECT_EQ(w.Indices.x == 0, coarse->Vertices[v].y > 0.01f) << v;
    }
}

INSTANTIATE_TEST_SUITE_P(Cells, Clustering,
                         ::testing::Values(ClusterCase{16, 0.4}, ClusterCase{8, 0.12}, ClusterCase{4, 0.03}),
                         [](const auto& test) { return std::to_string(test.param.CellsAcross) + "across"; });

TEST(ClusteringInput, AMeshWithoutTrianglesOnTheCpuHasNoCopy) {
    Mesh empty("empty");
    EXPECT_EQ(MeshClustering::Cluster(empty, 16), nullptr);
    Mesh dropped = FineSphere(4, 4);
    dropped.ReleaseCpuCopy();
    EXPECT_EQ(MeshClustering::Cluster(dropped, 16), nullptr);
}

} // namespace
