// The desktop entry point: the game in a portrait window until it is closed, the mouse as a finger and the keyboard
// as extra controls; --screenshot FILE.png [--size WxH] [--screenshot-state menu|match|pause|results|tutorial]
// renders one frame headless (after driving the game into that state) and writes it as a PNG; --seed N fixes the
// random source; --pose-sheet FILE.png renders every athlete look in every pose headless (PoseSheet.h); --replay FILE
// plays a recorded match at real time (P or Space pauses, F runs it four times as fast).
#include "GameShell.h"
#include "PoseSheet.h"
#include "hud/MobileHud.h"
#include "platform/backend/gles3/GlRenderer.h"
#include "platform/backend/sdl2/SdlAudioDevice.h"
#include "platform/backend/sdl2/SdlWindow.h"
#include "platform/device/DeviceInfo.h"
#include "platform/render/Shader.h"
#include "session/Replay.h"
#include "session/SimulationBuild.h"

#include <SDL.h>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <stdexcept>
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
    std::string Replay;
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
        } else if (a == "--replay" && hasValue) {
            args.Replay = argv[++i];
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
                                 "[--pose-sheet FILE.png] [--seed N] [--replay FILE]\n"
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

GameShell::Options ShellOptions(const Arguments& args) {
    GameShell::Options options;
    if (args.HasSeed) options.Seed = args.Seed;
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

// The keys raise the HUD's own events, under the same gate as the touch controls. Escape (or back) pauses and
// resumes, or closes the pause card's question; closing the window quits.
void HandleKey(GameShell& shell, const SDL_Event& event) {
    if (event.type != SDL_KEYDOWN || event.key.repeat != 0) return;
    // Watching a replay: P or Space pauses it, F runs it four times as fast (again: real time), Escape or back ends
    // it.
    if (shell.ReplayPlaying()) {
        const SDL_Keycode key = event.key.keysym.sym;
        if (key == SDLK_p || key == SDLK_SPACE) shell.ToggleReplayPause();
        if (key == SDLK_f) shell.SetReplaySpeed(shell.ReplaySpeed() > 1.0f ? 1.0f : 4.0f);
        if (key == SDLK_ESCAPE || key == SDLK_AC_BACK) shell.StopReplay();
        return;
    }
    MobileHud& hud = shell.Hud();
    switch (event.key.keysym.sym) {
    case SDLK_ESCAPE:
    case SDLK_AC_BACK: // Android's back button
        hud.KeyPause();
        break;
    case SDLK_SPACE:
        hud.KeyThrow();
        break;
    case SDLK_c:
    case SDLK_k:
        hud.KeyCatch();
        break;
    case SDLK_q:
        hud.KeyDodge(-1.0f);
        break;
    case SDLK_e:
        hud.KeyDodge(1.0f);
        break;
    case SDLK_TAB:
        hud.KeySwitch();
        break;
    default:
        break;
    }
}

// WASD or the arrows as the stick, read from the keys held down this frame.
void UpdateKeyStick(GameShell& shell) {
    const Uint8* keys = SDL_GetKeyboardState(nullptr);
    const auto held = [keys](SDL_Scancode a, SDL_Scancode b) { return keys[a] || keys[b] ? 1.0f : 0.0f; };
    const float x = held(SDL_SCANCODE_D, SDL_SCANCODE_RIGHT) - held(SDL_SCANCODE_A, SDL_SCANCODE_LEFT);
    const float y = held(SDL_SCANCODE_W, SDL_SCANCODE_UP) - held(SDL_SCANCODE_S, SDL_SCANCODE_DOWN);
    shell.Hud().SetKeyStick({x, y});
}

// Mouse and touch both become pointers; the mouse is one finger.
constexpr std::int32_t MousePointer = -1;

void HandlePointer(GameShell& shell, SdlWindow& window, const SDL_Event& event) {
    int windowW = 0, windowH = 0, drawW = 0, drawH = 0;
    SDL_GetWindowSize(static_cast<SDL_Window*>(window.NativeWindow()), &windowW, &windowH);
    window.DrawableSize(drawW, drawH);
    const float sx = windowW > 0 ? static_cast<float>(drawW) / static_cast<float>(windowW) : 1.0f;
    const float sy = windowH > 0 ? static_cast<float>(drawH) / static_cast<float>(windowH) : 1.0f;
    switch (event.type) {
    case SDL_MOUSEBUTTONDOWN:
        if (event.button.button == SDL_BUTTON_LEFT && event.button.which != SDL_TOUCH_MOUSEID)
            shell.PointerDown(MousePointer, event.button.x * sx, event.button.y * sy);
        break;
    case SDL_MOUSEMOTION:
        if ((event.motion.state & SDL_BUTTON_LMASK) != 0 && event.motion.which != SDL_TOUCH_MOUSEID)
            shell.PointerMove(MousePointer, event.motion.x * sx, event.motion.y * sy);
        break;
    case SDL_MOUSEBUTTONUP:
        if (event.button.button == SDL_BUTTON_LEFT && event.button.which != SDL_TOUCH_MOUSEID)
            shell.PointerUp(MousePointer, event.button.x * sx, event.button.y * sy);
        break;
    case SDL_FINGERDOWN:
        shell.PointerDown(static_cast<std::int32_t>(event.tfinger.fingerId), event.tfinger.x * drawW,
                          event.tfinger.y * drawH);
        break;
    case SDL_FINGERMOTION:
        shell.PointerMove(static_cast<std::int32_t>(event.tfinger.fingerId), event.tfinger.x * drawW,
                          event.tfinger.y * drawH);
        break;
    case SDL_FINGERUP:
        shell.PointerUp(static_cast<std::int32_t>(event.tfinger.fingerId), event.tfinger.x * drawW,
                        event.tfinger.y * drawH);
        break;
    default:
        break;
    }
}

int Run(const Arguments& args) {
    SdlWindow window(SdlWindow::Options{});
    SDL_DisplayMode mode{};
    SDL_Window* native = static_cast<SDL_Window*>(window.NativeWindow());
    // SDL reports whole hertz, 0 when the display does not say.
    if (SDL_GetCurrentDisplayMode(SDL_GetWindowDisplayIndex(native), &mode) == 0)
        DeviceInfo::SetRefreshRate(static_cast<std::uint32_t>(std::max(mode.refresh_rate, 0)), 1);
    FindAssets();
    Replay replay;
    if (!args.Replay.empty() && !LoadReplay(args.Replay, replay)) return 1;
    GameShell::Options options = ShellOptions(args);
    // Playing keeps the match across launches; watching a replay leaves the saved match alone.
    options.KeepMatch = args.Replay.empty();
    GameShell shell(options);
    shell.Hud().SetKeyboardHelp(KeyboardHelp);
    if (!args.Replay.empty()) shell.StartReplay(replay);
    SdlAudioDevice audio(shell.Mixer());
    bool running = true, minimised = false, contextReplaced = false;
    int frames = 0;
    Uint64 last = SDL_GetPerformanceCounter();
    while (running) {
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
            if (event.type == SDL_QUIT) running = false;
            // A phone sends the application away (and may end it there without a word): the match is saved.
            if (event.type == SDL_APP_WILLENTERBACKGROUND) shell.ApplicationPause(true);
            if (event.type == SDL_APP_TERMINATING) shell.ApplicationClosing();
            // Android's SDL posts this once it has replaced a context lost in the background with a new one.
            if (event.type == SDL_RENDER_DEVICE_RESET) contextReplaced = true;
            HandleKey(shell, event);
            if (event.type == SDL_WINDOWEVENT) {
                switch (event.window.event) {
                case SDL_WINDOWEVENT_MINIMIZED:
                case SDL_WINDOWEVENT_HIDDEN:
                    minimised = true;
                    shell.ApplicationPause(true);
                    break;
                case SDL_WINDOWEVENT_RESTORED:
                case SDL_WINDOWEVENT_SHOWN:
                    if (minimised) shell.ApplicationPause(false);
                    minimised = false;
                    break;
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                    shell.ApplicationFocus(true);
                    break;
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    shell.ApplicationFocus(false);
                    break;
                default:
                    break;
                }
            }
            HandlePointer(shell, window, event);
        }
        const Uint64 now = SDL_GetPerformanceCounter();
        const float delta = static_cast<float>(now - last) / static_cast<float>(SDL_GetPerformanceFrequency());
        last = now;
        if (minimised) {
            SDL_Delay(50);
            continue;
        }
        int width = 0, height = 0;
        window.DrawableSize(width, height);
        if (width <= 0 || height <= 0) {
            SDL_Delay(50);
            continue;
        }
        if (contextReplaced || window.ContextReset()) {
            // Nothing made in the old context may be drawn: the game pauses and every GPU resource is made again.
            shell.GraphicsLost();
            try {
                if (!contextReplaced) window.RecreateContext();
                shell.GraphicsRestored();
            } catch (const std::exception& error) {
                throw std::runtime_error(std::string("the graphics context was lost and could not be made again: ") +
                                         error.what());
            }
            contextReplaced = false;
        }
        shell.Resize(width, height);
        UpdateKeyStick(shell);
        shell.Frame(delta);
        shell.Render();
        shell.Present(width, height);
        window.Present();
        if (window.Offscreen() && ++frames >= OffscreenFrames) running = false;
    }
    shell.ApplicationClosing();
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
