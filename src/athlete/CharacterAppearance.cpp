/*
 * Maps a team and jersey number to a fixed appearance. Resolve picks a row by number and one of
 * its two entries by team, and Make fills the record, building the resource path from the identity
 * so the two cannot disagree. No state is kept, so equal arguments give equal results.
 */
#include "athlete/CharacterAppearance.h"

namespace Dodgeball {

namespace {

CharacterAppearance Make(const char* identity, const char* role, glm::u8vec3 skin, glm::u8vec3 hair, bool glasses,
                         bool ponytail) {
    CharacterAppearance a;
    a.Identity = identity;
    a.Resource = std::string("Characters/Reference/") + identity;
    a.BodyRole = role;
    a.Skin = glm::u8vec4(skin, 255);
    a.Hair = glm::u8vec4(hair, 255);
    a.Glasses = glasses;
    a.LongPonytail = ponytail;
    return a;
}

} // namespace

CharacterAppearance CharacterAppearance::Resolve(TeamSide team, int jerseyNumber) {
    const bool blue = team == TeamSide::Blue;
    switch (jerseyNumber) {
    case 3:
        return blue ? Make("BluePower3", "PowerAthlete", {126, 74, 46}, {25, 21, 23}, false, false)
                    : Make("CoralPower3", "PowerAthlete", {244, 187, 138}, {224, 163, 54}, false, false);
    case 4:
        // The body role does not imply the ponytail flag: both entries use PonytailAthlete, but
        // only the Blue one sets it.
        return blue ? Make("BlueBlonde4", "PonytailAthlete", {246, 194, 145}, {238, 184, 64}, false, true)
                    : Make("CoralBun4", "PonytailAthlete", {203, 136, 88}, {171, 39, 129}, false, false);
    case 6:
        return blue ? Make("BluePony6", "PonytailAthlete", {185, 117, 76}, {32, 22, 23}, false, true)
                    : Make("CoralLocs6", "PonytailAthlete", {140, 84, 56}, {28, 21, 24}, false, false);
    case 8:
        return blue ? Make("BlueGuard8", "HeroAthlete", {241, 188, 143}, {26, 22, 24}, true, false)
                    : Make("CoralPony8", "PonytailAthlete", {208, 138, 87}, {38, 24, 24}, false, true);
    // Also serves jersey 7, which has no case of its own; 5 for Blue likewise gives BlueCaptain7.
    default:
        return blue ? Make("BlueCaptain7", "HeroAthlete", {218, 147, 96}, {105, 53, 29}, false, false)
                    : Make("CoralCaptain7", "HeroAthlete", {231, 165, 111}, {91, 47, 27}, false, false);
    }
}

} // namespace Dodgeball
