// The desktop entry point: the game in a portrait window until it is closed, through the SDL2 platform, with the
// mouse as a finger and the keyboard as extra controls (ShellInput); --screenshot FILE.png [--size WxH]
// [--screenshot-state menu|match|pause|results|tutorial] renders one frame headless (after driving the game into that
// state) and writes it as a PNG; --seed N fixes the random source; --pose-sheet FILE.png renders every athlete look in
// every pose headless (PoseSheet.h); --capture runs the development capture; --reference-render draws without the
// shadow cache, levels of detail and culling (the old cost, same picture); --replay FILE plays a recorded match at
// real time (P or Space pauses, F runs it four times as fast). --help lists the options (DesktopArguments.h).
#include "DesktopArguments.h"
#include "GameShell.h"
#include "PoseSheet.h"
#include "ShellInput.h"
#include "hud/MobileHud.h"
#include "platform/backend/gles3/GlRenderer.h"
#include "platform/backend/sdl2/SdlPlatform.h"
#include "platform/device/Assets.h"
#include "platform/device/DeviceInfo.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/Shader.h"
#include "session/Replay.h"
#include "session/SimulationBuild.h"

#include <SDL.h>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// The writer itself is compiled once, in the platform library (platform/device/PngEncoder.cpp).
#include <stb_image_write.h>

using namespace Dodgeball;

namespace {

// The keys a desktop player reaches for, told once on the main menu.
constexpr std::string_view KeyboardHelp = "WASD أو الأسهم: حركة · المسافة: رمي · C: مسك\n"
                                          "Q و E: مراوغة · Tab: تبديل · Esc: إيقاف";

// At the fixed 1/60 second step these frames add up to 0.05 seconds of game time before the shell
// is driven to the requested state.
constexpr int ScreenshotWarmupFrames = 3;

// Every asset (models, fonts, shaders) comes from the one asset folder: DODGEBALL_ASSET_DIR when set, else the
// build's assets folder beside the executable. A folder that is missing or empty is said as such, up front.
void FindAssets() {
    if (const std::string problem = Assets::RootProblem(); !problem.empty()) throw std::runtime_error(problem);
    Shader::SetAssetRoot(Assets::Root());
}

// Stops the sound device pulling from a mixer that is about to go.
struct AudioStop {
    Platform& Host;
    ~AudioStop() { Host.StopAudio(); }
};

GameShell::Options ShellOptions(const DesktopArguments& args) {
    GameShell::Options options;
    options.Seed = args.Seed;
    options.Capture = args.Capture;
    return options;
}

// A replay named on the command line, refused with its reason when it is damaged or from another build.
bool LoadReplay(const std::string& file, Replay& out) {
    std::vector<std::uint8_t> bytes;
    std::string error;
    if (SaveFile::ReadAll(file, bytes, error)) {
        const Replay::Decoded decoded = Replay::Decode(bytes, SimulationBuildId(), out);
        if (decoded.Ok) return true;
        error = decoded.Error;
    }
    std::fprintf(stderr, "dodgeball: cannot play the replay %s: %s\n", file.c_str(), error.c_str());
    return false;
}

// A frame's budget on a mid-range phone, all passes together.
constexpr int FrameBudgetDrawCalls = 60;
constexpr long long FrameBudgetTriangles = 200000;

int Screenshot(const DesktopArguments& args) {
    SDL_setenv("SDL_VIDEODRIVER", "offscreen", 1);
    SdlWindow::Options options;
    options.Width = args.Width;
    options.Height = args.Height;
    options.Hidden = true;
    options.Resizable = false;
    SdlWindow window(options);
    FindAssets();
    GameShell::Options shellOptions = ShellOptions(args);
    shellOptions.ProfileRenderSize = false; // the picture has exactly the requested size
    GameShell shell(shellOptions);
    shell.Hud().SetKeyboardHelp(KeyboardHelp);
    shell.Resize(args.Width, args.Height);
    // A few frames so the first-frame start-up has run and the HUD has laid itself out.
    for (int i = 0; i < ScreenshotWarmupFrames; ++i)
        shell.Frame(1.0f / 60.0f);
    if (!shell.DriveTo(args.State)) {
        std::fprintf(stderr, "dodgeball: could not reach the state \"%s\"\n", args.State.c_str());
        return 1;
    }
    shell.Render();
    std::vector<std::uint8_t> pixels;
    shell.ReadPixels(pixels);
    if (stbi_write_png(args.Screenshot.c_str(), args.Width, args.Height, 4, pixels.data(), args.Width * 4) == 0) {
        std::fprintf(stderr, "dodgeball: could not write %s\n", args.Screenshot.c_str());
        return 1;
    }
    // The picture is written: its copy goes before the frames that only measure.
    std::vector<std::uint8_t>().swap(pixels);
    const auto& stats = shell.Renderer().Stats();
    std::printf("Wrote %s (%dx%d, %d draw calls, %lld triangles)\n", args.Screenshot.c_str(), args.Width, args.Height,
                stats.DrawCalls, static_cast<long long>(stats.Triangles));
    // The cost of a steady frame of this picture (the first one also fills the caches), then the same frame the
    // other way, so the two costs stand side by side.
    shell.Render();
    const GlRenderer::FrameStats steady = shell.Renderer().Stats();
    RenderSettings& settings = RenderSettings::Active();
    settings.ReferenceRender = !settings.ReferenceRender;
    shell.Render();
    const GlRenderer::FrameStats other = shell.Renderer().Stats();
    settings.ReferenceRender = !settings.ReferenceRender;
    const GlRenderer::FrameStats& game = settings.ReferenceRender ? other : steady;
    const GlRenderer::FrameStats& reference = settings.ReferenceRender ? steady : other;
    const bool within = game.DrawCalls <= FrameBudgetDrawCalls && game.Triangles <= FrameBudgetTriangles;
    std::printf("Frame cost: %d draw calls (%d shadow), %lld triangles; budget %d and %lld: %s; reference render: %d "
                "draw calls (%d shadow), %lld triangles\n",
                game.DrawCalls, game.ShadowDrawCalls, static_cast<long long>(game.Triangles), FrameBudgetDrawCalls,
                FrameBudgetTriangles, within ? "within" : "over", reference.DrawCalls, reference.ShadowDrawCalls,
                static_cast<long long>(reference.Triangles));
    return 0;
}

int Run(const DesktopArguments& args) {
    // A player's window needs a display: without one this is an error, not a few invisible frames.
    SdlWindow::Options windowOptions;
    windowOptions.RequireDisplay = true;
    SdlPlatform platform(windowOptions);
    SDL_DisplayMode mode{};
    SDL_Window* native = static_cast<SDL_Window*>(platform.Window().NativeWindow());
    // SDL reports whole hertz, 0 when the display does not say.
    if (SDL_GetCurrentDisplayMode(SDL_GetWindowDisplayIndex(native), &mode) == 0)
        DeviceInfo::SetRefreshRate(static_cast<std::uint32_t>(std::max(mode.refresh_rate, 0)), 1);
    FindAssets();
    Replay replay;
    if (!args.Replay.empty() && !LoadReplay(args.Replay, replay)) return 1;
    GameShell::Options options = ShellOptions(args);
    options.MixerRateHz = platform.AudioRateHz();
    options.Haptics = &platform;
    // Playing keeps the match across launches; watching a replay leaves the saved match alone.
    options.KeepMatch = args.Replay.empty();
    GameShell shell(options);
    shell.Hud().SetKeyboardHelp(KeyboardHelp);
    if (!args.Replay.empty()) shell.StartReplay(replay);
    ShellInput input(shell, platform);
    platform.StartAudio(shell.Mixer());
    const AudioStop audioStop{platform}; // before the shell's mixer goes
    platform.Run([&](float delta) { input.Frame(delta); });
    shell.ApplicationClosing();
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    DesktopArguments args;
    std::vector<std::string_view> arguments(argv + 1, argv + argc);
    const CommandLine::Outcome parsed = DesktopArguments::Parse(arguments, args);
    if (parsed.Result == CommandLine::Status::Help) std::fputs(parsed.Message.c_str(), stdout);
    if (parsed.Result == CommandLine::Status::Error) std::fprintf(stderr, "%s\n", parsed.Message.c_str());
    if (parsed.Result != CommandLine::Status::Run) return parsed.ExitCode();
    RenderSettings::Active().ReferenceRender = args.ReferenceRender;
    try {
        int code = 0;
        if (!args.PoseSheet.empty()) {
            FindAssets();
            code = PoseSheet::Write(args.PoseSheet);
        } else {
            code = args.Screenshot.empty() ? Run(args) : Screenshot(args);
        }
        SDL_Quit();
        return code;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "dodgeball: %s\n", error.what());
        SDL_Quit();
        return 1;
    }
}
