/*
 * Keeps GL buffers and textures in step with meshes, textures and cube maps held on the CPU. Get
 * looks an entry up by resource id, uploads when it has no GL object or its version differs, and
 * hands back the cached entry otherwise. A mesh upload first measures whether its sub-meshes can
 * share one draw, then picks the encodings and fills one vertex buffer block by block. Uploads
 * take an entry's old byte count off a running total and add the new one; Sweep takes off what it
 * releases. Uploading and deleting need the GL context current.
 */
#include "platform/backend/gles3/GlResources.h"

#include "platform/device/Log.h"
#include "platform/render/VertexFormat.h"

#include <GLES2/gl2ext.h>
#include <cstring>
#include <unordered_map>
#include <vector>

namespace Dodgeball {

namespace {

void ApplySampling(GLenum target, const TextureSampling& s, bool cube) {
    const GLint wrap = s.Wrap == TextureWrap::Clamp ? GL_CLAMP_TO_EDGE : GL_REPEAT;
    glTexParameteri(target, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(target, GL_TEXTURE_WRAP_T, wrap);
    if (cube) glTexParameteri(target, GL_TEXTURE_WRAP_R, GL_CLAMP_TO_EDGE);
    // Without mipmaps the minifying filter must not be a mipmap one: a texture with level 0 alone
    // would be incomplete and sample as black. Magnifying has no mipmap variants at all.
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
    // The level is capped at the driver's limit: 16 asked for with a limit of 8 sets 8.
    if (maxAniso > 1.0f && s.AnisoLevel > 1)
        glTexParameterf(target, GL_TEXTURE_MAX_ANISOTROPY_EXT,
                        static_cast<float>(s.AnisoLevel) < maxAniso ? static_cast<float>(s.AnisoLevel) : maxAniso);
}

void Release(GlResources::GpuMesh& m) {
    if (m.Vao) glDeleteVertexArrays(1, &m.Vao);
    if (m.Vbo) glDeleteBuffers(1, &m.Vbo);
    if (m.Ibo) glDeleteBuffers(1, &m.Ibo);
    // Zeroed names make a second Release do nothing, and a zero Vao is what Get takes as not
    // uploaded.
    m.Vao = m.Vbo = m.Ibo = 0;
}

// How a mesh goes up when its sub-meshes can be drawn as one slotted range: every vertex names its sub-mesh, so a
// vertex that two sub-meshes share (a seam between two materials) is uploaded once more for each further one.
struct SlotLayout {
    std::vector<float> Slots;           // per uploaded vertex
    std::vector<std::uint32_t> Copies;  // the source vertex of each vertex appended after the mesh's own
    std::vector<std::uint32_t> Indices; // the triangles with seams pointing at the copies; empty when unchanged
    std::size_t VertexCount(const Mesh& mesh) const { return mesh.Vertices.size() + Copies.size(); }
};

// Whether the sub-meshes can be drawn as one range (gpu.RangeStart, RangeCount) and in one slotted draw
// (gpu.SlotCount, with the layout filled in).
void MeasureSlots(GlResources::GpuMesh& gpu, const Mesh& mesh, SlotLayout& layout) {
    // Cleared first because a refreshed mesh reuses its entry: each early return below then leaves
    // no stale range or slot count.
    gpu.RangeStart = gpu.RangeCount = gpu.SlotCount = 0;
    const std::size_t count = mesh.SubMeshes.size();
    if (count < 2) return;
    const std::uint32_t start = mesh.SubMeshes[0].IndexStart;
    std::uint32_t end = start;
    for (const Mesh::SubMesh& sub : mesh.SubMeshes) {
        // Each sub-mesh must start where the last one ended. Starts 0 and 6 with counts 6 and 3
        // give the range 0 to 9; a second start of 9 would leave a gap and no range.
        if (sub.IndexStart != end) return;
        end += sub.IndexCount;
    }
    if (end > mesh.Triangles.size()) return;
    gpu.RangeStart = start;
    gpu.RangeCount = end - start;
    // With too many sub-meshes the range stays usable, only the slotted draw is ruled out.
    if (count > GlResources::MaxSlots) return;
    const std::size_t n = mesh.Vertices.size();
    // Slots are small whole numbers, which a float holds exactly, so comparing them with == is
    // sound and -1 cannot clash with one.
    constexpr float Unset = -1.0f;
    layout.Slots.assign(n, Unset);
    std::unordered_map<std::uint64_t, std::uint32_t> copyOf; // vertex * MaxSlots + slot -> uploaded vertex
    for (std::size_t s = 0; s < count; ++s) {
        const Mesh::SubMesh& sub = mesh.SubMeshes[s];
        const float slot = static_cast<float>(s);
        for (std::uint32_t i = sub.IndexStart; i < sub.IndexStart + sub.IndexCount; ++i) {
            const std::uint32_t vertex = mesh.Triangles[i];
            // An index beyond the vertices drops the half-built layout. SlotCount is still 0, so
            // the mesh goes up unslotted with its own indices.
            if (vertex >= n) {
                layout = SlotLayout{};
                return;
            }
            // The first sub-mesh to use a vertex keeps the original; later ones get a copy. With 4
            // vertices and triangles 0 1 2 | 2 1 3 in two sub-meshes, vertices 2 and 1 are copied
            // as 4 and 5, and the indices become 0 1 2 | 4 5 3.
            if (layout.Slots[vertex] == Unset) layout.Slots[vertex] = slot;
            if (layout.Slots[vertex] == slot) continue;
            // Unique because s is below MaxSlots: vertex 5 in slot 2 gives 5 * 16 + 2 = 82.
            const std::uint64_t key = static_cast<std::uint64_t>(vertex) * GlResources::MaxSlots + s;
            // The value is the position the copy will take if it is new. If this sub-mesh has
            // copied the vertex before, emplace keeps the earlier entry and that copy is reused.
            auto [it, added] = copyOf.emplace(key, static_cast<std::uint32_t>(n + layout.Copies.size()));
            if (added) {
                layout.Copies.push_back(vertex);
                layout.Slots.push_back(slot);
            }
            // The index array is duplicated only at the first seam. The loop goes on reading
            // mesh.Triangles, so it sees source vertices and not copies.
            if (layout.Indices.empty()) layout.Indices = mesh.Triangles;
            layout.Indices[i] = it->second;
        }
    }
    // Vertices that no sub-mesh uses still get a valid slot, so the -1 marker never reaches the
    // vertex buffer.
    for (float& slot : layout.Slots)
        if (slot == Unset) slot = 0.0f;
    // Set last, so a non-zero count means that the layout is complete.
    gpu.SlotCount = static_cast<std::uint32_t>(count);
}

// The GL type of an encoded attribute, and whether the shader reads it normalised.
struct GlAttributeType {
    GLenum Type;
    GLboolean Normalised;
    GLint Size;
};
// Gives the size, type and normalised arguments for glVertexAttribPointer. A normalised byte of
// 255 reaches the shader as 1.0, while an unnormalised 12 arrives as 12.0.
GlAttributeType GlTypeOf(VertexFormat::Encoding encoding, int components) {
    switch (encoding) {
    case VertexFormat::Encoding::Snorm10:
        // Packed types always have four components; the shader reads the three it declares.
        return {GL_INT_2_10_10_10_REV, GL_TRUE, 4};
    case VertexFormat::Encoding::Unorm16:
        return {GL_UNSIGNED_SHORT, GL_TRUE, components};
    case VertexFormat::Encoding::Unorm8:
        return {GL_UNSIGNED_BYTE, GL_TRUE, components};
    case VertexFormat::Encoding::Uint16:
        return {GL_UNSIGNED_SHORT, GL_FALSE, components};
    case VertexFormat::Encoding::Uint8:
        return {GL_UNSIGNED_BYTE, GL_FALSE, components};
    case VertexFormat::Encoding::Float:
        break;
    }
    return {GL_FLOAT, GL_FALSE, components};
}

// Uploads with the CPU data present: data dropped after an earlier upload is made again for this one (a new
// context, or a change) and dropped once more. Data that cannot be made again uploads empty, with one warning.
template <typename Upload> void WithData(const RenderResource& resource, const std::string& name, Upload&& upload) {
    // Read before the data is made again, since the answer decides after the upload whether to
    // drop it once more.
    const bool dropped = resource.DataDropped();
    if (dropped && !resource.RegenerateData())
        Log::Warning("The data of " + name + " was dropped with no way to make it again; it draws empty");
    // Runs even when the data could not be made again: the upload records the version, so later
    // calls to Get do not retry and warn each time.
    upload();
    if (dropped) resource.DropDataAgain();
    resource.DropAfterUpload();
}

} // namespace

float GlResources::MaxAnisotropy() {
    // Asked once and kept for the life of the process, so the first call needs a current context.
    // A result of 1 means no anisotropic filtering, and ApplySampling then leaves the parameter
    // alone.
    static const float value = [] {
        const char* ext = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
        if (ext == nullptr || std::strstr(ext, "GL_EXT_texture_filter_anisotropic") == nullptr) return 1.0f;
        float v = 1.0f;
        glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &v);
        return v;
    }();
    return value;
}

// After Forget both maps are empty, so this makes no GL calls for a lost context.
GlResources::~GlResources() {
    for (auto& [id, m] : meshes)
        Release(m);
    for (auto& [id, t] : textures)
        if (t.Texture) glDeleteTextures(1, &t.Texture);
}

const GlResources::GpuMesh& GlResources::Get(const std::shared_ptr<const Mesh>& mesh) {
    // A new id creates an entry with Vao 0, which forces the upload. Other insertions leave the
    // returned reference valid; it ends when Sweep erases the entry or Forget clears the map.
    GpuMesh& gpu = meshes[mesh->Id()];
    if (gpu.Vao == 0 || gpu.Version != mesh->Version()) {
        gpu.Source = mesh;
        WithData(*mesh, mesh->Name, [&] { Upload(gpu, *mesh); });
    }
    return gpu;
}

void GlResources::Upload(GpuMesh& gpu, const Mesh& mesh) {
    // Zero for a new entry. The new size is added at the end, so a refresh does not count the mesh
    // twice.
    meshBytes -= gpu.Bytes;
    Release(gpu);
    const std::size_t own = mesh.Vertices.size();
    const bool hasNormals = mesh.Normals.size() == own, hasUv = mesh.Uv.size() == own;
    // An attribute counts only when it has one value per vertex. The check on own stops an empty
    // mesh from claiming attributes because 0 equals 0.
    gpu.HasColors = own > 0 && mesh.Colors.size() == own;
    gpu.HasSurface = own > 0 && mesh.Extra0.size() == own;
    gpu.HasBones = own > 0 && mesh.BoneWeights.size() == own;
    SlotLayout layout;
    MeasureSlots(gpu, mesh, layout);
    const std::size_t n = layout.VertexCount(mesh);

    // Takes the uploaded count, seam copies included, because the indices must be able to reach
    // the copies too.
    const VertexFormat format = VertexFormat::For(mesh, n);

    // Attributes in consecutive blocks of one buffer, each in its format's encoding.
    struct Block {
        VertexFormat::Encoding Encoding;
        int Components;
        bool Present;
    };
    // The position in this table is the attribute location: 0 is the position and 7 the sub-mesh
    // slot.
    const Block blocks[8] = {
        {VertexFormat::Encoding::Float, 3, true},
        {format.Normals, 3, hasNormals},
        {format.Uv, 2, hasUv},
        {format.Colors, 4, gpu.HasColors},
        {format.Surface, 2, gpu.HasSurface},
        {format.BoneIndices, 4, gpu.HasBones},
        {format.BoneWeights, 4, gpu.HasBones},
        {VertexFormat::Encoding::Float, 1, gpu.SlotCount > 0},
    };
    std::size_t offsets[8] = {};
    std::size_t size = 0;
    // Absent attributes take no space. If positions take 12 bytes and there are 100 vertices, the
    // next block present starts at byte 1200.
    for (int slot = 0; slot < 8; ++slot)
        if (blocks[slot].Present) {
            offsets[slot] = size;
            size += n * VertexFormat::Stride(blocks[slot].Encoding, blocks[slot].Components);
        }
    glGenVertexArrays(1, &gpu.Vao);
    glBindVertexArray(gpu.Vao);
    glGenBuffers(1, &gpu.Vbo);
    glBindBuffer(GL_ARRAY_BUFFER, gpu.Vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(size > 0 ? size : 4), nullptr, GL_STATIC_DRAW);
    // One scratch array for every attribute in turn: the largest mesh's copy of one attribute at a time.
    std::vector<std::uint8_t> encoded;
    // Expects the attribute's bytes in encoded, and this mesh's vertex array and vertex buffer
    // bound: the pointer call records the buffer bound at that moment. Attributes not put here
    // stay disabled.
    auto put = [&](int slot) {
        const Block& b = blocks[slot];
        glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(offsets[slot]), static_cast<GLsizeiptr>(encoded.size()),
                        encoded.data());
        glEnableVertexAttribArray(slot);
        const GlAttributeType t = GlTypeOf(b.Encoding, b.Components);
        glVertexAttribPointer(slot, t.Size, t.Type, t.Normalised,
                              static_cast<GLsizei>(VertexFormat::Stride(b.Encoding, b.Components)),
                              reinterpret_cast<const void*>(offsets[slot]));
    };
    const std::vector<std::uint32_t>& copies = layout.Copies;
    if (n > 0) {
        VertexFormat::Encode(mesh.Vertices.data(), own, copies, blocks[0].Encoding, encoded);
        put(0);
        if (hasNormals) {
            VertexFormat::Encode(mesh.Normals.data(), own, copies, format.Normals, encoded);
            put(1);
        }
        if (hasUv) {
            VertexFormat::Encode(mesh.Uv.data(), own, copies, format.Uv, encoded);
            put(2);
        }
        if (gpu.HasColors) {
            VertexFormat::Encode(mesh.Colors.data(), own, copies, format.Colors, encoded);
            put(3);
        }
        if (gpu.HasSurface) {
            VertexFormat::Encode(mesh.Extra0.data(), own, copies, format.Surface, encoded);
            put(4);
        }
        if (gpu.HasBones) {
            VertexFormat::EncodeBoneIndices(mesh.BoneWeights.data(), own, copies, format.BoneIndices, encoded);
            put(5);
            VertexFormat::EncodeBoneWeights(mesh.BoneWeights.data(), own, copies, format.BoneWeights, encoded);
            put(6);
        }
        if (gpu.SlotCount > 0) {
            // Slots already has one float per uploaded vertex, copies included, so it needs no
            // encoding.
            encoded.resize(n * sizeof(float));
            std::memcpy(encoded.data(), layout.Slots.data(), encoded.size());
            put(7);
        }
    }
    const std::vector<std::uint32_t>& triangles = layout.Indices.empty() ? mesh.Triangles : layout.Indices;
    // The scratch array can be reused because glBufferSubData has already copied the vertex data
    // out of it.
    format.EncodeIndices(triangles, encoded);
    glGenBuffers(1, &gpu.Ibo);
    // The index buffer binding belongs to the vertex array, so it must happen before the vertex
    // array is unbound.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gpu.Ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(encoded.empty() ? 4 : encoded.size()),
                 encoded.empty() ? nullptr : encoded.data(), GL_STATIC_DRAW);
    glBindVertexArray(0);
    gpu.Version = mesh.Version();
    gpu.IndexCount = static_cast<std::uint32_t>(triangles.size());
    gpu.IndexType = format.ShortIndices ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT;
    // Counts real data only, not the 4-byte placeholders that stand in for empty buffers.
    gpu.Bytes = size + encoded.size();
    meshBytes += gpu.Bytes;
}

const GlResources::GpuTexture& GlResources::Get(const std::shared_ptr<const Texture2D>& texture) {
    // Cube maps share this map, so ids must be distinct across both kinds.
    GpuTexture& gpu = textures[texture->Id()];
    if (gpu.Texture == 0 || gpu.Version != texture->Version()) {
        gpu.Source = texture;
        WithData(*texture, texture->Name, [&] { Upload(gpu, *texture); });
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
    // A refresh keeps the texture name and replaces its image, unlike a mesh, whose objects are
    // deleted and made again.
    if (gpu.Texture == 0) glGenTextures(1, &gpu.Texture);
    glBindTexture(GL_TEXTURE_2D, gpu.Texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // With an sRGB format the sampler converts colour to linear on reading; alpha is left as it
    // is.
    gpu.Srgb = texture.Sampling.ColorSpace == TextureColorSpace::Srgb;
    glTexImage2D(GL_TEXTURE_2D, 0, gpu.Srgb ? GL_SRGB8_ALPHA8 : GL_RGBA8, texture.Width(), texture.Height(), 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, texture.Pixels().empty() ? nullptr : texture.Pixels().data());
    // Must follow the level 0 upload, from which the smaller levels are computed.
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
    // The face targets are consecutive values in the order +X, -X, +Y, -Y, +Z, -Z, so face 2 goes
    // to +Y.
    for (int face = 0; face < Cubemap::FaceCount; ++face)
        glTexImage2D(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face, 0, gpu.Srgb ? GL_SRGB8_ALPHA8 : GL_RGBA8, cubemap.Size(),
                     cubemap.Size(), 0, GL_RGBA, GL_UNSIGNED_BYTE, cubemap.Face(face).data());
    if (cubemap.Sampling.Mipmaps) glGenerateMipmap(GL_TEXTURE_CUBE_MAP);
    ApplySampling(GL_TEXTURE_CUBE_MAP, cubemap.Sampling, true);
    gpu.Version = cubemap.Version();
    gpu.Bytes = cubemap.GpuBytes();
    textureBytes += gpu.Bytes;
}

void GlResources::Forget() {
    meshes.clear();
    textures.clear();
    // The entries' byte counts went with the maps, so the totals must restart at zero as well.
    meshBytes = textureBytes = 0;
}

void GlResources::Sweep() {
    for (auto it = meshes.begin(); it != meshes.end();) {
        if (it->second.Source.expired()) {
            // Taken off before the erase, which destroys the entry holding the count.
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
