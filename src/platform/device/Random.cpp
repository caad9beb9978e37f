/*
 * Generates random numbers from four 64-bit state words. Seeding fills the words through
 * SplitMix64, NextUInt64 steps them, and the float, double and integer draws each scale one such
 * step, so the order of calls decides what a seed yields.
 */
#include "platform/device/Random.h"

#include <chrono>
#include <cmath>

namespace Dodgeball {

namespace {

// Advances x in place, so repeated calls on one variable give successive words.
std::uint64_t SplitMix64(std::uint64_t& x) {
    std::uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// k must be 1 to 63, since shifting by 64 is undefined.
std::uint64_t Rotl(std::uint64_t x, int k) {
    return (x << k) | (x >> (64 - k));
}

} // namespace

Random::Random() {
    Seed(ClockSeed());
}

Random::Random(std::uint64_t seed) {
    Seed(seed);
}

Random Random::FromWords(const std::array<std::uint64_t, 4>& words) {
    // The fixed seed avoids reading the clock; its state is overwritten at once. All-zero words
    // would make every later draw zero.
    Random r(0);
    r.state = words;
    return r;
}

void Random::Seed(std::uint64_t seed) {
    // SplitMix64 spreads any seed (0 included) over the whole state, which is then never all zero.
    std::uint64_t x = seed;
    for (auto& s : state)
        s = SplitMix64(x);
}

std::uint64_t Random::NextUInt64() {
    const std::uint64_t result = Rotl(state[1] * 5, 7) * 9;
    // Taken before state[1] changes below; the order of these steps defines the sequence.
    const std::uint64_t t = state[1] << 17;
    state[2] ^= state[0];
    state[3] ^= state[1];
    state[1] ^= state[2];
    state[0] ^= state[3];
    state[2] ^= t;
    state[3] = Rotl(state[3], 45);
    return result;
}

float Random::Value() {
    // Keeps the top 24 bits, which a float holds exactly, so the largest result is
    // 16777215/16777216.
    return static_cast<float>(NextUInt64() >> 40) * (1.0f / 16777216.0f);
}

double Random::NextDouble() {
    return static_cast<double>(NextUInt64() >> 11) * (1.0 / 9007199254740992.0);
}

float Random::Range(float min, float max) {
    // Written as a negation so that a NaN bound also returns min.
    if (!(max > min)) return min;
    const float r = min + (max - min) * Value();
    // Rounding can land on max for wide ranges; keep the upper bound exclusive.
    return r < max ? r : std::nextafter(max, min);
}

int Random::Range(int min, int max) {
    if (max <= min) return min;
    // Widened before subtracting, as the full int range spans 4294967295. For Range(10, 16) the
    // span is 6, and a draw of 2^63 gives offset 3, so 13.
    const auto span = static_cast<std::uint64_t>(static_cast<std::int64_t>(max) - min);
    // Multiply-shift maps 64 random bits onto the span; the bias is below span / 2^64.
    const auto offset = static_cast<std::uint64_t>((static_cast<unsigned __int128>(NextUInt64()) * span) >> 64);
    return static_cast<int>(static_cast<std::int64_t>(min) + static_cast<std::int64_t>(offset));
}

Random& Random::Shared() {
    static Random shared;
    return shared;
}

std::uint64_t Random::ClockSeed() {
    const auto steady = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    const auto wall = static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
    // The rotation swaps the wall clock's halves, so the fast-changing low bits of the two clocks
    // do not overlap.
    std::uint64_t x = steady ^ Rotl(wall, 32);
    return SplitMix64(x);
}

} // namespace Dodgeball
