#pragma once
#include "session/ReplayCoding.h"
#include "session/SaveFile.h"

#include <array>
#include <cstdint>
#include <glm/glm.hpp>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace Dodgeball {

// What the player decided between two ticks of play: a press, a dodge, a throw at a court point (already resolved
// from the swipe, so a replay needs no camera), or the session's buttons that change the match.
struct ReplayCommand {
    enum class Kind : std::uint8_t {
        Catch,
        Dodge, // Aim: the court direction the swipe resolved to
        Switch,
        ThrowAtTarget, // the keyboard's throw at the kept target
        ThrowAt,       // Aim
        ThrowSwipe,    // a swipe with no usable aim: the game still answers it (a message)
        Pause,
        Continue,
        Timeout,
    };
    static constexpr int KindCount = 9;

    Kind What = Kind::Catch;
    glm::vec3 Aim{0.0f};
    bool operator==(const ReplayCommand&) const = default;
};

// One match as played: the match state it started from, the seed, and every tick of play — the stick the player
// held (in 1/StickSteps of full deflection) and the commands given before it. In memory the ticks are a compact
// stream: a run of ticks that repeat the previous stick is one byte, a small move of the stick one byte, anything
// else a few. On disk the starting state and that stream go through an adaptive range coder (ReplayCoding), a few
// bits a tick; the file is framed like a save (kind "DBRP", format version, simulation build, CRC-32), so a replay
// of another version or simulation, or a damaged one, is refused whole.
struct Replay {
    static constexpr SaveFile::Kind FileKind{'D', 'B', 'R', 'P'};
    // 2: the starting state and the tick stream range-coded (1 stored them as they are in memory).
    static constexpr std::uint32_t FormatVersion = 2;
    static constexpr const char* FileName = "dodgeball-last-match.replay";
    static constexpr int StickSteps = 32;
    // Ticks with more commands than this are refused (a player gives one or two).
    static constexpr int MaxCommandsPerTick = 16;

    std::uint64_t Seed = 0;
    std::vector<std::uint8_t> StartState; // the match state's own binary form
    std::int64_t Ticks = 0;
    std::vector<std::uint8_t> Stream;
    // How the match ended, once it did: the state hash and the score.
    struct Ending {
        std::uint64_t Hash = 0;
        int BlueScore = 0;
        int CoralScore = 0;
        bool operator==(const Ending&) const = default;
    };
    std::optional<Ending> End;

    // The stick as the game is given it: each axis on a grid of 1/StickSteps, so a replay repeats it exactly.
    static glm::ivec2 QuantizeStick(glm::vec2 stick);
    static glm::vec2 StickValue(glm::ivec2 quantized);

    std::vector<std::uint8_t> Encode(std::uint64_t build) const;
    struct Decoded {
        bool Ok = false;
        std::string Error;
    };
    // Checks the framing, every field and the whole tick stream; leaves out untouched unless all is sound.
    static Decoded Decode(std::span<const std::uint8_t> bytes, std::uint64_t build, Replay& out);
};

// Appends ticks and commands to a replay's stream as the match is played.
class ReplayWriter {
public:
    void Begin(std::uint64_t seed, std::vector<std::uint8_t> startState);
    // Goes on after the last tick of a replay recorded earlier (a resumed match).
    void Continue(const Replay& replay);
    bool Started() const { return started; }

    void Command(const ReplayCommand& command);
    void Tick(glm::ivec2 stick);
    void Finish(const Replay::Ending& ending);

    // The replay so far, whole (a run still open is closed in the copy, not here).
    Replay Snapshot() const;
    // Snapshot().Encode(build), byte for byte, at the cost of the ticks recorded since the last call: what was
    // packed before stays packed (the keeper saves the match every few seconds).
    std::vector<std::uint8_t> Encode(std::uint64_t build);
    std::int64_t Ticks() const { return replay.Ticks; }
    glm::ivec2 LastStick() const { return lastStick; }

private:
    void CloseRun(std::vector<std::uint8_t>& stream) const;

    Replay replay;
    ReplayCoding::Incremental packer;
    glm::ivec2 lastStick{0, 0};
    std::int64_t run = 0;
    bool started = false;
};

// Walks a replay's ticks in order.
class ReplayReader {
public:
    explicit ReplayReader(const Replay& source) : replay(source) {}

    struct Tick {
        glm::ivec2 Stick{0, 0};
        int CommandCount = 0;
        std::array<ReplayCommand, Replay::MaxCommandsPerTick> Commands{};
    };
    // The next tick; false at the end, or with Error set when the stream is malformed.
    bool Next(Tick& out);
    std::int64_t TicksRead() const { return ticksRead; }
    // Commands given after the last tick (they belong to the tick a resumed recording adds next).
    int TrailingCommands() const { return trailingCommands; }
    const std::string& Error() const { return error; }

private:
    bool Fail(const char* why);

    const Replay& replay;
    std::size_t at = 0;
    glm::ivec2 stick{0, 0};
    std::int64_t pendingRun = 0;
    std::int64_t ticksRead = 0;
    int trailingCommands = 0;
    std::string error;
};

} // namespace Dodgeball
