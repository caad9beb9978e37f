#pragma once
#include <cstdint>

namespace Dodgeball::Bench {

// Heap allocations made through any global operator new in this process so far. The benchmark binary
// replaces operator new to count them; a benchmark reads the count before and after its timed loop.
std::uint64_t AllocationCount();

} // namespace Dodgeball::Bench
