#pragma once
#include "platform/render/Shader.h"

#include <filesystem>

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

} // namespace Dodgeball::Bench
