#pragma once
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/scene/Component.h"

#include <glm/glm.hpp>
#include <memory>
#include <optional>
#include <vector>

namespace Dodgeball {

// Draws a mesh at its object's world transform; Materials[i] draws sub-mesh i (the last material serves the rest).
class MeshRenderer : public Component {
public:
    MeshRenderer() = default;
    MeshRenderer(std::shared_ptr<Mesh> mesh, std::shared_ptr<Material> material) : MeshData(std::move(mesh)) {
        Materials.push_back(std::move(material));
    }

    std::shared_ptr<Mesh> MeshData;
    std::vector<std::shared_ptr<Material>> Materials;
    bool Enabled = true;
    bool CastShadows = true;
    bool ReceiveShadows = true;
    bool LightProbes = false;
    // Never moves after the build; eligible for the static combination.
    bool Static = false;
    // Draws with this colour in place of every material's Color (same meaning: sRGB for lit materials, as
    // painted for sprites), so many renderers can share one material and still differ, e.g. fading sprites.
    std::optional<glm::vec4> ColorOverride;

    const std::shared_ptr<Material>& MaterialFor(std::size_t subMesh) const;
    std::shared_ptr<Material>& SharedMaterial() { return Materials.at(0); }
};

} // namespace Dodgeball
