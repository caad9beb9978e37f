#include "platform/render/Trail.h"

#include "common/Errors.h"
#include "platform/scene/SceneObject.h"

namespace Dodgeball {

Trail::Trail(int capacity) {
    if (capacity < 2) throw ArgumentOutOfRange("capacity");
    ring.resize(static_cast<std::size_t>(capacity));
}

void Trail::LateUpdate(float deltaSeconds) {
    clock += deltaSeconds;
    Sample(clock);
}

void Trail::Sample(float now) {
    clock = now;
    // Drop points older than the trail's lifetime from the tail.
    while (count > 0 && now - PointAt(count - 1).Time > TimeSeconds)
        --count;
    if (!Emitting) return;
    const glm::vec3 p = Owner().Position();
    if (count > 0 && glm::distance(PointAt(0).Position, p) < MinVertexDistance) {
        // Too close to the last point to add one: keep the head glued to the object.
        if (count > 1)
            ring[head].Position = p;
        else
            ring[head] = {p, now};
        return;
    }
    head = (head + 1) % static_cast<int>(ring.size());
    ring[head] = {p, now};
    if (count < static_cast<int>(ring.size())) ++count;
}

void Trail::Clear() {
    count = 0;
}

const Trail::Point& Trail::PointAt(int i) const {
    if (i < 0 || i >= count) throw ArgumentOutOfRange("i");
    const int n = static_cast<int>(ring.size());
    return ring[((head - i) % n + n) % n];
}

} // namespace Dodgeball
