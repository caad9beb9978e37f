/*
 * Chooses a compact storage type for each mesh attribute, then packs the values into bytes and can
 * unpack them again. For scans the data and widens only the attributes whose values would not
 * survive the compact type, and the resulting choices are what the caller hands to the encoders.
 * The typed encoders differ only in how they turn one value into floats; a shared loop handles the
 * repeated vertices and the spacing, and Put does the conversion. Stride sets the spacing for both
 * the size estimate and the encoders, so the two agree.
 */
#include "platform/render/VertexFormat.h"

#include "platform/render/Mesh.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

namespace Dodgeball {

namespace {

using Encoding = VertexFormat::Encoding;

// An empty array passes, so an attribute the mesh lacks keeps its compact default.
template <typename Vec> bool AllWithin(const std::vector<Vec>& values, float low, float high) {
    // Written so that a NaN fails the test.
    for (const Vec& v : values)
        for (int c = 0; c < Vec::length(); ++c)
            if (!(v[c] >= low && v[c] <= high)) return false;
    return true;
}

// Maps 0..1 onto 0..scale, rounding halves away from zero: 0.5 at scale 255 is 127.5 and becomes
// 128. Values outside the range are clamped first, so the result fits the target width.
std::uint32_t Quantise(float value, float scale) {
    return static_cast<std::uint32_t>(std::lround(std::clamp(value, 0.0f, 1.0f) * scale));
}

// The mask keeps the low ten bits of the two's complement value, so a negative component cannot
// spill into its neighbours when they are combined. For example, -1 becomes -511 and is stored as
// 513.
std::uint32_t Snorm10(float value) {
    const long q = std::lround(std::clamp(value, -1.0f, 1.0f) * 511.0f);
    return static_cast<std::uint32_t>(q) & 0x3FFu;
}

// Writes components floats in an encoding to out.
void Put(const float* values, int components, Encoding encoding, std::uint8_t* out) {
    switch (encoding) {
    case Encoding::Float:
        std::memcpy(out, values, sizeof(float) * static_cast<std::size_t>(components));
        break;
    case Encoding::Snorm10: {
        // The first component takes bits 0 to 9, the second bits 10 to 19 and the third bits 20 to
        // 29; the top two bits stay zero.
        std::uint32_t word = 0;
        for (int c = 0; c < std::min(components, 3); ++c)
            word |= Snorm10(values[c]) << (10 * c);
        std::memcpy(out, &word, sizeof word);
        break;
    }
    case Encoding::Unorm16:
        for (int c = 0; c < components; ++c) {
            const auto q = static_cast<std::uint16_t>(Quantise(values[c], 65535.0f));
            // Copying bytes avoids writing a 16-bit value through a byte pointer that may not be
            // aligned for it.
            std::memcpy(out + 2 * static_cast<std::ptrdiff_t>(c), &q, sizeof q);
        }
        break;
    case Encoding::Unorm8:
        for (int c = 0; c < components; ++c)
            out[c] = static_cast<std::uint8_t>(Quantise(values[c], 255.0f));
        break;
    case Encoding::Uint16:
        // Integers are clamped and cast without scaling or rounding; a float holds every whole
        // number up to 65535 exactly.
        for (int c = 0; c < components; ++c) {
            const auto q = static_cast<std::uint16_t>(std::clamp(values[c], 0.0f, 65535.0f));
            std::memcpy(out + 2 * static_cast<std::ptrdiff_t>(c), &q, sizeof q);
        }
        break;
    case Encoding::Uint8:
        for (int c = 0; c < components; ++c)
            out[c] = static_cast<std::uint8_t>(std::clamp(values[c], 0.0f, 255.0f));
        break;
    }
}

// With a count of 4 and copies {1, 3}, six vertices come out: 0 to 3 in order, then vertices 1 and
// 3 again. Each entry of copies must therefore be a valid index into values. The reader fills at
// most four floats, the size of the scratch array.
template <typename Value, typename Read>
void EncodeAll(const Value* values, std::size_t count, const std::vector<std::uint32_t>& copies, Encoding encoding,
               int components, Read&& read, std::vector<std::uint8_t>& out) {
    const std::size_t stride = VertexFormat::Stride(encoding, components);
    const std::size_t total = count + copies.size();
    // Zero-filling gives any padding bytes at the end of a vertex a fixed value.
    out.assign(total * stride, 0);
    float scratch[4] = {};
    for (std::size_t k = 0; k < total; ++k) {
        read(values[k < count ? k : copies[k - count]], scratch);
        Put(scratch, components, encoding, out.data() + k * stride);
    }
}

} // namespace

// Begins with the compact defaults and only ever widens them, so each test below asks whether the
// data rules the default out. The result holds for the data as scanned; values changed later may
// no longer fit.
VertexFormat VertexFormat::For(const Mesh& mesh, std::size_t vertexCount) {
    VertexFormat format;
    // A little slack for normals a transform left a hair over unit length.
    if (!AllWithin(mesh.Normals, -1.001f, 1.001f)) format.Normals = Encoding::Float;
    if (!AllWithin(mesh.Uv, 0.0f, 1.0f)) format.Uv = Encoding::Float;
    if (!AllWithin(mesh.Colors, 0.0f, 1.0f)) format.Colors = Encoding::Float;
    if (!AllWithin(mesh.Extra0, 0.0f, 1.0f)) format.Surface = Encoding::Float;
    // Indices and weights are tracked apart because they are stored apart: a mesh with 300 bones
    // can need wide indices while its weights stay compact.
    bool smallIndices = true, unitWeights = true;
    for (const BoneWeight& w : mesh.BoneWeights) {
        smallIndices = smallIndices && w.Indices.x < 256 && w.Indices.y < 256 && w.Indices.z < 256 && w.Indices.w < 256;
        for (int c = 0; c < 4; ++c)
            unitWeights = unitWeights && w.Weights[c] >= 0.0f && w.Weights[c] <= 1.0f;
    }
    if (!smallIndices) format.BoneIndices = Encoding::Uint16;
    if (!unitWeights) format.BoneWeights = Encoding::Float;
    // With 65,536 vertices the highest index is 65,535, the largest a 16-bit value can hold. The
    // count must include vertices uploaded twice, since indices may refer to those as well.
    format.ShortIndices = vertexCount <= 65536;
    return format;
}

// The normal encoding packs its components into one word, so its size does not depend on their
// number.
std::size_t VertexFormat::Stride(Encoding encoding, int components) {
    const auto n = static_cast<std::size_t>(components);
    std::size_t bytes = 0;
    switch (encoding) {
    case Encoding::Float:
        bytes = 4 * n;
        break;
    case Encoding::Snorm10:
        bytes = 4;
        break;
    case Encoding::Unorm16:
    case Encoding::Uint16:
        bytes = 2 * n;
        break;
    case Encoding::Unorm8:
    case Encoding::Uint8:
        bytes = n;
        break;
    }
    // Rounds up to a multiple of four: three 16-bit components take 6 bytes and are given 8.
    return (bytes + 3) / 4 * 4;
}

// An attribute counts only when it has one entry for each of the mesh's own vertices, while the
// total is scaled by the uploaded count, which may be larger. With compact normals and texture
// coordinates a vertex takes 12 + 4 + 4 = 20 bytes, so 100 vertices and 300 short indices take
// 2,600.
std::size_t VertexFormat::Bytes(const Mesh& mesh, std::size_t vertexCount, std::size_t indexCount) const {
    const std::size_t own = mesh.Vertices.size();
    std::size_t perVertex = Stride(Encoding::Float, 3);
    if (own > 0 && mesh.Normals.size() == own) perVertex += Stride(Normals, 3);
    if (own > 0 && mesh.Uv.size() == own) perVertex += Stride(Uv, 2);
    if (own > 0 && mesh.Colors.size() == own) perVertex += Stride(Colors, 4);
    if (own > 0 && mesh.Extra0.size() == own) perVertex += Stride(Surface, 2);
    if (own > 0 && mesh.BoneWeights.size() == own) perVertex += Stride(BoneIndices, 4) + Stride(BoneWeights, 4);
    return perVertex * vertexCount + indexCount * (ShortIndices ? 2 : 4);
}

void VertexFormat::Encode(const glm::vec2* values, std::size_t count, const std::vector<std::uint32_t>& copies,
                          Encoding encoding, std::vector<std::uint8_t>& out) {
    EncodeAll(
        values, count, copies, encoding, 2,
        [](const glm::vec2& v, float* f) {
            f[0] = v.x;
            f[1] = v.y;
        },
        out);
}

void VertexFormat::Encode(const glm::vec3* values, std::size_t count, const std::vector<std::uint32_t>& copies,
                          Encoding encoding, std::vector<std::uint8_t>& out) {
    EncodeAll(
        values, count, copies, encoding, 3,
        [](const glm::vec3& v, float* f) {
            f[0] = v.x;
            f[1] = v.y;
            f[2] = v.z;
        },
        out);
}

void VertexFormat::Encode(const glm::vec4* values, std::size_t count, const std::vector<std::uint32_t>& copies,
                          Encoding encoding, std::vector<std::uint8_t>& out) {
    EncodeAll(
        values, count, copies, encoding, 4,
        [](const glm::vec4& v, float* f) {
            for (int c = 0; c < 4; ++c)
                f[c] = v[c];
        },
        out);
}

// Bone indices pass through floats to share the common loop, which loses nothing in the range the
// integer encodings can store.
void VertexFormat::EncodeBoneIndices(const BoneWeight* values, std::size_t count,
                                     const std::vector<std::uint32_t>& copies, Encoding encoding,
                                     std::vector<std::uint8_t>& out) {
    EncodeAll(
        values, count, copies, encoding, 4,
        [](const BoneWeight& w, float* f) {
            for (int c = 0; c < 4; ++c)
                f[c] = static_cast<float>(w.Indices[c]);
        },
        out);
}

void VertexFormat::EncodeBoneWeights(const BoneWeight* values, std::size_t count,
                                     const std::vector<std::uint32_t>& copies, Encoding encoding,
                                     std::vector<std::uint8_t>& out) {
    EncodeAll(
        values, count, copies, encoding, 4,
        [](const BoneWeight& w, float* f) {
            for (int c = 0; c < 4; ++c)
                f[c] = w.Weights[c];
        },
        out);
}

// The short form simply cuts each index to 16 bits, so ShortIndices must have been chosen for a
// vertex count that covers the highest index here.
void VertexFormat::EncodeIndices(const std::vector<std::uint32_t>& indices, std::vector<std::uint8_t>& out) const {
    if (!ShortIndices) {
        out.resize(indices.size() * sizeof(std::uint32_t));
        // An empty vector may return a null data pointer, which memcpy must not be given even for
        // zero bytes.
        if (!indices.empty()) std::memcpy(out.data(), indices.data(), out.size());
        return;
    }
    out.resize(indices.size() * sizeof(std::uint16_t));
    for (std::size_t i = 0; i < indices.size(); ++i) {
        const auto index = static_cast<std::uint16_t>(indices[i]);
        std::memcpy(out.data() + 2 * i, &index, sizeof index);
    }
}

// Components that are not stored come back as 0, including the fourth one.
glm::vec4 VertexFormat::Decode(const std::uint8_t* vertex, Encoding encoding, int components) {
    glm::vec4 v(0.0f);
    switch (encoding) {
    case Encoding::Float:
        std::memcpy(&v[0], vertex, sizeof(float) * static_cast<std::size_t>(components));
        break;
    case Encoding::Snorm10: {
        std::uint32_t word = 0;
        std::memcpy(&word, vertex, sizeof word);
        for (int c = 0; c < 3; ++c) {
            int q = static_cast<int>((word >> (10 * c)) & 0x3FFu);
            if (q >= 512) q -= 1024; // two's complement
            // Ten bits can also hold -512, which would give slightly less than -1, so it is raised
            // to -1. The stored 513 from the encoder becomes -511 and reads back as exactly -1.
            v[c] = std::max(static_cast<float>(q) / 511.0f, -1.0f);
        }
        break;
    }
    case Encoding::Unorm16:
    case Encoding::Uint16:
        for (int c = 0; c < components; ++c) {
            std::uint16_t q = 0;
            std::memcpy(&q, vertex + 2 * static_cast<std::ptrdiff_t>(c), sizeof q);
            v[c] = encoding == Encoding::Unorm16 ? static_cast<float>(q) / 65535.0f : static_cast<float>(q);
        }
        break;
    case Encoding::Unorm8:
    case Encoding::Uint8:
        for (int c = 0; c < components; ++c)
            v[c] =
                encoding == Encoding::Unorm8 ? static_cast<float>(vertex[c]) / 255.0f : static_cast<float>(vertex[c]);
        break;
    }
    return v;
}

} // namespace Dodgeball
