#pragma once
#include <filesystem>
#include <optional>

namespace Dodgeball {

// The application's persistent data folder: $DODGEBALL_DATA_DIR when set, else
// $XDG_DATA_HOME/dodgeball, else ~/.local/share/dodgeball. Created on demand; a folder that cannot
// be created is reported with one warning line and the path is still returned.
class DataFolder {
public:
    static std::filesystem::path Path();
    // Tests point the folder elsewhere; an empty optional restores the environment's choice.
    static void SetOverride(std::optional<std::filesystem::path> folder);

    // Replaces the folder for as long as it lives.
    class ScopedOverride {
    public:
        explicit ScopedOverride(std::filesystem::path folder);
        ~ScopedOverride();
        ScopedOverride(const ScopedOverride&) = delete;
        ScopedOverride& operator=(const ScopedOverride&) = delete;

    private:
        std::optional<std::filesystem::path> previous;
    };

private:
    static std::optional<std::filesystem::path>& Override();
};

} // namespace Dodgeball
