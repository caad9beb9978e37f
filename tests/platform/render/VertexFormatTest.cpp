// Vertex attributes in their uploaded encodings: what the shader reads back, the encoding each kind of data gets,
// the bytes a mesh takes and the seam copies of slotted uploads.
#include "platform/render/VertexFormat.h"
#include "platform/render/Mesh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace Dodgeball;

namespace {

using Encoding = VertexFormat::Encoding;

// Encodes one value and reads it back as the shader would.
glm::vec4 RoundTrip(const glm::vec4& value, Encoding encoding, int components) {
    std::vector<std::uint8_t> out;
    // The value is cut down to its first components so that the Encode overload for that vector
    // size runs. The empty list asks for no seam copies.
    if (components == 2) {
        const glm::vec2 v(value);
        VertexFormat::Encode(&v, 1, {}, encoding, out);
    } else if (components == 3) {
        const glm::vec3 v(value);
        VertexFormat::Encode(&v, 1, {}, encoding, out);
    } else {
        VertexFormat::Encode(&value, 1, {}, encoding, out);
    }
    // One vertex must fill exactly one stride, or the reading offsets of every later vertex would
    // be wrong.
    EXPECT_EQ(out.size(), VertexFormat::Stride(encoding, components));
    return VertexFormat::Decode(out.data(), encoding, components);
}

TEST(VertexFormat, EncodedValuesReadBackWithinTheirPrecision) {
    struct Case {
        const char* What;
        glm::vec4 Value;
        Encoding As;
        int Components;
        // Half a step of the encoding where the value falls between steps, and zero where it must
        // come back exactly, such as 0, 1 or a whole bone index.
        float Tolerance;
    };
    const glm::vec3 slanted = glm::normalize(glm::vec3(0.3f, -0.8f, 0.52f));
    const Case cases[] = {
        {"unit normal", glm::vec4(slanted, 0), Encoding::Snorm10, 3, 0.5f / 511.0f},
        {"axis normal, both signs", {-1, 0, 1, 0}, Encoding::Snorm10, 3, 0.0f},
        {"zero normal", {0, 0, 0, 0}, Encoding::Snorm10, 3, 0.0f},
        {"texture coordinate", {0.123456f, 0.987654f, 0, 0}, Encoding::Unorm16, 2, 0.5f / 65535.0f},
        {"texture coordinate ends", {0, 1, 0, 0}, Encoding::Unorm16, 2, 0.0f},
        {"sRGB byte colour", {34 / 255.0f, 96 / 255.0f, 224 / 255.0f, 1}, Encoding::Unorm8, 4, 0.0f},
        {"in-between colour", {0.3f, 0.5f, 0.77f, 0.01f}, Encoding::Unorm8, 4, 0.5f / 255.0f},
        {"surface", {0.27f, 0.9f, 0, 0}, Encoding::Unorm16, 2, 0.5f / 65535.0f},
        {"bone indices", {0, 7, 200, 255}, Encoding::Uint8, 4, 0.0f},
        {"many bones", {300, 1, 65535, 256}, Encoding::Uint16, 4, 0.0f},
        {"bone weights", {0.7f, 0.2f, 0.1f, 0}, Encoding::Unorm16, 4, 0.5f / 65535.0f},
        {"floats", {-3.25f, 1e6f, 0.1f, 7}, Encoding::Float, 4, 0.0f},
    };
    for (const Case& c : cases) {
        // In eight bits 0.3 becomes 76.5 steps, so either neighbour is half a step off. That uses
        // up the whole tolerance, and the extra 1e-7 leaves room for float rounding.
        const glm::vec4 back = RoundTrip(c.Value, c.As, c.Components);
        for (int k = 0; k < c.Components; ++k)
            EXPECT_NEAR(back[k], c.Value[k], c.Tolerance + 1e-7f) << c.What << ", component " << k;
    }
}

TEST(VertexFormat, ValuesOutsideTheirRangeKeepFloats) {
    Mesh mesh("ranges");
    mesh.Vertices.assign(3, glm::vec3(0.0f));
    mesh.Normals.assign(3, glm::vec3(0, 1, 0));
    mesh.Uv.assign(3, glm::vec2(0.5f));
    mesh.Colors.assign(3, glm::vec4(0.5f));
    mesh.Extra0.assign(3, glm::vec2(0.5f));
    // 255 is the largest bone index that still fits a byte.
    mesh.BoneWeights.assign(3, BoneWeight{glm::u16vec4(1, 2, 3, 255), glm::vec4(0.25f)});
    const VertexFormat packed = VertexFormat::For(mesh, 3);
    EXPECT_EQ(packed.Normals, Encoding::Snorm10);
    EXPECT_EQ(packed.Uv, Encoding::Unorm16);
    EXPECT_EQ(packed.Colors, Encoding::Unorm8);
    EXPECT_EQ(packed.Surface, Encoding::Unorm16);
    EXPECT_EQ(packed.BoneIndices, Encoding::Uint8);
    EXPECT_EQ(packed.BoneWeights, Encoding::Unorm16);
    EXPECT_TRUE(packed.ShortIndices);

    // From here one bad element in each array is enough to widen the encoding of that whole
    // attribute, because all vertices share one format.
    mesh.Normals[1] = glm::vec3(0, 2, 0);      // not a unit normal
    mesh.Uv[2] = glm::vec2(3.5f, 0.0f);        // a repeating texture
    mesh.Colors[0] = glm::vec4(1.8f, 1, 1, 1); // a glow brighter than white
    // NaN compares false with everything, so a check that only looks for values below 0 or above 1
    // would let it through.
    mesh.Extra0[1].x = std::numeric_limits<float>::quiet_NaN();
    mesh.BoneWeights[2].Indices.w = 256; // more bones than a byte counts
    mesh.BoneWeights[0].Weights.x = -0.5f;
    // The second argument is the number of vertices to upload, which may exceed the mesh's own
    // three. With 65537 the highest index is 65536, one too many for 16 bits; with 65536 it is
    // 65535 and fits.
    const VertexFormat wide = VertexFormat::For(mesh, 65537);
    EXPECT_EQ(wide.Normals, Encoding::Float);
    EXPECT_EQ(wide.Uv, Encoding::Float);
    EXPECT_EQ(wide.Colors, Encoding::Float);
    EXPECT_EQ(wide.Surface, Encoding::Float);
    EXPECT_EQ(wide.BoneIndices, Encoding::Uint16);
    EXPECT_EQ(wide.BoneWeights, Encoding::Float);
    EXPECT_FALSE(wide.ShortIndices) << "index 65536 needs more than 16 bits";
    EXPECT_TRUE(VertexFormat::For(mesh, 65536).ShortIndices);
}

TEST(VertexFormat, MeshBytesFollowTheEncodings) {
    // A crowd-like mesh: positions, normals and sRGB colours, too many vertices for 16-bit indices.
    Mesh crowd("crowd");
    crowd.Vertices.assign(70000, glm::vec3(1.0f));
    crowd.Normals.assign(70000, glm::vec3(0, 0, 1));
    crowd.Colors.assign(70000, glm::vec4(1.0f));
    crowd.Triangles.assign(30, 69999u);
    // Positions stay three floats, 12 bytes, while normal and colour pack into 4 each: 70000 * 20
    // + 120 = 1400120 bytes.
    EXPECT_EQ(crowd.GpuBytes(), 70000u * (12 + 4 + 4) + 30u * 4);
    // A small textured mesh with a surface per vertex: 16-bit indices.
    Mesh quad("quad");
    quad.Vertices.assign(4, glm::vec3(0.0f));
    quad.Normals.assign(4, glm::vec3(0, 1, 0));
    quad.Uv.assign(4, glm::vec2(1.0f));
    quad.Extra0.assign(4, glm::vec2(0.5f));
    quad.Triangles = {0, 1, 2, 0, 2, 3};
    EXPECT_EQ(quad.GpuBytes(), 4u * (12 + 4 + 4 + 4) + 6u * 2);
    // Skinned with floats where the range demands it: eight-byte bone indices, sixteen-byte weights.
    quad.Uv[0] = glm::vec2(2.0f);
    quad.BoneWeights.assign(4, BoneWeight{glm::u16vec4(300), glm::vec4(2.0f)});
    // The texture coordinate of 2 turns Uv into two floats, 8 bytes, so a vertex takes 52 bytes
    // and the mesh 4 * 52 + 12 = 220.
    EXPECT_EQ(quad.GpuBytes(), 4u * (12 + 4 + 8 + 4 + 8 + 16) + 6u * 2);
}

TEST(VertexFormat, SeamCopiesRepeatTheirSourceVertices) {
    const glm::vec2 uv[] = {{0, 0}, {0.25f, 0.5f}, {1, 1}};
    std::vector<std::uint8_t> out;
    // The list names source vertices to append after the three originals, in order and with
    // repeats allowed, which gives 0, 1, 2, 2, 0, 2.
    VertexFormat::Encode(uv, 3, {2, 0, 2}, Encoding::Unorm16, out);
    ASSERT_EQ(out.size(), 6u * 4);
    const int expected[] = {0, 1, 2, 2, 0, 2};
    for (int k = 0; k < 6; ++k) {
        const glm::vec4 back =
            VertexFormat::Decode(out.data() + 4 * static_cast<std::ptrdiff_t>(k), Encoding::Unorm16, 2);
        EXPECT_NEAR(back.x, uv[expected[k]].x, 1e-4f) << k;
        EXPECT_NEAR(back.y, uv[expected[k]].y, 1e-4f) << k;
    }
    std::vector<BoneWeight> bones(2);
    bones[0].Indices = {1, 2, 3, 4};
    bones[1].Indices = {9, 8, 7, 6};
    VertexFormat::EncodeBoneIndices(bones.data(), 2, {1}, Encoding::Uint8, out);
    // The buffer still held 24 bytes from the call before, so a size of 12 shows that encoding
    // replaces its contents. The copy of vertex 1 starts at byte 8.
    ASSERT_EQ(out.size(), 3u * 4);
    EXPECT_EQ(VertexFormat::Decode(out.data() + 8, Encoding::Uint8, 4), glm::vec4(9, 8, 7, 6));
}

TEST(VertexFormat, IndicesTakeTwoBytesWhenTheyFit) {
    VertexFormat format;
    std::vector<std::uint8_t> out;
    format.ShortIndices = true;
    format.EncodeIndices({0, 65535, 7}, out);
    ASSERT_EQ(out.size(), 6u);
    // Indices are stored low byte first; the second one starts at byte 2 here and at byte 4 in the
    // wide form below.
    EXPECT_EQ(out[2] | out[3] << 8, 65535);
    EXPECT_EQ(out[4] | out[5] << 8, 7);
    format.ShortIndices = false;
    format.EncodeIndices({0, 70000, 7}, out);
    ASSERT_EQ(out.size(), 12u);
    // 70000 is 0x11170, so its third byte is 1 and would be lost in a 16-bit index.
    EXPECT_EQ(out[4] | out[5] << 8 | out[6] << 16, 70000);
}

} // namespace
