/*
 * Finds the asset folder once, on first use, and resolves asset names to existing files below it.
 * File system checks use error codes, so a failed check counts as not found.
 */
#include "platform/device/Assets.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace Dodgeball {

namespace {

std::string FindDefaultRoot() {
    // An empty variable counts as unset; a set one is taken without checking that the folder
    // exists.
    if (const char* env = std::getenv("DODGEBALL_ASSET_DIR"); env && *env) return env;
    std::error_code ec;
    // Without a readable /proc link the search starts from the working directory.
    std::filesystem::path dir = std::filesystem::read_symlink("/proc/self/exe", ec).parent_path();
    if (ec) dir = std::filesystem::current_path(ec);
    // The game sits in build/<preset>/app, tests in build/<preset>/tests: walk up to the build folder.
    for (int up = 0; up < 5 && !dir.empty(); ++up) {
        const std::filesystem::path candidate = dir / "assets";
        if (std::filesystem::is_directory(candidate, ec)) return candidate.string();
        // A file system root is its own parent, so climbing further would repeat it.
        if (dir == dir.parent_path()) break;
        dir = dir.parent_path();
    }
    return "assets";
}

} // namespace

std::string& Assets::RootStorage() {
    static std::string root = FindDefaultRoot();
    return root;
}

void Assets::SetRoot(std::string root) { RootStorage() = std::move(root); }

const std::string& Assets::Root() { return RootStorage(); }

std::string Assets::Resolve(std::string_view relativePath, std::initializer_list<std::string_view> extensions) {
    std::error_code ec;
    const std::filesystem::path base = std::filesystem::path(Root()) / std::filesystem::path(relativePath);
    if (std::filesystem::is_regular_file(base, ec)) return base.string();
    for (std::string_view ext : extensions) {
        std::filesystem::path p = base;
        // Appends rather than replaces: "a.b" with ".glb" becomes "a.b.glb". The first extension
        // that matches wins.
        p += std::string(ext);
        if (std::filesystem::is_regular_file(p, ec)) return p.string();
    }
    return {};
}

} // namespace Dodgeball
