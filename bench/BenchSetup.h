#pragma once
#include "platform/backend/sdl2/SdlWindow.h"
#include "platform/render/Shader.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <ctime>
#include <exception>
#include <filesystem>
#include <memory>

namespace Dodgeball::Bench {

// Shaders from ./assets when the benchmark runs in the build folder, else from the assets folder beside the
// binary's own folder, so the benchmark runs from anywhere.
inline void UseAssets() {
    namespace fs = std::filesystem;
    std::error_code ignored;
    if (fs::exists("assets/Shaders", ignored)) return;
    const fs::path beside = fs::read_symlink("/proc/self/exe", ignored).parent_path() / ".." / "assets";
    if (fs::exists(beside / "Shaders", ignored)) Shader::SetAssetRoot(beside.string());
}

// CPU time of the whole process so far (every thread), in milliseconds.
inline double ProcessCpuMilliseconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
}

// A hidden offscreen window of that size with its GL context current; none, with the benchmark skipped for the
// reason, where the driver gives no context.
inline std::unique_ptr<SdlWindow> OffscreenWindow(benchmark::State& state, int width, int height) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    SdlWindow::Options options;
    options.Width = width;
    options.Height = height;
    options.Hidden = true;
    try {
        return std::make_unique<SdlWindow>(options);
    } catch (const std::exception& error) {
        state.SkipWithError(error.what());
        return nullptr;
    }
}

} // namespace Dodgeball::Bench
