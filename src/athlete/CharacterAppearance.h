#pragma once
#include "common/TeamSide.h"

#include <glm/glm.hpp>
#include <string>

namespace Dodgeball {

// Which character model, skin and hair colours and extras an athlete of a team and jersey number gets.
struct CharacterAppearance {
    std::string Identity;
    // Asset path of the character model: "Characters/Reference/" + Identity.
    std::string Resource;
    // Base body: "HeroAthlete", "PowerAthlete" or "PonytailAthlete".
    std::string BodyRole;
    glm::u8vec4 Skin{0, 0, 0, 255};
    glm::u8vec4 Hair{0, 0, 0, 255};
    bool Glasses = false;
    // The model has a long "Ponytail" bone with its own hit capsule.
    bool LongPonytail = false;

    // The appearance table by jersey number; numbers without a row of their own take the captain's.
    static CharacterAppearance Resolve(TeamSide team, int jerseyNumber);
};

} // namespace Dodgeball
