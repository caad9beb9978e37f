/*
 * Chooses the data folder from an override or else the environment, and creates it when asked for.
 * One mutex guards the override, which Path, SetOverride and ScopedOverride share.
 */
#include "platform/device/DataFolder.h"

#include "platform/device/Log.h"

#include <cstdlib>
#include <mutex>
#include <system_error>

namespace Dodgeball {

namespace {

// A variable that is set but empty counts as unset and the next one is tried.
std::filesystem::path FromEnvironment() {
    auto nonEmpty = [](const char* name) -> const char* {
        const char* v = std::getenv(name);
        return v != nullptr && *v != '\0' ? v : nullptr;
    };
    if (const char* dir = nonEmpty("DODGEBALL_DATA_DIR")) return dir;
    if (const char* xdg = nonEmpty("XDG_DATA_HOME")) return std::filesystem::path(xdg) / "dodgeball";
    if (const char* home = nonEmpty("HOME")) return std::filesystem::path(home) / ".local" / "share" / "dodgeball";
    return std::filesystem::current_path() / "dodgeball-data";
}

std::mutex& OverrideMutex() {
    static std::mutex m;
    return m;
}

} // namespace

// Returns the shared object itself, so callers hold OverrideMutex while they use it.
std::optional<std::filesystem::path>& DataFolder::Override() {
    static std::optional<std::filesystem::path> folder;
    return folder;
}

std::filesystem::path DataFolder::Path() {
    std::filesystem::path folder;
    {
        // The lock covers only the choice; the folder is created after its release.
        std::lock_guard lock(OverrideMutex());
        folder = Override() ? *Override() : FromEnvironment();
    }
    std::error_code ec;
    if (!std::filesystem::is_directory(folder, ec)) {
        std::filesystem::create_directories(folder, ec);
        if (ec) Log::Warning("Data folder could not be created: " + ec.message());
    }
    return folder;
}

void DataFolder::SetOverride(std::optional<std::filesystem::path> folder) {
    std::lock_guard lock(OverrideMutex());
    Override() = std::move(folder);
}

DataFolder::ScopedOverride::ScopedOverride(std::filesystem::path folder) {
    {
        // The inner block releases the mutex before SetOverride locks it again; std::mutex is not
        // recursive.
        std::lock_guard lock(OverrideMutex());
        previous = Override();
    }
    SetOverride(std::move(folder));
}

// Restores what was in force at construction, so nested overrides must end in reverse order.
DataFolder::ScopedOverride::~ScopedOverride() {
    SetOverride(std::move(previous));
}

} // namespace Dodgeball
