// The replay's packed form: any state and stream come back byte for byte (even ops no reader takes, cut-short ops
// and long runs), a thumb that moves every frame costs a few bits a tick, and damaged packed bytes are refused or
// read back as some other whole stream, never past their end.
#include "session/ReplayCoding.h"

#include "session/Replay.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

namespace Dodgeball {
namespace {

using Bytes = std::vector<std::uint8_t>;

// An empty Error means the bytes were unpacked.
struct Unpacked {
    std::string Error;
    Bytes State, Stream;
};

// Unpack takes the sizes of the state and the stream from its caller, so the original sizes are
// passed along. The default limit of 2^40 ticks is high enough to stay out of the way of streams
// with very long runs.
Unpacked RoundTrip(const Bytes& state, const Bytes& stream, std::int64_t maxTicks = std::int64_t{1} << 40) {
    Bytes packed;
    ReplayCoding::Pack(state, stream, packed);
    Unpacked u;
    u.Error = ReplayCoding::Unpack(packed, state.size(), stream.size(), maxTicks, u.State, u.Stream);
    return u;
}

Bytes RestlessStream(int ticks) {
    ReplayWriter writer;
    writer.Begin(1, {});
    // The fixed seed repeats the same thumb on each run. The distribution's exact values may
    // differ between standard libraries, so the tests built on this check limits, not exact sizes.
    std::mt19937 random(5);
    std::uniform_real_distribution<float> jitter(-0.5f, 0.5f);
    float angle = 0.0f, radius = 0.5f;
    for (int t = 0; t < ticks; ++t) {
        // Ticks 0 and 1 move, tick 2 holds still, and so on. A move turns the angle by at most
        // 0.25 and shifts the radius by at most 0.1, clamped so that the thumb stays within the
        // stick.
        if (t % 3 != 2) {
            angle += jitter(random) * 0.5f;
            radius = std::clamp(radius + jitter(random) * 0.2f, 0.0f, 1.0f);
        }
        // Falls on ticks 17, 417, 817 and so on. A command is given before the Tick it belongs to.
        if (t % 400 == 17)
            writer.Command({ReplayCommand::Kind::ThrowAt, {jitter(random) * 8, 1.1f, 6 + jitter(random)}});
        if (t % 900 == 5) writer.Command({ReplayCommand::Kind::Dodge, {t % 2 ? 1.0f : -1.0f, 0, 0}});
        writer.Tick(Replay::QuantizeStick({radius * std::cos(angle), radius * std::sin(angle)}));
    }
    return writer.Snapshot().Stream;
}

TEST(ReplayCodingTest, EveryStreamComesBackByteForByte) {
    const Bytes state = [] {
        Bytes s;
        // Every seventh byte is zero and the rest are spread out: i = 1 gives 37, i = 7 gives 0, i
        // = 8 gives 296 % 251 = 45. The state is packed along with each stream below.
        for (int i = 0; i < 3000; ++i)
            s.push_back(static_cast<std::uint8_t>(i % 7 == 0 ? 0 : (i * 37) % 251));
        return s;
    }();
    struct Case {
        const char* Name;
        Bytes Stream;
    };
    const Case cases[] = {
        {"empty", {}},
        {"written by the writer", RestlessStream(5000)},
        {"every short run and move",
         [] {
             Bytes b;
             // Stops short of 0x3F, which is left out because a count follows it, as the run cases
             // below show. With the second loop that makes 63 + 64 = 127 ops of one byte each.
             for (int op = 0; op < 0x3F; ++op)
                 b.push_back(static_cast<std::uint8_t>(op));
             for (int op = 0x40; op < 0x80; ++op)
                 b.push_back(static_cast<std::uint8_t>(op));
             return b;
         }()},
        {"long runs", {0x3F, 0x00, 0x3F, 0xFF, 0x7F, 0x3F, 0x80, 0x80, 0x80, 0x80, 0x01}},
        {"a run's count not in its shortest form", {0x3F, 0x80, 0x00, 0x01}},
        {"a run's count too long to be one", {0x3F, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01}},
        {"wide moves and whole sticks", {0x80, 0x05, 0xBF, 0xFB, 0xFF, 0x20, 0xE0, 0xFF, 0x00, 0x00}},
        {"commands of unknown kinds", {0xC9, 0xD0, 0xFE, 0xC0, 0x01}},
        {"aims and a repeated aim", {0xC4, 1, 2, 3,  4,  5,  6,    7, 8, 9,    10,   11, 12, 0xC4, 1, 2, 3, 4, 5, 6,
                                     7,    8, 9, 10, 11, 12, 0xC1, 0, 0, 0x80, 0x3F, 0,  0,  0,    0, 0, 0, 0, 0}},
        {"an aim cut short", {0x01, 0xC4, 1, 2, 3}},
        {"a wide move cut short", {0x01, 0x80}},
        {"a whole stick cut short", {0xFF, 0x01}},
        {"a run's count cut short", {0x3F, 0x80}},
    };
    // Pack reports no errors, so a stream that makes no sense to a reader still has to survive it
    // unchanged.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const Unpacked u = RoundTrip(state, c.Stream);
        EXPECT_EQ(u.Error, "");
        EXPECT_EQ(u.State, state);
        EXPECT_EQ(u.Stream, c.Stream);
    }
}

TEST(ReplayCodingTest, ARestlessThumbCostsAFewBitsATick) {
    // Ten minutes of a thumb that moves on two frames of three: about one byte a tick in memory.
    const int ticks = 10 * 60 * 90;
    const Bytes stream = RestlessStream(ticks);
    Bytes packed;
    // With an empty state, the packed size measured below is that of the stream.
    ReplayCoding::Pack({}, stream, packed);
    // Less than 5 bits a tick: 54000 ticks allow 270000 bits, or 33750 bytes. The next check wants
    // less than two thirds of the unpacked stream, multiplied out to stay in whole numbers.
    EXPECT_LT(packed.size() * 8, static_cast<std::size_t>(ticks) * 5) << packed.size() << " bytes";
    EXPECT_LT(packed.size() * 3, stream.size() * 2);
}

TEST(ReplayCodingTest, DamagedPackedBytesAreRefusedOrReadWholeWithinBounds) {
    // Round brackets matter here: 500 bytes of value 7, where braces would give a state of two
    // bytes.
    const Bytes state(500, 7);
    const Bytes stream = RestlessStream(3000);
    Bytes packed;
    ReplayCoding::Pack(state, stream, packed);
    // Counted by reading the stream, to give the exact tick limit that the calls below sit on or
    // just under.
    std::int64_t ticks = 0;
    {
        Replay r;
        r.Stream = stream;
        ReplayReader reader(r);
        ReplayReader::Tick tick;
        while (reader.Next(tick))
            ++ticks;
    }
    Bytes outState, outStream;
    // The limit is inclusive: exactly as many ticks as the stream holds are accepted, and a limit
    // one lower is refused.
    EXPECT_EQ(ReplayCoding::Unpack(packed, state.size(), stream.size(), ticks, outState, outStream), "");
    EXPECT_NE(ReplayCoding::Unpack(packed, state.size(), stream.size(), ticks - 1, outState, outStream), "");
    // The stream size has to be exact; one byte too many or too few is refused.
    EXPECT_NE(ReplayCoding::Unpack(packed, state.size(), stream.size() + 1, ticks, outState, outStream), "");
    EXPECT_NE(ReplayCoding::Unpack(packed, state.size(), stream.size() - 1, ticks, outState, outStream), "");
    EXPECT_NE(
        ReplayCoding::Unpack(Bytes(packed.begin(), packed.begin() + static_cast<std::ptrdiff_t>(packed.size() / 2)),
                             state.size(), stream.size(), ticks, outState, outStream),
        "");
    EXPECT_NE(ReplayCoding::Unpack({}, state.size(), stream.size(), ticks, outState, outStream), "");

    std::mt19937 random(11);
    int refused = 0;
    constexpr int Cases = 1000;
    for (int i = 0; i < Cases; ++i) {
        Bytes damaged = packed;
        const std::size_t at = random() % damaged.size();
        // Flips a single bit of one byte. The operands are promoted to int, hence the cast back.
        damaged[at] = static_cast<std::uint8_t>(damaged[at] ^ (1u << (random() % 8)));
        const std::string error =
            ReplayCoding::Unpack(damaged, state.size(), stream.size(), ticks, outState, outStream);
        // Being refused is fine, and so is unpacking to something else; the checks that follow are
        // for the second outcome.
        if (!error.empty()) {
            ++refused;
            continue;
        }
        // Read whole: exactly the sizes asked, and packed again it reads back the same.
        ASSERT_EQ(outState.size(), state.size());
        ASSERT_EQ(outStream.size(), stream.size());
        // The same tick limit must do for the second round, since this stream was just accepted
        // under it.
        const Unpacked again = RoundTrip(outState, outStream, ticks);
        EXPECT_EQ(again.Error, "");
        EXPECT_EQ(again.Stream, outStream);
    }
    // Flips in the coded stream almost always derail it.
    EXPECT_GT(refused, Cases * 9 / 10) << refused << " of " << Cases << " refused";
}

} // namespace
} // namespace Dodgeball
