// A quantised skinned model (KHR_mesh_quantization) stores integer positions whose dequantisation lives in the
// inverse bind matrices. The loader gives bind-pose vertices in metres when every joint agrees on that transform,
// and in any case skinning reproduces the positions the file means.
#include "platform/assets/ModelLoader.h"

#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace Dodgeball;

namespace {

std::string Base64(const std::vector<std::uint8_t>& bytes) {
    static const char* const Digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        const std::uint32_t v =
            bytes[i] << 16 | (i + 1 < bytes.size() ? bytes[i + 1] << 8 : 0) | (i + 2 < bytes.size() ? bytes[i + 2] : 0);
        out += Digits[v >> 18 & 63];
        out += Digits[v >> 12 & 63];
        out += i + 1 < bytes.size() ? Digits[v >> 6 & 63] : '=';
        out += i + 2 < bytes.size() ? Digits[v & 63] : '=';
    }
    return out;
}

template <class T> void Append(std::vector<std::uint8_t>& bytes, T value) {
    const std::size_t at = bytes.size();
    bytes.resize(at + sizeof(T));
    std::memcpy(bytes.data() + at, &value, sizeof(T));
}

struct QuantisedCase {
    const char* Name;
    float SecondJointOffsetError; // metres by which the second joint's inverse bind matrix misses the rest pose
    bool ExpectMetres;
};

// One triangle skinned to two joints (0, 1, 0) and (0, 1.5, 0) in the file's right-handed frame, its positions
// quantised in a cube of half size 0.5 around (0.1, 1.2, 0.3).
class QuantisedModelTest : public ::testing::TestWithParam<QuantisedCase> {
protected:
    static constexpr float HalfSize = 0.5f;
    const glm::vec3 centre{0.1f, 1.2f, 0.3f};
    const glm::vec3 joints[2] = {{0.0f, 1.0f, 0.0f}, {0.0f, 1.5f, 0.0f}};
    const glm::vec3 corners[3] = {{0.3f, 1.0f, 0.3f}, {-0.2f, 1.6f, 0.4f}, {0.25f, 1.4f, 0.7f}};

    std::filesystem::path Write(float error) const {
        std::vector<std::uint8_t> bin;
        for (const glm::vec3& p : corners) { // positions, four shorts a vertex
            const glm::vec3 q = (p - centre) / HalfSize * 32767.0f;
            for (int c = 0; c < 3; ++c)
                Append(bin, static_cast<std::int16_t>(std::lround(q[c])));
            Append(bin, std::int16_t(0));
        }
        for (int v = 0; v < 3; ++v) { // normals +z, four bytes a vertex (offset 24)
            for (const std::int8_t c : {std::int8_t(0), std::int8_t(0), std::int8_t(127), std::int8_t(0)})
                Append(bin, c);
        }
        for (int v = 0; v < 3; ++v) { // joints (offset 36): the first vertex to joint 0, the others to joint 1
            for (const std::uint8_t c :
                 {std::uint8_t(v == 0 ? 0 : 1), std::uint8_t(0), std::uint8_t(0), std::uint8_t(0)})
                Append(bin, c);
        }
        for (int v = 0; v < 3; ++v) { // weights (offset 48)
            for (const std::uint8_t c : {std::uint8_t(255), std::uint8_t(0), std::uint8_t(0), std::uint8_t(0)})
                Append(bin, c);
        }
        for (int j = 0; j < 2; ++j) { // inverse bind matrices (offset 60): rest pose after the dequantisation
            const glm::vec3 w = joints[j] + glm::vec3(0.0f, j == 1 ? error : 0.0f, 0.0f);
            const glm::mat4 m =
                glm::translate(glm::mat4(1.0f), centre - w) * glm::scale(glm::mat4(1.0f), glm::vec3(HalfSize));
            for (int k = 0; k < 16; ++k)
                Append(bin, (&m[0][0])[k]);
        }
        for (const std::uint16_t i : {0, 1, 2}) // indices (offset 188)
            Append(bin, i);
        Append(bin, std::uint16_t(0));

        const std::string gltf = R"({
  "asset": {"version": "2.0"},
  "extensionsUsed": ["KHR_mesh_quantization"], "extensionsRequired": ["KHR_mesh_quantization"],
  "scene": 0, "scenes": [{"name": "Tri", "nodes": [0, 3]}],
  "nodes": [{"name": "Top", "children": [1]}, {"name": "A", "translation": [0, 1, 0], "children": [2]},
            {"name": "B", "translation": [0, 0.5, 0]}, {"name": "Body", "mesh": 0, "skin": 0}],
  "skins": [{"joints": [1, 2], "inverseBindMatrices": 4}],
  "meshes": [{"primitives": [{"attributes": {"POSITION": 0, "NORMAL": 1, "JOINTS_0": 2, "WEIGHTS_0": 3},
                              "indices": 5}]}],
  "accessors": [
    {"bufferView": 0, "componentType": 5122, "normalized": true, "count": 3, "type": "VEC3",
     "min": [-32767, -32767, -32767], "max": [32767, 32767, 32767]},
    {"bufferView": 1, "componentType": 5120, "normalized": true, "count": 3, "type": "VEC3"},
    {"bufferView": 2, "componentType": 5121, "count": 3, "type": "VEC4"},
    {"bufferView": 3, "componentType": 5121, "normalized": true, "count": 3, "type": "VEC4"},
    {"bufferView": 4, "componentType": 5126, "count": 2, "type": "MAT4"},
    {"bufferView": 5, "componentType": 5123, "count": 3, "type": "SCALAR"}],
  "bufferViews": [
    {"buffer": 0, "byteOffset": 0, "byteLength": 24, "byteStride": 8},
    {"buffer": 0, "byteOffset": 24, "byteLength": 12, "byteStride": 4},
    {"buffer": 0, "byteOffset": 36, "byteLength": 12},
    {"buffer": 0, "byteOffset": 48, "byteLength": 12},
    {"buffer": 0, "byteOffset": 60, "byteLength": 128},
    {"buffer": 0, "byteOffset": 188, "byteLength": 6}],
  "buffers": [{"byteLength": )" + std::to_string(bin.size()) +
                                 R"(, "uri": "data:application/octet-stream;base64,)" + Base64(bin) + R"("}]
})";
        const auto dir = std::filesystem::temp_directory_path() / "dodgeball-quantised-model-test";
        std::filesystem::create_directories(dir);
        auto file = dir / (std::string(GetParam().Name) + ".gltf");
        std::ofstream(file) << gltf;
        return file;
    }

    // The corner in the game's frame (x mirrored).
    static glm::vec3 Game(glm::vec3 p) { return {-p.x, p.y, p.z}; }
};

TEST_P(QuantisedModelTest, SkinningGivesTheFilesPositionsAndAgreeingJointsGiveMetres) {
    const float error = GetParam().SecondJointOffsetError;
    const auto file = Write(error);
    const auto model = ModelLoader::LoadFile(file.string());
    std::filesystem::remove(file);
    ASSERT_EQ(model->Meshes.size(), 1u);
    ASSERT_EQ(model->Skins.size(), 1u);
    const Mesh& mesh = *model->Meshes[0].Data;
    ASSERT_EQ(mesh.Vertices.size(), 3u);
    ASSERT_EQ(mesh.BindPoses.size(), 2u);
    const float step = HalfSize / 32767.0f;

    // Skinning in the rest pose: joint world matrix times inverse bind matrix times the stored vertex. The second
    // joint's matrix is off by the error on purpose, so its vertices land that much lower.
    const glm::mat4 world[2] = {glm::translate(glm::mat4(1.0f), Game(joints[0])),
                                glm::translate(glm::mat4(1.0f), Game(joints[1]))};
    for (int v = 0; v < 3; ++v) {
        const int joint = v == 0 ? 0 : 1;
        const glm::vec3 skinned = glm::vec3(world[joint] * mesh.BindPoses[joint] * glm::vec4(mesh.Vertices[v], 1.0f));
        const glm::vec3 expected = Game(corners[v]) - glm::vec3(0.0f, joint == 1 ? error : 0.0f, 0.0f);
        EXPECT_NEAR(glm::length(skinned - expected), 0.0f, 2 * step) << "vertex " << v;
        EXPECT_NEAR(glm::length(mesh.Normals[v]), 1.0f, 1e-5f);
    }
    if (GetParam().ExpectMetres) {
        for (int v = 0; v < 3; ++v)
            EXPECT_NEAR(glm::length(mesh.Vertices[v] - Game(corners[v])), 0.0f, 2 * step) << "vertex " << v;
        EXPECT_NEAR(mesh.GetBounds().Max().y, 1.6f, 2 * step);
        EXPECT_NEAR(mesh.GetBounds().Min().y, 1.0f, 2 * step);
        for (int j = 0; j < 2; ++j)
            EXPECT_NEAR(glm::length(glm::vec3(mesh.BindPoses[j][3]) + Game(joints[j])), 0.0f, 1e-5f) << "joint " << j;
    } else {
        // Joints that disagree leave the file's matrices alone: the stored vertices stay in the unit cube.
        for (const glm::vec3& v : mesh.Vertices)
            EXPECT_LE(std::max(std::abs(v.x), std::max(std::abs(v.y), std::abs(v.z))), 1.0f + 1e-6f);
    }
}

const QuantisedCase Cases[] = {
    {"Agreeing", 0.0f, true},
    {"Disagreeing", 0.05f, false},
};
INSTANTIATE_TEST_SUITE_P(Files, QuantisedModelTest, ::testing::ValuesIn(Cases),
                         [](const auto& test) { return std::string(test.param.Name); });

} // namespace
