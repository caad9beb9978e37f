#pragma once
#include "platform/render/Cubemap.h"
#include "platform/render/Mesh.h"
#include "platform/render/Texture2D.h"

#include <GLES3/gl3.h>

#include <cstdint>
#include <memory>
#include <unordered_map>

namespace Dodgeball {

// GPU copies of meshes, textures and cube maps, keyed by resource Id and refreshed when a resource's Version
// changes. Entries whose CPU resource is gone are released by Sweep.
class GlResources {
public:
    GlResources() = default;
    ~GlResources();
    GlResources(const GlResources&) = delete;
    GlResources& operator=(const GlResources&) = delete;

    struct GpuMesh {
        GLuint Vao = 0, Vbo = 0, Ibo = 0;
        std::uint32_t Version = 0;
        std::size_t Bytes = 0;
        std::uint32_t IndexCount = 0;       // of the whole mesh, as uploaded
        GLenum IndexType = GL_UNSIGNED_INT; // 16-bit for meshes of few enough vertices
        bool HasColors = false, HasSurface = false, HasBones = false;
        // Sub-meshes that follow one another in the index buffer: their union, drawable as one range (0 when the
        // mesh has fewer than two sub-meshes or they leave gaps).
        std::uint32_t RangeStart = 0, RangeCount = 0;
        // When every vertex belongs to one sub-mesh only (and the range above exists): the number of sub-meshes,
        // each vertex carrying its sub-mesh index as attribute 7, so one draw can give every slot its own surface.
        std::uint32_t SlotCount = 0;
        std::weak_ptr<const Mesh> Source;
    };
    struct GpuTexture {
        GLuint Texture = 0;
        std::uint32_t Version = 0;
        std::size_t Bytes = 0;
        bool Srgb = false;
        std::weak_ptr<const RenderResource> Source;
    };

    const GpuMesh& Get(const std::shared_ptr<const Mesh>& mesh);
    const GpuTexture& Get(const std::shared_ptr<const Texture2D>& texture);
    const GpuTexture& Get(const std::shared_ptr<const Cubemap>& cubemap);
    // Whether the GPU holds this version of the texture already.
    bool Holds(const Texture2D& texture) const {
        auto found = textures.find(texture.Id());
        return found != textures.end() && found->second.Texture != 0 && found->second.Version == texture.Version();
    }
    // Releases GPU copies of resources that no longer exist.
    void Sweep();
    // The context is gone: forgets every GPU copy without a GL call (deleting objects of a lost context is an error
    // on the web). The next Get uploads afresh, regenerating data that was dropped after upload.
    void Forget();

    std::size_t MeshBytes() const { return meshBytes; }
    std::size_t TextureBytes() const { return textureBytes; }
    std::size_t MeshCount() const { return meshes.size(); }
    std::size_t TextureCount() const { return textures.size(); }
    static float MaxAnisotropy();
    // The texture unit every upload binds on. No program samples it, so creating or refreshing a texture in the
    // middle of a pass never replaces what a draw reads (the bone matrices, the shadow map, the reflection).
    static constexpr int UploadUnit = 7;
    // Most sub-meshes one slotted draw covers (the lit shader's slot arrays hold this many).
    static constexpr std::uint32_t MaxSlots = 16;
    static void SelectUploadUnit() { glActiveTexture(GL_TEXTURE0 + UploadUnit); }

private:
    void Upload(GpuMesh& gpu, const Mesh& mesh);
    void Upload(GpuTexture& gpu, const Texture2D& texture);
    void Upload(GpuTexture& gpu, const Cubemap& cubemap);

    std::unordered_map<std::uint64_t, GpuMesh> meshes;
    std::unordered_map<std::uint64_t, GpuTexture> textures;
    std::size_t meshBytes = 0;
    std::size_t textureBytes = 0;
};

} // namespace Dodgeball
