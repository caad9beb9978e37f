#pragma once
#include <cstddef>
#include <cstdint>
#include <glm/glm.hpp>
#include <vector>

namespace Dodgeball {

class Mesh;
struct BoneWeight;

// How a mesh's attributes are stored once uploaded: each in the fewest bytes that keep the picture, which halves
// what the GPU (or the driver, on a software rasteriser) holds for a large mesh. Positions stay 32-bit floats;
// normals take ten bits a component (a thousandth of a radian); texture coordinates, surface values and bone
// weights in [0, 1] take 16 bits; colours in [0, 1] take 8 bits, as they are authored (sRGB bytes); bone indices
// take 8 bits when they fit. An attribute with values outside its range keeps floats, and a mesh of fewer than
// 65,537 vertices takes 16-bit indices. Every attribute takes a multiple of four bytes a vertex.
struct VertexFormat {
    enum class Encoding : std::uint8_t {
        Float,   // 32-bit floats
        Snorm10, // three signed normalised 10-bit components and two spare bits, in one 32-bit word
        Unorm16, // unsigned normalised 16-bit components
        Unorm8,  // unsigned normalised 8-bit components
        Uint16,  // integers as 16-bit components
        Uint8,   // integers as 8-bit components
    };
    Encoding Normals = Encoding::Snorm10;
    Encoding Uv = Encoding::Unorm16;
    Encoding Colors = Encoding::Unorm8;
    Encoding Surface = Encoding::Unorm16;
    Encoding BoneIndices = Encoding::Uint8;
    Encoding BoneWeights = Encoding::Unorm16;
    bool ShortIndices = true;

    // The format for the mesh's data as it is now, uploaded as vertexCount vertices (a draw may upload some
    // vertices twice).
    static VertexFormat For(const Mesh& mesh, std::size_t vertexCount);
    // Bytes one vertex of an attribute with this many components takes.
    static std::size_t Stride(Encoding encoding, int components);
    // Bytes the mesh takes once uploaded in this format: its attributes for vertexCount vertices and indexCount
    // indices.
    std::size_t Bytes(const Mesh& mesh, std::size_t vertexCount, std::size_t indexCount) const;

    // The encoders write vertex k from values[k] for k below count and from values[copies[k - count]] after that,
    // Stride bytes a vertex, into out (resized to fit).
    static void Encode(const glm::vec2* values, std::size_t count, const std::vector<std::uint32_t>& copies,
                       Encoding encoding, std::vector<std::uint8_t>& out);
    static void Encode(const glm::vec3* values, std::size_t count, const std::vector<std::uint32_t>& copies,
                       Encoding encoding, std::vector<std::uint8_t>& out);
    static void Encode(const glm::vec4* values, std::size_t count, const std::vector<std::uint32_t>& copies,
                       Encoding encoding, std::vector<std::uint8_t>& out);
    static void EncodeBoneIndices(const BoneWeight* values, std::size_t count, const std::vector<std::uint32_t>& copies,
                                  Encoding encoding, std::vector<std::uint8_t>& out);
    static void EncodeBoneWeights(const BoneWeight* values, std::size_t count, const std::vector<std::uint32_t>& copies,
                                  Encoding encoding, std::vector<std::uint8_t>& out);
    // Triangle indices as 16 or 32 bits each.
    void EncodeIndices(const std::vector<std::uint32_t>& indices, std::vector<std::uint8_t>& out) const;

    // What a shader reads back from one encoded vertex of components values (the GL conversion rules).
    static glm::vec4 Decode(const std::uint8_t* vertex, Encoding encoding, int components);
};

} // namespace Dodgeball
