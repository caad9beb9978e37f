#pragma once
#include <glm/glm.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace Dodgeball::CharacterGen {

// Material slots in file order; the team slot comes first.
enum Slot : int { SlotTeam, SlotTrim, SlotShorts, SlotShoe, SlotSkin, SlotHair, SlotEyeWhite, SlotEyes, SlotCount };

// A generated athlete in the game's frame (x right, y up, z forward, left-handed), metres, bind pose.
struct CharacterModel {
    struct Bone {
        std::string Name;
        int Parent = -1;
        glm::vec3 Position{0.0f}; // joint, world space of the bind pose
        glm::vec3 Tail{0.0f};     // far end of the segment that skins the vertices around the bone
    };
    std::string Name;
    std::vector<Bone> Bones; // parents before children
    std::vector<std::string> SlotNames;
    std::vector<glm::vec3> SlotColors; // linear 0..1 sRGB-encoded base colours
    std::vector<glm::vec3> Positions;
    std::vector<glm::vec3> Normals;
    std::vector<glm::vec2> Uv;
    std::vector<glm::u16vec4> Joints;
    std::vector<glm::vec4> Weights;
    // Triangles per slot, front faces with (b - a) x (c - a) pointing outwards.
    std::vector<std::vector<std::uint32_t>> SlotTriangles;

    int FindBone(const std::string& name) const;
    std::size_t TriangleCount() const;
};

} // namespace Dodgeball::CharacterGen
