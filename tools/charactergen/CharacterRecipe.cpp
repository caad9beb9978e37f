/*
 * Holds the table of athletes the generator can build and the helpers that fill its entries. Each
 * row of AllRecipes gives identity, build, hair, colours and small proportions; Make turns it into
 * a full recipe, deriving the output path from the identity and the body measures from the build.
 */
#include "CharacterRecipe.h"

namespace Dodgeball::CharacterGen {

namespace {

// Scales 0..255 channels to 0..1 with no gamma conversion: Rgb(126, 74, 46) gives about (0.49,
// 0.29, 0.18).
glm::vec3 Rgb(int r, int g, int b) {
    return glm::vec3(r, g, b) / 255.0f;
}

CharacterRecipe Make(const std::string& identity, BodyBuild build, HairStyle hair, glm::vec3 skin, glm::vec3 hairColor,
                     bool ponytailBone, float headScale, float legLength) {
    CharacterRecipe r;
    r.Identity = identity;
    // The path follows from the identity, so "BluePower3" is written to
    // "Characters/Reference/BluePower3.glb".
    r.RelativePath =
        identity == "HeroAthlete" ? "Characters/HeroAthlete.glb" : "Characters/Reference/" + identity + ".glb";
    r.Build = build;
    r.Hair = hair;
    r.SkinColor = skin;
    r.HairColor = hairColor;
    r.PonytailBone = ponytailBone;
    r.HeadScale = headScale;
    r.LegLength = legLength;
    switch (build) {
    case BodyBuild::Power:
        r.Bulk = 1.16f;
        r.Shoulder = 0.39f;
        r.Hip = 0.195f;
        r.SoleHalfWidth = 0.1476f;
        break;
    case BodyBuild::Ponytail:
        r.Bulk = 0.92f;
        r.Shoulder = 0.365f;
        r.Hip = 0.19f;
        r.SoleHalfWidth = 0.1154f;
        break;
    // This build keeps the struct's defaults, such as Bulk 1.0 and Shoulder 0.375.
    case BodyBuild::Hero:
        break;
    }
    return r;
}

} // namespace

std::vector<CharacterRecipe> AllRecipes() {
    using B = BodyBuild;
    using H = HairStyle;
    // Build, hair style and ponytail bone are set independently: CoralBun4 has the Ponytail build
    // but no ponytail bone. The row order is also the order of models in the preview list.
    return {
        Make("BluePower3", B::Power, H::FlatTop, Rgb(126, 74, 46), Rgb(25, 21, 23), false, 0.98f, 0.0f),
        Make("CoralPower3", B::Power, H::Crop, Rgb(244, 187, 138), Rgb(224, 163, 54), false, 1.0f, -0.01f),
        Make("BlueBlonde4", B::Ponytail, H::LowPonytail, Rgb(246, 194, 145), Rgb(238, 184, 64), true, 1.0f, 0.02f),
        Make("CoralBun4", B::Ponytail, H::Bun, Rgb(203, 136, 88), Rgb(171, 39, 129), false, 1.01f, 0.01f),
        Make("BluePony6", B::Ponytail, H::HighPonytail, Rgb(185, 117, 76), Rgb(32, 22, 23), true, 0.99f, 0.015f),
        Make("CoralLocs6", B::Ponytail, H::Locs, Rgb(140, 84, 56), Rgb(28, 21, 24), true, 1.0f, 0.025f),
        Make("BlueGuard8", B::Hero, H::SidePart, Rgb(241, 188, 143), Rgb(26, 22, 24), false, 1.0f, 0.0f),
        Make("CoralPony8", B::Ponytail, H::MidPonytail, Rgb(208, 138, 87), Rgb(38, 24, 24), true, 0.99f, 0.02f),
        Make("BlueCaptain7", B::Hero, H::Curls, Rgb(218, 147, 96), Rgb(105, 53, 29), false, 1.02f, 0.01f),
        Make("CoralCaptain7", B::Hero, H::SweptBack, Rgb(231, 165, 111), Rgb(91, 47, 27), false, 1.0f, -0.005f),
        Make("HeroAthlete", B::Hero, H::Short, Rgb(218, 147, 96), Rgb(60, 40, 30), false, 1.0f, 0.0f),
    };
}

} // namespace Dodgeball::CharacterGen
