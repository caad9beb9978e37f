#include "session/SaveFuzzer.h"

#include "session/SaveFile.h"

#include <algorithm>

namespace Dodgeball {

SaveFuzzer::SaveFuzzer(std::vector<std::uint8_t> realFile, std::size_t headerBytes, std::size_t checkBytes,
                       std::uint64_t seed, bool strictFile)
    : real(std::move(realFile)), header(headerBytes), check(checkBytes), state(seed ^ 0x9E3779B97F4A7C15ull),
      strict(strictFile) {}

// splitmix64: small, fast and the same everywhere, so a failing case can be found again from its seed.
std::uint64_t SaveFuzzer::Next() {
    std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

void SaveFuzzer::RandomCase(std::vector<std::uint8_t>& out) {
    // Pure noise, or noise behind the first bytes of a true file so the later header checks are reached.
    const std::size_t keep = (Next() & 1) ? Below(std::min(real.size(), header + 8) + 1) : 0;
    out.assign(real.begin(), real.begin() + static_cast<std::ptrdiff_t>(keep));
    const std::size_t extra = Below(80);
    for (std::size_t i = 0; i < extra; ++i)
        out.push_back(static_cast<std::uint8_t>(Next()));
}

void SaveFuzzer::Mutate(std::vector<std::uint8_t>& out) {
    out = real;
    const int edits = 1 + static_cast<int>(Below(4));
    for (int e = 0; e < edits && !out.empty(); ++e) {
        switch (Below(7)) {
        case 0: // flip one bit
            out[Below(out.size())] ^= static_cast<std::uint8_t>(1u << Below(8));
            break;
        case 1: // set one byte, often in the header or a field near the front
            out[(Next() & 1) ? Below(std::min(out.size(), header + 64)) : Below(out.size())] =
                static_cast<std::uint8_t>(Next());
            break;
        case 2: // cut short
            out.resize(Below(out.size()));
            break;
        case 3: // lengthen with noise
            for (std::size_t i = 0, n = 1 + Below(32); i < n; ++i)
                out.push_back(static_cast<std::uint8_t>(Next()));
            break;
        case 4: { // cut a chunk out
            const std::size_t at = Below(out.size());
            const std::size_t n = std::min(out.size() - at, 1 + Below(64));
            out.erase(out.begin() + static_cast<std::ptrdiff_t>(at), out.begin() + static_cast<std::ptrdiff_t>(at + n));
            break;
        }
        case 5: { // repeat a chunk
            const std::size_t at = Below(out.size());
            const std::size_t n = std::min(out.size() - at, 1 + Below(64));
            const std::vector<std::uint8_t> chunk(out.begin() + static_cast<std::ptrdiff_t>(at),
                                                  out.begin() + static_cast<std::ptrdiff_t>(at + n));
            out.insert(out.begin() + static_cast<std::ptrdiff_t>(at), chunk.begin(), chunk.end());
            break;
        }
        default: { // an extreme value in a 32-bit field of the header
            if (out.size() < header) break;
            const std::size_t at = 4 * Below(header / 4);
            const std::uint32_t v = (Next() & 1) ? 0xFFFFFFFFu : static_cast<std::uint32_t>(Next() & 0xFF);
            for (int i = 0; i < 4; ++i)
                out[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
            break;
        }
        }
    }
}

// Rewrites the closing CRC-32 over everything before it (as the framing does).
void SaveFuzzer::MendChecksum(std::vector<std::uint8_t>& out) const {
    if (out.size() < header + check) return;
    const std::size_t end = out.size() - check;
    const std::uint32_t crc = SaveFile::Crc32(std::span<const std::uint8_t>(out).first(end));
    for (std::size_t i = 0; i < check && i < 4; ++i)
        out[end + i] = static_cast<std::uint8_t>(crc >> (8 * i));
}

SaveFuzzer::Counts SaveFuzzer::Run(std::int64_t cases, int mutatedEvery, const Loader& load) {
    Counts counts;
    std::vector<std::uint8_t> bytes;
    bytes.reserve(real.size() + 256);
    for (std::int64_t i = 0; i < cases; ++i) {
        if (mutatedEvery <= 0 || i % mutatedEvery != 0) {
            RandomCase(bytes);
            ++counts.RandomCases;
        } else {
            Mutate(bytes);
            if (Next() & 1) {
                MendChecksum(bytes);
                ++counts.MendedChecksums;
            }
            ++counts.MutatedCases;
        }
        ++counts.Cases;
        const Verdict verdict = load(bytes);
        if (verdict == Verdict::Refused) continue;
        ++counts.Accepted;
        if (verdict == Verdict::AcceptedInconsistently || (strict && bytes != real)) ++counts.Failures;
    }
    return counts;
}

} // namespace Dodgeball
