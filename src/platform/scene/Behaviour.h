#pragma once
#include "platform/scene/Component.h"

namespace Dodgeball {

// A component the scene calls every frame. Start runs once, before the behaviour's first Update;
// Update and LateUpdate run each frame while Enabled and the object is active in the hierarchy.
class Behaviour : public Component {
public:
    virtual void Start() {}
    virtual void Update(float deltaSeconds) {}
    virtual void LateUpdate(float deltaSeconds) {}
    virtual void OnApplicationPause(bool paused) {}
    virtual void OnApplicationFocus(bool focused) {}

    bool Enabled = true;
    // Whether the scene would call Update on it now.
    bool IsActiveAndEnabled() const;
    bool Started() const { return started; }

private:
    friend class Scene;
    bool started = false;
};

} // namespace Dodgeball
