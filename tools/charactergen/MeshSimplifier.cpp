/*
 * Thins a triangle mesh by repeatedly merging one vertex into a neighbour, cheapest merge first.
 * The slot lists are flattened into one triangle array with a triangle list per vertex, vertices
 * that must not move are locked, and each vertex gathers the planes of its triangles as a quadric.
 * Candidate merges wait in a heap and are checked again when popped, since earlier merges may have
 * changed their surroundings. Triangles and vertices are just marked dead during the loop; the
 * compact arrays and renumbered slot lists are built at the end.
 */
#include "MeshSimplifier.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <queue>

namespace Dodgeball::CharacterGen {

namespace {

// Sum of squared distances to a set of planes, as the symmetric 4x4 matrix of the plane equations.
struct Quadric {
    // The upper triangle of the matrix, row by row: 00, 01, 02, 03, 11, 12, 13, 22, 23, 33.
    // AddPlane and Error must walk it in the same order.
    std::array<double, 10> Terms{};

    // n must have unit length, or Error would return scaled distances.
    void AddPlane(const glm::dvec3& n, double d) {
        const double p[4] = {n.x, n.y, n.z, d};
        int k = 0;
        for (int i = 0; i < 4; ++i)
            for (int j = i; j < 4; ++j)
                Terms[k++] += p[i] * p[j];
    }
    void Add(const Quadric& o) {
        for (int i = 0; i < 10; ++i)
            Terms[i] += o.Terms[i];
    }
    double Error(const glm::dvec3& v) const {
        const double p[4] = {v.x, v.y, v.z, 1.0};
        double e = 0.0;
        int k = 0;
        // Off-diagonal terms are stored once but occur twice in the full matrix, hence the factor
        // 2. For the plane y = 0 and the point (0, 0.1, 0) the sum is 0.01.
        for (int i = 0; i < 4; ++i)
            for (int j = i; j < 4; ++j)
                e += (i == j ? 1.0 : 2.0) * Terms[k++] * p[i] * p[j];
        // Rounding can push a sum near zero slightly below it.
        return std::max(e, 0.0);
    }
};

float Quality(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c) {
    const float area2 = glm::length(glm::cross(b - a, c - a));
    const float edges = glm::dot(b - a, b - a) + glm::dot(c - b, c - b) + glm::dot(a - c, a - c);
    return edges > 0.0f ? std::sqrt(3.0f) * area2 / edges : 0.0f; // 2 * sqrt(3) * area / sum of squared edges
}

struct Candidate {
    double Cost;
    std::uint32_t From, To;
    // Stamps of both ends when the cost was computed; a mismatch later means the entry is stale.
    std::uint32_t FromStamp, ToStamp;
    bool operator>(const Candidate& o) const { return Cost > o.Cost; }
};

} // namespace

void MeshSimplifier::Simplify(std::vector<glm::vec3>& positions, std::vector<glm::vec3>& normals,
                              std::vector<float>& weights, std::size_t boneCount,
                              std::vector<std::pair<int, std::vector<std::uint32_t>>>& slots,
                              const std::vector<bool>& keep) const {
    const std::size_t n = positions.size();
    std::vector<std::array<std::uint32_t, 3>> tris;
    std::vector<int> triSlot;
    for (const auto& [slot, list] : slots)
        for (std::size_t t = 0; t + 2 < list.size(); t += 3) {
            tris.push_back({list[t], list[t + 1], list[t + 2]});
            triSlot.push_back(slot);
        }
    std::vector<bool> triAlive(tris.size(), true);
    std::vector<std::vector<std::uint32_t>> vertexTris(n);
    for (std::uint32_t t = 0; t < tris.size(); ++t)
        for (std::uint32_t v : tris[t])
            vertexTris[v].push_back(t);

    // Locked: vertices asked to stay, on a material border or on an open edge.
    std::vector<bool> locked(n, false), alive(n, true);
    // A keep list shorter than the vertex count, or empty, leaves the remaining vertices unlocked
    // here.
    for (std::size_t v = 0; v < n; ++v)
        locked[v] = v < keep.size() && keep[v];
    for (std::size_t v = 0; v < n; ++v)
        for (std::uint32_t t : vertexTris[v])
            if (triSlot[t] != triSlot[vertexTris[v].front()]) locked[v] = true;
    {
        // Ordering the two ends gives both directions of an edge one key. A count of 1 is an open
        // edge, 3 or more a junction of several sheets; both lock their ends.
        std::map<std::pair<std::uint32_t, std::uint32_t>, int> edgeUse;
        for (const auto& t : tris)
            for (int k = 0; k < 3; ++k)
                ++edgeUse[{std::min(t[k], t[(k + 1) % 3]), std::max(t[k], t[(k + 1) % 3])}];
        for (const auto& [e, count] : edgeUse)
            if (count != 2) locked[e.first] = locked[e.second] = true;
    }

    std::vector<Quadric> quadrics(n);
    for (const auto& t : tris) {
        const glm::dvec3 a = positions[t[0]], b = positions[t[1]], c = positions[t[2]];
        const glm::dvec3 f = glm::cross(b - a, c - a);
        const double len = glm::length(f);
        // A triangle without area has no usable normal, so it adds no plane.
        if (len < 1e-14) continue;
        const glm::dvec3 nrm = f / len;
        for (std::uint32_t v : t)
            quadrics[v].AddPlane(nrm, -glm::dot(nrm, a));
    }

    std::vector<std::uint32_t> stamp(n, 0);
    auto neighbours = [&](std::uint32_t v, std::vector<std::uint32_t>& out) {
        out.clear();
        for (std::uint32_t t : vertexTris[v])
            if (triAlive[t])
                for (std::uint32_t w : tris[t])
                    if (w != v && std::find(out.begin(), out.end(), w) == out.end()) out.push_back(w);
    };
    // The merged planes are measured at v's position because u moves there. With the default
    // WeightCost, weights (1, 0) against (0.5, 0.5) give dw = 0.5 and add 1e-4.
    auto cost = [&](std::uint32_t u, std::uint32_t v) {
        Quadric q = quadrics[u];
        q.Add(quadrics[v]);
        double dw = 0.0;
        for (std::size_t b = 0; b < boneCount; ++b) {
            const double d = weights[u * boneCount + b] - weights[v * boneCount + b];
            dw += d * d;
        }
        return q.Error(positions[v]) + WeightCost * dw;
    };
    // std::greater puts the lowest cost on top; the default order would pop the dearest merge
    // first.
    std::priority_queue<Candidate, std::vector<Candidate>, std::greater<Candidate>> heap;
    auto push = [&](std::uint32_t u, std::uint32_t v) {
        // A locked vertex may not be removed, but it can still be the target v.
        if (locked[u]) return;
        const double c = cost(u, v);
        if (c <= MaxError) heap.push({c, u, v, stamp[u], stamp[v]});
    };
    std::vector<std::uint32_t> ring, ringV;
    for (std::uint32_t u = 0; u < n; ++u) {
        neighbours(u, ring);
        for (std::uint32_t v : ring)
            push(u, v);
    }

    std::size_t triangleCount = tris.size();
    auto collapsible = [&](std::uint32_t u, std::uint32_t v) {
        if (glm::dot(normals[u], normals[v]) < 0.7f) return false; // never across a crease or a thin part
        int shared = 0;
        for (std::uint32_t t : vertexTris[u])
            if (triAlive[t] && std::find(tris[t].begin(), tris[t].end(), v) != tris[t].end()) ++shared;
        if (shared != 2) return false;
        // Link condition: u and v share exactly the two vertices opposite their edge, or the surface pinches.
        neighbours(u, ring);
        neighbours(v, ringV);
        int common = 0;
        for (std::uint32_t w : ring)
            common += std::find(ringV.begin(), ringV.end(), w) != ringV.end();
        if (common != 2) return false;
        // Tries each surviving triangle of u with u moved onto v; one bad result refuses the whole
        // merge.
        for (std::uint32_t t : vertexTris[u]) {
            if (!triAlive[t]) continue;
            const auto& tri = tris[t];
            if (std::find(tri.begin(), tri.end(), v) != tri.end()) continue;
            std::array<glm::vec3, 3> p{positions[tri[0]], positions[tri[1]], positions[tri[2]]};
            const glm::vec3 before = glm::cross(p[1] - p[0], p[2] - p[0]);
            const float qualityBefore = Quality(p[0], p[1], p[2]);
            for (int k = 0; k < 3; ++k)
                if (tri[k] == u) p[k] = positions[v];
            const glm::vec3 after = glm::cross(p[1] - p[0], p[2] - p[0]);
            const float la = glm::length(after), lb = glm::length(before);
            if (la < 1e-10f || lb < 1e-12f) return false;
            // Refuses a turn of more than about 53 degrees (cosine 0.6), which also catches
            // flipped triangles.
            if (glm::dot(after, before) < 0.6f * la * lb) return false;
            if (glm::dot(after, normals[tri[0]] + normals[tri[1]] + normals[tri[2]]) <= 0.0f) return false;
            // A triangle already thinner than MinQuality may stay, but must not get worse: with a
            // limit of 0.25, one at 0.1 has to keep at least 0.1.
            if (Quality(p[0], p[1], p[2]) < std::min(MinQuality, qualityBefore)) return false;
        }
        return true;
    };

    while (!heap.empty() && triangleCount > TargetTriangles) {
        const Candidate c = heap.top();
        heap.pop();
        const std::uint32_t u = c.From, v = c.To;
        // Outdated entries are not searched for in the heap when a vertex changes; they are
        // dropped here.
        if (!alive[u] || !alive[v] || stamp[u] != c.FromStamp || stamp[v] != c.ToStamp) continue;
        // A refused pair returns to the heap only once one of its ends has absorbed another
        // vertex.
        if (!collapsible(u, v)) continue;
        for (std::uint32_t t : vertexTris[u]) {
            if (!triAlive[t]) continue;
            auto& tri = tris[t];
            if (std::find(tri.begin(), tri.end(), v) != tri.end()) {
                // collapsible has ensured exactly two such triangles, so each merge lowers the
                // count by 2 and can end one below the target: 101 becomes 99 for a target of 100.
                triAlive[t] = false;
                --triangleCount;
                continue;
            }
            for (auto& w : tri)
                if (w == u) w = v;
            // Dead triangles remain in the lists of their other corners, so readers of vertexTris
            // must test triAlive.
            vertexTris[v].push_back(t);
        }
        alive[u] = false;
        vertexTris[u].clear();
        // v inherits the planes u had gathered, so later merges are still measured against the
        // original surface.
        quadrics[v].Add(quadrics[u]);
        // Must come before the pushes below, so that they carry the new stamp while older entries
        // for v become stale.
        ++stamp[v];
        neighbours(v, ringV);
        for (std::uint32_t w : ringV) {
            push(w, v);
            push(v, w);
        }
    }

    // Renumber the vertices still in use, in their old order.
    std::vector<std::int64_t> remap(n, -1);
    std::vector<glm::vec3> newPositions, newNormals;
    std::vector<float> newWeights;
    for (std::uint32_t t = 0; t < tris.size(); ++t)
        if (triAlive[t])
            for (std::uint32_t v : tris[t])
                remap[v] = 0;
    for (std::size_t v = 0; v < n; ++v) {
        if (remap[v] < 0) continue;
        remap[v] = static_cast<std::int64_t>(newPositions.size());
        newPositions.push_back(positions[v]);
        newNormals.push_back(normals[v]);
        newWeights.insert(newWeights.end(), weights.begin() + v * boneCount, weights.begin() + (v + 1) * boneCount);
    }
    for (auto& [slot, list] : slots)
        list.clear();
    for (std::uint32_t t = 0; t < tris.size(); ++t) {
        if (!triAlive[t]) continue;
        // The slot entries and their order are kept, even if a list ends up empty.
        for (auto& [slot, list] : slots)
            if (slot == triSlot[t]) {
                for (std::uint32_t v : tris[t])
                    list.push_back(static_cast<std::uint32_t>(remap[v]));
                break;
            }
    }
    positions.swap(newPositions);
    normals.swap(newNormals);
    weights.swap(newWeights);
}

} // namespace Dodgeball::CharacterGen
