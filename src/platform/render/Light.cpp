/*
 * Reads the direction from the owning object at each call, so turning the object turns the light.
 */
#include "platform/render/Light.h"

#include "platform/scene/SceneObject.h"

namespace Dodgeball {

glm::vec3 Light::Direction() const {
    return Owner().Forward();
}

} // namespace Dodgeball
