#pragma once
#include "CommandLine.h"

#include <cstdint>
#include <optional>
#include <string>

namespace Dodgeball {

// What the desktop game was asked to do: play in a window, write one screenshot, or write the pose sheet.
struct DesktopArguments {
    static constexpr int MaxSide = 8192;

    std::string Screenshot;
    std::string PoseSheet;
    std::string State = "menu";
    int Width = 720;
    int Height = 1280;
    std::optional<std::uint64_t> Seed;
    // Runs the development capture (screenshots, state and frame-time files in the data folder).
    bool Capture = false;
    // Draws the way the game did before its shadow cache and levels of detail, to compare cost and picture.
    bool ReferenceRender = false;
    // A recorded match to watch instead of playing.
    std::string Replay;

    // Fills args from the command line; the outcome says whether to run, print help or stop with an error.
    static CommandLine::Outcome Parse(const std::vector<std::string_view>& arguments, DesktopArguments& args);
};

} // namespace Dodgeball
