#pragma once
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace Dodgeball {

// Throws damaged files at a loader: random bytes (some behind a true header), and a real file mutated — bits
// flipped, bytes set, cut short, lengthened, chunks cut out or repeated, header fields changed — half of the mutated
// ones with their checksum mended so the payload's own checks are reached too. A loader passes a case when it
// refuses it, or accepts it whole and consistently; for a strict file (one whose payload carries checks of its own,
// like a save) only the real file's bytes may be accepted (a mutation that changed nothing). Shared by the test,
// which runs a short count, and the fuzz tool, which runs as many as asked.
class SaveFuzzer {
public:
    enum class Verdict { Refused, Accepted, AcceptedInconsistently };
    using Loader = std::function<Verdict(std::span<const std::uint8_t>)>;

    SaveFuzzer(std::vector<std::uint8_t> realFile, std::size_t headerBytes, std::size_t checkBytes, std::uint64_t seed,
               bool strict = true);

    struct Counts {
        std::int64_t Cases = 0;
        std::int64_t RandomCases = 0;
        std::int64_t MutatedCases = 0;
        std::int64_t MendedChecksums = 0;
        std::int64_t Accepted = 0;
        // Accepted inconsistently, or (strict) accepted bytes that were not the real file's: a loader fault.
        std::int64_t Failures = 0;
    };
    // One case in mutatedEvery is a mutated real file, the others noise (cheap: they cover the opening checks).
    Counts Run(std::int64_t cases, int mutatedEvery, const Loader& load);

private:
    std::uint64_t Next();
    std::size_t Below(std::size_t n) { return n == 0 ? 0 : static_cast<std::size_t>(Next() % n); }
    void RandomCase(std::vector<std::uint8_t>& out);
    void Mutate(std::vector<std::uint8_t>& out);
    void MendChecksum(std::vector<std::uint8_t>& out) const;

    std::vector<std::uint8_t> real;
    std::size_t header = 0;
    std::size_t check = 0;
    std::uint64_t state = 0;
    bool strict = true;
};

} // namespace Dodgeball
