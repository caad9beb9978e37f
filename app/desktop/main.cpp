// The desktop entry point: the game in a portrait window until it is closed, through the SDL2 platform, with the
// mouse as a finger and the keyboard as extra controls (ShellInput); --screenshot FILE.png [--size WxH]
// [--screenshot-state menu|match|pause|results|tutorial] renders one frame headless (after driving the game into that
// state) and writes it as a PNG; --seed N fixes the random source; --pose-sheet FILE.png renders every athlete look in
// every pose headless (PoseSheet.h).
#include "GameShell.h"
#include "PoseSheet.h"
#include "ShellInput.h"
#include "hud/MobileHud.h"
#include "platform/backend/gles3/GlRenderer.h"
#include "platform/backend/sdl2/SdlPlatform.h"
#include "platform/device/DeviceInfo.h"
#include "platform/render/Shader.h"

#include <SDL.h>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

// The writer itself is compiled once, in the platform library (platform/device/PngEncoder.cpp).
#include <stb_image_write.h>

using namespace Dodgeball;

namespace {

// The keys a desktop player reaches for, told once on the main menu.
constexpr std::string_view KeyboardHelp = "المفاتيح: WASD أو الأسهم للحركة · المسافة للرمي نحو الهدف · C للمسك\n"
                                          "Q و E للمراوغة يسارًا ويمينًا · Tab لتبديل اللاعب · Esc للإيقاف المؤقت";

constexpr int OffscreenFrames = 5;
constexpr int ScreenshotWarmupFrames = 3;

struct Arguments {
    std::string Screenshot;
    std::string PoseSheet;
    std::string State = "menu";
    int Width = 720;
    int Height = 1280;
    bool HasSeed = false;
    std::uint64_t Seed = 0;
};

bool ParseSize(const std::string& text, int& w, int& h) {
    const std::size_t x = text.find_first_of("xX");
    if (x == std::string::npos) return false;
    try {
        w = std::stoi(text.substr(0, x));
        h = std::stoi(text.substr(x + 1));
    } catch (const std::exception&) {
        return false;
    }
    return w > 0 && h > 0 && w <= 8192 && h <= 8192;
}

bool Parse(int argc, char** argv, Arguments& args) {
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool hasValue = i + 1 < argc;
        if (a == "--screenshot" && hasValue) {
            args.Screenshot = argv[++i];
        } else if (a == "--screenshot-state" && hasValue) {
            args.State = argv[++i];
        } else if (a == "--pose-sheet" && hasValue) {
            args.PoseSheet = argv[++i];
        } else if (a == "--size" && hasValue) {
            if (!ParseSize(argv[++i], args.Width, args.Height)) {
                std::fprintf(stderr, "dodgeball: --size wants WxH, for example 720x1280\n");
                return false;
            }
        } else if (a == "--seed" && hasValue) {
            try {
                args.Seed = std::stoull(argv[++i]);
                args.HasSeed = true;
            } catch (const std::exception&) {
                std::fprintf(stderr, "dodgeball: --seed wants a non-negative integer\n");
                return false;
            }
        } else {
            std::fprintf(stderr, "usage: dodgeball [--screenshot FILE.png [--size WxH] [--screenshot-state STATE]] "
                                 "[--pose-sheet FILE.png] [--seed N]\n"
                                 "       STATE: menu, match, pause, results or tutorial\n");
            return false;
        }
    }
    return true;
}

// Assets sit beside the build's app folder; fall back to the working directory.
void FindAssets() {
    if (char* base = SDL_GetBasePath()) {
        const std::filesystem::path candidate = std::filesystem::path(base) / ".." / "assets";
        SDL_free(base);
        std::error_code ignored;
        if (std::filesystem::exists(candidate / "Shaders", ignored)) {
            Shader::SetAssetRoot(candidate.lexically_normal().string());
            return;
        }
    }
    Shader::SetAssetRoot("assets");
}

// Stops the sound device pulling from a mixer that is about to go.
struct AudioStop {
    Platform& Host;
    ~AudioStop() { Host.StopAudio(); }
};

GameShell::Options ShellOptions(const Arguments& args) {
    GameShell::Options options;
    if (args.HasSeed) options.Seed = args.Seed;
    return options;
}

int Screenshot(const Arguments& args) {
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
    const auto& stats = shell.Renderer().Stats();
    std::printf("Wrote %s (%dx%d, %d draw calls, %lld triangles)\n", args.Screenshot.c_str(), args.Width, args.Height,
                stats.DrawCalls, static_cast<long long>(stats.Triangles));
    return 0;
}

int Run(const Arguments& args) {
    SdlPlatform platform(SdlWindow::Options{});
    SDL_DisplayMode mode{};
    SDL_Window* native = static_cast<SDL_Window*>(platform.Window().NativeWindow());
    // SDL reports whole hertz, 0 when the display does not say.
    if (SDL_GetCurrentDisplayMode(SDL_GetWindowDisplayIndex(native), &mode) == 0)
        DeviceInfo::SetRefreshRate(static_cast<std::uint32_t>(std::max(mode.refresh_rate, 0)), 1);
    FindAssets();
    GameShell::Options options = ShellOptions(args);
    options.MixerRateHz = platform.AudioRateHz();
    GameShell shell(options);
    shell.Hud().SetKeyboardHelp(KeyboardHelp);
    ShellInput input(shell, platform);
    platform.StartAudio(shell.Mixer());
    const AudioStop audioStop{platform}; // before the shell's mixer goes
    int frames = 0;
    platform.Run([&](float delta) {
        input.Frame(delta);
        if (platform.Offscreen() && ++frames >= OffscreenFrames) platform.Quit();
    });
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    Arguments args;
    if (!Parse(argc, argv, args)) return 2;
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
