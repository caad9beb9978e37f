#pragma once
#include "CharacterModel.h"
#include "CharacterRecipe.h"

namespace Dodgeball::CharacterGen {

struct BuildSettings {
    float BodySpacing = 0.052f;  // grid spacing of the body surface
    float HandSpacing = 0.0175f; // finer grid for the hands
    // The body surface is thinned where flat down to about this many triangles (hands and face keep theirs).
    std::size_t BodyTriangles = 3400;
};

// Builds the skeleton, the smooth body surface, skin weights and material regions of one athlete.
CharacterModel BuildCharacter(const CharacterRecipe& recipe, const BuildSettings& settings = {});

} // namespace Dodgeball::CharacterGen
