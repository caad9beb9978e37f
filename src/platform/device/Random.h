#pragma once
#include <array>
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

    // The generator's four state words, as a saved match keeps them.
    const std::array<std::uint64_t, 4>& Words() const { return state; }
    std::array<std::uint64_t, 4>& Words() { return state; }
    static Random FromWords(const std::array<std::uint64_t, 4>& words);
    bool operator==(const Random&) const = default;

    // The process-wide source; tools seed it from --seed.
    static Random& Shared();
    static std::uint64_t ClockSeed();

private:
    std::array<std::uint64_t, 4> state{};
};

} // namespace Dodgeball
