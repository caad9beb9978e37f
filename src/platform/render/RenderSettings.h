#pragma once
#include "platform/render/Cubemap.h"

#include <glm/glm.hpp>
#include <memory>

namespace Dodgeball {

enum class ShadowResolution { Low, Medium, High, VeryHigh };

// Quality switches the renderer honours.
struct QualitySettings {
    bool ShadowsEnabled = true;
    ShadowResolution Shadows = ShadowResolution::High;
    int ShadowCascades = 2; // 1 or 2
    float ShadowDistanceMetres = 55.0f;
    int MsaaSamples = 4; // 1 = off
    bool PerVertexFillLight = false;
};

// Scene-wide lighting environment: three-colour ambient (sky, equator, ground), the reflection cube map and
// its intensity, fog and quality. One active set per process, as with the engine it stands for.
struct RenderSettings {
    glm::vec3 AmbientSky{0.4f, 0.47f, 0.61f};
    glm::vec3 AmbientEquator{0.29f, 0.33f, 0.42f};
    glm::vec3 AmbientGround{0.16f, 0.12f, 0.095f};
    bool Fog = false;
    std::shared_ptr<Cubemap> Reflection;
    float ReflectionIntensity = 1.0f;
    QualitySettings Quality;
    // Draws the way the renderer did before its savings: every shadow caster into every cascade each frame, every
    // mesh at full detail, no culling to the view and no merged draws. Same picture, the old cost: lets the two be
    // measured and compared side by side.
    bool ReferenceRender = false;

    static RenderSettings& Active();
};

} // namespace Dodgeball
