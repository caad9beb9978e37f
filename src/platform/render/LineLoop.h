#pragma once
#include "platform/render/Material.h"
#include "platform/scene/Component.h"

#include <glm/glm.hpp>
#include <memory>
#include <vector>

namespace Dodgeball {

// A polyline drawn as a camera-facing ribbon of constant width; the colour runs from StartColor at the first
// point to EndColor at the last. Loop closes it back to the first point. Points are in the object's local space
// unless UseWorldSpace.
class LineLoop : public Component {
public:
    std::vector<glm::vec3> Points;
    bool Loop = true;
    bool UseWorldSpace = false;
    float Width = 0.05f;
    glm::vec4 StartColor{1.0f};
    glm::vec4 EndColor{1.0f};
    // Null: unlit vertex colours, alpha-blended. A sprite material adds its texture, its colour and its queue
    // (additive or alpha-blended); ribbons are always drawn two-sided.
    std::shared_ptr<Material> MaterialOverride;
    bool Enabled = true;

    // Sets Points to n points on a circle of the given radius in the local x-z plane (no allocation once sized).
    void SetCircle(float radius, int n);
};

} // namespace Dodgeball
