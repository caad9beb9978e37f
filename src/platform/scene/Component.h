#pragma once
#include <cstddef>

namespace Dodgeball {

class SceneObject;

// A piece of data or behaviour attached to one scene object, which owns it. The owner is known
// from the moment of construction, so a component may use Owner() in its constructor.
class Component {
public:
    Component();
    virtual ~Component();
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    SceneObject& Owner() const { return *owner; }
    // Called once before the component is freed: when it or its object is destroyed, or when the
    // scene goes away. The owner and its hierarchy are still intact at that point.
    virtual void OnDestroy() {}
    // True from the moment destruction was requested (it may be deferred to the end of the frame).
    bool IsDestroyed() const { return destroyed; }

private:
    friend class SceneObject;
    friend class Scene;
    SceneObject* owner;
    bool destroyed = false;            // destruction requested
    bool notified = false;             // OnDestroy called
    std::size_t destroyQueueIndex = 0; // slot + 1 in the scene's deferred queue, 0 if none
};

} // namespace Dodgeball
