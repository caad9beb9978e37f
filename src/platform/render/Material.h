#pragma once
#include "platform/render/RenderResource.h"
#include "platform/render/Shader.h"
#include "platform/render/Texture2D.h"

#include <glm/glm.hpp>
#include <memory>
#include <string>

namespace Dodgeball {

// Which built-in program draws a material; Custom uses Material::CustomShader.
enum class ShaderKind { Lit, Sprite, Custom };
// Draw order: opaque first, then additive (depth-tested, no depth writes), then alpha-blended back to front.
enum class RenderQueue { Opaque, Additive, AlphaBlended };

// A material: the physically based lit shader (colour, smoothness, metallic, emission, optional main texture),
// the unlit sprite shader (texture times colour) or a custom shader loaded by path. Colours are linear-space
// values for the lit shader's lighting; the base colour and texture are authored in sRGB and decoded in the shader.
class Material : public RenderResource {
public:
    Material() = default;
    explicit Material(std::string name, ShaderKind kind = ShaderKind::Lit) : Name(std::move(name)), Kind(kind) {}

    static std::shared_ptr<Material> Lit(const std::string& name, const glm::vec4& color, float smoothness,
                                         float metallic);
    static std::shared_ptr<Material> Sprite(const std::string& name, std::shared_ptr<Texture2D> texture,
                                            const glm::vec4& color = glm::vec4(1.0f));

    std::string Name;
    ShaderKind Kind = ShaderKind::Lit;
    std::shared_ptr<Shader> CustomShader;
    RenderQueue Queue = RenderQueue::Opaque;
    glm::vec4 Color{1.0f};
    float Smoothness = 0.5f;
    float Metallic = 0.0f;
    bool EmissionEnabled = false;
    glm::vec4 EmissionColor{0.0f}; // linear, may exceed 1
    std::shared_ptr<Texture2D> MainTexture;
    bool EnableInstancing = false;
    // Two-sided drawing (sprites and flat cards); lit materials cull back faces.
    bool DoubleSided = false;
};

} // namespace Dodgeball
