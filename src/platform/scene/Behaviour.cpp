/*
 * Combines the behaviour's own switch and destruction flag with its owner's state.
 */
#include "platform/scene/Behaviour.h"

#include "platform/scene/SceneObject.h"

namespace Dodgeball {

bool Behaviour::IsActiveAndEnabled() const {
    return Enabled && !IsDestroyed() && Owner().ActiveInHierarchy() && !Owner().IsDestroyed();
}

} // namespace Dodgeball
