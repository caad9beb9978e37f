#pragma once
#include "platform/render/RenderSettings.h"
#include "platform/scene/Component.h"

#include <glm/glm.hpp>

namespace Dodgeball {

enum class LightShadows { None, Hard, Soft };

// A directional light shining along its object's +z. The renderer uses the first two active ones: the first with
// shadows is the key light (shadow mapped), the next one the fill light (never shadowed).
class Light : public Component {
public:
    glm::vec3 Color{1.0f};
    float Intensity = 1.0f;
    LightShadows Shadows = LightShadows::None;
    float ShadowStrength = 1.0f;
    float ShadowBias = 0.05f;      // metres along the light
    float ShadowNormalBias = 0.4f; // in shadow-map texels along the surface normal
    ShadowResolution Resolution = ShadowResolution::High;
    bool Enabled = true;

    glm::vec3 Direction() const;
};

} // namespace Dodgeball
