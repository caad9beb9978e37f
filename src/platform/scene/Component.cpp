#include "platform/scene/Component.h"

#include "platform/scene/SceneObject.h"

#include "common/Errors.h"

namespace Dodgeball {

Component::Component() : owner(SceneObject::ConstructingOwner()) {
    // Components only come to life through SceneObject::AddComponent, which names the owner.
    if (owner == nullptr) throw InvalidOperation("Components are created with SceneObject::AddComponent.");
}

Component::~Component() = default;

} // namespace Dodgeball
