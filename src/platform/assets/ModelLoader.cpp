/*
 * Turns a glTF file into a ModelTemplate of materials, meshes, a node tree and skins, and caches
 * it by requested path. Load looks in the cache, resolves the path and calls LoadFile, which fills
 * the template in that order; bind poses come afterwards because they link nodes to skins.
 * ReadMesh pulls vertex data through AccessorReader. Positions, normals, node transforms and bind
 * matrices are converted with the same mirroring, so they stay consistent with each other. One
 * mutex guards the cache.
 */
#include "platform/assets/ModelLoader.h"

#include "platform/device/Assets.h"

#include <tiny_gltf.h>

#include <glm/gtc/type_ptr.hpp>
#include <glm/gtx/matrix_decompose.hpp>

#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <stdexcept>
#include <unordered_map>

namespace Dodgeball {

namespace {

// glTF is right-handed; the game is left-handed with the same up and forward, so x is mirrored.
glm::vec3 FromGltf(glm::vec3 v) { return {-v.x, v.y, v.z}; }
// Mirroring x keeps the x part of the axis and negates y and z, since the mirrored turn runs the
// other way: a quarter turn about y becomes a quarter turn back.
glm::quat FromGltf(glm::quat q) { return glm::quat(q.w, q.x, -q.y, -q.z); }
// s is its own inverse, so this mirrors the input, applies m and mirrors back. A translation by
// (2, 0, 0) becomes (-2, 0, 0); multiplying on one side only would leave a reflection in the
// matrix.
glm::mat4 FromGltf(const glm::mat4& m) {
    const glm::mat4 s = glm::scale(glm::mat4(1.0f), glm::vec3(-1.0f, 1.0f, 1.0f));
    return s * m * s;
}

// Reads typed elements from a glTF buffer after checking once, in the constructor, that the whole
// range lies inside it. It keeps raw pointers into the model, so a reader must not outlive it.
// Reading does not check i, which must be below Count().
class AccessorReader {
public:
    AccessorReader(const tinygltf::Model& model, int index, const std::string& file) {
        if (index < 0 || index >= static_cast<int>(model.accessors.size()))
            throw std::runtime_error("Model " + file + " has a missing accessor.");
        accessor = &model.accessors[index];
        components = tinygltf::GetNumComponentsInType(accessor->type);
        componentSize = tinygltf::GetComponentSizeInBytes(accessor->componentType);
        if (accessor->bufferView < 0) return; // all zeros
        const tinygltf::BufferView& view = model.bufferViews.at(accessor->bufferView);
        const tinygltf::Buffer& buffer = model.buffers.at(view.buffer);
        stride = accessor->ByteStride(view);
        if (stride <= 0 || components <= 0 || componentSize <= 0)
            throw std::runtime_error("Model " + file + " has an unreadable accessor.");
        data = buffer.data.data() + view.byteOffset + accessor->byteOffset;
        // The last element needs just its own bytes, not a full stride: three float vec3 values at
        // stride 16 need 2 * 16 + 12 = 44 bytes. A count of 0 is handled apart because count - 1
        // would wrap round.
        const std::size_t need = accessor->count == 0 ? 0 : (accessor->count - 1) * stride + components * componentSize;
        if (view.byteOffset + accessor->byteOffset + need > buffer.data.size())
            throw std::runtime_error("Model " + file + " has an accessor past the end of its buffer.");
    }
    std::size_t Count() const { return accessor->count; }
    int Components() const { return components; }
    float Float(std::size_t i, int c) const {
        if (!data || c >= components) return 0.0f;
        const unsigned char* p = data + i * stride + c * componentSize;
        const bool n = accessor->normalized;
        switch (accessor->componentType) {
        case TINYGLTF_COMPONENT_TYPE_FLOAT: {
            float f;
            std::memcpy(&f, p, 4);
            return f;
        }
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: return n ? *p / 255.0f : *p;
        case TINYGLTF_COMPONENT_TYPE_BYTE: {
            const auto v = static_cast<signed char>(*p);
            // A signed byte can be -128, and -128 / 127 is about -1.008, so the result is held at
            // -1; the signed short case does the same.
            return n ? std::max(v / 127.0f, -1.0f) : v;
        }
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
            std::uint16_t v;
            std::memcpy(&v, p, 2);
            return n ? v / 65535.0f : v;
        }
        case TINYGLTF_COMPONENT_TYPE_SHORT: {
            std::int16_t v;
            std::memcpy(&v, p, 2);
            return n ? std::max(v / 32767.0f, -1.0f) : v;
        }
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT: {
            std::uint32_t v;
            std::memcpy(&v, p, 4);
            return static_cast<float>(v);
        }
        default: return 0.0f;
        }
    }
    // Reads integers without going through float, which cannot hold every value above 16777216 and
    // would corrupt large vertex indices. Other component types fall back to Float and lose their
    // fraction.
    std::uint32_t UInt(std::size_t i, int c) const {
        if (!data || c >= components) return 0;
        const unsigned char* p = data + i * stride + c * componentSize;
        switch (accessor->componentType) {
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: return *p;
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
            std::uint16_t v;
            std::memcpy(&v, p, 2);
            return v;
        }
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT: {
            std::uint32_t v;
            std::memcpy(&v, p, 4);
            return v;
        }
        default: return static_cast<std::uint32_t>(Float(i, c));
        }
    }

private:
    const tinygltf::Accessor* accessor = nullptr;
    const unsigned char* data = nullptr;
    int stride = 0, components = 0, componentSize = 0;
};

// Merges a glTF mesh's primitives into one Mesh, with a submesh for each primitive kept. While
// reading, a missing attribute is filled with placeholders, so entry i belongs to vertex i in each
// array.
ModelTemplate::MeshPart ReadMesh(const tinygltf::Model& model, const tinygltf::Mesh& source, const std::string& file) {
    ModelTemplate::MeshPart part;
    part.Name = source.name;
    part.Data = std::make_shared<Mesh>(source.name);
    Mesh& mesh = *part.Data;
    bool anyNormals = false, missingNormals = false, anyUv = false, anyWeights = false;
    // Primitives that share their vertex accessors share the vertices too.
    std::map<std::map<std::string, int>, std::uint32_t> vertexStart;
    for (const tinygltf::Primitive& prim : source.primitives) {
        // A mode of -1 means the file gave none, and glTF's default is triangles. A primitive
        // skipped here or for lack of positions adds neither a submesh nor a material, so those
        // two lists stay in step.
        if (prim.mode != TINYGLTF_MODE_TRIANGLES && prim.mode != -1) continue;
        const auto pos = prim.attributes.find("POSITION");
        if (pos == prim.attributes.end()) continue;
        std::uint32_t start;
        // The key is the full attribute map, so primitives share a block only if they name the
        // same accessors for the same attributes; a single difference copies the vertices again.
        if (auto it = vertexStart.find(prim.attributes); it != vertexStart.end()) {
            start = it->second;
        } else {
            start = static_cast<std::uint32_t>(mesh.Vertices.size());
            vertexStart.emplace(prim.attributes, start);
            AccessorReader positions(model, pos->second, file);
            const std::size_t n = positions.Count();
            for (std::size_t i = 0; i < n; ++i)
                mesh.Vertices.push_back(
                    FromGltf(glm::vec3(positions.Float(i, 0), positions.Float(i, 1), positions.Float(i, 2))));
            auto attribute = [&](const char* name) {
                const auto a = prim.attributes.find(name);
                return a == prim.attributes.end() ? -1 : a->second;
            };
            auto fill = [&](auto& out, std::size_t count, auto value) {
                out.resize(start, decltype(value)(0));
                for (std::size_t i = 0; i < count; ++i)
                    out.push_back(value);
            };
            if (const int a = attribute("NORMAL"); a >= 0) {
                AccessorReader r(model, a, file);
                mesh.Normals.resize(start, glm::vec3(0.0f));
                for (std::size_t i = 0; i < n; ++i)
                    mesh.Normals.push_back(glm::normalize(FromGltf(glm::vec3(r.Float(i, 0), r.Float(i, 1), r.Float(i, 2)))));
                anyNormals = true;
            } else {
                fill(mesh.Normals, n, glm::vec3(0.0f));
                missingNormals = true;
            }
            if (const int a = attribute("TEXCOORD_0"); a >= 0) {
                AccessorReader r(model, a, file);
                mesh.Uv.resize(start, glm::vec2(0.0f));
                for (std::size_t i = 0; i < n; ++i)
                    mesh.Uv.push_back(glm::vec2(r.Float(i, 0), r.Float(i, 1)));
                anyUv = true;
            } else {
                fill(mesh.Uv, n, glm::vec2(0.0f));
            }
            const int joints = attribute("JOINTS_0"), weights = attribute("WEIGHTS_0");
            mesh.BoneWeights.resize(start);
            if (joints >= 0 && weights >= 0) {
                AccessorReader j(model, joints, file), w(model, weights, file);
                for (std::size_t i = 0; i < n; ++i) {
                    BoneWeight bw;
                    float sum = 0.0f;
                    for (int k = 0; k < 4; ++k) {
                        bw.Indices[k] = static_cast<std::uint16_t>(j.UInt(i, k));
                        bw.Weights[k] = w.Float(i, k);
                        sum += bw.Weights[k];
                    }
                    // Scales the weights to add up to 1: 0.5 and 0.25 become about 0.67 and 0.33.
                    // A sum of 0 is left alone to avoid dividing by zero.
                    if (sum > 0.0f) bw.Weights /= sum;
                    mesh.BoneWeights.push_back(bw);
                }
                anyWeights = true;
            } else {
                mesh.BoneWeights.resize(start + n);
            }
        }
        const std::uint32_t indexStart = static_cast<std::uint32_t>(mesh.Triangles.size());
        const std::uint32_t vertexEnd = static_cast<std::uint32_t>(mesh.Vertices.size());
        // Indices in the file count from the primitive's own first vertex, so start is added. With
        // start = 100, corners 0, 1, 2 are stored as 100, 102, 101.
        auto push = [&](std::uint32_t a, std::uint32_t b, std::uint32_t c) {
            if (start + a >= vertexEnd || start + b >= vertexEnd || start + c >= vertexEnd)
                throw std::runtime_error("Model " + file + " has a triangle index out of range.");
            // Mirroring flips the winding; swap two corners to keep front faces outward.
            mesh.Triangles.insert(mesh.Triangles.end(), {start + a, start + c, start + b});
        };
        if (prim.indices >= 0) {
            AccessorReader idx(model, prim.indices, file);
            // Leftover corners are ignored: 7 indices give two triangles. Adding 2 to i, not
            // subtracting it from Count(), keeps counts of 0 and 1 from wrapping round.
            for (std::size_t i = 0; i + 2 < idx.Count(); i += 3)
                push(idx.UInt(i, 0), idx.UInt(i + 1, 0), idx.UInt(i + 2, 0));
        } else {
            const std::uint32_t count = vertexEnd - start;
            for (std::uint32_t i = 0; i + 2 < count; i += 3)
                push(i, i + 1, i + 2);
        }
        mesh.SubMeshes.push_back({indexStart, static_cast<std::uint32_t>(mesh.Triangles.size()) - indexStart});
        part.SubMeshMaterials.push_back(prim.material);
    }
    if (!anyUv) mesh.Uv.clear();
    if (!anyWeights) mesh.BoneWeights.clear();
    if (!anyNormals) {
        mesh.Normals.clear();
        mesh.RecalculateNormals();
    } else if (missingNormals) {
        // Some primitives lacked normals: compute all, then keep the file's where it had them.
        const std::vector<glm::vec3> given = mesh.Normals;
        // This replaces mesh.Normals, hence the copy above. The loop then restores entries of
        // non-zero length; the zero placeholders mark vertices that keep the computed normal.
        mesh.RecalculateNormals();
        for (std::size_t i = 0; i < given.size(); ++i)
            if (glm::dot(given[i], given[i]) > 0.0f) mesh.Normals[i] = given[i];
    }
    mesh.RecalculateBounds();
    return part;
}

std::mutex& CacheMutex() {
    static std::mutex m;
    return m;
}
std::unordered_map<std::string, std::shared_ptr<const ModelTemplate>>& Cache() {
    static std::unordered_map<std::string, std::shared_ptr<const ModelTemplate>> cache;
    return cache;
}

} // namespace

// Parses the file afresh on each call and leaves the cache alone; an unreadable or inconsistent
// file throws.
std::shared_ptr<ModelTemplate> ModelLoader::LoadFile(const std::string& filePath, std::string_view name) {
    tinygltf::TinyGLTF gltf;
    tinygltf::Model model;
    std::string err, warn;
    const bool binary = std::filesystem::path(filePath).extension() == ".glb";
    const bool ok = binary ? gltf.LoadBinaryFromFile(&model, &err, &warn, filePath)
                           : gltf.LoadASCIIFromFile(&model, &err, &warn, filePath);
    if (!ok) throw std::runtime_error("Model " + filePath + " could not be read: " + err);

    auto result = std::make_shared<ModelTemplate>();
    ModelTemplate& t = *result;
    t.Path = std::string(name.empty() ? filePath : name);
    for (const tinygltf::Material& m : model.materials) {
        const auto& c = m.pbrMetallicRoughness.baseColorFactor;
        ModelTemplate::MaterialSlot slot{m.name, glm::vec4(1.0f)};
        for (std::size_t k = 0; k < 4 && k < c.size(); ++k)
            slot.BaseColor[static_cast<int>(k)] = static_cast<float>(c[k]);
        // Both lists get one entry per glTF material in file order, so a submesh's material number
        // fits either.
        t.Materials.push_back(slot);
        t.SlotMaterials.push_back(Material::Lit(m.name, slot.BaseColor, 0.27f, 0.0f));
    }
    for (const tinygltf::Mesh& m : model.meshes)
        t.Meshes.push_back(ReadMesh(model, m, filePath));
    // Sized up front because a child may come later in the file than its parent, yet its Parent is
    // written while the parent is being read.
    t.Nodes.resize(model.nodes.size());
    for (std::size_t i = 0; i < model.nodes.size(); ++i) {
        const tinygltf::Node& n = model.nodes[i];
        ModelTemplate::Node& node = t.Nodes[i];
        node.Name = n.name.empty() ? "Node" + std::to_string(i) : n.name;
        node.MeshIndex = n.mesh;
        node.SkinIndex = n.skin;
        // glTF and glm both store matrices by column, so the 16 numbers copy straight across. The
        // matrix is mirrored before it is split into parts, and skew and perspective are dropped.
        if (n.matrix.size() == 16) {
            glm::mat4 m;
            for (int k = 0; k < 16; ++k)
                glm::value_ptr(m)[k] = static_cast<float>(n.matrix[k]);
            glm::vec3 skew;
            glm::vec4 perspective;
            glm::quat rotation;
            glm::decompose(FromGltf(m), node.Scale, rotation, node.Translation, skew, perspective);
            node.Rotation = glm::normalize(rotation);
        } else {
            if (n.translation.size() == 3)
                node.Translation = FromGltf(glm::vec3(glm::dvec3(n.translation[0], n.translation[1], n.translation[2])));
            if (n.rotation.size() == 4)
                node.Rotation = glm::normalize(
                    FromGltf(glm::quat(static_cast<float>(n.rotation[3]), static_cast<float>(n.rotation[0]),
                                       static_cast<float>(n.rotation[1]), static_cast<float>(n.rotation[2]))));
            // Scale needs no mirroring: for a diagonal matrix the two sign flips cancel.
            if (n.scale.size() == 3) node.Scale = glm::vec3(glm::dvec3(n.scale[0], n.scale[1], n.scale[2]));
        }
        for (int c : n.children) {
            // A node may have one parent. A child whose Parent is already set, through a second
            // parent or a repeated entry, is refused along with an index out of range.
            if (c < 0 || c >= static_cast<int>(model.nodes.size()) || t.Nodes[c].Parent >= 0)
                throw std::runtime_error("Model " + filePath + " has a broken node tree.");
            node.Children.push_back(c);
            t.Nodes[c].Parent = static_cast<int>(i);
        }
    }
    for (const tinygltf::Skin& s : model.skins) {
        ModelTemplate::Skin skin;
        skin.Name = s.name;
        skin.Joints = s.joints;
        skin.Skeleton = s.skeleton;
        if (s.inverseBindMatrices >= 0) {
            AccessorReader r(model, s.inverseBindMatrices, filePath);
            for (std::size_t i = 0; i < r.Count(); ++i) {
                glm::mat4 m;
                for (int k = 0; k < 16; ++k)
                    glm::value_ptr(m)[k] = r.Float(i, k);
                skin.InverseBindMatrices.push_back(FromGltf(m));
            }
        }
        // Leaves one matrix per joint: missing ones become identity, which is also glTF's meaning
        // when a skin has none, and extra ones are cut. Three joints and no accessor give three
        // identities.
        skin.InverseBindMatrices.resize(skin.Joints.size(), glm::mat4(1.0f));
        t.Skins.push_back(std::move(skin));
    }
    // A skinned mesh carries the bind poses of the skin it is drawn with.
    for (const ModelTemplate::Node& node : t.Nodes)
        if (node.MeshIndex >= 0 && node.MeshIndex < static_cast<int>(t.Meshes.size()) && node.SkinIndex >= 0 &&
            node.SkinIndex < static_cast<int>(t.Skins.size()) && t.Meshes[node.MeshIndex].Data->BindPoses.empty())
            t.Meshes[node.MeshIndex].Data->BindPoses = t.Skins[node.SkinIndex].InverseBindMatrices;
    // Without a default scene the first one is used. If that does not exist either, nodes without
    // a parent become the roots. An empty name falls back to the file's stem, ball for ball.glb.
    const int sceneIndex = model.defaultScene >= 0 ? model.defaultScene : 0;
    if (sceneIndex < static_cast<int>(model.scenes.size())) {
        t.RootNodes = model.scenes[sceneIndex].nodes;
        t.Name = model.scenes[sceneIndex].name;
    } else {
        for (std::size_t i = 0; i < t.Nodes.size(); ++i)
            if (t.Nodes[i].Parent < 0) t.RootNodes.push_back(static_cast<int>(i));
    }
    if (t.Name.empty()) t.Name = std::filesystem::path(filePath).stem().string();
    return result;
}

// The key is the path as requested, not the resolved file, so two spellings of one file get two
// entries. A path not found returns null and a failed load throws; neither is cached, so the next
// call tries again.
std::shared_ptr<const ModelTemplate> ModelLoader::Load(std::string_view path) {
    const std::string key(path);
    // Held through the file read, so two threads wanting the same model load it once. The mutex is
    // not recursive, so LoadFile must not call back into Load.
    std::lock_guard<std::mutex> lock(CacheMutex());
    if (auto it = Cache().find(key); it != Cache().end()) return it->second;
    const std::string file = Assets::Resolve(path, {".glb", ".gltf"});
    if (file.empty()) return nullptr;
    std::shared_ptr<const ModelTemplate> loaded = LoadFile(file, path);
    Cache().emplace(key, loaded);
    return loaded;
}

// Drops the cache's own references. Templates still held elsewhere stay alive, and the next Load
// of the same path reads the file again and returns a different object.
void ModelLoader::ClearCache() {
    std::lock_guard<std::mutex> lock(CacheMutex());
    Cache().clear();
}

std::size_t ModelLoader::CachedCount() {
    std::lock_guard<std::mutex> lock(CacheMutex());
    return Cache().size();
}

} // namespace Dodgeball
