#pragma once
#include <cstddef>

namespace Dodgeball {

class SceneObject;

// Combines the static mesh renderers below a root whose materials are plain lit colours (opaque, no texture, no
// emission, no custom shader) into one mesh per shadow setting, carrying each vertex's colour, smoothness and
// metallic value. The originals stay in the scene, disabled, their own meshes reduced to bounds and counts (the data
// lives on in the combined one); the combined meshes keep their arrays, so a GPU context made anew can take them
// again. This keeps a scene of dozens of flat-colour materials to a few draws.
struct StaticBatcher {
    StaticBatcher() = delete;
    // Returns how many renderers were folded in.
    static std::size_t Combine(SceneObject& root);
};

} // namespace Dodgeball
