#pragma once
#include <glm/glm.hpp>

#include <string>
#include <vector>

namespace Dodgeball::CharacterGen {

enum class BodyBuild { Hero, Power, Ponytail };
enum class HairStyle {
    Short,
    FlatTop,
    Crop,
    LowPonytail,
    Bun,
    HighPonytail,
    Locs,
    MidPonytail,
    SidePart,
    Curls,
    SweptBack
};

// The few numbers that make one athlete differ from another; everything else follows from them.
struct CharacterRecipe {
    std::string Identity;     // model name
    std::string RelativePath; // below the asset root, with extension
    BodyBuild Build = BodyBuild::Hero;
    HairStyle Hair = HairStyle::Short;
    glm::vec3 SkinColor{0.8f};
    glm::vec3 HairColor{0.1f};
    bool PonytailBone = false; // a "Ponytail" bone for hanging hair
    float Bulk = 1.0f;         // limb and torso thickness factor
    float Shoulder = 0.375f;   // half shoulder width (upper-arm joint x)
    float Hip = 0.19f;         // half hip width (thigh joint x)
    float SoleHalfWidth = 0.1288f;
    float HeadScale = 1.0f;
    float LegLength = 0.0f; // hip height offset
};

// The ten court identities and the generic support athlete.
std::vector<CharacterRecipe> AllRecipes();

} // namespace Dodgeball::CharacterGen
