// The desktop game's options.
#include "DesktopArguments.h"

#include <limits>

namespace Dodgeball {

// The readers write straight into args, so its defaults stand for options not given, and after an
// error it may be partly filled.
CommandLine::Outcome DesktopArguments::Parse(const std::vector<std::string_view>& arguments, DesktopArguments& args) {
    // The seed is read into locals because 0 is a valid seed: hasSeed is what tells "--seed 0"
    // from no seed at all.
    std::uint64_t seed = 0;
    bool hasSeed = false;
    CommandLine line("dodgeball", "Plays the game in a portrait window, the mouse as a finger; with --screenshot or\n"
                                  "--pose-sheet it renders one picture headless instead.");
    // AddText refuses empty text, so a non-empty path means the option was given.
    line.AddText("--screenshot", "FILE.png", "render one frame headless into this PNG and exit", args.Screenshot);
    line.AddSize("--size", "the screenshot's size in pixels (default 720x1280)", args.Width, args.Height, MaxSide);
    line.AddChoice("--screenshot-state", "the screen to drive the game to before the screenshot (default menu)",
                   {"menu", "match", "pause", "results", "tutorial", "second-half"}, args.State);
    line.AddText("--pose-sheet", "FILE.png", "render every athlete look in every pose into this PNG and exit",
                 args.PoseSheet);
    // AddUnsigned would store the number but not report that it was given, so this option brings
    // its own reader, with the same whole-text rule over the full 64-bit range.
    line.AddValue("--seed", "N", "fix the random source",
                  "a whole number from 0 to " + std::to_string(std::numeric_limits<std::uint64_t>::max()),
                  [&](std::string_view t) {
                      const auto v = CommandLine::ReadUnsigned(t, 0, std::numeric_limits<std::uint64_t>::max());
                      if (v) {
                          seed = *v;
                          hasSeed = true;
                      }
                      return v.has_value();
                  });
    line.AddFlag("--capture", "run the development capture (also on when DODGEBALL_QA_START_MATCH is set)",
                 args.Capture);
    line.AddFlag("--reference-render",
                 "draw without the shadow cache, levels of detail and culling (the old cost, same picture)",
                 args.ReferenceRender);
    line.AddText("--replay", "FILE",
                 "play a recorded match at real time (P or Space pauses, F runs it four times as fast)", args.Replay);
    // The readers hold references to seed and hasSeed, so the parse must happen while both are in
    // scope and before they are examined.
    CommandLine::Outcome outcome = line.Parse(arguments);
    // Without the option, args.Seed is left as the caller had it.
    if (hasSeed) args.Seed = seed;
    return outcome;
}

} // namespace Dodgeball
