#pragma once
#include <string>

namespace Dodgeball {

// The athletes' pose sheet: every court identity and the retrievers' look side by side, one row per pose
// (standing from the front and from behind, running, the five throw key frames after the start, catching,
// dodging), rendered headless and written as one PNG. The figures are posed by the game's own pose code.
class PoseSheet {
public:
    // Renders the sheet into path. Returns the process exit code (0 on success); failures are printed.
    static int Write(const std::string& path);
};

} // namespace Dodgeball
