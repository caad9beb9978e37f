/*
 * Derives normals and bounds from the vertex arrays, checks that the arrays agree in length, and
 * frees them when the CPU copy is no longer needed. Editing the arrays triggers none of this, so
 * the code that fills them must call the recalculations itself, and do so before a release,
 * because both read Vertices. Both ways of releasing end in FreeArrays.
 */
#include "platform/render/Mesh.h"

#include "common/Errors.h"
#include "platform/render/VertexFormat.h"

#include <algorithm>
#include <limits>

namespace Dodgeball {

void Mesh::RecalculateNormals() {
    Normals.assign(Vertices.size(), glm::vec3(0.0f));
    for (std::size_t t = 0; t + 2 < Triangles.size(); t += 3) {
        const std::uint32_t a = Triangles[t], b = Triangles[t + 1], c = Triangles[t + 2];
        // Skips a triangle that names a missing vertex, so this can run on a mesh that has not
        // been validated. The loop condition likewise drops an incomplete last triple.
        if (a >= Vertices.size() || b >= Vertices.size() || c >= Vertices.size()) continue;
        // The unnormalised cross product weights each face by its area.
        const glm::vec3 n = glm::cross(Vertices[b] - Vertices[a], Vertices[c] - Vertices[a]);
        Normals[a] += n;
        Normals[b] += n;
        Normals[c] += n;
    }
    for (glm::vec3& n : Normals) {
        const float length = glm::length(n);
        // Degenerate or cancelling faces leave a length near zero, and dividing by it would give
        // NaN or huge values.
        n = length > 1e-12f ? n / length : glm::vec3(0.0f);
    }
    MarkChanged();
}

void Mesh::RecalculateBounds() {
    if (Vertices.empty()) {
        // Without this early exit the inverted start values below would become the bounds.
        bounds = Bounds{};
        return;
    }
    // Starting inverted lets the first vertex set both corners.
    glm::vec3 lo(std::numeric_limits<float>::max()), hi(-std::numeric_limits<float>::max());
    // Plain comparisons: the library's min and max of vectors go through out-of-line calls, a good share of building
    // a large mesh.
    for (const glm::vec3& v : Vertices)
        for (int axis = 0; axis < 3; ++axis) {
            lo[axis] = v[axis] < lo[axis] ? v[axis] : lo[axis];
            hi[axis] = v[axis] > hi[axis] ? v[axis] : hi[axis];
        }
    bounds = Bounds::FromMinMax(lo, hi);
}

void Mesh::Validate() const {
    const std::size_t n = Vertices.size();
    auto check = [n](std::size_t size, const char* what) {
        // An empty array means the attribute is absent: with 4 vertices, Uv may hold 0 or 4
        // entries, while 3 throws.
        if (size != 0 && size != n)
            throw ArgumentError(std::string(what) + " must be empty or match the vertex count", what);
    };
    check(Normals.size(), "Normals");
    check(Uv.size(), "Uv");
    check(Colors.size(), "Colors");
    check(Extra0.size(), "Extra0");
    check(BoneWeights.size(), "BoneWeights");
    if (Triangles.size() % 3 != 0) throw ArgumentError("Triangles must hold three indices per triangle", "Triangles");
    for (std::uint32_t index : Triangles)
        if (index >= n) throw ArgumentError("Triangle index out of range", "Triangles");
}

void Mesh::ReleaseCpuCopy() {
    // A second pass through FreeArrays would count the emptied Triangles and overwrite the saved
    // count with 0.
    if (released) return;
    released = true;
    FreeArrays();
}

void Mesh::ReleaseData() {
    FreeArrays();
}

void Mesh::FreeArrays() {
    // Must come before the swaps, since TriangleCount answers from this value once the data is
    // gone.
    releasedTriangles = Triangles.size() / 3;
    // Swapping with empty vectors returns the memory (clear alone keeps the capacity).
    std::vector<glm::vec3>().swap(Vertices);
    std::vector<glm::vec3>().swap(Normals);
    std::vector<glm::vec2>().swap(Uv);
    std::vector<glm::vec4>().swap(Colors);
    std::vector<glm::vec2>().swap(Extra0);
    std::vector<BoneWeight>().swap(BoneWeights);
    std::vector<std::uint32_t>().swap(Triangles);
}

std::size_t Mesh::GpuBytes() const {
    return VertexFormat::For(*this, Vertices.size()).Bytes(*this, Vertices.size(), Triangles.size());
}

} // namespace Dodgeball
