#pragma once
#include "common/SessionPhase.h"
#include "session/MatchSaveStore.h"
#include "session/Replay.h"
#include "simulation/GameHud.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>

namespace Dodgeball {

class DodgeballGame;
class MobileHud;

// Keeps the match the player is in: saves it to the data folder (every few seconds of play, and whenever the shell
// says the application goes to the background or closes) so it can be resumed after the application was killed,
// and records its replay — the player's commands and stick tick by tick — from the HUD's events, before the game
// handles them. On start it offers "resume the match" when a sound save waits. Finishing a match, leaving it on
// purpose or starting another removes the save; a finished match leaves its replay beside it.
//
// It stands in the game's HUD seam for the stick: each tick the game reads the stick as it was when the tick
// began, on the grid a replay stores, so live play and its replay are given exactly the same values. Between ticks
// (commands) the game reads the stick the replay stored last, as the replay's own reader will.
class MatchKeeper final : public GameHud {
public:
    struct Options {
        // Where the save and the replay go; empty: the data folder.
        std::filesystem::path Folder;
        std::uint64_t Build = 0; // 0: this build's simulation
        float SaveIntervalSeconds = 5.0f;
        // The seed the game was started with, kept in the replay (0: seeded from the clock; the starting state
        // carries the random source either way).
        std::uint64_t Seed = 0;
    };

    // Subscribes to the HUD's events first, so it sees each command before the game acts on it: make it before
    // the HUD is bound to the game, and call WrapHud once it is.
    MatchKeeper(DodgeballGame& game, MobileHud& hud, const Options& options);
    ~MatchKeeper() override;
    MatchKeeper(const MatchKeeper&) = delete;
    MatchKeeper& operator=(const MatchKeeper&) = delete;

    void WrapHud();
    // Looks for a saved match: offers "resume" for a sound one; a bad one is reported and moved aside. The same for
    // the last finished match's replay, offered as "watch the replay".
    void Start();
    // The warning a replay that cannot be watched is reported with (its reason follows).
    static constexpr const char* ReplayRejectedWarning = "The last match's replay cannot be watched: ";

    // Around each tick (one fixed step) the shell runs.
    void BeforeTick();
    void AfterTick();
    // Once per rendered frame with the real time it took: the save clock.
    void AfterFrame(float realSeconds);

    // Writes the match now when one is in play (going to the background, closing); false when nothing was saved.
    bool SaveNow();
    // Resumes the saved match on its pause card; false when there is none.
    bool Resume();

    bool ResumeOffered() const { return resumable.has_value(); }
    const MatchSaveStore& Store() const { return store; }
    // The replay of the match last finished (also in the data folder), when there is one.
    const std::optional<Replay>& LastReplay() const { return lastReplay; }
    std::filesystem::path ReplayFile() const { return folder / Replay::FileName; }
    std::int64_t RecordedTicks() const { return writer.Ticks(); }
    // The match in play's replay so far.
    Replay CurrentReplay() const { return writer.Snapshot(); }
    // Seconds one save took last (for the log and the benchmark's sanity).
    double LastSaveSeconds() const { return lastSaveSeconds; }

    glm::vec2 Movement() const override;
    void SetFeedbackPreferences(bool sound, bool haptics) override;
    void Refresh(const DodgeballGame& game) override;

private:
    bool Recording() const;
    void Record(const ReplayCommand& command);
    void BeginRecording();
    void MatchFinished();
    void LoadLastReplay();
    void Forget();

    DodgeballGame& game;
    MobileHud& hud;
    std::filesystem::path folder;
    std::uint64_t build = 0;
    MatchSaveStore store;
    float saveInterval = 5.0f;
    std::uint64_t seed = 0;
    GameHud* inner = nullptr;
    std::array<int, 12> tokens{};
    std::optional<MatchSave> resumable;
    ReplayWriter writer;
    std::optional<Replay> lastReplay;
    glm::vec2 tickStick{0.0f};
    // Inside a tick (between BeforeTick and AfterTick), whether the game read the stick: a stick nobody read
    // changed nothing and is not stored, so a replay repeats the one before.
    bool inTick = false;
    bool tickRecorded = false;
    mutable bool stickRead = false;
    SessionPhase lastSession = SessionPhase::MainMenu;
    // A match started (or restarted) since the last tick: its recording begins at the next tick.
    bool newMatch = false;
    float sinceSave = 0.0f;
    double lastSaveSeconds = 0.0;
};

} // namespace Dodgeball
