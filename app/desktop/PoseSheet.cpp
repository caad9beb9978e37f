// The athletes' pose sheet: one headless render per pose row, stacked into one PNG.
#include "PoseSheet.h"

#include "arena/ArenaView.h"
#include "athlete/AthleteBody.h"
#include "athlete/AthleteMotion.h"
#include "common/Athletics.h"
#include "common/Math.h"
#include "common/TeamSide.h"
#include "platform/backend/gles3/GlRenderer.h"
#include "platform/backend/sdl2/SdlWindow.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Primitives.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/Text3D.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneObject.h"
#include "present/AthleteFigure.h"

#include <SDL.h>
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <memory>
#include <stb_image_write.h>
#include <vector>

namespace Dodgeball {

namespace {

// Pixels per figure across; with 11 figures a row is 1980 pixels wide.
constexpr int CellWidth = 180;
constexpr int RowHeight = 320;
// One cell's width in the world: 1.45 m fills 180 pixels, about 124 pixels per metre.
constexpr float SpacingMetres = 1.45f;
// The longest time step the poses are run with, in seconds.
constexpr float Step = 1.0f / 90.0f;

struct Figure {
    TeamSide Team;
    int Number;
};
// The ten court identities, then the retrievers' look.
constexpr Figure Figures[] = {{TeamSide::Blue, 3},  {TeamSide::Blue, 4},  {TeamSide::Blue, 6},  {TeamSide::Blue, 8},
                              {TeamSide::Blue, 7},  {TeamSide::Coral, 3}, {TeamSide::Coral, 4}, {TeamSide::Coral, 6},
                              {TeamSide::Coral, 8}, {TeamSide::Coral, 7}, {TeamSide::Blue, 31}};
// Counted from the table, so adding a figure widens the sheet, the floor and the camera's view
// with it.
constexpr int FigureCount = static_cast<int>(sizeof Figures / sizeof Figures[0]);

enum class PoseKind { Standing, Running, Throw, Catching, Dodging };
struct Row {
    PoseKind Kind;
    float ThrowSeconds; // for throw rows: time into the throw
    bool FromBehind;
};
// Each entry becomes one strip, appended in this order. The throw rows replay the same throw from
// the start, each stopping at a later moment.
const Row Rows[] = {
    {PoseKind::Standing, 0.0f, false}, {PoseKind::Standing, 0.0f, true}, {PoseKind::Running, 0.0f, false},
    {PoseKind::Throw, 0.075f, false},  {PoseKind::Throw, 0.11f, false},  {PoseKind::Throw, 0.16f, false},
    {PoseKind::Throw, 0.235f, false},  {PoseKind::Throw, 0.34f, false},  {PoseKind::Catching, 0.0f, false},
    {PoseKind::Dodging, 0.0f, false},
};

// Runs the pose code for seconds at a constant world velocity, moving the root with it.
void Drive(AthleteBody& view, glm::vec3 velocity, float seconds, float catching, float dodging) {
    // The small tolerance stops rounding from adding a sliver of a step at the end. 0.17 s runs as
    // 15 full steps and a last one of about 0.003 s.
    for (float t = 0.0f; t < seconds - 1e-6f; t += Step) {
        const float dt = std::min(Step, seconds - t);
        // The root moves by the same velocity that Animate is given, so travel and stride agree.
        // Animate has no time argument, so the step length must be set before the call.
        view.SetRootPosition(view.RootPosition() + velocity * dt);
        view.SimulationDeltaTime = dt;
        view.Animate(velocity, catching, dodging, 0.0f);
    }
}

// Plays a throw from its start to the given time, releasing the ball after ReleaseTime as the game does.
void Throw(AthleteBody& view, float seconds) {
    // The ball is in hand for 0.3 s of standing first, so the throw starts from a holding pose.
    view.SetHolding(true);
    Drive(view, glm::vec3(0.0f), 0.3f, 0.0f, 0.0f);
    float elapsed = 0.0f;
    while (elapsed < seconds - 1e-6f) {
        const float dt = std::min(Step, seconds - elapsed);
        // Advanced before posing, so each pose belongs to the end of its step and the last one
        // lands on the requested time.
        elapsed += dt;
        view.SimulationDeltaTime = dt;
        // The last argument is the share of the throw still to come, falling from 1 to 0; the
        // clamp holds it at 0 past the throw's full duration.
        view.Animate(glm::vec3(0.0f), 0.0f, 0.0f,
                     std::clamp(1.0f - elapsed / AthleteMotion::ThrowDuration, 0.0f, 1.0f));
        // The margin keeps a rounding error at exactly the release time from dropping the ball a
        // step early.
        if (elapsed > AthleteMotion::ReleaseTime + 1e-4f) view.SetHolding(false);
    }
}

// Expects the root's rotation and scale to be set already and leaves the figure on its spot.
// Directions come from the root, so a turned figure runs and dodges its own way.
void PoseFigure(AthleteBody& view, const Row& row, glm::vec3 spot) {
    const glm::vec3 forward = view.RootFacing();
    const glm::vec3 right = view.RootRotation() * Math::Right();
    switch (row.Kind) {
    case PoseKind::Standing:
        Drive(view, glm::vec3(0.0f), 0.6f, 0.0f, 0.0f);
        break;
    case PoseKind::Running: {
        const glm::vec3 velocity = forward * RunSpeed;
        const float seconds = 0.75f;
        // Starts 0.75 s of running behind the spot, so that the run ends on it and the figure
        // stays in its cell. ResetPose follows the jump and comes before the first step.
        view.SetRootPosition(spot - velocity * seconds);
        view.ResetPose();
        Drive(view, velocity, seconds, 0.0f, 0.0f);
        break;
    }
    case PoseKind::Throw:
        Throw(view, row.ThrowSeconds);
        break;
    case PoseKind::Catching:
        // A short stand comes first, then 0.2 s with the catching input full on.
        Drive(view, glm::vec3(0.0f), 0.3f, 0.0f, 0.0f);
        Drive(view, glm::vec3(0.0f), 0.2f, 1.0f, 0.0f);
        break;
    case PoseKind::Dodging: {
        // A dodge to the athlete's right, shown at the peak of its wave.
        const glm::vec3 velocity = right * 2.4f;
        const float seconds = 0.17f;
        // The dodge covers 2.4 * 0.17 = 0.408 m, so the figure begins that far to its left, stands
        // still for 0.3 s and then arrives on the spot as the time runs out.
        view.SetRootPosition(spot - velocity * seconds);
        view.ResetPose();
        Drive(view, glm::vec3(0.0f), 0.3f, 0.0f, 0.0f);
        Drive(view, velocity, seconds, 0.0f, 1.0f);
        break;
    }
    }
}

void AddLights(Scene& scene) {
    // These settings are not part of the scene: they are written through the active RenderSettings
    // again for each row.
    RenderSettings& settings = RenderSettings::Active();
    settings.AmbientSky = {0.5f, 0.55f, 0.65f};
    settings.AmbientEquator = {0.36f, 0.38f, 0.44f};
    settings.AmbientGround = {0.2f, 0.17f, 0.14f};
    settings.Fog = false;
    settings.Quality.ShadowsEnabled = true;
    // Well beyond the figures, which stand about 34 m from the camera.
    settings.Quality.ShadowDistanceMetres = 80.0f;
    // Key light from above, in front and to the left of the figures; a cool fill from the other side.
    SceneObject& keyObject = scene.CreateObject("Pose sheet key");
    keyObject.SetRotation(Math::Euler(42.0f, 155.0f, 0.0f));
    Light& key = keyObject.AddComponent<Light>();
    key.Color = {1.0f, 0.93f, 0.82f};
    key.Intensity = 1.05f;
    key.Shadows = LightShadows::Soft;
    key.ShadowStrength = 0.45f;
    SceneObject& fillObject = scene.CreateObject("Pose sheet fill");
    fillObject.SetRotation(Math::Euler(20.0f, -140.0f, 0.0f));
    Light& fill = fillObject.AddComponent<Light>();
    fill.Color = {0.7f, 0.8f, 1.0f};
    fill.Intensity = 0.35f;
}

// Builds a new scene for each row, so no figure or pose carries over from the one before.
void RenderRow(GlRenderer& renderer, const Row& row, std::vector<std::uint8_t>& pixels) {
    Scene scene;
    AddLights(scene);
    const float width = SpacingMetres * static_cast<float>(FigureCount);
    SceneObject& floor = Primitives::CreateQuad(scene, "Pose sheet floor");
    floor.SetPosition({0.0f, 0.0f, 0.0f});
    // Lays the upright quad flat as the ground.
    floor.SetRotation(Math::Euler(90.0f, 0.0f, 0.0f));
    floor.SetLocalScale(glm::vec3(width + 4.0f, 8.0f, 1.0f));
    if (auto* floorRenderer = floor.GetComponent<MeshRenderer>())
        floorRenderer->Materials = {ArenaView::Material(glm::vec4(198, 160, 112, 255) / 255.0f)};

    // Each drawing is made from a body and the scene. Locals are destroyed in reverse order, so
    // the drawings go first, then the bodies, then the scene; keep these declarations in this
    // order. The unique_ptrs keep each body's address fixed while the vector grows.
    std::vector<std::unique_ptr<AthleteBody>> bodies;
    std::vector<std::unique_ptr<AthleteFigure>> drawings;
    // Centres the row on x = 0: with 11 figures the first stands at 5 * 1.45 = 7.25, the sixth at
    // 0 and the last at -7.25.
    for (int i = 0; i < FigureCount; ++i) {
        const Figure& figure = Figures[i];
        // The camera looks along -z, so world +x is the picture's left: the first figure stands at +x.
        const glm::vec3 spot((0.5f * static_cast<float>(FigureCount - 1) - static_cast<float>(i)) * SpacingMetres, 0.0f,
                             0.0f);
        bodies.push_back(std::make_unique<AthleteBody>(figure.Team, figure.Number, spot));
        AthleteBody& view = *bodies.back();
        // Everyone faces the camera (or turns away from it), whatever the team.
        view.SetRootRotation(row.FromBehind ? Math::AngleAxis(180.0f, Math::Up()) : Math::Identity());
        // Athletes without a reference model are drawn at 78 percent size. This and the rotation
        // come before the pose is run.
        if (!view.ReferenceAthlete()) view.SetRootScale(glm::vec3(0.78f));
        view.ResetPose();
        PoseFigure(view, row, spot);
        // Made only once the body has reached its final pose; nothing animates it afterwards.
        drawings.push_back(std::make_unique<AthleteFigure>(scene, view));

        SceneObject& label = scene.CreateObject("Pose sheet label");
        label.SetPosition(spot + glm::vec3(0.0f, 2.22f, 0.0f));
        // Turned half round to face the camera, which stands on the +z side, even in the row seen
        // from behind.
        label.SetRotation(Math::AngleAxis(180.0f, Math::Up()));
        Text3D& text = label.AddComponent<Text3D>();
        text.Text = view.AppearanceId();
        text.FontSize = 48;
        text.CharacterSize = 0.045f;
        text.Color = {0.1f, 0.12f, 0.18f, 1.0f};
    }

    SceneObject& cameraObject = scene.CreateObject("Pose sheet camera");
    Camera& camera = cameraObject.AddComponent<Camera>();
    // A distant camera with a narrow angle keeps perspective slight, so figures at the ends look
    // much like those in the middle.
    const float distance = 34.0f;
    const float height = RowHeight;
    const float aspect = static_cast<float>(CellWidth * FigureCount) / height;
    // Chosen so that the row fills the width exactly: the aspect is 1980 / 320 = 6.19, so 15.95 m
    // across leaves about 2.58 m in height, and the vertical field of view comes to about 4.3
    // degrees.
    const float visibleHeight = width / aspect;
    camera.FieldOfView = 2.0f * std::atan(0.5f * visibleHeight / distance) * Math::Rad2Deg;
    camera.NearClip = 5.0f;
    camera.FarClip = 80.0f;
    camera.ClearColor = {0.86f, 0.88f, 0.91f, 1.0f};
    // The camera is 4.16 m up and looks down by about 5 degrees. Aiming at 1.08 m keeps both the
    // feet and the labels at 2.22 m within the visible height.
    cameraObject.SetPosition({0.0f, 1.1f + distance * 0.09f, distance});
    cameraObject.LookAt({0.0f, 1.08f, 0.0f});

    const int w = CellWidth * FigureCount;
    renderer.Render(scene, camera, w, RowHeight);
    renderer.ReadPixels(pixels);
}

} // namespace

int PoseSheet::Write(const std::string& path) {
    // Must come before the window is made, since SDL picks its video driver when video starts.
    SDL_setenv("SDL_VIDEODRIVER", "offscreen", 1);
    SdlWindow::Options options;
    options.Width = 64;
    options.Height = 64;
    options.Hidden = true;
    options.Resizable = false;
    // The window is there for its GL context, so it precedes the renderer and outlives it. Its
    // 64x64 size does not limit the picture, whose size is passed to Render.
    SdlWindow window(options);
    GlRenderer renderer;
    const int width = CellWidth * FigureCount;
    const int rowCount = static_cast<int>(sizeof Rows / sizeof Rows[0]);
    std::vector<std::uint8_t> sheet;
    // Four bytes per pixel: 1980 * 320 * 10 * 4 = 25,344,000 bytes, reserved once so that
    // appending rows does not reallocate. The cast makes the product a size_t from the start.
    sheet.reserve(static_cast<std::size_t>(width) * RowHeight * rowCount * 4);
    std::vector<std::uint8_t> pixels;
    for (const Row& row : Rows) {
        RenderRow(renderer, row, pixels);
        sheet.insert(sheet.end(), pixels.begin(), pixels.end());
        // Called after RenderRow has returned and its scene is gone, so what only that row used
        // can be let go before the next.
        renderer.ReleaseUnused();
    }
    // The last argument is the length of one pixel row in bytes. A result of 0 means the file was
    // not written, which becomes exit status 1.
    if (stbi_write_png(path.c_str(), width, RowHeight * rowCount, 4, sheet.data(), width * 4) == 0) {
        std::fprintf(stderr, "dodgeball: could not write %s\n", path.c_str());
        return 1;
    }
    std::printf("Wrote %s (%d figures x %d poses, %dx%d)\n", path.c_str(), FigureCount, rowCount, width,
                RowHeight * rowCount);
    return 0;
}

} // namespace Dodgeball
