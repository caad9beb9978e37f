#pragma once
#include <cstdint>

namespace Dodgeball {

// An identifier of the simulation this program was built with: a hash over the sources of every layer that decides
// how a match steps. Two builds of the same sources (release, sanitizer, browser) share it; a saved match or a
// replay written under another one would be stepped on differently, so it is refused.
std::uint64_t SimulationBuildId();

} // namespace Dodgeball
