/*
 * Turns a match in play into one framed run of bytes and back. Encode lays the fields end to end,
 * the state and the replay each behind a four-byte length, and SaveFile::Frame wraps them. Decode
 * opens the frame with the same kind, version and build and reads the fields in the same order, so
 * the two must change together. It fills a local save and assigns out only after the last check
 * has passed.
 */
#include "session/MatchSave.h"

#include "session/Replay.h"

namespace Dodgeball {

namespace {

void PutLittle(std::vector<std::uint8_t>& out, std::uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// Reads little-endian fields off a span, remembering the first shortfall.
struct Cursor {
    std::span<const std::uint8_t> Bytes;
    std::size_t At = 0;
    bool Failed = false;

    // After a shortfall each later call returns 0 and At stays put, so a caller can read a whole
    // row of fields and test Failed once at the end.
    std::uint64_t Take(int n) {
        if (Failed || Bytes.size() - At < static_cast<std::size_t>(n)) {
            Failed = true;
            return 0;
        }
        std::uint64_t v = 0;
        for (int i = 0; i < n; ++i)
            v |= static_cast<std::uint64_t>(Bytes[At + static_cast<std::size_t>(i)]) << (8 * i);
        At += static_cast<std::size_t>(n);
        return v;
    }
    std::span<const std::uint8_t> Block() {
        const std::uint64_t n = Take(4);
        // The length comes from the bytes themselves, so it is held against what is left before At
        // moves. The block returned is a view into Bytes, not a copy.
        if (Failed || Bytes.size() - At < n) {
            Failed = true;
            return {};
        }
        const std::span<const std::uint8_t> block = Bytes.subspan(At, static_cast<std::size_t>(n));
        At += static_cast<std::size_t>(n);
        return block;
    }
};

} // namespace

// Replay stays empty here; a caller that wants it in the save has to fill it in afterwards.
MatchSave MatchSave::Of(const MatchState& state) {
    MatchSave save;
    save.State = state;
    save.Difficulty = state.Difficulty;
    save.Controlled = state.Controlled;
    save.SessionThrows = state.SessionThrows;
    save.SessionCatches = state.SessionCatches;
    save.SessionDodges = state.SessionDodges;
    save.SessionPasses = state.SessionPasses;
    return save;
}

std::vector<std::uint8_t> MatchSave::Encode(std::uint64_t build) const {
    const std::vector<std::uint8_t> state = State.Write();
    std::vector<std::uint8_t> payload;
    // The fields around the two blocks take 26 bytes (4 + 1 + 1 + 16 + 4), so 32 leaves room for
    // them without growing the buffer.
    payload.reserve(state.size() + Replay.size() + 32);
    PutLittle(payload, state.size(), 4);
    payload.insert(payload.end(), state.begin(), state.end());
    PutLittle(payload, static_cast<std::uint8_t>(Difficulty), 1);
    // No athlete, -1, goes out as 0xFF; Decode casts back through the signed byte to get -1 again.
    PutLittle(payload, static_cast<std::uint8_t>(Controlled), 1);
    for (const std::int32_t counter : {SessionThrows, SessionCatches, SessionDodges, SessionPasses})
        PutLittle(payload, static_cast<std::uint32_t>(counter), 4);
    PutLittle(payload, Replay.size(), 4);
    payload.insert(payload.end(), Replay.begin(), Replay.end());
    return SaveFile::Frame(FileKind, FormatVersion, build, payload);
}

MatchSave::Decoded MatchSave::Decode(std::span<const std::uint8_t> bytes, std::uint64_t build, MatchSave& out) {
    const SaveFile::Opened opened = SaveFile::Open(bytes, FileKind, FormatVersion, build);
    if (!opened.Ok) return {false, opened.Error};
    Cursor in{opened.Payload};
    const std::span<const std::uint8_t> stateBytes = in.Block();
    const auto difficulty = static_cast<std::uint8_t>(in.Take(1));
    const auto controlled = static_cast<std::int8_t>(static_cast<std::uint8_t>(in.Take(1)));
    std::int32_t counters[4];
    for (std::int32_t& c : counters)
        c = static_cast<std::int32_t>(static_cast<std::uint32_t>(in.Take(4)));
    const std::span<const std::uint8_t> replay = in.Block();
    if (in.Failed) return {false, "the save is cut short inside its fields"};
    // Both blocks may fit and still leave bytes over, which means the lengths do not describe this
    // payload.
    if (in.At != opened.Payload.size()) return {false, "the save has bytes after its last field"};

    MatchSave save;
    if (const MatchState::ReadResult read = MatchState::Read(stateBytes, save.State); !read.Ok)
        return {false, read.Error};
    const MatchState& s = save.State;
    if (difficulty > static_cast<std::uint8_t>(GameDifficulty::Hard)) return {false, "the difficulty is out of range"};
    if (s.Session != SessionPhase::Match) return {false, "the saved state is not a match in play"};
    if (difficulty != static_cast<std::uint8_t>(s.Difficulty) || controlled != s.Controlled ||
        counters[0] != s.SessionThrows || counters[1] != s.SessionCatches || counters[2] != s.SessionDodges ||
        counters[3] != s.SessionPasses)
        return {false, "the session's fields disagree with the match state"};
    save.Difficulty = s.Difficulty;
    save.Controlled = controlled;
    save.SessionThrows = counters[0];
    save.SessionCatches = counters[1];
    save.SessionDodges = counters[2];
    save.SessionPasses = counters[3];
    if (!replay.empty()) {
        // The qualified name is needed because the member Replay hides the type here. The decoded
        // replay is dropped: only its soundness matters, and the save keeps the bytes as they
        // came.
        Dodgeball::Replay recorded;
        if (const Dodgeball::Replay::Decoded r = Dodgeball::Replay::Decode(replay, build, recorded); !r.Ok)
            return {false, "the save's replay: " + r.Error};
    }
    save.Replay.assign(replay.begin(), replay.end());
    out = std::move(save);
    return {true, {}};
}

} // namespace Dodgeball
