#pragma once
#include "platform/render/Material.h"
#include "platform/scene/Behaviour.h"

#include <glm/glm.hpp>
#include <memory>
#include <vector>

namespace Dodgeball {

// A motion trail: the recent world positions of its object (kept for TimeSeconds) drawn as a camera-facing
// ribbon narrowing from StartWidth at the object to EndWidth at the tail, colour fading likewise. Points live in
// a fixed ring of Capacity entries allocated once, so a running trail allocates nothing.
class Trail : public Behaviour {
public:
    explicit Trail(int capacity = 64);

    float TimeSeconds = 0.35f;
    float StartWidth = 0.12f;
    float EndWidth = 0.0f;
    glm::vec4 StartColor{1.0f};
    glm::vec4 EndColor{1.0f, 1.0f, 1.0f, 0.0f};
    float MinVertexDistance = 0.05f;
    bool Emitting = true;
    // Null: unlit vertex colours, alpha-blended. A sprite material adds its texture (u along each segment, v across
    // the width), its colour and its queue (additive or alpha-blended).
    std::shared_ptr<Material> MaterialOverride;

    struct Point {
        glm::vec3 Position;
        float Time;
    };

    void LateUpdate(float deltaSeconds) override;
    // Records the current position at the given trail time (LateUpdate does this with its own clock).
    void Sample(float now);
    void Clear();
    float Now() const { return clock; }
    int Capacity() const { return static_cast<int>(ring.size()); }
    int Count() const { return count; }
    // i = 0 is the newest point.
    const Point& PointAt(int i) const;

private:
    std::vector<Point> ring;
    int head = 0; // slot of the newest point
    int count = 0;
    float clock = 0.0f;
};

} // namespace Dodgeball
