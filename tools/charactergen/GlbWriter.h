#pragma once
#include "CharacterModel.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Dodgeball::CharacterGen {

// Encodes a character as a glTF 2.0 binary: one scene with a top node at the origin holding the bone tree and
// the skinned mesh node, one mesh with a primitive per material slot sharing one vertex buffer, one skin.
// glTF is right-handed with the model facing +z, so the game's left-handed frame is mirrored on x on the way out
// (and the triangle winding reversed to keep front faces outward).
std::vector<std::uint8_t> EncodeGlb(const CharacterModel& model);

// Writes the bytes, creating parent folders; throws std::runtime_error on failure.
void WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes);

} // namespace Dodgeball::CharacterGen
