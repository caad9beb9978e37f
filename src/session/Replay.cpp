/*
 * Records a match as a stream of one-tick and many-tick ops, and reads it back. ReplayWriter
 * counts ticks that repeat the stick and writes an op when the stick moves, a command comes or the
 * recording is finished; ReplayReader undoes this one tick at a time, keeping the rest of a run in
 * pendingRun. Both track the last stick, because moves are stored as differences. Decode unpacks a
 * file and walks its whole stream through the reader before handing it over, and Continue uses the
 * reader to find the stick to go on from.
 */
#include "session/Replay.h"

#include "session/ReplayCoding.h"
#include "simulation/MatchState.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Dodgeball {

// ---------------------------------------------------------------------------------------------------------------
// The tick stream, one byte per op:
//   00pppppp  p < 63: p + 1 ticks repeating the last stick; p = 63: a varint follows, 64 + it ticks
//   01xxxyyy  one tick, the stick moved by (x - 4, y - 4)
//   10000000  one tick, the stick given whole: two signed bytes
//   11kkkkkk  a command of kind k before the next tick (a throw's aim: three floats; a dodge's side: one)
// ---------------------------------------------------------------------------------------------------------------

namespace {

// The top two bits choose the op, except that StickOp lies inside the command range, where it
// would be kind 63. Commands must therefore stay below that kind, and the reader must rule out
// StickOp before it tests for a command.
constexpr std::uint8_t RunOp = 0x00, RunLong = 0x3F, MoveOp = 0x40, WideMoveOp = 0x80, CommandOp = 0xC0, StickOp = 0xFF;
// About a day of play: far more than a match, and a bound on what a damaged file can make the reader decode.
constexpr std::int64_t MaxTicks = std::int64_t{90} * 3600 * 24;

void PutLittle(std::vector<std::uint8_t>& out, std::uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
// Float bits through memcpy (the browser build's library has no bit_cast).
void PutFloat(std::vector<std::uint8_t>& out, float f) {
    std::uint32_t bits = 0;
    std::memcpy(&bits, &f, sizeof bits);
    PutLittle(out, bits, 4);
}
// Seven bits go into each byte, lowest first, and the high bit says that more follow. 300 becomes
// 0xAC 0x02: its low seven bits are 0x2C, and 300 >> 7 is 2.
void PutVarint(std::vector<std::uint8_t>& out, std::uint64_t v) {
    while (v >= 0x80) {
        out.push_back(static_cast<std::uint8_t>(v | 0x80));
        v >>= 7;
    }
    out.push_back(static_cast<std::uint8_t>(v));
}

struct Cursor {
    std::span<const std::uint8_t> Bytes;
    std::size_t At = 0;
    bool Failed = false;

    // At never passes the end of Bytes, so the subtraction cannot wrap around.
    bool Has(std::size_t n) const { return !Failed && Bytes.size() - At >= n; }
    std::uint64_t Take(int n) {
        if (!Has(static_cast<std::size_t>(n))) {
            Failed = true;
            return 0;
        }
        std::uint64_t v = 0;
        for (int i = 0; i < n; ++i)
            v |= static_cast<std::uint64_t>(Bytes[At + static_cast<std::size_t>(i)]) << (8 * i);
        At += static_cast<std::size_t>(n);
        return v;
    }
    float Float() {
        const auto bits = static_cast<std::uint32_t>(Take(4));
        float f = 0.0f;
        std::memcpy(&f, &bits, sizeof f);
        return f;
    }
    std::uint64_t Varint() {
        std::uint64_t v = 0;
        // Nine bytes of seven bits are the limit. A ninth byte that still asks for more is a
        // failure, which also keeps the shift below the width of v.
        for (int shift = 0; shift < 63; shift += 7) {
            const std::uint64_t b = Take(1);
            if (Failed) return 0;
            v |= (b & 0x7F) << shift;
            if ((b & 0x80) == 0) return v;
        }
        Failed = true;
        return 0;
    }
};

// Both sizes are read from the file, so Decode holds them against these bounds before it passes
// them to Unpack.
constexpr std::size_t MaxStateBytes = 4u << 20;
constexpr std::size_t MaxStreamBytes = 64u << 20;

} // namespace

glm::ivec2 Replay::QuantizeStick(glm::vec2 stick) {
    const auto axis = [](float v) {
        // A NaN passes through clamp unchanged and has no defined rounding, so a non-finite axis
        // is taken as centred.
        if (!std::isfinite(v)) return 0;
        // Rounds to the nearest step: 0.3 * 32 is 9.6, which gives 10, and StickValue turns that
        // into 0.3125. The result lies within -32 to 32, so it fits the signed byte of a StickOp.
        return static_cast<int>(std::lround(std::clamp(v, -1.0f, 1.0f) * static_cast<float>(StickSteps)));
    };
    return {axis(stick.x), axis(stick.y)};
}

glm::vec2 Replay::StickValue(glm::ivec2 q) {
    // The step count is a power of two, so the division is exact and gives the same float at each
    // playback.
    return glm::vec2(q) / static_cast<float>(StickSteps);
}

// ---------------------------------------------------------------------------------------------------------------
// File form
// ---------------------------------------------------------------------------------------------------------------

namespace {

// The payload: the seed, the tick count, the sizes of the starting state and of the tick stream, the ending when
// there is one, then both through the range coder to the end.
std::vector<std::uint8_t> PayloadHead(const Replay& r, std::size_t streamBytes) {
    std::vector<std::uint8_t> payload;
    payload.reserve(r.StartState.size() / 4 + streamBytes / 2 + 64);
    PutLittle(payload, r.Seed, 8);
    PutLittle(payload, static_cast<std::uint64_t>(r.Ticks), 8);
    PutLittle(payload, r.StartState.size(), 4);
    PutLittle(payload, streamBytes, 4);
    PutLittle(payload, r.End ? 1 : 0, 1);
    if (r.End) {
        PutLittle(payload, r.End->Hash, 8);
        PutLittle(payload, static_cast<std::uint32_t>(r.End->BlueScore), 4);
        PutLittle(payload, static_cast<std::uint32_t>(r.End->CoralScore), 4);
    }
    return payload;
}

} // namespace

std::vector<std::uint8_t> Replay::Encode(std::uint64_t build) const {
    std::vector<std::uint8_t> payload = PayloadHead(*this, Stream.size());
    ReplayCoding::Pack(StartState, Stream, payload);
    return SaveFile::Frame(FileKind, FormatVersion, build, payload);
}

Replay::Decoded Replay::Decode(std::span<const std::uint8_t> bytes, std::uint64_t build, Replay& out) {
    const SaveFile::Opened opened = SaveFile::Open(bytes, FileKind, FormatVersion, build);
    if (!opened.Ok) return {false, opened.Error};
    Cursor in{opened.Payload};
    Replay r;
    r.Seed = in.Take(8);
    r.Ticks = static_cast<std::int64_t>(in.Take(8));
    const std::uint64_t stateBytes = in.Take(4);
    const std::uint64_t streamBytes = in.Take(4);
    const auto hasEnd = in.Take(1);
    if (hasEnd == 1) {
        Ending e;
        e.Hash = in.Take(8);
        e.BlueScore = static_cast<std::int32_t>(static_cast<std::uint32_t>(in.Take(4)));
        e.CoralScore = static_cast<std::int32_t>(static_cast<std::uint32_t>(in.Take(4)));
        r.End = e;
    }
    // One test covers the reads above, since a failed cursor gives zeros from then on.
    if (in.Failed) return {false, "the replay is cut short inside its fields"};
    if (hasEnd > 1) return {false, "the replay's ending flag is neither set nor clear"};
    if (r.Ticks < 0 || r.Ticks > MaxTicks) return {false, "the replay's tick count is out of range"};
    if (stateBytes > MaxStateBytes) return {false, "the replay's starting state is too big"};
    if (streamBytes > MaxStreamBytes) return {false, "the replay's tick stream is too big"};
    // A stored score above the signed range turns negative in the casts above and is refused here
    // too.
    if (r.End && (r.End->BlueScore < 0 || r.End->CoralScore < 0 || r.End->BlueScore > 1000 || r.End->CoralScore > 1000))
        return {false, "the replay's final score is out of range"};
    if (const std::string error =
            ReplayCoding::Unpack(opened.Payload.subspan(in.At), static_cast<std::size_t>(stateBytes),
                                 static_cast<std::size_t>(streamBytes), r.Ticks, r.StartState, r.Stream);
        !error.empty())
        return {false, "the replay's packed data: " + error};
    // This state is read only to prove that it can be; the replay keeps the bytes.
    MatchState start;
    if (const MatchState::ReadResult read = MatchState::Read(r.StartState, start); !read.Ok)
        return {false, "the replay's starting state: " + read.Error};
    // Every tick must read back, and exactly as many as the header says.
    ReplayReader reader(r);
    ReplayReader::Tick tick;
    while (reader.Next(tick)) {
        // Stopping at the first tick too many also bounds the work: a run may claim up to about
        // 2^40 ticks, but the loop ends one past the stated count.
        if (reader.TicksRead() > r.Ticks) return {false, "the replay holds more ticks than it says"};
    }
    if (!reader.Error().empty()) return {false, "the replay's ticks: " + reader.Error()};
    if (reader.TicksRead() != r.Ticks) return {false, "the replay holds fewer ticks than it says"};
    out = std::move(r);
    return {true, {}};
}

// ---------------------------------------------------------------------------------------------------------------
// Writer
// ---------------------------------------------------------------------------------------------------------------

void ReplayWriter::Begin(std::uint64_t seed, std::vector<std::uint8_t> startState) {
    replay = Replay{};
    replay.Seed = seed;
    replay.StartState = std::move(startState);
    replay.Stream.reserve(std::size_t{64} * 1024);
    packer.Begin(replay.StartState);
    lastStick = {0, 0};
    run = 0;
    started = true;
}

void ReplayWriter::Continue(const Replay& earlier) {
    replay = earlier;
    // The match goes on, so an ending written earlier no longer holds.
    replay.End.reset();
    // The stick the stream ends on: later moves are told against it.
    ReplayReader reader(replay);
    ReplayReader::Tick tick;
    lastStick = {0, 0};
    while (reader.Next(tick))
        lastStick = tick.Stick;
    packer.Begin(replay.StartState);
    // The stream recorded earlier goes to the packer now, so the next Encode has only the ticks
    // added since to pack. The packer must have been begun with the starting state first.
    packer.Append(replay.Stream);
    run = 0;
    started = true;
}

// Writes the open run to the stream it is given and leaves the counter alone. Callers that close
// the run for good set run to 0 themselves, while Snapshot and Encode close it in a copy or a tail
// and let it grow on.
void ReplayWriter::CloseRun(std::vector<std::uint8_t>& stream) const {
    if (run <= 0) return;
    // A run of 63 is the byte 0x3E; 64 is RunLong followed by 0, and 100 is RunLong followed by
    // 36.
    if (run < 64) {
        stream.push_back(static_cast<std::uint8_t>(RunOp | (run - 1)));
    } else {
        stream.push_back(RunLong);
        PutVarint(stream, static_cast<std::uint64_t>(run - 64));
    }
}

void ReplayWriter::Command(const ReplayCommand& c) {
    if (!started) return;
    // The ticks counted so far came before this command, so their op must stand before it in the
    // stream. The command then belongs to the next tick written.
    CloseRun(replay.Stream);
    run = 0;
    replay.Stream.push_back(static_cast<std::uint8_t>(CommandOp | static_cast<std::uint8_t>(c.What)));
    if (c.What == ReplayCommand::Kind::ThrowAt || c.What == ReplayCommand::Kind::Dodge) {
        PutFloat(replay.Stream, c.Aim.x);
        PutFloat(replay.Stream, c.Aim.y);
        PutFloat(replay.Stream, c.Aim.z);
    }
}

void ReplayWriter::Tick(glm::ivec2 stick) {
    if (!started) return;
    ++replay.Ticks;
    if (stick == lastStick) {
        ++run;
        return;
    }
    CloseRun(replay.Stream);
    run = 0;
    // The difference is never zero here, since an unchanged stick has returned above.
    const glm::ivec2 d = stick - lastStick;
    if (d.x >= -4 && d.x <= 3 && d.y >= -4 && d.y <= 3) {
        // A move of (2, -1) gives 0x40 | 6 << 3 | 3, which is 0x73; the reader takes 4 off each
        // three-bit field again.
        replay.Stream.push_back(static_cast<std::uint8_t>(MoveOp | ((d.x + 4) << 3) | (d.y + 4)));
    } else if (d.x >= -32 && d.x <= 31 && d.y >= -128 && d.y <= 127) {
        // The x difference shares the op byte and y has one of its own: (20, -10) is 0xB4 0xF6.
        // The largest x field, 63, gives 0xBF, just short of the command range.
        replay.Stream.push_back(static_cast<std::uint8_t>(WideMoveOp | (d.x + 32)));
        replay.Stream.push_back(static_cast<std::uint8_t>(static_cast<std::int8_t>(d.y)));
    } else {
        // Across the full width x can change by up to 64, more than six bits hold, so the stick
        // itself is written: from x = -32 to x = 32 the second byte is 0x20.
        replay.Stream.push_back(StickOp);
        replay.Stream.push_back(static_cast<std::uint8_t>(static_cast<std::int8_t>(stick.x)));
        replay.Stream.push_back(static_cast<std::uint8_t>(static_cast<std::int8_t>(stick.y)));
    }
    lastStick = stick;
}

void ReplayWriter::Finish(const Replay::Ending& ending) {
    CloseRun(replay.Stream);
    run = 0;
    replay.End = ending;
}

Replay ReplayWriter::Snapshot() const {
    Replay copy = replay;
    CloseRun(copy.Stream);
    return copy;
}

std::vector<std::uint8_t> ReplayWriter::Encode(std::uint64_t build) {
    std::vector<std::uint8_t> tail;
    // The open run goes into a separate tail because it may still grow. With ten ticks open the
    // tail is the byte 0x09, and if the next tick repeats the stick, the following Encode writes
    // 0x0A in its place.
    CloseRun(tail);
    packer.Append(replay.Stream);
    // The size in the head has to count the tail as well, since the reader sees both as one
    // stream.
    std::vector<std::uint8_t> payload = PayloadHead(replay, replay.Stream.size() + tail.size());
    packer.Finish(tail, payload);
    return SaveFile::Frame(Replay::FileKind, Replay::FormatVersion, build, payload);
}

// ---------------------------------------------------------------------------------------------------------------
// Reader
// ---------------------------------------------------------------------------------------------------------------

bool ReplayReader::Fail(const char* why) {
    error = why;
    return false;
}

bool ReplayReader::Next(Tick& out) {
    // An error is final: later calls return false without reading further.
    if (!error.empty()) return false;
    out.CommandCount = 0;
    // Ticks inside a run carry no commands. Those given before the run went out with its first
    // tick, and the count was cleared just above.
    if (pendingRun > 0) {
        --pendingRun;
        ++ticksRead;
        out.Stick = stick;
        return true;
    }
    // The cursor works from a copy of the position, and at moves on only when a tick is complete
    // or the stream ends.
    Cursor in{replay.Stream, at};
    while (in.Has(1)) {
        const auto op = static_cast<std::uint8_t>(in.Take(1));
        if (op != StickOp && (op & 0xC0) == CommandOp) {
            const int kind = op & 0x3F;
            if (kind >= ReplayCommand::KindCount) return Fail("a command of an unknown kind");
            // Tested before the slot is taken, because Commands is a fixed array of that size.
            if (out.CommandCount >= Replay::MaxCommandsPerTick) return Fail("too many commands before one tick");
            ReplayCommand& c = out.Commands[static_cast<std::size_t>(out.CommandCount++)];
            c = ReplayCommand{};
            c.What = static_cast<ReplayCommand::Kind>(kind);
            if (c.What == ReplayCommand::Kind::ThrowAt || c.What == ReplayCommand::Kind::Dodge) {
                c.Aim.x = in.Float();
                c.Aim.y = in.Float();
                c.Aim.z = in.Float();
                if (!std::isfinite(c.Aim.x) || !std::isfinite(c.Aim.y) || !std::isfinite(c.Aim.z))
                    return Fail("a throw or dodge towards no finite point");
            }
            if (in.Failed) return Fail("a command cut short");
            continue;
        }
        if ((op & 0xC0) == RunOp) {
            std::int64_t count = (op & 0x3F) + 1;
            if (op == RunLong) {
                const std::uint64_t extra = in.Varint();
                // The limit keeps the sum below well inside a signed 64-bit count.
                if (in.Failed || extra > (std::uint64_t{1} << 40)) return Fail("a run of ticks cut short or too long");
                count = 64 + static_cast<std::int64_t>(extra);
            }
            // The first tick of the run is returned by this call, so one fewer is left pending.
            pendingRun = count - 1;
        } else if ((op & 0xC0) == MoveOp) {
            stick += glm::ivec2(((op >> 3) & 7) - 4, (op & 7) - 4);
        } else if ((op & 0xC0) == WideMoveOp) {
            const auto y = static_cast<std::int8_t>(static_cast<std::uint8_t>(in.Take(1)));
            if (in.Failed) return Fail("a stick move cut short");
            stick += glm::ivec2((op & 0x3F) - 32, y);
        } else if (op == StickOp) {
            const auto x = static_cast<std::int8_t>(static_cast<std::uint8_t>(in.Take(1)));
            const auto y = static_cast<std::int8_t>(static_cast<std::uint8_t>(in.Take(1)));
            if (in.Failed) return Fail("a stick cut short");
            stick = {x, y};
        }
        // Moves add up, so a damaged difference could carry the stick off the grid; each new
        // position is tested, however it was coded.
        if (std::abs(stick.x) > Replay::StickSteps || std::abs(stick.y) > Replay::StickSteps)
            return Fail("the stick leaves its range");
        at = in.At;
        ++ticksRead;
        out.Stick = stick;
        return true;
    }
    // Commands after the last tick are kept for the tick that follows when the recording goes on (a save made
    // between a press and the next tick); a finished replay simply ends.
    at = in.At;
    // The commands themselves are left in out. The count is to be read before Next is called
    // again, as another call finds nothing more and sets it to 0.
    trailingCommands = out.CommandCount;
    return false;
}

} // namespace Dodgeball
