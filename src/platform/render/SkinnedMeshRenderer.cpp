/*
 * Turns the bones' current transforms into skinning matrices and blends single vertices with them
 * on the CPU. SkinVertex takes the output of ComputeBoneMatrices, which has to be recomputed after
 * the bones move.
 */
#include "platform/render/SkinnedMeshRenderer.h"

#include "platform/scene/SceneObject.h"

namespace Dodgeball {

const std::shared_ptr<Material>& SkinnedMeshRenderer::MaterialFor(std::size_t subMesh) const {
    static const std::shared_ptr<Material> none;
    if (Materials.empty()) return none;
    return subMesh < Materials.size() ? Materials[subMesh] : Materials.back();
}

void SkinnedMeshRenderer::ComputeBoneMatrices(std::vector<glm::mat4>& out) const {
    if (out.size() != Bones.size()) out.resize(Bones.size());
    for (std::size_t i = 0; i < Bones.size(); ++i) {
        // Applied right to left: the bind pose takes a vertex into bone space, then the bone's
        // matrix places it in the world. Without a bind pose the bone's matrix stands alone.
        const glm::mat4 bind = MeshData && i < MeshData->BindPoses.size() ? MeshData->BindPoses[i] : glm::mat4(1.0f);
        out[i] = Bones[i] != nullptr ? Bones[i]->LocalToWorld() * bind : glm::mat4(1.0f);
    }
}

glm::vec3 SkinnedMeshRenderer::SkinVertex(const std::vector<glm::mat4>& boneMatrices, std::size_t vertex) const {
    const glm::vec4 p(MeshData->Vertices.at(vertex), 1.0f);
    if (MeshData->BoneWeights.empty()) return glm::vec3(p);
    const BoneWeight& w = MeshData->BoneWeights.at(vertex);
    glm::vec4 sum(0.0f);
    float total = 0.0f;
    for (int k = 0; k < 4; ++k) {
        if (w.Weights[k] <= 0.0f || w.Indices[k] >= boneMatrices.size()) continue;
        sum += w.Weights[k] * (boneMatrices[w.Indices[k]] * p);
        total += w.Weights[k];
    }
    // Dividing by the weight actually used makes up for skipped influences: 0.5 and 0.25 are
    // divided by 0.75. With no usable influence the vertex stays in mesh space.
    return total > 0.0f ? glm::vec3(sum) / total : glm::vec3(p);
}

} // namespace Dodgeball
