#include "platform/backend/gles3/GlResources.h"

#include <GLES2/gl2ext.h>
#include <cstring>
#include <vector>

namespace Dodgeball {

namespace {

void ApplySampling(GLenum target, const TextureSampling& s, bool cube) {
    const GLint wrap = s.Wrap == TextureWrap::Clamp ? GL_CLAMP_TO_EDGE : GL_REPEAT;
    glTexParameteri(target, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(target, GL_TEXTURE_WRAP_T, wrap);
    if (cube) glTexParameteri(target, GL_TEXTURE_WRAP_R, GL_CLAMP_TO_EDGE);
    GLint minFilter = GL_LINEAR, magFilter = GL_LINEAR;
    if (s.Filter == TextureFilter::Point) {
        minFilter = s.Mipmaps ? GL_NEAREST_MIPMAP_NEAREST : GL_NEAREST;
        magFilter = GL_NEAREST;
    } else if (s.Mipmaps) {
        minFilter = s.Filter == TextureFilter::Trilinear ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR_MIPMAP_NEAREST;
    }
    glTexParameteri(target, GL_TEXTURE_MIN_FILTER, minFilter);
    glTexParameteri(target, GL_TEXTURE_MAG_FILTER, magFilter);
    const float maxAniso = GlResources::MaxAnisotropy();
    if (maxAniso > 1.0f && s.AnisoLevel > 1)
        glTexParameterf(target, GL_TEXTURE_MAX_ANISOTROPY_EXT,
                        static_cast<float>(s.AnisoLevel) < maxAniso ? static_cast<float>(s.AnisoLevel) : maxAniso);
}

void Release(GlResources::GpuMesh& m) {
    if (m.Vao) glDeleteVertexArrays(1, &m.Vao);
    if (m.Vbo) glDeleteBuffers(1, &m.Vbo);
    if (m.Ibo) glDeleteBuffers(1, &m.Ibo);
    m.Vao = m.Vbo = m.Ibo = 0;
}

// Whether the sub-meshes can be drawn as one range, and whether each vertex can name its sub-mesh. slots gets the
// per-vertex sub-mesh index when it can (vertices no triangle uses take 0).
void MeasureSlots(GlResources::GpuMesh& gpu, const Mesh& mesh, std::vector<float>& slots) {
    gpu.RangeStart = gpu.RangeCount = gpu.SlotCount = 0;
    const std::size_t count = mesh.SubMeshes.size();
    if (count < 2) return;
    const std::uint32_t start = mesh.SubMeshes[0].IndexStart;
    std::uint32_t end = start;
    for (const Mesh::SubMesh& sub : mesh.SubMeshes) {
        if (sub.IndexStart != end) return;
        end += sub.IndexCount;
    }
    if (end > mesh.Triangles.size()) return;
    gpu.RangeStart = start;
    gpu.RangeCount = end - start;
    if (count > GlResources::MaxSlots) return;
    constexpr float Unset = -1.0f;
    slots.assign(mesh.Vertices.size(), Unset);
    for (std::size_t s = 0; s < count; ++s) {
        const Mesh::SubMesh& sub = mesh.SubMeshes[s];
        for (std::uint32_t i = sub.IndexStart; i < sub.IndexStart + sub.IndexCount; ++i) {
            const std::uint32_t vertex = mesh.Triangles[i];
            if (vertex >= slots.size()) {
                slots.clear();
                return;
            }
            float& slot = slots[vertex];
            if (slot != Unset && slot != static_cast<float>(s)) {
                slots.clear(); // a vertex shared by two sub-meshes: each keeps its own draw
                return;
            }
            slot = static_cast<float>(s);
        }
    }
    for (float& slot : slots)
        if (slot == Unset) slot = 0.0f;
    gpu.SlotCount = static_cast<std::uint32_t>(count);
}

} // namespace

float GlResources::MaxAnisotropy() {
    static const float value = [] {
        const char* ext = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
        if (ext == nullptr || std::strstr(ext, "GL_EXT_texture_filter_anisotropic") == nullptr) return 1.0f;
        float v = 1.0f;
        glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &v);
        return v;
    }();
    return value;
}

GlResources::~GlResources() {
    for (auto& [id, m] : meshes)
        Release(m);
    for (auto& [id, t] : textures)
        if (t.Texture) glDeleteTextures(1, &t.Texture);
}

const GlResources::GpuMesh& GlResources::Get(const std::shared_ptr<const Mesh>& mesh) {
    GpuMesh& gpu = meshes[mesh->Id()];
    if (gpu.Vao == 0 || gpu.Version != mesh->Version()) {
        gpu.Source = mesh;
        Upload(gpu, *mesh);
    }
    return gpu;
}

void GlResources::Upload(GpuMesh& gpu, const Mesh& mesh) {
    meshBytes -= gpu.Bytes;
    Release(gpu);
    const std::size_t n = mesh.Vertices.size();
    const bool hasNormals = mesh.Normals.size() == n, hasUv = mesh.Uv.size() == n;
    gpu.HasColors = n > 0 && mesh.Colors.size() == n;
    gpu.HasSurface = n > 0 && mesh.Extra0.size() == n;
    gpu.HasBones = n > 0 && mesh.BoneWeights.size() == n;
    std::vector<float> slots;
    MeasureSlots(gpu, mesh, slots);

    // Attributes in consecutive blocks of one buffer.
    std::size_t offsets[8] = {};
    std::size_t size = 0;
    auto block = [&](int slot, std::size_t bytes) {
        offsets[slot] = size;
        size += bytes;
    };
    block(0, n * sizeof(glm::vec3));
    if (hasNormals) block(1, n * sizeof(glm::vec3));
    if (hasUv) block(2, n * sizeof(glm::vec2));
    if (gpu.HasColors) block(3, n * sizeof(glm::vec4));
    if (gpu.HasSurface) block(4, n * sizeof(glm::vec2));
    if (gpu.HasBones) {
        block(5, n * sizeof(glm::vec4));
        block(6, n * sizeof(glm::vec4));
    }
    if (gpu.SlotCount > 0) block(7, n * sizeof(float));
    glGenVertexArrays(1, &gpu.Vao);
    glBindVertexArray(gpu.Vao);
    glGenBuffers(1, &gpu.Vbo);
    glBindBuffer(GL_ARRAY_BUFFER, gpu.Vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(size > 0 ? size : 4), nullptr, GL_STATIC_DRAW);
    auto put = [&](int slot, const void* data, std::size_t bytes, int components) {
        glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(offsets[slot]), static_cast<GLsizeiptr>(bytes), data);
        glEnableVertexAttribArray(slot);
        glVertexAttribPointer(slot, components, GL_FLOAT, GL_FALSE, 0, reinterpret_cast<const void*>(offsets[slot]));
    };
    if (n > 0) put(0, mesh.Vertices.data(), n * sizeof(glm::vec3), 3);
    if (hasNormals && n > 0) put(1, mesh.Normals.data(), n * sizeof(glm::vec3), 3);
    if (hasUv && n > 0) put(2, mesh.Uv.data(), n * sizeof(glm::vec2), 2);
    if (gpu.HasColors) put(3, mesh.Colors.data(), n * sizeof(glm::vec4), 4);
    if (gpu.HasSurface) put(4, mesh.Extra0.data(), n * sizeof(glm::vec2), 2);
    if (gpu.HasBones) {
        std::vector<glm::vec4> indices(n), weights(n);
        for (std::size_t i = 0; i < n; ++i) {
            indices[i] = glm::vec4(mesh.BoneWeights[i].Indices);
            weights[i] = mesh.BoneWeights[i].Weights;
        }
        put(5, indices.data(), n * sizeof(glm::vec4), 4);
        put(6, weights.data(), n * sizeof(glm::vec4), 4);
    }
    if (gpu.SlotCount > 0) put(7, slots.data(), n * sizeof(float), 1);
    glGenBuffers(1, &gpu.Ibo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gpu.Ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(mesh.Triangles.empty() ? 4 : mesh.Triangles.size() * sizeof(std::uint32_t)),
                 mesh.Triangles.empty() ? nullptr : mesh.Triangles.data(), GL_STATIC_DRAW);
    glBindVertexArray(0);
    gpu.Version = mesh.Version();
    gpu.Bytes = size + mesh.Triangles.size() * sizeof(std::uint32_t);
    meshBytes += gpu.Bytes;
}

const GlResources::GpuTexture& GlResources::Get(const std::shared_ptr<const Texture2D>& texture) {
    GpuTexture& gpu = textures[texture->Id()];
    if (gpu.Texture == 0 || gpu.Version != texture->Version()) {
        gpu.Source = texture;
        Upload(gpu, *texture);
    }
    return gpu;
}

const GlResources::GpuTexture& GlResources::Get(const std::shared_ptr<const Cubemap>& cubemap) {
    GpuTexture& gpu = textures[cubemap->Id()];
    if (gpu.Texture == 0 || gpu.Version != cubemap->Version()) {
        gpu.Source = cubemap;
        Upload(gpu, *cubemap);
    }
    return gpu;
}

void GlResources::Upload(GpuTexture& gpu, const Texture2D& texture) {
    textureBytes -= gpu.Bytes;
    SelectUploadUnit();
    if (gpu.Texture == 0) glGenTextures(1, &gpu.Texture);
    glBindTexture(GL_TEXTURE_2D, gpu.Texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gpu.Srgb = texture.Sampling.ColorSpace == TextureColorSpace::Srgb;
    glTexImage2D(GL_TEXTURE_2D, 0, gpu.Srgb ? GL_SRGB8_ALPHA8 : GL_RGBA8, texture.Width(), texture.Height(), 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, texture.Pixels().data());
    if (texture.Sampling.Mipmaps) glGenerateMipmap(GL_TEXTURE_2D);
    ApplySampling(GL_TEXTURE_2D, texture.Sampling, false);
    gpu.Version = texture.Version();
    gpu.Bytes = texture.GpuBytes();
    textureBytes += gpu.Bytes;
}

void GlResources::Upload(GpuTexture& gpu, const Cubemap& cubemap) {
    textureBytes -= gpu.Bytes;
    SelectUploadUnit();
    if (gpu.Texture == 0) glGenTextures(1, &gpu.Texture);
    glBindTexture(GL_TEXTURE_CUBE_MAP, gpu.Texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gpu.Srgb = cubemap.Sampling.ColorSpace == TextureColorSpace::Srgb;
    for (int face = 0; face < Cubemap::FaceCount; ++face)
        glTexImage2D(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face, 0, gpu.Srgb ? GL_SRGB8_ALPHA8 : GL_RGBA8, cubemap.Size(),
                     cubemap.Size(), 0, GL_RGBA, GL_UNSIGNED_BYTE, cubemap.Face(face).data());
    if (cubemap.Sampling.Mipmaps) glGenerateMipmap(GL_TEXTURE_CUBE_MAP);
    ApplySampling(GL_TEXTURE_CUBE_MAP, cubemap.Sampling, true);
    gpu.Version = cubemap.Version();
    gpu.Bytes = cubemap.GpuBytes();
    textureBytes += gpu.Bytes;
}

void GlResources::Sweep() {
    for (auto it = meshes.begin(); it != meshes.end();) {
        if (it->second.Source.expired()) {
            meshBytes -= it->second.Bytes;
            Release(it->second);
            it = meshes.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = textures.begin(); it != textures.end();) {
        if (it->second.Source.expired()) {
            textureBytes -= it->second.Bytes;
            if (it->second.Texture) glDeleteTextures(1, &it->second.Texture);
            it = textures.erase(it);
        } else {
            ++it;
        }
    }
}

} // namespace Dodgeball
