// The desktop entry point: a portrait window showing the arena from the game camera until closed or Escape;
// --screenshot FILE.png [--size WxH] renders one frame headless and writes it as a PNG; --seed N fixes the random
// source.
#include "arena/ArenaView.h"
#include "platform/backend/gles3/GlRenderer.h"
#include "platform/backend/sdl2/SdlWindow.h"
#include "platform/device/Random.h"
#include "platform/render/Camera.h"
#include "platform/render/Shader.h"
#include "platform/scene/Scene.h"

#include <SDL.h>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <string>
#include <vector>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

using namespace Dodgeball;

namespace {

constexpr int OffscreenFrames = 5;

struct Arguments {
    std::string Screenshot;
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
            std::fprintf(stderr, "usage: dodgeball [--screenshot FILE.png [--size WxH]] [--seed N]\n");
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

int Screenshot(const Arguments& args) {
    SDL_setenv("SDL_VIDEODRIVER", "offscreen", 1);
    SdlWindow::Options options;
    options.Width = args.Width;
    options.Height = args.Height;
    options.Hidden = true;
    options.Resizable = false;
    SdlWindow window(options);
    FindAssets();
    GlRenderer renderer;
    Scene scene;
    ArenaView::Build(scene);
    Camera& camera = ArenaView::CreateCamera(scene);
    renderer.Render(scene, camera, args.Width, args.Height);
    std::vector<std::uint8_t> pixels;
    renderer.ReadPixels(pixels);
    if (stbi_write_png(args.Screenshot.c_str(), args.Width, args.Height, 4, pixels.data(), args.Width * 4) == 0) {
        std::fprintf(stderr, "dodgeball: could not write %s\n", args.Screenshot.c_str());
        return 1;
    }
    std::printf("Wrote %s (%dx%d, %d draw calls, %lld triangles)\n", args.Screenshot.c_str(), args.Width, args.Height,
                renderer.Stats().DrawCalls, static_cast<long long>(renderer.Stats().Triangles));
    return 0;
}

int Run() {
    SdlWindow window(SdlWindow::Options{});
    FindAssets();
    GlRenderer renderer;
    Scene scene;
    ArenaView::Build(scene);
    Camera& camera = ArenaView::CreateCamera(scene);
    bool running = true, minimised = false;
    int frames = 0;
    Uint64 last = SDL_GetPerformanceCounter();
    while (running) {
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
            if (event.type == SDL_QUIT) running = false;
            if (event.type == SDL_KEYDOWN && event.key.keysym.sym == SDLK_ESCAPE) running = false;
            if (event.type == SDL_WINDOWEVENT) {
                if (event.window.event == SDL_WINDOWEVENT_MINIMIZED || event.window.event == SDL_WINDOWEVENT_HIDDEN)
                    minimised = true;
                if (event.window.event == SDL_WINDOWEVENT_RESTORED || event.window.event == SDL_WINDOWEVENT_SHOWN ||
                    event.window.event == SDL_WINDOWEVENT_EXPOSED)
                    minimised = false;
            }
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
        scene.Update(delta < 0.1f ? delta : 0.1f);
        renderer.Render(scene, camera, width, height);
        renderer.PresentToWindow(width, height);
        window.Present();
        if (window.Offscreen() && ++frames >= OffscreenFrames) running = false;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    Arguments args;
    if (!Parse(argc, argv, args)) return 2;
    try {
        if (args.HasSeed) Random::Shared().Seed(args.Seed);
        const int code = args.Screenshot.empty() ? Run() : Screenshot(args);
        SDL_Quit();
        return code;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "dodgeball: %s\n", error.what());
        SDL_Quit();
        return 1;
    }
}
