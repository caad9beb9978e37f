#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace Dodgeball {

// How a replay's bulk is stored on disk: its starting state and its tick stream, through one adaptive binary range
// coder. The state is coded byte by byte against the byte before it and against the longest earlier run it repeats
// (athletes' records look alike); the stream op by op, each op's kind told against the kinds before it and a stick
// move against the move before it, so a thumb that moves every frame costs a few bits a tick and a still one almost
// nothing. Unpacking gives back exactly the bytes packed; whatever the stream holds (even ops no reader accepts)
// survives the trip, so checking what the stream means stays the reader's job.
class ReplayCoding {
public:
    ReplayCoding() = delete;

    // Appends the coded state and stream to out.
    static void Pack(std::span<const std::uint8_t> state, std::span<const std::uint8_t> stream,
                     std::vector<std::uint8_t>& out);

    // Packs a stream that grows at its end as a match is recorded: what was coded stays coded, so packing the
    // whole replay again (a save every few seconds) costs only the ops added since, and gives the bytes Pack does.
    class Incremental {
    public:
        Incremental();
        ~Incremental();
        Incremental(const Incremental& other);
        Incremental& operator=(const Incremental& other);

        // Starts over with the starting state (coded now).
        void Begin(std::span<const std::uint8_t> state);
        // Codes the ops of stream past those coded already; stream must begin with what earlier calls were given.
        void Append(std::span<const std::uint8_t> stream);
        // Appends to out what Pack gives for the state, the stream so far and then tail (ops not in the stream).
        void Finish(std::span<const std::uint8_t> tail, std::vector<std::uint8_t>& out) const;

    private:
        struct Coder;
        std::unique_ptr<Coder> coder;
    };

    // Decodes exactly stateBytes and streamBytes bytes holding at most maxTicks ticks; an empty string when all of
    // packed was sound, else what is wrong (state and stream are then left in no particular form).
    static std::string Unpack(std::span<const std::uint8_t> packed, std::size_t stateBytes, std::size_t streamBytes,
                              std::int64_t maxTicks, std::vector<std::uint8_t>& state,
                              std::vector<std::uint8_t>& stream);
};

} // namespace Dodgeball
