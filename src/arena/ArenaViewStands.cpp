// ArenaView stands: the side and far tiers, a seat at every place and the deterministic seated crowd, whose
// every look follows from an integer variation number given by the place.
#include "arena/ArenaView.h"

#include "platform/render/MeshRenderer.h"
#include "platform/scene/Scene.h"

#include <algorithm>
#include <cmath>

namespace Dodgeball {

namespace {

const glm::quat None(1.0f, 0.0f, 0.0f, 0.0f);
constexpr glm::vec4 Rgb(int r, int g, int b) {
    return {r / 255.0f, g / 255.0f, b / 255.0f, 1.0f};
}
std::shared_ptr<Material> M(const glm::vec4& color) {
    return ArenaView::Material(color);
}

// Places 0 to 30 run from -8.65 to 9.95 along the side.
float SideSeatZ(int place) {
    return -8.65f + 0.62f * place;
}
// Places 0 to 27 run from -8.1 to 8.1, evenly about the middle.
float FarSeatX(int place) {
    return -8.1f + 0.6f * place;
}

} // namespace

// The aisle is centred on z = 1.05 and removes places 15 and 16, at 0.65 and 1.27, leaving 29
// seats per tier. A tier step of 37 exceeds the 31 places, so numbers do not repeat within a side,
// though the two sides share some. Left side, tier 2, place 5 gives 57 + 5 + 74 = 136.
int ArenaView::SideSeatVariation(int side, int tier, int place) {
    if (std::abs(SideSeatZ(place) - 1.05f) < 0.44f) return -1;
    return (side < 0 ? 57 : 151) + place + 37 * tier;
}

int ArenaView::FarSeatVariation(int tier, int place) {
    // Removes places 13 and 14, at -0.3 and 0.3. The numbers start at 300, above the side stands'
    // highest of 292, so no far place repeats a side place.
    if (std::abs(FarSeatX(place)) < 0.48f) return -1;
    return 300 + 31 * tier + place;
}

void ArenaView::BuildSideStands(int side, ArenaArt::Batch& structure) {
    const float s = static_cast<float>(side);
    for (int r = 0; r < 4; ++r) {
        const float x = s * (6.72f + 0.72f * r);
        const float y = 0.23f + 0.46f * r;
        structure.Box({x, (y - 0.06f) / 2.0f, 0.65f}, {0.75f, y + 0.06f, 20.5f}, M(Rgb(25, 39, 65)), None);
        structure.Box({x, y, 0.65f}, {0.76f, 0.065f, 20.5f}, M(Rgb(57, 76, 105)), None);
        structure.Box({x - 0.35f * s, y + 0.037f, 0.65f}, {0.035f, 0.022f, 20.5f}, ArenaArt::Metal(), None);
        structure.Box({x, y + 0.045f, 1.05f}, {0.68f, 0.08f, 0.68f}, M(Rgb(83, 98, 119)), None);
    }
    structure.Segment({6.44f * s, 1.08f, 1.45f}, {9.12f * s, 2.79f, 1.45f}, 0.055f, ArenaArt::Metal());
}

void ArenaView::BuildFarStands(ArenaArt::Batch& structure) {
    for (int r = 0; r < 5; ++r) {
        const float h = 0.3f + 0.43f * r;
        const float z = 11.28f + 0.77f * r;
        structure.Box({0, h / 2.0f, z}, {17.5f, h, 0.79f}, M(Rgb(24, 37, 61)), None);
        structure.Box({0, h, z}, {17.5f, 0.065f, 0.79f}, M(Rgb(52, 70, 98)), None);
        structure.Box({0, h + 0.035f, z - 0.37f}, {17.5f, 0.025f, 0.035f}, ArenaArt::Metal(), None);
        structure.Box({0, h + 0.04f, z}, {0.68f, 0.08f, 0.72f}, M(Rgb(79, 94, 116)), None);
    }
}

std::vector<ArenaView::CrowdPlace> ArenaView::CrowdPlaces() {
    std::vector<CrowdPlace> places;
    places.reserve(400);
    // Sections are a few places of one tier. They run round the court: the left stand from the near end, the far
    // stand from the left, the right stand back to the near end (tier by tier within each block of places), so
    // sections next to one another in view mostly follow one another in the list and draw as one range.
    constexpr int SideGroups = 4, SideTiers = 4, FarGroups = 4, FarTiers = 5;
    for (int side : {-1, 1}) {
        const glm::quat rotation = side > 0 ? FacingMinusX() : FacingPlusX();
        const float s = static_cast<float>(side);
        for (int r = 0; r < SideTiers; ++r) {
            const float x = s * (6.72f + 0.72f * r);
            const float y = 0.23f + 0.46f * r;
            for (int j = 0; j <= 30; ++j) {
                const int variation = SideSeatVariation(side, r, j);
                if (variation < 0) continue;
                const int group = side < 0 ? j / 8 : SideGroups - 1 - j / 8;
                const int section =
                    (side < 0 ? 0 : SideGroups * SideTiers + FarGroups * FarTiers) + group * SideTiers + r;
                places.push_back({glm::vec3(x, y + 0.065f, SideSeatZ(j)), rotation, variation, section});
            }
        }
    }
    for (int r = 0; r < FarTiers; ++r) {
        const float h = 0.3f + 0.43f * r;
        const float z = 11.28f + 0.77f * r;
        for (int j = 0; j <= 27; ++j) {
            const int variation = FarSeatVariation(r, j);
            if (variation < 0) continue;
            const int section = SideGroups * SideTiers + (j / 7) * FarTiers + r;
            places.push_back({glm::vec3(FarSeatX(j), h + 0.06f, z), None, variation, section});
        }
    }
    return places;
}

std::shared_ptr<Mesh> ArenaView::MakeCrowdMesh() {
    const std::vector<CrowdPlace> places = CrowdPlaces();
    constexpr int Sections = CrowdSections;
    constexpr int Levels = ArenaArt::Batch::MaxDetailLevel + 1;
    // A counting pass first, so the arrays are made once at their final size (regrowing them would hold two copies
    // of a crowd's worth of vertices at a time).
    ArenaArt::Batch count(false, ArenaArt::Batch::Output::Counting);
    for (int level = 0; level < Levels; ++level) {
        count.SetDetail(level);
        for (const CrowdPlace& place : places) {
            Seat(count, place.Origin, place.Rotation);
            Spectator(count, place.Origin, place.Rotation, place.Variation);
        }
    }
    ArenaArt::Batch crowd(false, ArenaArt::Batch::Output::VertexColoured);
    crowd.Reserve(count.CountedVertices(), count.CountedIndices());
    Mesh::DetailPart parts[Sections];
    glm::vec3 low[Sections], high[Sections];
    for (int k = 0; k < Sections; ++k) {
        low[k] = glm::vec3(1e9f);
        high[k] = glm::vec3(-1e9f);
    }
    // Every level of every section, level by level: the full detail of all sections is one range.
    for (int level = 0; level < Levels; ++level) {
        crowd.SetDetail(level);
        for (int section = 0; section < Sections; ++section) {
            const std::size_t start = crowd.Combined().Triangles.size(), firstVertex = crowd.Combined().Vertices.size();
            for (const CrowdPlace& place : places) {
                if (place.Section != section) continue;
                Seat(crowd, place.Origin, place.Rotation);
                Spectator(crowd, place.Origin, place.Rotation, place.Variation);
            }
            const ArenaArt::Geometry& g = crowd.Combined();
            parts[section].Levels[level] = {static_cast<std::uint32_t>(start),
                                            static_cast<std::uint32_t>(g.Triangles.size() - start)};
            if (level == 0)
                for (std::size_t v = firstVertex; v < g.Vertices.size(); ++v)
                    for (int axis = 0; axis < 3; ++axis) {
                        const float x = g.Vertices[v][axis];
                        low[section][axis] = x < low[section][axis] ? x : low[section][axis];
                        high[section][axis] = x > high[section][axis] ? x : high[section][axis];
                    }
        }
    }
    // Every spectator's surface is the arena materials' one, so the batch keeps none per vertex: the material
    // carries it.
    std::shared_ptr<Mesh> mesh = crowd.TakeCombined(CrowdName);
    for (int k = 0; k < Sections; ++k) {
        // The tiers of one block of places choose their level together.
        parts[k].Group = k < CrowdSideSections ? k / 4
                         : k < CrowdSideSections + CrowdFarSections
                             ? 100 + (k - CrowdSideSections) / 5
                             : 200 + (k - CrowdSideSections - CrowdFarSections) / 4;
        parts[k].Center = (low[k] + high[k]) * 0.5f;
        parts[k].Radius = glm::length(high[k] - low[k]) * 0.5f;
        parts[k].Extents = (high[k] - low[k]) * 0.5f;
        mesh->DetailParts.push_back(parts[k]);
    }
    mesh->SubMeshes.push_back({0, parts[Sections - 1].Levels[0].IndexStart + parts[Sections - 1].Levels[0].IndexCount});
    mesh->DetailPixelsPerMetre[0] = CrowdFullDetailPixelsPerMetre;
    mesh->DetailPixelsPerMetre[1] = CrowdMiddleDetailPixelsPerMetre;
    return mesh;
}

void ArenaView::BuildCrowd(SceneObject& root) {
    std::shared_ptr<Mesh> mesh = MakeCrowdMesh();
    // The surface of the arena's flat colours, for a crowd whose vertices carry none of their own.
    const std::shared_ptr<Dodgeball::Material> surface = Material(Navy);
    // The largest mesh of the arena: once the GPU holds it, the CPU copy goes, and a GPU context made anew gets it
    // from the same deterministic build (the regenerator lives in the mesh, so it names the mesh by address).
    Mesh* crowd = mesh.get();
    mesh->DropDataOnceUploaded([crowd] {
        const std::shared_ptr<Mesh> again = MakeCrowdMesh();
        crowd->Vertices = std::move(again->Vertices);
        crowd->Normals = std::move(again->Normals);
        crowd->Uv = std::move(again->Uv);
        crowd->Colors = std::move(again->Colors);
        crowd->Extra0 = std::move(again->Extra0);
        crowd->Triangles = std::move(again->Triangles);
    });

    SceneObject& object = root.OwnerScene().CreateObject(CrowdName, &root);
    MeshRenderer& renderer = object.AddComponent<MeshRenderer>(
        std::move(mesh), Material::Lit(CrowdName, glm::vec4(1.0f), surface->Smoothness, surface->Metallic));
    renderer.Static = true;
    renderer.CastShadows = false;
    renderer.ReceiveShadows = true;
    renderer.LightProbes = false;
}

// The backrest is at local +z, so the sitter looks along -z. Spectator uses the same origin and
// rotation and relies on this.
void ArenaView::Seat(ArenaArt::Batch& batch, glm::vec3 origin, glm::quat rotation) {
    batch.Box(P(origin, rotation, {0, 0.19f, 0.015f}), {0.46f, 0.075f, 0.38f}, M(SeatBlue), rotation);
    batch.Box(P(origin, rotation, {0, 0.37f, 0.19f}), {0.45f, 0.34f, 0.07f}, M(Rgb(43, 67, 101)), rotation);
    batch.Box(P(origin, rotation, {0, 0.07f, 0.04f}), {0.26f, 0.14f, 0.22f}, M(Rgb(12, 21, 36)), rotation);
}

// The same number always gives the same look, so the crowd is identical on every build. variation
// must not be negative, because its remainders index the palettes; skip the -1 aisle value first.
// Number 136 takes shirt 4, skin 0 and hair 0, with no bun and no raised arm.
ArenaView::SpectatorLook ArenaView::LookFor(std::int32_t variation) {
    SpectatorLook look;
    look.Shirt = CrowdShirts[variation % 6];
    look.Skin = CrowdSkins[variation % 4];
    // variation % 3 would be fixed by variation % 6 and tie each shirt to one hair colour.
    // Dividing by 3 first breaks that tie.
    look.Hair = CrowdHairs[(variation / 3) % 3];
    look.Size = 0.93f + 0.16f * ArenaArt::Hash(variation, 2);
    look.Shift = (ArenaArt::Hash(variation, 7) - 0.5f) * 0.05f;
    look.Bun = variation % 5 == 0;
    look.CheeringArm = variation % 7 == 0;
    return look;
}

void ArenaView::Spectator(ArenaArt::Batch& batch, glm::vec3 origin, glm::quat rotation, std::int32_t variation) {
    const SpectatorLook look = LookFor(variation);
    const float s = look.Size;
    const glm::vec3 shifted = origin + rotation * glm::vec3(look.Shift, 0.0f, 0.0f);
    // Scales a body point, turns it and adds the shifted origin. The part sizes below are
    // multiplied by s as well; both must scale together or the joints would come apart. The
    // sideways shift itself is not scaled.
    auto L = [&](float x, float y, float z) { return shifted + rotation * glm::vec3(x * s, y * s, z * s); };
    auto Lv = [&](glm::vec3 v) { return L(v.x, v.y, v.z); };
    const auto shirt = M(look.Shirt), skin = M(look.Skin), hair = M(look.Hair), navy = M(Navy);

    batch.Body(L(0, 0.61f, 0.015f), glm::vec3(0.36f, 0.43f, 0.23f) * s, shirt, rotation);
    batch.Box(L(0, 0.32f, -0.015f), glm::vec3(0.32f, 0.18f, 0.28f) * s, navy, rotation);
    batch.Segment(L(0, 0.83f, 0), L(0, 0.93f, 0), 0.095f * s, skin);
    batch.Ball(L(0, 1.055f, -0.014f), glm::vec3(0.25f, 0.29f, 0.255f) * s, skin, rotation);
    batch.Ball(L(0, 1.165f, 0.014f), glm::vec3(0.27f, 0.14f, 0.26f) * s, hair, rotation);
    batch.Ball(L(-0.09f, 1.1f, 0.025f), glm::vec3(0.09f, 0.19f, 0.2f) * s, hair, rotation);
    if (look.Bun) batch.Ball(L(0.06f, 1.12f, 0.18f), glm::vec3(0.14f, 0.16f, 0.2f) * s, hair, rotation);

    for (int k = -1; k <= 1; k += 2) {
        const float kf = static_cast<float>(k);
        const glm::vec3 S(0.17f * kf, 0.77f, 0.0f);
        glm::vec3 W(0.23f * kf, 0.54f, -0.045f), H(0.15f * kf, 0.42f, -0.23f);
        // Only the arm at positive local x can be raised. The wrist and hand are replaced before
        // the elbow is worked out, so the elbow follows the new pose.
        if (k == 1 && look.CheeringArm) {
            W = {0.26f, 0.97f, -0.04f};
            H = {0.21f, 1.16f, -0.07f};
        }
        // The elbow lies 47 percent of the way along the straight line from shoulder to wrist, so
        // the visible bend is at the wrist.
        const glm::vec3 E = S + (W - S) * 0.47f;
        batch.Segment(Lv(S), Lv(E), 0.125f * s, shirt);
        batch.Segment(Lv(E), Lv(W), 0.085f * s, skin);
        batch.Segment(Lv(W), Lv(H), 0.075f * s, skin);
        batch.Ball(Lv(H), glm::vec3(0.095f * s), skin, rotation);
    }
    for (int k = -1; k <= 1; k += 2) {
        const float kf = static_cast<float>(k);
        // Both leg segments use this one point, which keeps them joined at the knee.
        const glm::vec3 knee = L(0.13f * kf, 0.22f, -0.28f);
        batch.Segment(L(0.1f * kf, 0.31f, -0.01f), knee, 0.14f * s, navy);
        batch.Segment(knee, L(0.13f * kf, 0.05f, -0.33f), 0.095f * s, skin);
        batch.Box(L(0.13f * kf, 0.035f, -0.39f), glm::vec3(0.13f, 0.085f, 0.23f) * s, M(Rgb(202, 208, 205)), rotation);
    }
    for (int k = -1; k <= 1; k += 2)
        batch.Box(L(0.053f * k, 1.064f, -0.139f), glm::vec3(0.026f, 0.032f, 0.012f) * s, navy, rotation);
}

} // namespace Dodgeball
