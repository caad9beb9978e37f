/*
 * Builds materials of the two built-in kinds; each call returns a new object with its own resource
 * id, so callers share one by keeping the pointer.
 */
#include "platform/render/Material.h"

namespace Dodgeball {

std::shared_ptr<Material> Material::Lit(const std::string& name, const glm::vec4& color, float smoothness,
                                        float metallic) {
    auto material = std::make_shared<Material>(name, ShaderKind::Lit);
    material->Color = color;
    material->Smoothness = smoothness;
    material->Metallic = metallic;
    return material;
}

std::shared_ptr<Material> Material::Sprite(const std::string& name, std::shared_ptr<Texture2D> texture,
                                           const glm::vec4& color) {
    auto material = std::make_shared<Material>(name, ShaderKind::Sprite);
    material->MainTexture = std::move(texture);
    material->Color = color;
    // Replaces the opaque, single-sided defaults; a caller that wants additive drawing changes
    // Queue on the result.
    material->Queue = RenderQueue::AlphaBlended;
    material->DoubleSided = true;
    return material;
}

} // namespace Dodgeball
