// AthleteFigure: materials by slot name and the program-made decorations: held ball, selection rings, contact
// shadow, glasses and the back jersey number with its depth-tested shader.
#include "present/AthleteFigure.h"

#include "arena/ArenaView.h"
#include "athlete/AthleteBody.h"
#include "athlete/CharacterAppearance.h"
#include "common/Errors.h"
#include "common/Math.h"
#include "platform/render/DefaultFont.h"
#include "platform/render/LineLoop.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Primitives.h"
#include "platform/render/Shader.h"
#include "platform/render/Text3D.h"
#include "platform/render/Texture2D.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneObject.h"

#include <cmath>
#include <cstdio>
#include <map>

namespace Dodgeball {

namespace {

// Takes channels from 0 to 255 and returns them from 0 to 1, opaque. Rgb(22, 83, 221) gives about
// (0.086, 0.325, 0.867, 1).
glm::vec4 Rgb(int r, int g, int b) {
    return glm::vec4(r, g, b, 255.0f) / 255.0f;
}
glm::vec4 Rgba(glm::u8vec4 c) {
    return glm::vec4(c) / 255.0f;
}

std::map<std::uint32_t, std::shared_ptr<Material>>& HairMaterials() {
    static std::map<std::uint32_t, std::shared_ptr<Material>> cache;
    return cache;
}

// The key packs red, green and blue, so (0x12, 0x34, 0x56) becomes 0x123456. Alpha is not part of
// it: colours that differ only in alpha share the material made first. The arena material is
// copied before the name and smoothness are set, which leaves the original unchanged for its other
// users.
std::shared_ptr<Material> HairMaterial(glm::u8vec4 colour) {
    const std::uint32_t key = (colour.r << 16) | (colour.g << 8) | colour.b;
    auto& cache = HairMaterials();
    if (auto it = cache.find(key); it != cache.end()) return it->second;
    auto copy = std::make_shared<Material>(*ArenaView::Material(Rgba(colour)));
    char name[40];
    std::snprintf(name, sizeof name, "Soft cartoon hair %02X%02X%02X", colour.r, colour.g, colour.b);
    copy->Name = name;
    copy->Smoothness = 0.18f;
    cache[key] = copy;
    return copy;
}

// Searching backwards from position 0 can match only at the start, so the rest of the string is
// not scanned.
bool StartsWith(const std::string& s, const char* prefix) {
    return s.rfind(prefix, 0) == 0;
}

} // namespace

// Matching is by case-sensitive prefix, so a slot name may carry a suffix. No prefix here begins
// another, so the order of the tests does not affect the result; a new, shorter prefix could
// change that. Names that match nothing, the empty one included, get the last colour.
std::shared_ptr<Material> AthleteFigure::CharacterMaterial(const std::string& slotName, TeamSide team,
                                                           int jerseyNumber) {
    if (StartsWith(slotName, "Team"))
        return ArenaView::Material(team == TeamSide::Blue ? Rgb(22, 83, 221) : Rgb(239, 77, 52));
    if (StartsWith(slotName, "Trim")) return ArenaView::Material(Rgb(244, 245, 235));
    if (StartsWith(slotName, "Shorts")) return ArenaView::Material(Rgb(24, 35, 57));
    if (StartsWith(slotName, "ShoeBlue")) return ArenaView::Material(Rgb(40, 90, 206));
    if (StartsWith(slotName, "Skin"))
        return ArenaView::Material(Rgba(CharacterAppearance::Resolve(team, jerseyNumber).Skin));
    if (StartsWith(slotName, "Hair")) return HairMaterial(CharacterAppearance::Resolve(team, jerseyNumber).Hair);
    if (StartsWith(slotName, "EyeWhite")) return ArenaView::Material(Rgb(252, 250, 237));
    if (StartsWith(slotName, "Eyes")) return ArenaView::Material(Rgb(15, 21, 31));
    return ArenaView::Material(Rgb(39, 52, 68));
}

void AthleteFigure::AddHeldBall() {
    // The origin is only a starting place: Write moves the ball to the socket when the body has
    // one.
    SceneObject& ball = Primitives::CreateSphere(scene, "Held foam ball", root);
    ball.SetLocalPosition(glm::vec3(0.0f));
    ball.SetLocalScale(0.34f);
    if (auto* renderer = ball.GetComponent<MeshRenderer>())
        renderer->Materials = {ArenaView::Material(Rgb(255, 211, 36))};
    heldBall = &ball;
}

// Both rings share one material and differ by the line's own colours, radius and width. Changing
// the material would therefore change the rings of every figure.
LineLoop& AthleteFigure::SelectionRing(const std::string& nodeName, float radius, float width, glm::vec4 colour) {
    static std::shared_ptr<Material> ringMaterial;
    if (!ringMaterial) {
        ringMaterial = std::make_shared<Material>("Athlete cyan selection", ShaderKind::Sprite);
        ringMaterial->Queue = RenderQueue::AlphaBlended;
    }
    SceneObject& node = scene.CreateObject(nodeName, root);
    LineLoop& line = node.AddComponent<LineLoop>();
    line.Points.resize(64);
    for (int i = 0; i < 64; ++i) {
        // Spreads 64 points evenly around the circle: i = 16 gives a quarter turn, at (0, 0.07,
        // radius). The first point is not repeated at the end because Loop closes the line.
        const float a = 2.0f * Math::Pi * static_cast<float>(i) / 64.0f;
        line.Points[i] = {std::cos(a) * radius, 0.07f, std::sin(a) * radius};
    }
    line.Loop = true;
    line.Width = width;
    line.StartColor = line.EndColor = colour;
    line.MaterialOverride = ringMaterial;
    return line;
}

// The texture, material and quad are built on the first call and kept in statics for all later
// figures; only the node and its renderer are made per figure.
SceneObject& AthleteFigure::CreateContactShadow() {
    static std::shared_ptr<Material> material;
    static std::shared_ptr<Mesh> mesh;
    if (!material) {
        TextureSampling sampling;
        sampling.Wrap = TextureWrap::Clamp;
        sampling.Filter = TextureFilter::Bilinear;
        auto texture = std::make_shared<Texture2D>("Soft athlete contact shadow", 64, 64, sampling);
        std::vector<glm::u8vec4> pixels(std::size_t{64} * 64);
        for (int i = 0; i < 64; ++i)
            for (int j = 0; j < 64; ++j) {
                // Pixel centres map to the range -1 to 1, so index 0 gives -0.984 and index 63
                // gives 0.984. The value d falls from the centre to 0 at distance 1, and the clamp
                // keeps the corners beyond it at 0. Pixel (32, 32) has d of about 0.978 and alpha
                // 54; at the border alpha is 0, so the quad's edge does not show.
                const float u = (i + 0.5f) / 64.0f * 2.0f - 1.0f;
                const float v = (j + 0.5f) / 64.0f * 2.0f - 1.0f;
                const float d = std::clamp(1.0f - std::sqrt(u * u + v * v), 0.0f, 1.0f);
                const auto alpha = static_cast<std::uint8_t>(std::pow(d, 1.65f) * 0.22f * 255.0f);
                pixels[i * 64 + j] = {15, 19, 30, alpha};
            }
        texture->SetPixels(pixels);
        material = Material::Sprite("Shared soft contact shadow", texture);
        material->Queue = RenderQueue::AlphaBlended;
        // Every athlete's shadow is this quad: the renderer may draw them all at once.
        material->EnableInstancing = true;
        mesh = std::make_shared<Mesh>("Shared athlete contact-shadow quad");
        mesh->Vertices = {{-0.5f, 0, -0.5f}, {-0.5f, 0, 0.5f}, {0.5f, 0, 0.5f}, {0.5f, 0, -0.5f}};
        mesh->Uv = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
        mesh->Triangles = {0, 1, 2, 0, 2, 3};
        mesh->RecalculateNormals();
        mesh->RecalculateBounds();
    }
    SceneObject& node = scene.CreateObject("Soft foot contact shadow", root);
    // Slightly below the selection rings, which lie at height 0.07.
    node.SetLocalPosition({0.0f, 0.062f, 0.065f});
    node.SetLocalScale(glm::vec3(1.2f, 1.0f, 1.05f));
    MeshRenderer& renderer = node.AddComponent<MeshRenderer>(mesh, material);
    renderer.CastShadows = false;
    renderer.ReceiveShadows = false;
    return node;
}

// The boxes are given in the root's space at model scale 1. Each corner is scaled, taken to world
// space through the root and then into the head's space, so the finished mesh follows the head as
// its child. The conversion uses the head's pose at this moment, so it must run while the model is
// still in its build pose.
void AthleteFigure::AddGlasses() {
    SceneObject& head = Bone("Head");
    const float modelScale = body.ModelScale();
    auto mesh = std::make_shared<Mesh>("Lightweight rectangular sport frames");
    auto box = [&](glm::vec3 centre, glm::vec3 size) {
        centre *= modelScale;
        size *= modelScale;
        const auto first = static_cast<std::uint32_t>(mesh->Vertices.size());
        // The bits of k choose the corner: the lowest picks the x side, the next y and the highest
        // z. For example, k = 5 is +x, -y, +z.
        for (int k = 0; k < 8; ++k) {
            const glm::vec3 corner =
                centre + glm::vec3((k % 2 == 0 ? -0.5f : 0.5f) * size.x, (k % 4 < 2 ? -0.5f : 0.5f) * size.y,
                                   (k < 4 ? -0.5f : 0.5f) * size.z);
            mesh->Vertices.push_back(head.InverseTransformPoint(root->TransformPoint(corner)));
        }
        // Twelve triangles, two for each face, with indices local to one box. Adding first shifts
        // them to the current box: in the second box, index 0 becomes 8.
        static const std::uint32_t Tris[] = {0, 2, 1, 1, 2, 3, 4, 5, 6, 5, 7, 6, 0, 1, 4, 1, 5, 4,
                                             2, 6, 3, 3, 6, 7, 0, 4, 2, 2, 4, 6, 1, 3, 5, 3, 7, 5};
        for (std::uint32_t t : Tris)
            mesh->Triangles.push_back(first + t);
    };
    // For each eye: upper and lower rim, two uprights and the side arm. With s = 1 the uprights
    // are centred at x = 0.021 and 0.157.
    for (float s : {-1.0f, 1.0f}) {
        box({0.089f * s, 2.076f, 0.196f}, {0.145f, 0.017f, 0.021f});
        box({0.089f * s, 1.974f, 0.196f}, {0.145f, 0.017f, 0.021f});
        box({0.089f * s - 0.068f, 2.025f, 0.196f}, {0.016f, 0.102f, 0.021f});
        box({0.089f * s + 0.068f, 2.025f, 0.196f}, {0.016f, 0.102f, 0.021f});
        box({0.174f * s, 2.043f, 0.084f}, {0.016f, 0.017f, 0.222f});
    }
    // The bridge spans x from -0.023 to 0.023 and so overlaps the inner uprights of both eyes.
    box({0.0f, 2.045f, 0.203f}, {0.046f, 0.017f, 0.021f});
    mesh->RecalculateNormals();
    mesh->RecalculateBounds();
    SceneObject& node = scene.CreateObject("Number 8 rectangular glasses", &head);
    MeshRenderer& renderer = node.AddComponent<MeshRenderer>(mesh, ArenaView::Material(Rgb(18, 24, 34)));
    renderer.CastShadows = false;
    renderer.ReceiveShadows = false;
    glasses = &node;
}

// Made once and shared by all labels. The digits are requested bold at size 64, the same style and
// size AddNumber sets on its label. If the shader fails to load, the throw leaves the static
// empty, so the next call tries again.
std::shared_ptr<Material> AthleteFigure::JerseyNumberMaterial() {
    static std::shared_ptr<Material> material;
    if (material) return material;
    DefaultFont::RequestCharacters("0123456789", 64, true);
    auto shader = Shader::Load("Characters/JerseyNumber");
    if (!shader) throw InvalidOperation("Depth-tested jersey-number shader is missing from Resources/Characters.");
    material = std::make_shared<Material>("Shared depth-tested jersey font", ShaderKind::Custom);
    material->CustomShader = shader;
    material->Queue = RenderQueue::AlphaBlended;
    return material;
}

void AthleteFigure::AddNumber(const std::string& text) {
    SceneObject& node = scene.CreateObject("Back jersey number", root);
    // The place is given in the root's space and scaled with the model, so that larger or smaller
    // models keep the number on the back.
    node.SetPosition(root->TransformPoint(glm::vec3(0.0f, 1.33f, -0.238f) * body.ModelScale()));
    node.SetRotation(root->Rotation());
    // Parenting comes after the world position and rotation are set: the number is laid out
    // against the root and from then on moves with the chest. Reversing the steps would change
    // which parent those values are resolved against.
    node.SetParent(&Bone("Chest"), true);
    Text3D& label = node.AddComponent<Text3D>();
    label.Text = text;
    label.FontSize = 64;
    label.CharacterSize = 0.055f;
    label.Bold = true;
    label.Anchor = TextAnchor::MiddleCenter;
    label.Alignment = TextAlign::Center;
    label.Color = Rgb(251, 251, 237);
    // The renderer hands the glyph page to the material's shader itself, so the atlas needs no binding here.
    label.MaterialOverride = JerseyNumberMaterial();
    jerseyNumber = &node;
}

} // namespace Dodgeball
