/*
 * Turns a character model into a glTF 2.0 binary in memory and writes byte arrays to disk.
 * EncodeGlb mirrors the model into glTF's frame, quantises the vertex data and collects it in a
 * BinaryBuilder, whose returned indices the JSON uses to refer to the data. The positions' scale
 * and offset go into the inverse bind matrices, so quantisation and skin must change together. The
 * JSON text is produced last, once all views, accessors and the final buffer length are known.
 */
#include "GlbWriter.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace Dodgeball::CharacterGen {

namespace {

// Numeric codes that glTF takes over from OpenGL: two buffer targets, then the component types.
constexpr int ArrayBuffer = 34962;
constexpr int ElementArrayBuffer = 34963;
constexpr int Byte = 5120;
constexpr int UnsignedByte = 5121;
constexpr int Short = 5122;
constexpr int UnsignedShort = 5123;
constexpr int UnsignedInt = 5125;
constexpr int Float = 5126;

// Gathers the binary chunk together with the JSON that describes it. Views and accessors are only
// ever appended, so an index handed out stays valid.
class BinaryBuilder {
public:
    std::vector<std::uint8_t> Bytes;
    nlohmann::json BufferViews = nlohmann::json::array();
    nlohmann::json Accessors = nlohmann::json::array();

    // Appends the data as one buffer view and returns its index. The start is padded to four
    // bytes, so after 6 bytes the next view begins at offset 8. A target or stride of 0 is left
    // out of the JSON, where a missing stride means tightly packed elements.
    template <class T> int View(const std::vector<T>& data, int target, int stride = 0) {
        while (Bytes.size() % 4)
            Bytes.push_back(0);
        const std::size_t offset = Bytes.size();
        const std::size_t size = data.size() * sizeof(T);
        Bytes.resize(offset + size);
        // An empty vector may have a null data pointer, which memcpy must not be given.
        if (size) std::memcpy(Bytes.data() + offset, data.data(), size);
        nlohmann::json v = {{"buffer", 0}, {"byteOffset", offset}, {"byteLength", size}};
        if (target) v["target"] = target;
        if (stride) v["byteStride"] = stride;
        BufferViews.push_back(v);
        return static_cast<int>(BufferViews.size()) - 1;
    }
    int Accessor(int view, int componentType, std::size_t count, const char* type, const nlohmann::json& extra = {}) {
        nlohmann::json a = {{"bufferView", view}, {"componentType", componentType}, {"count", count}, {"type", type}};
        // The default argument is a JSON null, and update accepts only objects.
        if (!extra.is_null()) a.update(extra);
        Accessors.push_back(a);
        return static_cast<int>(Accessors.size()) - 1;
    }
};

// Mirrors x to get from the left-handed game frame to glTF's right-handed one. The mirror also
// reverses triangle winding, which EncodeGlb undoes when it writes the indices.
glm::vec3 ToGltf(glm::vec3 p) {
    return {-p.x, p.y, p.z};
}

glm::i16vec3 QuantisePosition(glm::vec3 p, glm::vec3 centre, float halfSize) {
    const glm::vec3 q = glm::clamp((p - centre) / halfSize, -1.0f, 1.0f) * 32767.0f;
    return glm::i16vec3(std::lround(q.x), std::lround(q.y), std::lround(q.z));
}

// Of the byte triples next to the scaled normal, the one pointing closest to it with a length nearest one.
glm::i8vec3 QuantiseNormal(glm::vec3 n) {
    const glm::vec3 scaled = n * 127.0f;
    const glm::vec3 base = glm::floor(scaled);
    glm::i8vec3 best(0);
    float bestError = 1e30f;
    // The three bits of the corner number choose floor or floor plus one for x, y and z. Clamping
    // keeps a full-length axis valid: 127 plus one would not fit a signed byte.
    for (int corner = 0; corner < 8; ++corner) {
        const glm::vec3 c =
            glm::clamp(base + glm::vec3(corner & 1, (corner >> 1) & 1, (corner >> 2) & 1), -127.0f, 127.0f);
        const float length = glm::length(c) / 127.0f;
        if (length == 0.0f) continue;
        // The sum of one minus the cosine of the angle to n and the deviation from unit length; 0
        // is a perfect match.
        const float error = 1.0f - glm::dot(c / 127.0f, n) / length + std::abs(length - 1.0f);
        if (error < bestError) {
            bestError = error;
            best = glm::i8vec3(c);
        }
    }
    return best;
}

// Weights in 255ths that sum to exactly 255, the rounding remainder given to the largest.
glm::u8vec4 QuantiseWeights(glm::vec4 w) {
    const float sum = w.x + w.y + w.z + w.w;
    // A vertex without weights is bound fully to its first joint.
    if (sum <= 0.0f) return {255, 0, 0, 0};
    glm::ivec4 q;
    int total = 0, largest = 0;
    for (int c = 0; c < 4; ++c) {
        q[c] = static_cast<int>(std::lround(std::max(w[c], 0.0f) / sum * 255.0f));
        total += q[c];
        if (q[c] > q[largest]) largest = c;
    }
    // Rounding each weight alone can miss 255: (0.5, 0.5, 0, 0) gives 128 + 128 = 256, so the
    // first becomes 127. On a tie the first of the largest takes the correction.
    q[largest] += 255 - total;
    return glm::u8vec4(q);
}

} // namespace

std::vector<std::uint8_t> EncodeGlb(const CharacterModel& model) {
    BinaryBuilder bin;
    const std::size_t n = model.Positions.size();
    if (model.Bones.size() > 256) throw std::runtime_error(model.Name + " has more bones than byte joints can name");

    // Attributes are stored quantised (KHR_mesh_quantization): positions as normalised shorts in a cube around the
    // model's centre, normals as normalised bytes, texture coordinates as normalised unsigned shorts, joints and
    // weights as bytes. Positions are dequantised by the skin: the cube's offset and scale are folded into every
    // inverse bind matrix, since a skinned mesh's node transform is ignored.
    glm::vec3 lo(1e30f), hi(-1e30f);
    // Bounds are taken after mirroring, since the stored positions are mirrored too.
    for (std::size_t i = 0; i < n; ++i) {
        lo = glm::min(lo, ToGltf(model.Positions[i]));
        hi = glm::max(hi, ToGltf(model.Positions[i]));
    }
    const glm::vec3 centre = n ? (lo + hi) * 0.5f : glm::vec3(0.0f);
    const glm::vec3 extent = hi - lo;
    // One half size serves all three axes, so the scale folded into the skin is uniform and does
    // not bend normals. Extents of 1.2, 1.9 and 0.5 give 0.95. The lower limit avoids a division
    // by zero when all vertices coincide.
    const float halfSize = n ? std::max(std::max(extent.x, std::max(extent.y, extent.z)) * 0.5f, 1e-6f) : 1.0f;
    std::vector<std::int16_t> positions; // x, y, z and a pad short: attributes start on four-byte boundaries
    std::vector<std::int8_t> normals;    // likewise x, y, z and a pad byte
    std::vector<std::uint16_t> uvs;
    std::vector<std::uint8_t> joints, weights;
    glm::i16vec3 qlo(32767), qhi(-32767);
    for (std::size_t i = 0; i < n; ++i) {
        const glm::i16vec3 p = QuantisePosition(ToGltf(model.Positions[i]), centre, halfSize);
        qlo = glm::min(qlo, p);
        qhi = glm::max(qhi, p);
        positions.insert(positions.end(), {p.x, p.y, p.z, 0});
        const glm::i8vec3 q = QuantiseNormal(glm::normalize(ToGltf(model.Normals[i])));
        normals.insert(normals.end(), {q.x, q.y, q.z, 0});
        for (int c = 0; c < 2; ++c)
            uvs.push_back(static_cast<std::uint16_t>(std::lround(std::clamp(model.Uv[i][c], 0.0f, 1.0f) * 65535.0f)));
        const glm::u8vec4 w = QuantiseWeights(model.Weights[i]);
        weights.insert(weights.end(), {w.x, w.y, w.z, w.w});
        const glm::u16vec4 j = model.Joints[i];
        // Tests the quantised weight, so an influence that rounded down to 0 also loses its joint
        // number; glTF expects joint 0 where the weight is 0.
        for (int c = 0; c < 4; ++c)
            joints.push_back(w[c] ? static_cast<std::uint8_t>(j[c]) : 0);
    }
    const nlohmann::json normalised = {{"normalized", true}};
    // The accessor's bounds are given in stored integers, not metres, as glTF requires for
    // normalised data too.
    nlohmann::json bounds = {{"min", {qlo.x, qlo.y, qlo.z}}, {"max", {qhi.x, qhi.y, qhi.z}}};
    bounds.update(normalised);
    // The strides of 8 and 4 cover the pad element of each position and normal. The other
    // attributes already fill four bytes per vertex and need none. Every primitive shares these
    // accessors.
    const int posAcc = bin.Accessor(bin.View(positions, ArrayBuffer, 8), Short, n, "VEC3", bounds);
    const int nrmAcc = bin.Accessor(bin.View(normals, ArrayBuffer, 4), Byte, n, "VEC3", normalised);
    const int uvAcc = bin.Accessor(bin.View(uvs, ArrayBuffer), UnsignedShort, n, "VEC2", normalised);
    const int jointAcc = bin.Accessor(bin.View(joints, ArrayBuffer), UnsignedByte, n, "VEC4");
    const int weightAcc = bin.Accessor(bin.View(weights, ArrayBuffer), UnsignedByte, n, "VEC4", normalised);
    const bool shortIndices = n <= 65536;

    nlohmann::json primitives = nlohmann::json::array();
    nlohmann::json materials = nlohmann::json::array();
    // Slots without triangles produce neither primitive nor material, so material numbers count
    // written slots: if only slots 0 and 2 have triangles, they get materials 0 and 1. Names and
    // colours are looked up by the original slot number.
    for (std::size_t s = 0; s < model.SlotTriangles.size(); ++s) {
        const auto& tris = model.SlotTriangles[s];
        if (tris.empty()) continue;
        std::vector<std::uint32_t> indices;
        indices.reserve(tris.size());
        // Swapping the last two corners restores the outward front faces after the mirror in
        // ToGltf.
        for (std::size_t t = 0; t + 2 < tris.size(); t += 3)
            indices.insert(indices.end(), {tris[t], tris[t + 2], tris[t + 1]});
        int idxAcc;
        if (shortIndices) {
            const std::vector<std::uint16_t> small(indices.begin(), indices.end());
            idxAcc = bin.Accessor(bin.View(small, ElementArrayBuffer), UnsignedShort, small.size(), "SCALAR");
        } else {
            idxAcc = bin.Accessor(bin.View(indices, ElementArrayBuffer), UnsignedInt, indices.size(), "SCALAR");
        }
        const glm::vec3 c = model.SlotColors[s];
        materials.push_back(
            {{"name", model.SlotNames[s]},
             {"pbrMetallicRoughness",
              {{"baseColorFactor", {c.x, c.y, c.z, 1.0}}, {"metallicFactor", 0.0}, {"roughnessFactor", 0.75}}}});
        primitives.push_back({{"attributes",
                               {{"POSITION", posAcc},
                                {"NORMAL", nrmAcc},
                                {"TEXCOORD_0", uvAcc},
                                {"JOINTS_0", jointAcc},
                                {"WEIGHTS_0", weightAcc}}},
                              {"indices", idxAcc},
                              {"material", static_cast<int>(materials.size()) - 1},
                              {"mode", 4}});
    }

    // Nodes: 0 = the rig's top node, 1.. = bones in model order, last = the skinned mesh node.
    const int boneBase = 1;
    nlohmann::json nodes = nlohmann::json::array();
    nlohmann::json top = {{"name", model.Name}, {"children", nlohmann::json::array()}};
    nodes.push_back(top);
    std::vector<float> inverseBind;
    nlohmann::json jointList = nlohmann::json::array();
    for (std::size_t b = 0; b < model.Bones.size(); ++b) {
        const auto& bone = model.Bones[b];
        // Bone positions are in world space while node translations are relative to the parent. A
        // plain difference is enough because no bone is rotated in the bind pose.
        const glm::vec3 parentPos = bone.Parent >= 0 ? model.Bones[bone.Parent].Position : glm::vec3(0.0f);
        const glm::vec3 t = ToGltf(bone.Position - parentPos);
        nlohmann::json node = {{"name", bone.Name}, {"translation", {t.x, t.y, t.z}}};
        nlohmann::json children = nlohmann::json::array();
        for (std::size_t c = 0; c < model.Bones.size(); ++c)
            if (model.Bones[c].Parent == static_cast<int>(b)) children.push_back(boneBase + static_cast<int>(c));
        if (!children.empty()) node["children"] = children;
        nodes.push_back(node);
        if (bone.Parent < 0) nodes[0]["children"].push_back(boneBase + static_cast<int>(b));
        // Joints are listed in model order, so the joint numbers stored in the vertices index this
        // list directly.
        jointList.push_back(boneBase + static_cast<int>(b));
        // Bones keep identity rotations in the bind pose, so the inverse bind matrix is a translation, here
        // applied after the positions' dequantisation (scale about the cube's centre).
        const glm::vec3 w = centre - ToGltf(bone.Position);
        // Column-major, with the translation in the last four values. With halfSize 1, centre y 1
        // and a bone at y 1.4, w.y is -0.4; a vertex at y 1.5 is stored as 0.5 and comes out at
        // 0.1, its height above the bone.
        const float m[16] = {halfSize, 0, 0, 0, 0, halfSize, 0, 0, 0, 0, halfSize, 0, w.x, w.y, w.z, 1};
        inverseBind.insert(inverseBind.end(), m, m + 16);
    }
    // Taken before the push, so it is the index the mesh node is about to get.
    const int meshNode = static_cast<int>(nodes.size());
    nodes.push_back({{"name", model.Name + " body mesh"}, {"mesh", 0}, {"skin", 0}});
    const int ibmAcc = bin.Accessor(bin.View(inverseBind, 0), Float, model.Bones.size(), "MAT4");

    nlohmann::json gltf = {
        {"asset", {{"version", "2.0"}, {"generator", "Dodgeball character generator"}}},
        {"extensionsUsed", {"KHR_mesh_quantization"}},
        {"extensionsRequired", {"KHR_mesh_quantization"}},
        {"scene", 0},
        // The skinned mesh node is a root of its own: parent transforms never apply to a skinned mesh.
        {"scenes", {{{"name", model.Name}, {"nodes", {0, meshNode}}}}},
        {"nodes", nodes},
        {"meshes", {{{"name", model.Name + " body"}, {"primitives", primitives}}}},
        {"materials", materials},
        {"skins",
         {{{"name", model.Name + " rig"},
           {"joints", jointList},
           {"skeleton", boneBase},
           {"inverseBindMatrices", ibmAcc}}}},
        {"accessors", bin.Accessors},
        {"bufferViews", bin.BufferViews},
    };
    // Padded before byteLength is recorded, so the buffer length in the JSON equals the length of
    // the binary chunk.
    while (bin.Bytes.size() % 4)
        bin.Bytes.push_back(0);
    gltf["buffers"] = {{{"byteLength", bin.Bytes.size()}}};

    std::string json = gltf.dump();
    // GLB chunks end on four-byte boundaries; the JSON is filled with spaces, which a parser
    // skips.
    while (json.size() % 4)
        json.push_back(' ');
    std::vector<std::uint8_t> out;
    // Writes the lowest byte first whatever the host's byte order, as GLB requires: 2 becomes 02
    // 00 00 00.
    auto u32 = [&out](std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    };
    // A 12-byte file header plus an 8-byte header before each chunk: 2000 bytes of JSON and 100000
    // of data make 102028. The chunk lengths written below leave out their own headers.
    const std::uint32_t total =
        12 + 8 + static_cast<std::uint32_t>(json.size()) + 8 + static_cast<std::uint32_t>(bin.Bytes.size());
    u32(0x46546C67); // "glTF"
    u32(2);
    u32(total);
    u32(static_cast<std::uint32_t>(json.size()));
    u32(0x4E4F534A); // "JSON"
    out.insert(out.end(), json.begin(), json.end());
    u32(static_cast<std::uint32_t>(bin.Bytes.size()));
    u32(0x004E4942); // "BIN\0"
    out.insert(out.end(), bin.Bytes.begin(), bin.Bytes.end());
    return out;
}

// Creates missing parent folders and replaces an existing file. Failures to create a folder or
// open the file are thrown as exceptions, which main's workers catch and record.
void WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    const std::filesystem::path p(path);
    if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path());
    std::ofstream f(p, std::ios::binary);
    if (!f) throw std::runtime_error("cannot write " + path);
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!f) throw std::runtime_error("cannot write " + path);
}

} // namespace Dodgeball::CharacterGen
