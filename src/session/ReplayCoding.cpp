#include "session/ReplayCoding.h"

#include <algorithm>
#include <array>
#include <memory>
#include <type_traits>

namespace Dodgeball {

namespace {

// ---------------------------------------------------------------------------------------------------------------
// The range coder: binary decisions, each with an adaptive probability (11 bits, moved by a 32nd of the way each
// time), carried in a 32-bit range with a carry-propagating low end. Integer maths only, so every build writes and
// reads the same bytes.
// ---------------------------------------------------------------------------------------------------------------

constexpr int ProbabilityBits = 11;
constexpr std::uint16_t ProbabilityOne = 1u << ProbabilityBits;
constexpr int AdaptShift = 5;
constexpr std::uint32_t TopValue = 1u << 24;

using Probability = std::uint16_t;

class RangeEncoder {
public:
    void Bit(Probability& p, unsigned bit) {
        const std::uint32_t bound = (range >> ProbabilityBits) * p;
        if (bit == 0) {
            range = bound;
            p = static_cast<Probability>(p + ((ProbabilityOne - p) >> AdaptShift));
        } else {
            low += bound;
            range -= bound;
            p = static_cast<Probability>(p - (p >> AdaptShift));
        }
        while (range < TopValue) {
            range <<= 8;
            ShiftLow();
        }
    }
    void Finish() {
        for (int i = 0; i < 5; ++i)
            ShiftLow();
    }
    const std::vector<std::uint8_t>& Output() const { return out; }

private:
    void ShiftLow() {
        if (static_cast<std::uint32_t>(low) < 0xFF000000u || (low >> 32) != 0) {
            const auto carry = static_cast<std::uint8_t>(low >> 32);
            std::uint8_t pending = cache;
            do {
                out.push_back(static_cast<std::uint8_t>(pending + carry));
                pending = 0xFF;
            } while (--cacheSize != 0);
            cache = static_cast<std::uint8_t>(low >> 24);
        }
        ++cacheSize;
        low = (low & 0x00FFFFFFu) << 8;
    }

    std::vector<std::uint8_t> out;
    std::uint64_t low = 0;
    std::uint32_t range = 0xFFFFFFFFu;
    std::uint8_t cache = 0;
    std::uint64_t cacheSize = 1;
};

class RangeDecoder {
public:
    explicit RangeDecoder(std::span<const std::uint8_t> input) : in(input) {
        // The encoder's first byte is always zero: anything else is not our stream.
        if (Next() != 0) overrun = true;
        for (int i = 0; i < 4; ++i)
            code = (code << 8) | Next();
    }

    unsigned Bit(Probability& p) {
        const std::uint32_t bound = (range >> ProbabilityBits) * p;
        unsigned bit = 0;
        if (code < bound) {
            range = bound;
            p = static_cast<Probability>(p + ((ProbabilityOne - p) >> AdaptShift));
        } else {
            code -= bound;
            range -= bound;
            p = static_cast<Probability>(p - (p >> AdaptShift));
            bit = 1;
        }
        while (range < TopValue) {
            range <<= 8;
            code = (code << 8) | Next();
        }
        return bit;
    }
    // Read past the end of the input (or a bad first byte): what follows is not the packed data.
    bool Failed() const { return overrun; }

private:
    std::uint32_t Next() {
        if (at < in.size()) return in[at++];
        overrun = true;
        return 0;
    }

    std::span<const std::uint8_t> in;
    std::size_t at = 0;
    std::uint32_t code = 0;
    std::uint32_t range = 0xFFFFFFFFu;
    bool overrun = false;
};

// A value of Bits bits, most significant first, each bit told against the ones before it.
template <int Bits> struct BitTree {
    std::array<Probability, std::size_t{1} << Bits> Probabilities;
    BitTree() { Probabilities.fill(ProbabilityOne / 2); }

    void Put(RangeEncoder& e, unsigned value) {
        std::size_t node = 1;
        for (int i = Bits - 1; i >= 0; --i) {
            const unsigned bit = (value >> i) & 1u;
            e.Bit(Probabilities[node], bit);
            node = (node << 1) | bit;
        }
    }
    unsigned Get(RangeDecoder& d) {
        std::size_t node = 1;
        for (int i = 0; i < Bits; ++i)
            node = (node << 1) | d.Bit(Probabilities[node]);
        return static_cast<unsigned>(node - (std::size_t{1} << Bits));
    }
};

// Encoding and decoding share one walk over the data, so the two cannot drift apart: the coder either puts the
// value given or gets one and returns it.
struct Writing {
    RangeEncoder& Encoder;
    template <int Bits> unsigned Value(BitTree<Bits>& tree, unsigned value) {
        tree.Put(Encoder, value);
        return value;
    }
    unsigned Flag(Probability& p, unsigned bit) {
        Encoder.Bit(p, bit);
        return bit;
    }
};
struct Reading {
    RangeDecoder& Decoder;
    template <int Bits> unsigned Value(BitTree<Bits>& tree, unsigned) { return tree.Get(Decoder); }
    unsigned Flag(Probability& p, unsigned) { return Decoder.Bit(p); }
};

// ---------------------------------------------------------------------------------------------------------------
// The starting state: each byte is first guessed as the one that followed the last place the five bytes before it
// were seen (a flag, told against how long the guesses have been right), else told against the byte before it.
// ---------------------------------------------------------------------------------------------------------------

constexpr std::size_t MatchOrder = 5;
constexpr int HashBits = 16;

struct StateModel {
    std::vector<BitTree<8>> Literals = std::vector<BitTree<8>>(256);
    std::array<Probability, 32> Hit{};
    std::vector<std::uint32_t> Seen = std::vector<std::uint32_t>(std::size_t{1} << HashBits, 0);
    std::size_t Predicted = 0; // index of the byte the match guesses, 0: no guess
    unsigned Length = 0;

    StateModel() { Hit.fill(ProbabilityOne / 2); }

    static std::size_t Hash(const std::vector<std::uint8_t>& bytes, std::size_t end) {
        std::uint32_t h = 0;
        for (std::size_t i = end - MatchOrder; i < end; ++i)
            h = (h * 0x2F0B4A13u) ^ bytes[i];
        return (h * 0x9E3779B1u) >> (32 - HashBits);
    }

    // Codes bytes[i] (given when writing, appended when reading).
    template <typename Coder>
    void Byte(Coder& coder, std::vector<std::uint8_t>& bytes, std::size_t i, std::uint8_t given) {
        const std::uint8_t before = i > 0 ? bytes[i - 1] : 0;
        std::uint8_t value = given;
        bool coded = false;
        if (Predicted != 0) {
            const std::uint8_t guess = bytes[Predicted];
            if (coder.Flag(Hit[std::min(Length, 31u)], given == guess ? 1u : 0u)) {
                value = guess;
                coded = true;
                ++Predicted;
                Length = std::min(Length + 1, 1000u);
            } else {
                Predicted = 0;
                Length = 0;
            }
        }
        if (!coded) value = static_cast<std::uint8_t>(coder.Value(Literals[before], given));
        if (bytes.size() == i) bytes.push_back(value);
        if (i + 1 >= MatchOrder) {
            const std::size_t h = Hash(bytes, i + 1);
            if (Predicted == 0) Predicted = Seen[h];
            Seen[h] = static_cast<std::uint32_t>(i + 1);
        }
    }
};

// ---------------------------------------------------------------------------------------------------------------
// The tick stream, op by op (the ops are those of Replay.cpp's stream): the op's kind against the three kinds
// before it, then its fields. A stick move's two steps are told against the move before it; a throw's or dodge's
// aim is first guessed to repeat the last one's, axis by axis.
// ---------------------------------------------------------------------------------------------------------------

enum OpKind : unsigned { ShortRun, LongRun, SmallMove, WideMove, WholeStick, CommandOp, RawByte, EndOfStream };

constexpr std::uint8_t RunLongOp = 0x3F, StickOp = 0xFF;
// The command kinds that carry an aim (ReplayCommand::Kind::Dodge and ::ThrowAt).
constexpr unsigned DodgeKind = 1, ThrowAtKind = 4;
constexpr int MaxVarintBits = 56;

unsigned Clamp3(int v) {
    return static_cast<unsigned>(std::clamp(v, -3, 3) + 3);
}

struct StreamModel {
    std::vector<BitTree<3>> Kinds = std::vector<BitTree<3>>(512);
    BitTree<6> RunLength;
    BitTree<6> LongRunBits;
    std::array<Probability, MaxVarintBits> LongRunValue{};
    std::vector<BitTree<3>> SmallX = std::vector<BitTree<3>>(7);
    std::vector<BitTree<3>> SmallY = std::vector<BitTree<3>>(49);
    std::vector<BitTree<6>> WideX = std::vector<BitTree<6>>(7);
    std::vector<BitTree<8>> WideY = std::vector<BitTree<8>>(7);
    std::array<BitTree<8>, 2> Stick;
    BitTree<6> Command;
    std::array<Probability, 6> SameAim{};
    std::vector<BitTree<8>> AimBytes = std::vector<BitTree<8>>(24);
    BitTree<8> Raw;

    unsigned History = 0; // the last three kinds, three bits each
    int LastX = 0, LastY = 0;
    std::array<std::array<std::uint8_t, 12>, 2> LastAim{};

    StreamModel() {
        LongRunValue.fill(ProbabilityOne / 2);
        SameAim.fill(ProbabilityOne / 2);
    }

    void Moved(int x, int y) {
        LastX = x;
        LastY = y;
    }

    // One op: when writing, the bytes from at are parsed and coded (the bytes an op cannot be read from go as raw
    // bytes, so what is coded is always the stream itself); when reading, the op is decoded and appended. Returns
    // the kind coded.
    template <typename Coder>
    unsigned Op(Coder& coder, std::span<const std::uint8_t> in, std::size_t& at, std::vector<std::uint8_t>& out) {
        constexpr bool Encoding = !std::is_same_v<Coder, Reading>;
        unsigned kind = EndOfStream;
        std::uint64_t varint = 0;
        std::size_t length = 0;
        if constexpr (Encoding) {
            kind = Parse(in, at, varint, length);
        }
        kind = coder.Value(Kinds[History], kind);
        History = ((History << 3) | kind) & 511u;
        const std::uint8_t op = Encoding && kind != EndOfStream ? in[at] : 0;
        switch (kind) {
        case ShortRun:
            out.push_back(static_cast<std::uint8_t>(coder.Value(RunLength, op & 0x3Fu)));
            if (out.back() == RunLongOp) return RawByte + 1; // a short run that is not one
            break;
        case LongRun: {
            out.push_back(RunLongOp);
            unsigned bits = 0;
            if constexpr (Encoding) {
                while (bits < 64 && (varint >> bits) != 0)
                    ++bits;
            }
            bits = coder.Value(LongRunBits, bits);
            if (bits > MaxVarintBits) return RawByte + 1;
            std::uint64_t v = bits > 0 ? 1 : 0;
            for (unsigned i = bits > 0 ? bits - 1 : 0; i-- > 0;)
                v = (v << 1) | coder.Flag(LongRunValue[i], static_cast<unsigned>(varint >> i) & 1u);
            while (v >= 0x80) {
                out.push_back(static_cast<std::uint8_t>(v | 0x80));
                v >>= 7;
            }
            out.push_back(static_cast<std::uint8_t>(v));
            break;
        }
        case SmallMove: {
            const unsigned x = coder.Value(SmallX[Clamp3(LastX)], (op >> 3) & 7u);
            const unsigned y = coder.Value(SmallY[Clamp3(static_cast<int>(x) - 4) * 7 + Clamp3(LastY)], op & 7u);
            out.push_back(static_cast<std::uint8_t>(0x40u | (x << 3) | y));
            Moved(static_cast<int>(x) - 4, static_cast<int>(y) - 4);
            break;
        }
        case WideMove: {
            const unsigned x = coder.Value(WideX[Clamp3(LastX)], op & 0x3Fu);
            const unsigned y = coder.Value(WideY[Clamp3(static_cast<int>(x) - 32)], Encoding ? in[at + 1] : 0u);
            out.push_back(static_cast<std::uint8_t>(0x80u | x));
            out.push_back(static_cast<std::uint8_t>(y));
            Moved(static_cast<int>(x) - 32, static_cast<std::int8_t>(static_cast<std::uint8_t>(y)));
            break;
        }
        case WholeStick:
            out.push_back(StickOp);
            for (std::size_t axis = 0; axis < 2; ++axis)
                out.push_back(static_cast<std::uint8_t>(coder.Value(Stick[axis], Encoding ? in[at + 1 + axis] : 0u)));
            Moved(0, 0);
            break;
        case CommandOp: {
            const unsigned what = coder.Value(Command, op & 0x3Fu);
            if (what == 0x3F) return RawByte + 1; // that byte is the whole-stick op
            out.push_back(static_cast<std::uint8_t>(0xC0u | what));
            if (what == DodgeKind || what == ThrowAtKind) {
                const std::size_t slot = what == DodgeKind ? 0 : 1;
                std::array<std::uint8_t, 12>& last = LastAim[slot];
                for (std::size_t axis = 0; axis < 3; ++axis) {
                    const std::size_t from = at + 1 + 4 * axis;
                    const bool same = Encoding && std::equal(last.begin() + static_cast<std::ptrdiff_t>(4 * axis),
                                                             last.begin() + static_cast<std::ptrdiff_t>(4 * axis + 4),
                                                             in.begin() + static_cast<std::ptrdiff_t>(from));
                    if (!coder.Flag(SameAim[slot * 3 + axis], same ? 1u : 0u)) {
                        for (std::size_t b = 0; b < 4; ++b)
                            last[4 * axis + b] = static_cast<std::uint8_t>(
                                coder.Value(AimBytes[(slot * 3 + axis) * 4 + b], Encoding ? in[from + b] : 0u));
                    }
                    out.insert(out.end(), last.begin() + static_cast<std::ptrdiff_t>(4 * axis),
                               last.begin() + static_cast<std::ptrdiff_t>(4 * axis + 4));
                }
            }
            break;
        }
        case RawByte:
            out.push_back(static_cast<std::uint8_t>(coder.Value(Raw, op)));
            break;
        default:
            break;
        }
        if constexpr (Encoding) at += length;
        return kind;
    }

    // What the op at `at` is and how many bytes it takes; a raw byte when it is cut short or not in the one form
    // the coder rebuilds.
    static unsigned Parse(std::span<const std::uint8_t> in, std::size_t at, std::uint64_t& varint,
                          std::size_t& length) {
        if (at >= in.size()) {
            length = 0;
            return EndOfStream;
        }
        const std::uint8_t op = in[at];
        const std::size_t left = in.size() - at;
        length = 1;
        if (op == StickOp) {
            if (left < 3) return RawByte;
            length = 3;
            return WholeStick;
        }
        switch (op >> 6) {
        case 0: {
            if (op != RunLongOp) return ShortRun;
            std::uint64_t v = 0;
            std::size_t n = 1;
            for (int shift = 0;; shift += 7) {
                if (at + n >= in.size() || shift > MaxVarintBits) return RawByte;
                const std::uint8_t b = in[at + n++];
                v |= static_cast<std::uint64_t>(b & 0x7Fu) << shift;
                if ((b & 0x80) == 0) {
                    // Only the shortest form: the one the decoder writes back (no trailing zero groups).
                    if (b == 0 && n > 2) return RawByte;
                    break;
                }
            }
            bool fits = true;
            for (int bits = 0; bits <= 64; ++bits)
                if (bits == 64 || (v >> bits) == 0) {
                    fits = bits <= MaxVarintBits;
                    break;
                }
            if (!fits) return RawByte;
            varint = v;
            length = n;
            return LongRun;
        }
        case 1:
            return SmallMove;
        case 2:
            if (left < 2) return RawByte;
            length = 2;
            return WideMove;
        default: {
            const unsigned what = op & 0x3Fu;
            if (what == DodgeKind || what == ThrowAtKind) {
                if (left < 13) return RawByte;
                length = 13;
            }
            return CommandOp;
        }
        }
    }
};

std::int64_t TicksOf(std::span<const std::uint8_t> op, unsigned kind) {
    switch (kind) {
    case ShortRun:
        return (op[0] & 0x3F) + 1;
    case LongRun: {
        std::uint64_t v = 0;
        for (std::size_t i = 1, shift = 0; i < op.size(); ++i, shift += 7)
            v |= static_cast<std::uint64_t>(op[i] & 0x7Fu) << shift;
        return 64 + static_cast<std::int64_t>(std::min<std::uint64_t>(v, std::uint64_t{1} << 56));
    }
    case SmallMove:
    case WideMove:
    case WholeStick:
        return 1;
    default:
        return 0;
    }
}

} // namespace

// ---------------------------------------------------------------------------------------------------------------
// Packing
// ---------------------------------------------------------------------------------------------------------------

struct ReplayCoding::Incremental::Coder {
    RangeEncoder Encoder;
    StreamModel Model;
    std::size_t Coded = 0; // stream bytes coded so far
    std::vector<std::uint8_t> Scratch;

    // Codes the whole ops of `in` from `at` on.
    void Ops(std::span<const std::uint8_t> in, std::size_t at) {
        Writing writing{Encoder};
        while (at < in.size()) {
            Scratch.clear();
            Model.Op(writing, in, at, Scratch);
        }
    }
};

ReplayCoding::Incremental::Incremental() : coder(std::make_unique<Coder>()) {}
ReplayCoding::Incremental::~Incremental() = default;
ReplayCoding::Incremental::Incremental(const Incremental& other) : coder(std::make_unique<Coder>(*other.coder)) {}
ReplayCoding::Incremental& ReplayCoding::Incremental::operator=(const Incremental& other) {
    if (this != &other) coder = std::make_unique<Coder>(*other.coder);
    return *this;
}

void ReplayCoding::Incremental::Begin(std::span<const std::uint8_t> state) {
    coder = std::make_unique<Coder>();
    Writing writing{coder->Encoder};
    auto model = std::make_unique<StateModel>();
    std::vector<std::uint8_t> seen;
    seen.reserve(state.size());
    for (std::size_t i = 0; i < state.size(); ++i) {
        seen.push_back(state[i]);
        model->Byte(writing, seen, i, state[i]);
    }
}

void ReplayCoding::Incremental::Append(std::span<const std::uint8_t> stream) {
    if (stream.size() <= coder->Coded) return;
    coder->Ops(stream, coder->Coded);
    coder->Coded = stream.size();
}

void ReplayCoding::Incremental::Finish(std::span<const std::uint8_t> tail, std::vector<std::uint8_t>& out) const {
    Coder copy = *coder;
    copy.Ops(tail, 0);
    Writing writing{copy.Encoder};
    std::size_t end = tail.size();
    copy.Model.Op(writing, tail, end, copy.Scratch);
    copy.Encoder.Finish();
    out.insert(out.end(), copy.Encoder.Output().begin(), copy.Encoder.Output().end());
}

void ReplayCoding::Pack(std::span<const std::uint8_t> state, std::span<const std::uint8_t> stream,
                        std::vector<std::uint8_t>& out) {
    Incremental packer;
    packer.Begin(state);
    packer.Append(stream);
    packer.Finish({}, out);
}

std::string ReplayCoding::Unpack(std::span<const std::uint8_t> packed, std::size_t stateBytes, std::size_t streamBytes,
                                 std::int64_t maxTicks, std::vector<std::uint8_t>& state,
                                 std::vector<std::uint8_t>& stream) {
    RangeDecoder decoder(packed);
    Reading coder{decoder};
    state.clear();
    state.reserve(stateBytes);
    {
        auto model = std::make_unique<StateModel>();
        for (std::size_t i = 0; i < stateBytes && !decoder.Failed(); ++i)
            model->Byte(coder, state, i, 0);
    }
    if (decoder.Failed()) return "the starting state is cut short or damaged";
    stream.clear();
    stream.reserve(streamBytes);
    auto model = std::make_unique<StreamModel>();
    std::int64_t ticks = 0;
    std::size_t at = 0;
    while (true) {
        const std::size_t start = stream.size();
        const unsigned kind = model->Op(coder, {}, at, stream);
        if (decoder.Failed()) return "the tick stream is cut short or damaged";
        if (kind > EndOfStream) return "the tick stream holds an op in a form no writer makes";
        if (kind == EndOfStream) break;
        if (stream.size() > streamBytes) return "the tick stream is longer than it says";
        ticks += TicksOf(std::span<const std::uint8_t>(stream).subspan(start), kind);
        if (ticks > maxTicks) return "the tick stream holds more ticks than it says";
    }
    if (stream.size() != streamBytes) return "the tick stream is shorter than it says";
    return {};
}

} // namespace Dodgeball
