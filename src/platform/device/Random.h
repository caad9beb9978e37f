#pragma once
#include <cstdint>

namespace Dodgeball {

// The game's uniform random source (xoshiro256**). Seeded from the clock unless Seed is called;
// a given seed reproduces the same sequence on every platform. Not thread-safe.
class Random {
public:
    Random();                            // seeded from the clock
    explicit Random(std::uint64_t seed); // reproducible
    void Seed(std::uint64_t seed);

    // Uniform float in [0, 1).
    float Value();
    // Uniform double in [0, 1).
    double NextDouble();
    // Uniform float in [min, max) (min when max <= min).
    float Range(float min, float max);
    // Uniform integer in [min, max), max exclusive (min when max <= min).
    int Range(int min, int max);
    std::uint64_t NextUInt64();

    // The process-wide source; tools seed it from --seed.
    static Random& Shared();
    static std::uint64_t ClockSeed();

private:
    std::uint64_t state[4];
};

} // namespace Dodgeball
