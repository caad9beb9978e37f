#pragma once
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/scene/Component.h"

#include <glm/glm.hpp>
#include <memory>
#include <optional>
#include <vector>

namespace Dodgeball {

class SceneObject;

// A mesh deformed by bones that are ordinary scene objects. The bone matrices are computed on the CPU from the
// scene graph each frame (bone world matrix times the mesh's bind pose); the vertices are blended on the GPU with
// up to four weights each. Skinned vertices come out in world space.
class SkinnedMeshRenderer : public Component {
public:
    SkinnedMeshRenderer() = default;

    std::shared_ptr<Mesh> MeshData; // needs BoneWeights and BindPoses, one bind pose per bone
    std::vector<std::shared_ptr<Material>> Materials;
    std::vector<SceneObject*> Bones;
    SceneObject* RootBone = nullptr;
    bool Enabled = true;
    bool CastShadows = true;
    bool ReceiveShadows = true;
    // Draws with this colour in place of every material's Color (see MeshRenderer::ColorOverride).
    std::optional<glm::vec4> ColorOverride;

    const std::shared_ptr<Material>& MaterialFor(std::size_t subMesh) const;
    // out[i] = Bones[i] world matrix * BindPoses[i]; identity for a missing bone or bind pose. out is resized
    // only when the bone count changed, so a steady frame allocates nothing.
    void ComputeBoneMatrices(std::vector<glm::mat4>& out) const;
    // Applies the same blend as the GPU to one vertex (for tests and CPU-side hit geometry).
    glm::vec3 SkinVertex(const std::vector<glm::mat4>& boneMatrices, std::size_t vertex) const;
};

} // namespace Dodgeball
