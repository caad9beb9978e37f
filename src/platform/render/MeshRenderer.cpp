/*
 * Picks a sub-mesh's material: with two materials, sub-mesh 5 gets Materials[1].
 */
#include "platform/render/MeshRenderer.h"

namespace Dodgeball {

const std::shared_ptr<Material>& MeshRenderer::MaterialFor(std::size_t subMesh) const {
    // Static because the method returns a reference, which must outlive the call.
    static const std::shared_ptr<Material> none;
    if (Materials.empty()) return none;
    return subMesh < Materials.size() ? Materials[subMesh] : Materials.back();
}

} // namespace Dodgeball
