// ArenaView: palette, the colour-keyed material cache, the build order, lighting, court, perimeter, padded
// panels, crests, banners, upper arena and the camera. The stands and crowd are in ArenaViewStands.cpp.
#include "arena/ArenaView.h"

#include "arena/PortraitFocusFraming.h"
#include "common/Math.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/StaticBatcher.h"
#include "platform/scene/Scene.h"

#include <cstdio>

namespace Dodgeball {

namespace {

constexpr float TwoPi = 6.28318530718f;
constexpr float Pi = 3.14159265359f;
// Identity rotation (glm takes w first) for pieces that stay aligned with the world axes.
const glm::quat None(1.0f, 0.0f, 0.0f, 0.0f);

constexpr glm::vec4 Rgb(int r, int g, int b) {
    return {r / 255.0f, g / 255.0f, b / 255.0f, 1.0f};
}
// Straight-line blend: t = 0 gives a, t = 1 gives b, and t is not clamped. Alpha is blended too,
// so two opaque colours stay opaque.
glm::vec4 Toward(const glm::vec4& a, const glm::vec4& b, float t) {
    return a + (b - a) * t;
}
std::shared_ptr<Material> M(const glm::vec4& color) {
    return ArenaView::Material(color);
}

} // namespace

const glm::vec4 ArenaView::Blue = Rgb(34, 96, 224);
const glm::vec4 ArenaView::Coral = Rgb(243, 91, 65);
const glm::vec4 ArenaView::BallYellow = Rgb(255, 211, 36);
const glm::vec4 ArenaView::Ivory = Rgb(247, 237, 214);
const glm::vec4 ArenaView::Navy = Rgb(22, 35, 59);
const glm::vec4 ArenaView::SeatBlue = Rgb(35, 57, 91);
// LookFor indexes these tables with literal moduli (6, 4 and 3), so a change of length here needs
// the same change there. Variation 57, the first place of the left stand, takes shirt 57 % 6 = 3,
// skin 57 % 4 = 1 and hair (57 / 3) % 3 = 1.
const glm::vec4 ArenaView::CrowdShirts[6] = {Rgb(34, 96, 224),  Rgb(243, 91, 65), Rgb(54, 110, 153),
                                             Rgb(213, 165, 67), Rgb(130, 63, 92), Rgb(168, 193, 189)};
const glm::vec4 ArenaView::CrowdSkins[4] = {Rgb(223, 159, 112), Rgb(127, 77, 52), Rgb(242, 190, 146),
                                            Rgb(175, 113, 76)};
const glm::vec4 ArenaView::CrowdHairs[3] = {Rgb(35, 26, 27), Rgb(80, 47, 31), Rgb(181, 124, 50)};

// Panels are modelled with their front towards local -z, so this turn makes the right-hand wall's
// panels look at the court.
glm::quat ArenaView::FacingMinusX() {
    return Math::Euler(0.0f, 90.0f, 0.0f);
}
glm::quat ArenaView::FacingPlusX() {
    return Math::Euler(0.0f, -90.0f, 0.0f);
}

// Held in a function so that the map is made on first use, whichever source file asks first. The
// map shares ownership, so a material stays alive after the last mesh using it has gone.
std::map<std::uint32_t, std::shared_ptr<Dodgeball::Material>>& ArenaView::Materials() {
    static std::map<std::uint32_t, std::shared_ptr<Dodgeball::Material>> materials;
    return materials;
}

// Packs red into the top byte and alpha into the lowest: bytes 34, 96, 224, 255 give 0x2260E0FF.
// Material relies on this order when it shifts alpha off to make the name.
std::uint32_t ArenaView::MaterialKey(const glm::vec4& color) {
    const glm::u8vec4 q = ToBytes(color);
    return (static_cast<std::uint32_t>(q.r) << 24) | (static_cast<std::uint32_t>(q.g) << 16) |
           (static_cast<std::uint32_t>(q.b) << 8) | q.a;
}

std::size_t ArenaView::MaterialCount() {
    return Materials().size();
}

// The first caller's exact colour makes the material, and later colours with the same key get that
// same object. A change made through the returned pointer therefore shows on every mesh of that
// colour.
std::shared_ptr<Dodgeball::Material> ArenaView::Material(const glm::vec4& color) {
    const std::uint32_t key = MaterialKey(color);
    auto& cache = Materials();
    auto found = cache.find(key);
    if (found != cache.end()) return found->second;
    // Six characters of prefix, six hex digits and the terminator need 13 bytes. Colours that
    // differ only in alpha have separate entries but the same name.
    char name[16];
    std::snprintf(name, sizeof name, "Arena %06X", static_cast<unsigned>(key >> 8));
    auto material = ArenaArt::Surface(name, color, 0.27f, 0.0f);
    cache.emplace(key, material);
    return material;
}

SceneObject& ArenaView::Build(Scene& scene, bool withCrowd) {
    // This return comes before withCrowd is looked at, so an arena built without its crowd gets
    // one only through AddCrowd.
    if (SceneObject* existing = scene.FindObject(RootName)) return *existing;
    SceneObject& root = scene.CreateObject(RootName);
    ConfigureLighting(root);
    ArenaArt::Batch structure(true), court(false), glow(false);
    BuildCourt(court);
    BuildPerimeter(structure, glow);
    BuildSideStands(-1, structure);
    BuildSideStands(+1, structure);
    BuildFarStands(structure);
    BuildBanners(structure);
    BuildUpperArena(structure, court);
    court.Flush(root, "Court and inlaid markings");
    structure.Flush(root, "Dimensional stadium structure");
    glow.Flush(root, "Warm aisle light falloff");
    // Runs after the flushes, which put the batched geometry under the root, and before the crowd,
    // whose single mesh carries its own sections and detail levels and is left out of the
    // combining.
    StaticBatcher::Combine(root);
    if (withCrowd) BuildCrowd(root);
    return root;
}

// The crowd is recognised by its object's name, which BuildCrowd sets from the same constant; that
// is what stops a second crowd being seated.
bool ArenaView::AddCrowd(Scene& scene) {
    SceneObject* root = scene.FindObject(RootName);
    if (!root || root->Find(CrowdName)) return false;
    BuildCrowd(*root);
    return true;
}

// Ambient, fog and shadow quality go into the active render settings, while the two lights become
// children of the root and so turn with the arena in FaceEnds.
void ArenaView::ConfigureLighting(SceneObject& root) {
    RenderSettings& settings = RenderSettings::Active();
    settings.AmbientSky = {0.4f, 0.47f, 0.61f};
    settings.AmbientEquator = {0.29f, 0.33f, 0.42f};
    settings.AmbientGround = {0.16f, 0.12f, 0.095f};
    settings.Fog = false;
    ArenaArt::SetIndoorReflection();

    Scene& scene = root.OwnerScene();
    SceneObject& keyObject = scene.CreateObject("Warm soft stadium key", &root);
    keyObject.SetRotation(Math::Euler(48.0f, -32.0f, 0.0f));
    Light& key = keyObject.AddComponent<Light>();
    key.Color = {1.0f, 0.88f, 0.71f};
    key.Intensity = 1.08f;
    key.Shadows = LightShadows::Soft;
    key.ShadowStrength = 0.42f;
    key.ShadowBias = 0.023f;
    key.ShadowNormalBias = 0.12f;
    key.Resolution = ShadowResolution::High;

    // Its yaw of 149 degrees is 181 away from the key's -32, so it lights the sides the key leaves
    // dark. It casts no shadows, which leaves the key as the only shadow caster of the two.
    SceneObject& fillObject = scene.CreateObject("Cool open-side stadium fill", &root);
    fillObject.SetRotation(Math::Euler(28.0f, 149.0f, 0.0f));
    Light& fill = fillObject.AddComponent<Light>();
    fill.Color = {0.58f, 0.74f, 1.0f};
    fill.Intensity = 0.3f;
    fill.Shadows = LightShadows::None;

    QualitySettings& quality = settings.Quality;
    quality.ShadowsEnabled = true;
    quality.Shadows = ShadowResolution::High;
    quality.ShadowCascades = 2;
    quality.ShadowDistanceMetres = 55.0f;
}

// Boxes take a centre and a full size, and the layers are stacked by their top faces: rubber at
// -0.005, coloured run-off at 0.0135, maple at 0.015, boundary lines at 0.031. Keep these small
// steps when changing a height or thickness, as faces at equal height would flicker.
void ArenaView::BuildCourt(ArenaArt::Batch& court) {
    court.Box({0, -0.28f, 1}, {23, 0.35f, 31}, M(Rgb(10, 18, 33)), None);
    court.Box({0, -0.105f, 0}, {11.9f, 0.2f, 21.25f}, ArenaArt::Rubber(), None);
    // Covers z from -15.1 to -9.9, carrying the floor past the -z end, where BuildPerimeter puts
    // no wall.
    court.Box({0, -0.008f, -12.5f}, {18, 0.035f, 5.2f}, M(Blue), None);
    court.Box({0, -0.025f, 0}, {9, 0.08f, 18}, ArenaArt::Maple(), None);
    for (int sx = -1; sx <= 1; sx += 2)
        for (int sz = -1; sz <= 1; sz += 2) {
            court.Box({5.13f * sx, -0.004f, 4.75f * sz}, {1.22f, 0.035f, 9.5f}, M(sz < 0 ? Blue : Coral), None);
            court.Box({5.79f * sx, 0.005f, 4.75f * sz}, {0.12f, 0.04f, 9.5f}, M(Navy), None);
        }
    // Each band overlaps the last stretch of the side strips (z 9.02 to 9.5) at the same height,
    // and the join stays hidden because both have the same colour at that end.
    for (int s = -1; s <= 1; s += 2) {
        const glm::vec4 band = s < 0 ? Blue : Coral;
        court.Box({0, -0.004f, 9.68f * s}, {11.6f, 0.035f, 1.32f}, M(band), None);
        court.Box({0, 0.018f, 10.18f * s}, {10.95f, 0.007f, 0.025f}, M(Toward(band, Ivory, 0.36f)), None);
    }
    // A centre at 4.475 with a width of 0.05 puts the line's outer edge at 4.5, exactly the edge
    // of the 9 wide maple.
    for (int s = -1; s <= 1; s += 2) {
        court.Box({4.475f * s, 0.025f, 0}, {0.05f, 0.012f, 18.05f}, M(Ivory), None);
        court.Box({0, 0.025f, 8.975f * s}, {9, 0.012f, 0.05f}, M(Ivory), None);
    }
    court.Box({0, 0.029f, 0}, {9, 0.009f, 0.055f}, M(Ivory), None);
    // Dashes 0.31 long at steps of 0.59 leave gaps of 0.28, running from x = -4.25 to 4.01 on each
    // side of the centre line.
    for (int s = -1; s <= 1; s += 2)
        for (int k = 0; k <= 14; ++k)
            court.Box({-4.25f + 0.59f * k, 0.027f, 3.0f * s}, {0.31f, 0.009f, 0.045f}, M(Ivory), None);
    court.Box({0, 0.035f, 0}, {0.035f, 0.007f, 2.08f}, M(Ivory), None);
    // Two half turns, starting half a turn apart, close the ellipse in the two team colours. They
    // lie above the maple but below the centre line and the ring, which stay visible across them.
    court.Ellipse({0, 0.023f, 0}, {1.4f, 1.04f}, M(Blue), Pi / 2.0f, Pi);
    court.Ellipse({0, 0.023f, 0}, {1.4f, 1.04f}, M(Coral), -Pi / 2.0f, Pi);
    court.EllipseRing({0, 0.034f, 0}, {1.42f, 1.06f}, 0.04f, M(Ivory));
}

// Walls both long sides and the +z end. Multiplying by s mirrors one set of numbers to both sides,
// so an offset of -s moves a piece towards the court.
void ArenaView::BuildPerimeter(ArenaArt::Batch& structure, ArenaArt::Batch& glow) {
    const std::shared_ptr<Dodgeball::Material> pool = ArenaArt::LightPool();
    const glm::vec4 trim = Rgb(11, 20, 36);
    for (int s = -1; s <= 1; s += 2) {
        const float x = 6.04f * s;
        const glm::quat rotation = s > 0 ? FacingMinusX() : FacingPlusX();
        structure.Box({x, 0.38f, 0.15f}, {0.25f, 0.76f, 21}, M(Navy), None);
        structure.Box({x, 0.035f, 0.15f}, {0.39f, 0.09f, 21.2f}, M(trim), None);
        structure.Segment({x, 0.87f, -10.4f}, {x, 0.87f, 10.6f}, 0.075f, ArenaArt::Metal());
        structure.Box({x, 0.73f, 0.15f}, {0.26f, 0.045f, 21}, ArenaArt::Metal(), None);
        // Panels stand 2.12 apart from z = -8.7 to 8.26; the first five have z below 0 and are
        // blue, the other four coral. A panel is 1.97 wide, so the 0.15 gap takes the 0.14 wide
        // post half a step further on.
        for (int j = 0; j <= 8; ++j) {
            const float z = -8.7f + 2.12f * j;
            PaddedPanel(structure, {5.89f * s, 0.4f, z}, rotation, z < 0 ? Blue : Coral);
            structure.Box({x, 0.5f, z + 1.06f}, {0.35f, 1.02f, 0.14f}, M(trim), None);
            structure.Box({x - 0.19f * s, 0.44f, z + 1.06f}, {0.04f, 0.23f, 0.085f}, ArenaArt::Lamp(), None);
            structure.Box({x - 0.19f * s, 0.72f, z + 1.06f}, {0.04f, 0.14f, 0.085f}, ArenaArt::Lamp(), None);
            // Without a pool material the lamps are still built and only the glow on the floor is
            // left out. The height of 0.035 clears the navy edge strip, whose top is at 0.025.
            if (pool) glow.Disc({5.64f * s, 0.035f, z + 1.06f}, 0.58f, pool, 0.0f, TwoPi);
        }
    }
    structure.Box({0, 0.35f, 10.61f}, {12.3f, 0.7f, 0.27f}, M(Navy), None);
    structure.Box({0, 0.035f, 10.57f}, {12.4f, 0.09f, 0.4f}, M(trim), None);
    structure.Segment({-6.14f, 0.87f, 10.6f}, {6.14f, 0.87f, 10.6f}, 0.075f, ArenaArt::Metal());
    structure.Box({0, 0.72f, 10.46f}, {12.2f, 0.04f, 0.04f}, ArenaArt::Metal(), None);
    for (int k = 0; k <= 4; ++k) {
        const float x = -4.42f + 2.21f * k;
        // Two blue, one navy and two coral panels from -x to +x. Navy makes PaddedPanel leave the
        // middle one plain.
        PaddedPanel(structure, {x, 0.39f, 10.43f}, None, k < 2 ? Blue : (k == 2 ? Navy : Coral));
        structure.Box({x + 1.1f, 0.47f, 10.4f}, {0.11f, 0.92f, 0.23f}, M(trim), None);
        structure.Box({x + 1.1f, 0.5f, 10.255f}, {0.07f, 0.22f, 0.035f}, ArenaArt::Lamp(), None);
        if (pool) glow.Disc({x + 1.1f, 0.035f, 10.05f}, 0.58f, pool, 0.0f, TwoPi);
    }
}

// Builds outwards along local -z, with front faces at -0.07, -0.14, -0.175 and -0.187, so each
// layer shows in front of the last. The rotation must turn local -z towards the court.
void ArenaView::PaddedPanel(ArenaArt::Batch& batch, glm::vec3 origin, glm::quat rotation, const glm::vec4& color) {
    auto piece = [&](glm::vec3 offset, glm::vec3 size, const std::shared_ptr<Dodgeball::Material>& material) {
        batch.Box(P(origin, rotation, offset), size, material, rotation);
    };
    piece({0, 0, 0}, {1.97f, 0.62f, 0.14f}, ArenaArt::Metal());
    piece({0, 0, -0.085f}, {1.86f, 0.52f, 0.11f}, M(Rgb(14, 25, 44)));
    piece({0, 0.01f, -0.15f}, {1.77f, 0.39f, 0.05f}, M(Toward(color, Navy, 0.17f)));
    piece({0, 0.18f, -0.182f}, {1.66f, 0.018f, 0.01f}, M(Toward(color, Ivory, 0.28f)));
    const glm::vec4 d = color - Navy;
    // A navy panel ends here, without crest or bars. Squared distance with a small tolerance
    // avoids an exact float comparison.
    if (glm::dot(d, d) < 1e-10f) return;
    Crest(batch, P(origin, rotation, {0, 0.015f, -0.185f}), rotation, 0.31f, Ivory, color);
    for (int k = -1; k <= 1; k += 2) {
        piece({0.56f * k, -0.01f, -0.185f}, {0.29f, 0.025f, 0.012f}, M(Ivory));
        piece({0.57f * k, -0.08f, -0.185f}, {0.2f, 0.012f, 0.012f}, M(Toward(color, Ivory, 0.42f)));
    }
}

// A smaller shield over a larger one leaves a rim in the border colour, and two strokes a-b and
// b-c draw a V on top. Width and height scale with size, but the depth offsets are fixed, so a
// crest of any size stands out equally little.
void ArenaView::Crest(ArenaArt::Batch& batch, glm::vec3 origin, glm::quat rotation, float size, const glm::vec4& border,
                      const glm::vec4& center) {
    batch.Shield(origin, {size, size, 1.0f}, M(border), rotation);
    batch.Shield(P(origin, rotation, {0, 0, -0.005f}), {0.78f * size, 0.78f * size, 1.0f}, M(center), rotation);
    const glm::vec3 a = P(origin, rotation, {-0.23f * size, 0.12f * size, -0.013f});
    const glm::vec3 b = P(origin, rotation, {0.0f, -0.11f * size, -0.013f});
    const glm::vec3 c = P(origin, rotation, {0.23f * size, 0.12f * size, -0.013f});
    batch.Segment(a, b, 0.095f * size, M(border));
    batch.Segment(b, c, 0.095f * size, M(border));
}

// From the navy shield at z = 10.46 to the crest at 10.42, each layer lies nearer the court than
// the one behind it. The crest swaps the panels' scheme, with a team-coloured border and an ivory
// centre, to stand out on the pale shield.
void ArenaView::BuildBanners(ArenaArt::Batch& structure) {
    for (int team = 0; team < 2; ++team) {
        const float x = team == 0 ? -4.7f : 4.7f;
        const glm::vec4 c = team == 0 ? Blue : Coral;
        structure.Segment({x, 0.08f, 10.58f}, {x, 3.23f, 10.58f}, 0.06f, ArenaArt::Metal());
        structure.Segment({x - 0.57f, 3.05f, 10.5f}, {x + 0.57f, 3.05f, 10.5f}, 0.05f, ArenaArt::Metal());
        structure.Shield({x, 2, 10.46f}, {1.1f, 1.85f, 1}, M(Navy), None);
        structure.Shield({x, 2, 10.445f}, {0.98f, 1.73f, 1}, M(c), None);
        structure.Shield({x, 2.12f, 10.434f}, {0.77f, 1.28f, 1}, M(Toward(c, Ivory, 0.82f)), None);
        Crest(structure, {x, 2.1f, 10.42f}, None, 0.56f, c, Ivory);
        structure.Box({x, 2.9f, 10.43f}, {0.86f, 0.025f, 0.018f}, M(Ivory), None);
    }
}

// The wall's front is at z = 15.10, behind the last far tier, which ends at about 14.76. A taller
// or deeper far stand needs these positions moved too.
void ArenaView::BuildUpperArena(ArenaArt::Batch& structure, ArenaArt::Batch& court) {
    const glm::vec4 wall = Rgb(10, 17, 32);
    structure.Box({0, 2.05f, 15.24f}, {22, 4.6f, 0.28f}, M(wall), None);
    structure.Box({0, 4.45f, 14.95f}, {22.2f, 0.18f, 0.22f}, ArenaArt::Metal(), None);
    for (int k = -4; k <= 4; ++k) {
        const float x = 2.4f * k;
        structure.Box({x, 2.7f, 15}, {0.1f, 3.3f, 0.12f}, M(Rgb(32, 46, 68)), None);
        structure.Segment({x - 1.12f, 4.42f, 14.9f}, {x + 1.12f, 3.86f, 14.9f}, 0.045f, ArenaArt::Metal());
    }
    for (float x : {-7.4f, -2.6f, 2.6f, 7.4f}) {
        // The lit strip goes into the court batch and its dark housing into the structure batch,
        // so the two end up in different flushed objects. The strip's back meets the housing's
        // front at z = 14.805.
        court.Box({x, 3.88f, 14.78f}, {1.55f, 0.05f, 0.05f}, ArenaArt::Lamp(), None);
        structure.Box({x, 3.88f, 14.87f}, {1.73f, 0.14f, 0.13f}, M(wall), None);
    }
}

// Makes a new object on each call, unlike Build. It is not a child of the arena root, so FaceEnds
// does not turn it.
Camera& ArenaView::CreateCamera(Scene& scene) {
    SceneObject& object = scene.CreateObject(CameraName);
    Camera& camera = object.AddComponent<Camera>();
    camera.IsMain = true;
    camera.NearClip = 0.1f;
    camera.FarClip = 110.0f;
    // The same colour as the upper wall, so background seen past the arena's edges blends with it.
    camera.ClearColor = Rgb(10, 17, 32);
    camera.AllowHdr = true;
    PortraitFocusFraming::FrameReference(&camera);
    return camera;
}

void ArenaView::FrameCamera(Camera* camera) {
    PortraitFocusFraming::FrameReference(camera);
}

// Sets an absolute rotation rather than adding a half turn, so repeated calls with the same flag
// change nothing. Swapped, a point at (x, y, z) lands at (-x, y, -z), which takes the blue half
// from -z to +z.
void ArenaView::FaceEnds(Scene& scene, bool teamsSwapped) {
    SceneObject* root = scene.FindObject(RootName);
    if (!root) return;
    const glm::quat turn = teamsSwapped ? Math::AngleAxis(180.0f, Math::Up()) : Math::Identity();
    // Both rotations are computed the same way on each call, so the exact comparison can skip
    // needless transform updates.
    if (root->LocalRotation() != turn) root->SetLocalRotation(turn);
}

} // namespace Dodgeball
