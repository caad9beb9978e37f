/*
 * Finds bones by linear search, first match winning, and counts triangles from the per-slot index
 * lists.
 */
#include "CharacterModel.h"

namespace Dodgeball::CharacterGen {

int CharacterModel::FindBone(const std::string& name) const {
    for (std::size_t i = 0; i < Bones.size(); ++i)
        if (Bones[i].Name == name) return static_cast<int>(i);
    // Callers must test for -1 before indexing.
    return -1;
}

std::size_t CharacterModel::TriangleCount() const {
    std::size_t n = 0;
    for (const auto& t : SlotTriangles)
        n += t.size() / 3;
    return n;
}

} // namespace Dodgeball::CharacterGen
