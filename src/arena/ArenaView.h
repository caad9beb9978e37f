#pragma once
#include "arena/ArenaArt.h"

#include <cstdint>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <map>
#include <memory>
#include <vector>

namespace Dodgeball {

class Camera;
class Scene;
class SceneObject;

// Builds, once, the whole indoor arena around the court (maple court with inlaid lines, run-off, padded walls
// with lamps and light pools, stands with a seated crowd, banners and crests, the upper wall, the lighting and
// the reflection environment), owns the palette and the shared colour-keyed material factory, and creates the
// game camera.
class ArenaView {
public:
    ArenaView() = delete;

    static constexpr const char* RootName = "Velmarsh";
    static constexpr const char* CameraName = "Portrait Rear Camera";

    // Palette (8-bit values / 255, alpha 1).
    static const glm::vec4 Blue, Coral, BallYellow, Ivory, Navy, SeatBlue;
    static const glm::vec4 CrowdShirts[6];
    static const glm::vec4 CrowdSkins[4];
    static const glm::vec4 CrowdHairs[3];

    // The shared flat material for a colour: colours that quantise to the same 8-bit RGBA share one material,
    // named "Arena " + six upper-case hex digits of the RGB.
    static std::shared_ptr<Dodgeball::Material> Material(const glm::vec4& color);
    static std::uint32_t MaterialKey(const glm::vec4& color);
    static std::size_t MaterialCount();

    // Builds the arena into the scene once; a second call (the root already exists) returns the existing root.
    // Without the crowd, the seated crowd (the largest part to build and draw) waits for AddCrowd: a first picture
    // can then come sooner and the crowd follow behind the menu.
    static SceneObject& Build(Scene& scene, bool withCrowd = true);
    // Seats the crowd in an arena built without it; false (nothing done) when there is no arena or it has its crowd.
    static bool AddCrowd(Scene& scene);
    static Camera& CreateCamera(Scene& scene);
    static void FrameCamera(Camera* camera);
    // Turns the whole arena (court paint, walls, banners, stands, crowd, lights) half a turn about the vertical
    // axis when the teams have switched ends, and back when they have not, so the mirrored camera of the second
    // half sees the same complete arena from the other end, each team's colour under its own half. Only the root
    // object's transform changes; the meshes stay as built. Nothing happens before the arena is built.
    static void FaceEnds(Scene& scene, bool teamsSwapped);

    // Origin + rotation x local point.
    static glm::vec3 P(glm::vec3 origin, glm::quat rotation, glm::vec3 local) { return origin + rotation * local; }
    // Quarter turns about the vertical axis: facing -x maps local +z onto world +x (right side), facing +x maps
    // local +z onto world -x (left side).
    static glm::quat FacingMinusX();
    static glm::quat FacingPlusX();

    // Crowd places (exposed for tests): the variation of a side-stand place or -1 for an aisle place.
    static int SideSeatVariation(int side, int tier, int place);
    static int FarSeatVariation(int tier, int place);

    // One spectator's look, all following from the variation number.
    struct SpectatorLook {
        glm::vec4 Shirt, Skin, Hair;
        float Size;
        float Shift;
        bool Bun;
        bool CheeringArm;
    };
    static SpectatorLook LookFor(std::int32_t variation);

    // The seated crowd: one mesh of sections (up to eight places of one tier), each at three levels of detail,
    // every spectator on its seat with the look of its place's variation.
    static constexpr const char* CrowdName = "Seated crowd, seats, and clothing";
    static constexpr int CrowdSideSections = 4 * 4, CrowdFarSections = 4 * 5; // blocks x tiers
    static constexpr int CrowdSections = 2 * CrowdSideSections + CrowdFarSections;
    // Below this many pixels a metre a section draws coarser ellipsoids and limbs (then coarser still): a spectator's
    // head then covers under about 28 (then 12) pixels, where the extra sides no longer show.
    static constexpr float CrowdFullDetailPixelsPerMetre = 110.0f;
    static constexpr float CrowdMiddleDetailPixelsPerMetre = 48.0f;
    struct CrowdPlace {
        glm::vec3 Origin;
        glm::quat Rotation;
        std::int32_t Variation;
        int Section;
    };
    // Every occupied place, with its section.
    static std::vector<CrowdPlace> CrowdPlaces();
    // Every seat and spectator as one vertex-coloured mesh, each section at every level of detail.
    static std::shared_ptr<Mesh> MakeCrowdMesh();

private:
    static void ConfigureLighting(SceneObject& root);
    static void BuildCourt(ArenaArt::Batch& court);
    static void BuildPerimeter(ArenaArt::Batch& structure, ArenaArt::Batch& glow);
    static void BuildBanners(ArenaArt::Batch& structure);
    static void BuildUpperArena(ArenaArt::Batch& structure, ArenaArt::Batch& court);
    static void PaddedPanel(ArenaArt::Batch& batch, glm::vec3 origin, glm::quat rotation, const glm::vec4& color);
    static void Crest(ArenaArt::Batch& batch, glm::vec3 origin, glm::quat rotation, float size, const glm::vec4& border,
                      const glm::vec4& center);
    static void BuildSideStands(int side, ArenaArt::Batch& structure);
    static void BuildFarStands(ArenaArt::Batch& structure);
    static void BuildCrowd(SceneObject& root);
    static void Seat(ArenaArt::Batch& batch, glm::vec3 origin, glm::quat rotation);
    static void Spectator(ArenaArt::Batch& batch, glm::vec3 origin, glm::quat rotation, std::int32_t variation);

    static std::map<std::uint32_t, std::shared_ptr<Dodgeball::Material>>& Materials();
};

} // namespace Dodgeball
