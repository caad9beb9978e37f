#pragma once
#include "platform/render/Bounds.h"
#include "platform/render/RenderResource.h"

#include <cstdint>
#include <glm/glm.hpp>
#include <string>
#include <vector>

namespace Dodgeball {

// Up to four bone influences of one vertex; unused slots carry weight 0.
struct BoneWeight {
    glm::u16vec4 Indices{0};
    glm::vec4 Weights{0.0f};
};

// Triangle mesh on the CPU with 32-bit indices. Attributes are parallel arrays: Normals, Uv, Colors and
// BoneWeights are either empty or as long as Vertices. Triangles holds three vertex indices per triangle, front
// faces clockwise as seen from outside (the left-handed convention of the game's frame).
// Extra0 is a free per-vertex vec2 (the combined static batches carry smoothness and metallic in it).
class Mesh : public RenderResource {
public:
    Mesh() = default;
    explicit Mesh(std::string name) : Name(std::move(name)) {}

    std::string Name;
    std::vector<glm::vec3> Vertices;
    std::vector<glm::vec3> Normals;
    std::vector<glm::vec2> Uv;
    std::vector<glm::vec4> Colors;
    std::vector<glm::vec2> Extra0;
    std::vector<BoneWeight> BoneWeights;
    std::vector<std::uint32_t> Triangles;
    // Bone space of each bone at bind time (inverse of the bone's world matrix when the mesh was bound).
    std::vector<glm::mat4> BindPoses;
    // Index ranges drawn with one material each (Materials[i] of the renderer). Empty: one range over all.
    struct SubMesh {
        std::uint32_t IndexStart = 0;
        std::uint32_t IndexCount = 0;
    };
    std::vector<SubMesh> SubMeshes;

    // Area-weighted smooth normals from the triangles (zero for a vertex touching only degenerate triangles).
    void RecalculateNormals();
    void RecalculateBounds();
    const Bounds& GetBounds() const { return bounds; }
    std::size_t TriangleCount() const { return Triangles.size() / 3; }
    // Throws ArgumentError when a triangle index is out of range or an attribute array has the wrong length.
    void Validate() const;
    // Bytes the mesh takes once uploaded (vertex attributes plus indices).
    std::size_t GpuBytes() const;

protected:
    // The vertex arrays and triangles go; the name, sub-meshes, bind poses and bounds stay.
    void ReleaseData() override;

private:
    Bounds bounds;
};

} // namespace Dodgeball
