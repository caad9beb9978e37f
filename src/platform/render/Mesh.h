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

    // Levels of detail by part (optional): a mesh made of separate parts (a crowd's sections, say) stores every part
    // at up to three levels, each an index range. Level 0 of all parts must be SubMeshes[0] (so a draw that knows
    // nothing of levels draws the full detail); the renderer draws each visible part at the coarsest level whose
    // projected size allows it: level k + 1 once a metre at the part's nearest point (of its box when it has one,
    // else of its sphere) covers fewer than
    // DetailPixelsPerMetre[k] pixels. Parts that follow one another in the index buffer at the same level are
    // drawn as one range.
    static constexpr int MaxDetailLevels = 3;
    struct DetailPart {
        glm::vec3 Center{0.0f}; // bounding sphere in the mesh's space
        float Radius = 0.0f;
        // Half the size of the part's box about Center, in the mesh's space (optional, zero: the sphere alone). A
        // long, flat part (a row of seats) lies much farther from the eye and more often out of view than its
        // sphere says.
        glm::vec3 Extents{0.0f};
        SubMesh Levels[MaxDetailLevels];
        // Parts that follow one another with the same group take one level, the finest any of them needs, so
        // their ranges stay mergeable.
        int Group = 0;
    };
    std::vector<DetailPart> DetailParts;
    float DetailPixelsPerMetre[MaxDetailLevels - 1] = {0.0f, 0.0f};

    // Area-weighted smooth normals from the triangles (zero for a vertex touching only degenerate triangles).
    void RecalculateNormals();
    void RecalculateBounds();
    const Bounds& GetBounds() const { return bounds; }
    std::size_t TriangleCount() const { return released || DataDropped() ? releasedTriangles : Triangles.size() / 3; }
    // Throws ArgumentError when a triangle index is out of range or an attribute array has the wrong length.
    void Validate() const;
    // Bytes the mesh takes once uploaded (vertex attributes plus indices, in its VertexFormat).
    std::size_t GpuBytes() const;

    // Frees the CPU arrays for good (bounds, triangle count, sub-meshes and detail parts stay): for a mesh nobody
    // draws on its own any more, such as a batch's source. No version change.
    void ReleaseCpuCopy();
    bool CpuCopyReleased() const { return released; }

protected:
    // The vertex arrays and triangles go; the name, sub-meshes, bind poses and bounds stay.
    void ReleaseData() override;

private:
    Bounds bounds;
    void FreeArrays();
    std::size_t releasedTriangles = 0;
    bool released = false;
};

} // namespace Dodgeball
