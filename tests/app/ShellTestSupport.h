// What the shell tests share: a scratch data folder of their own, a shell launched at a size, and frames run
// until a condition holds.
#pragma once

#include "GameShell.h"

#include "platform/device/DataFolder.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <system_error>
#include <unistd.h>

namespace Dodgeball::Testing {

constexpr float ShellFrameSeconds = 1.0f / 60.0f;

// The game's data folder pointed at an empty folder of this process for as long as it lives, then removed.
class ScratchDataFolder {
public:
    explicit ScratchDataFolder(const std::string& prefix)
        : path(std::filesystem::temp_directory_path() / (prefix + std::to_string(::getpid()))) {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
        scopedOverride = std::make_unique<DataFolder::ScopedOverride>(path);
    }
    ~ScratchDataFolder() {
        scopedOverride.reset();
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    ScratchDataFolder(const ScratchDataFolder&) = delete;
    ScratchDataFolder& operator=(const ScratchDataFolder&) = delete;

    const std::filesystem::path& Path() const { return path; }

private:
    std::filesystem::path path;
    std::unique_ptr<DataFolder::ScopedOverride> scopedOverride;
};

// Runs frames until the condition holds; false when it never did within the limit.
inline bool FramesUntil(GameShell& shell, int limit, const std::function<bool()>& done) {
    for (int i = 0; i < limit; ++i) {
        if (done()) return true;
        shell.Frame(ShellFrameSeconds);
    }
    return done();
}

inline void Frames(GameShell& shell, int count) {
    for (int i = 0; i < count; ++i)
        shell.Frame(ShellFrameSeconds);
}

// A shell sized as a phone's window, a few frames in so the first-frame start-up has run.
inline std::unique_ptr<GameShell> LaunchShell(const GameShell::Options& options, int width, int height) {
    auto shell = std::make_unique<GameShell>(options);
    shell->Resize(width, height);
    Frames(*shell, 3);
    return shell;
}

} // namespace Dodgeball::Testing
