#pragma once
#include <initializer_list>
#include <string>
#include <string_view>

namespace Dodgeball {

// Where the game's asset files live. The root is the "assets" folder beside the build's executables: the
// DODGEBALL_ASSET_DIR environment variable when set, otherwise the first "assets" folder found next to the running
// executable or one of its parent folders. SetRoot overrides both (tests and tools).
class Assets {
public:
    static void SetRoot(std::string root);
    static const std::string& Root();
    // Full path of an asset given by its path below the root, trying the path as given and then with each of the
    // extensions appended ("Characters/HeroAthlete" finds "Characters/HeroAthlete.glb"). Empty when none exists.
    static std::string Resolve(std::string_view relativePath, std::initializer_list<std::string_view> extensions = {});

private:
    static std::string& RootStorage();
};

} // namespace Dodgeball
