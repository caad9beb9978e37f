/*
 * Reduces a mesh in passes tied together by the remap table. The first gives each source vertex a
 * cluster number, the next turn the clusters into averaged vertices with borrowed bone weights,
 * and the last rewrites the triangles in cluster numbers. The source is only read, and the result
 * is a new mesh owned by the caller.
 */
#include "platform/render/MeshClustering.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_map>
#include <unordered_set>

namespace Dodgeball {

namespace {

// Gives the bone's index rather than its slot, or -1 when no weight is positive. The lower slot
// wins a tie: weights 0.4, 0.4, 0.2, 0 give Indices[0].
int StrongestBone(const BoneWeight& w) {
    int best = 0;
    for (int k = 1; k < 4; ++k)
        if (w.Weights[k] > w.Weights[best]) best = k;
    return w.Weights[best] > 0.0f ? w.Indices[best] : -1;
}

} // namespace

std::shared_ptr<Mesh> MeshClustering::Cluster(const Mesh& source, int cellsAcross) {
    const std::size_t n = source.Vertices.size();
    if (n == 0 || source.Triangles.empty()) return nullptr;
    const bool skinned = source.BoneWeights.size() == n;
    glm::vec3 low(std::numeric_limits<float>::max()), high(-std::numeric_limits<float>::max());
    for (const glm::vec3& v : source.Vertices) {
        low = glm::min(low, v);
        high = glm::max(high, v);
    }
    const glm::vec3 size = high - low;
    // The longest side sets the cell size for all three axes, so cells are cubes: a 2 x 1 x 0.5
    // mesh with 10 cells across gets cells of 0.2. The two lower limits keep the divisor above
    // zero when all vertices coincide or cellsAcross is below 1.
    const float cell = std::max({size.x, size.y, size.z, 1e-6f}) / static_cast<float>(std::max(cellsAcross, 1));

    // Each vertex's cluster: its cell and strongest bone.
    std::unordered_map<std::uint64_t, std::uint32_t> clusterOf;
    clusterOf.reserve(n);
    std::vector<std::uint32_t> remap(n);
    std::vector<glm::vec3> sums;
    std::vector<std::uint32_t> counts;
    for (std::size_t v = 0; v < n; ++v) {
        // Measured from the low corner, so coordinates start at 0. A vertex on the far face can
        // land in cell number cellsAcross, one more than asked for.
        const glm::ivec3 c = glm::ivec3(glm::floor((source.Vertices[v] - low) / cell));
        // The key stores bone + 1, which keeps "no bone" (0) apart from bone 0 (1).
        const int bone = skinned ? StrongestBone(source.BoneWeights[v]) : -1;
        // 16 bits a cell coordinate (a grid of at most 65,536 across) and 16 for the bone.
        const std::uint64_t key =
            (static_cast<std::uint64_t>(c.x & 0xFFFF) << 48) | (static_cast<std::uint64_t>(c.y & 0xFFFF) << 32) |
            (static_cast<std::uint64_t>(c.z & 0xFFFF) << 16) | static_cast<std::uint64_t>((bone + 1) & 0xFFFF);
        // The next free cluster number is offered, and emplace ignores it when the key exists. A
        // new key must therefore append to both sums and counts, or the numbers stop matching
        // their slots.
        auto [found, added] = clusterOf.emplace(key, static_cast<std::uint32_t>(sums.size()));
        if (added) {
            sums.emplace_back(0.0f);
            counts.push_back(0);
        }
        remap[v] = found->second;
        sums[found->second] += source.Vertices[v];
        ++counts[found->second];
    }

    auto mesh = std::make_shared<Mesh>(source.Name + " (clustered)");
    const std::size_t clusters = sums.size();
    mesh->Vertices.resize(clusters);
    for (std::size_t k = 0; k < clusters; ++k)
        mesh->Vertices[k] = sums[k] / static_cast<float>(counts[k]);
    if (skinned) {
        // The weights of the member nearest the mean.
        mesh->BoneWeights.resize(clusters);
        std::vector<float> nearest(clusters, std::numeric_limits<float>::max());
        for (std::size_t v = 0; v < n; ++v) {
            const std::uint32_t k = remap[v];
            const glm::vec3 d = source.Vertices[v] - mesh->Vertices[k];
            const float distance = glm::dot(d, d);
            // Weights are copied whole from one real vertex instead of being blended. The strict
            // comparison keeps the earliest vertex on a tie.
            if (distance < nearest[k]) {
                nearest[k] = distance;
                mesh->BoneWeights[k] = source.BoneWeights[v];
            }
        }
        mesh->BindPoses = source.BindPoses;
    }

    std::unordered_set<std::uint64_t> seen;
    seen.reserve(source.Triangles.size() / 3);
    mesh->Triangles.reserve(source.Triangles.size());
    for (std::size_t t = 0; t + 2 < source.Triangles.size(); t += 3) {
        const std::uint32_t a = source.Triangles[t], b = source.Triangles[t + 1], c = source.Triangles[t + 2];
        if (a >= n || b >= n || c >= n) continue;
        std::uint32_t k[3] = {remap[a], remap[b], remap[c]};
        // Two corners in one cluster leave only a line or a point.
        if (k[0] == k[1] || k[1] == k[2] || k[0] == k[2]) continue;
        // The same three clusters twice (either winding) is one triangle.
        std::uint32_t s[3] = {k[0], k[1], k[2]};
        std::sort(s, s + 3);
        // Reads the sorted corners as digits in base clusters: with 10 clusters, corners 7, 2, 5
        // give 257. The unsorted k is what gets stored, so the first triangle seen keeps its
        // winding.
        const std::uint64_t key = (static_cast<std::uint64_t>(s[0]) * clusters + s[1]) * clusters + s[2];
        if (!seen.insert(key).second) continue;
        mesh->Triangles.insert(mesh->Triangles.end(), k, k + 3);
    }
    mesh->Triangles.shrink_to_fit();
    mesh->RecalculateBounds();
    // When every triangle collapses, the result is a mesh with vertices and no triangles, not
    // null.
    return mesh;
}

} // namespace Dodgeball
