/*
 * Turns HUD events into replay commands and brackets each game tick so that the stick value the
 * game reads is the one recorded. BeforeTick starts a recording when a match begins; AfterTick
 * stores the tick and finishes or drops the recording when the session leaves the match.
 * AfterFrame saves after enough unpaused play. A save carries the recording so far, which lets
 * Resume carry on the same replay.
 */
#include "session/MatchKeeper.h"

#include "control/HumanController.h"
#include "hud/MobileHud.h"
#include "platform/device/AtomicFile.h"
#include "platform/device/DataFolder.h"
#include "platform/device/Log.h"
#include "rules/MatchRules.h"
#include "session/SimulationBuild.h"
#include "simulation/DodgeballGame.h"

#include <chrono>
#include <cmath>
#include <exception>

namespace Dodgeball {

// The store is built from folder and build, so both must stay declared before it in the class.
MatchKeeper::MatchKeeper(DodgeballGame& g, MobileHud& h, const Options& options)
    : game(g), hud(h), folder(options.Folder.empty() ? DataFolder::Path() : options.Folder),
      build(options.Build != 0 ? options.Build : SimulationBuildId()), store(folder, build),
      saveInterval(options.SaveIntervalSeconds), seed(options.Seed) {
    using Kind = ReplayCommand::Kind;
    // Tokens are kept in subscription order and the destructor releases them by fixed index, so a
    // new subscription needs the same place in both lists and a larger array.
    std::size_t k = 0;
    tokens[k++] = hud.ThrowSwiped.Subscribe([this](glm::vec2 direction) {
        if (!Recording()) return;
        // Resolved here, through the camera the player saw, so the replay throws at the same court point.
        glm::vec3 aim;
        // Without a court point for the swipe, a throw with no aim is recorded instead.
        if (HumanController::SwipeThrowAim(game, direction, aim))
            Record({Kind::ThrowAt, aim});
        else
            Record({Kind::ThrowSwipe});
    });
    tokens[k++] = hud.CatchPressed.Subscribe([this] { Record({Kind::Catch}); });
    tokens[k++] = hud.DodgeSwiped.Subscribe([this](float side) {
        // A zero or non-finite swipe gives no side to dodge to, so nothing is recorded.
        if (std::isfinite(side) && side != 0.0f && Recording())
            Record({Kind::Dodge, HumanController::SwipeDodgeDirection(game, side)});
    });
    tokens[k++] = hud.SwitchPressed.Subscribe([this] { Record({Kind::Switch}); });
    tokens[k++] = hud.ThrowPressed.Subscribe([this] { Record({Kind::ThrowAtTarget}); });
    tokens[k++] = hud.PausePressed.Subscribe([this] { Record({Kind::Pause}); });
    tokens[k++] = hud.ContinuePressed.Subscribe([this] { Record({Kind::Continue}); });
    tokens[k++] = hud.TimeoutPressed.Subscribe([this] { Record({Kind::Timeout}); });
    // Leaving a match on purpose, or starting another, ends the saved one.
    tokens[k++] = hud.RestartPressed.Subscribe([this] {
        // A restart goes from match to match, so comparing session phases would miss it; the flag
        // makes BeforeTick begin a fresh recording.
        newMatch = true;
        Forget();
    });
    tokens[k++] = hud.MatchPressed.Subscribe([this] {
        newMatch = true;
        Forget();
    });
    tokens[k++] = hud.MenuPressed.Subscribe([this] {
        // Outside a match, as in the tutorial, going to the menu keeps the waiting save.
        if (game.Session == SessionPhase::Match) Forget();
    });
    tokens[k++] = hud.ResumePressed.Subscribe([this] { Resume(); });
}

MatchKeeper::~MatchKeeper() {
    hud.ThrowSwiped.Unsubscribe(tokens[0]);
    hud.CatchPressed.Unsubscribe(tokens[1]);
    hud.DodgeSwiped.Unsubscribe(tokens[2]);
    hud.SwitchPressed.Unsubscribe(tokens[3]);
    hud.ThrowPressed.Unsubscribe(tokens[4]);
    hud.PausePressed.Unsubscribe(tokens[5]);
    hud.ContinuePressed.Unsubscribe(tokens[6]);
    hud.TimeoutPressed.Unsubscribe(tokens[7]);
    hud.RestartPressed.Unsubscribe(tokens[8]);
    hud.MatchPressed.Unsubscribe(tokens[9]);
    hud.MenuPressed.Unsubscribe(tokens[10]);
    hud.ResumePressed.Unsubscribe(tokens[11]);
    // The wrapped HUD goes back only if this object is still installed; a HUD set since then is
    // left in place.
    if (&game.Hud() == this) game.SetHud(inner);
}

void MatchKeeper::WrapHud() {
    // A second wrap would store this object as its own inner HUD, and Refresh would then call
    // itself without end.
    if (&game.Hud() == this) return;
    inner = &game.Hud();
    game.SetHud(this);
}

void MatchKeeper::SetFeedbackPreferences(bool sound, bool haptics) {
    if (inner) inner->SetFeedbackPreferences(sound, haptics);
}

void MatchKeeper::Refresh(const DodgeballGame& g) {
    if (inner) inner->Refresh(g);
}

void MatchKeeper::Start() {
    MatchSaveStore::Loaded loaded = store.Load();
    resumable = std::move(loaded.Save);
    hud.SetResumeOffered(resumable.has_value());
    LoadLastReplay();
}

// The last finished match's replay stays watchable after the app was closed (or the page reloaded). One that cannot
// be played here (damaged, another version or simulation) is reported once and moved aside, not deleted.
void MatchKeeper::LoadLastReplay() {
    const std::filesystem::path file = ReplayFile();
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) return;
    std::vector<std::uint8_t> bytes;
    std::string error;
    Replay replay;
    if (SaveFile::ReadAll(file, bytes, error)) {
        const Replay::Decoded decoded = Replay::Decode(bytes, build, replay);
        if (decoded.Ok) {
            lastReplay = std::move(replay);
            hud.SetReplayOffered(true);
            return;
        }
        error = decoded.Error;
    }
    const std::filesystem::path aside = SaveFile::MoveAside(file);
    Log::Warning(std::string(ReplayRejectedWarning) + error +
                 (aside.empty() ? std::string("; it could not be moved aside")
                                : "; moved aside as " + aside.filename().string()));
}

bool MatchKeeper::Recording() const {
    return writer.Started() && game.Session == SessionPhase::Match;
}

void MatchKeeper::Record(const ReplayCommand& command) {
    if (Recording()) writer.Command(command);
}

// ---------------------------------------------------------------------------------------------------------------
// Ticks
// ---------------------------------------------------------------------------------------------------------------

void MatchKeeper::BeginRecording() {
    writer.Begin(seed, game.Capture().Write());
}

glm::vec2 MatchKeeper::Movement() const {
    // Between ticks the last stored stick answers. Inside a tick, or with no recording, the tick's
    // own value does, and the read is noted for AfterTick.
    if (!inTick && Recording()) return Replay::StickValue(writer.LastStick());
    stickRead = true;
    return tickStick;
}

void MatchKeeper::BeforeTick() {
    // This runs before the step, so the captured starting state is the one the first recorded tick
    // acts on.
    if (game.Session == SessionPhase::Match && (lastSession != SessionPhase::Match || newMatch)) BeginRecording();
    newMatch = false;
    // Quantizing and converting back puts the live value on the replay's grid before the game sees
    // it.
    tickStick = Replay::StickValue(Replay::QuantizeStick(inner ? inner->Movement() : glm::vec2(0.0f)));
    // Latched here because the step itself can end the match; Recording would then be false in
    // AfterTick and the final tick would be lost.
    tickRecorded = Recording();
    stickRead = false;
    inTick = true;
}

void MatchKeeper::AfterTick() {
    inTick = false;
    if (tickRecorded) writer.Tick(stickRead ? Replay::QuantizeStick(tickStick) : writer.LastStick());
    tickRecorded = false;
    const SessionPhase now = game.Session;
    // Reaching the results finishes the replay; leaving for any other phase discards it.
    if (lastSession == SessionPhase::Match && now == SessionPhase::Results)
        MatchFinished();
    else if (lastSession == SessionPhase::Match && now != SessionPhase::Match)
        writer = ReplayWriter{};
    lastSession = now;
}

void MatchKeeper::MatchFinished() {
    if (writer.Started()) {
        const MatchRules& rules = game.Rules();
        // The final state hash and both scores close the replay, so they must be taken while the
        // game still holds the finished match.
        writer.Finish({game.StateHash(), rules.Score(TeamSide::Blue), rules.Score(TeamSide::Coral)});
        lastReplay = writer.Snapshot();
        try {
            AtomicFile::Write(ReplayFile(), writer.Encode(build));
        } catch (const std::exception& e) {
            Log::Warning(std::string("Replay could not be saved: ") + e.what());
        }
        // Offered even when the file could not be written, since the replay is also held in
        // memory.
        hud.SetReplayOffered(true);
    }
    writer = ReplayWriter{};
    Forget();
}

void MatchKeeper::Forget() {
    store.Remove();
    resumable.reset();
    hud.SetResumeOffered(false);
}

// ---------------------------------------------------------------------------------------------------------------
// Saving and resuming
// ---------------------------------------------------------------------------------------------------------------

void MatchKeeper::AfterFrame(float realSeconds) {
    // Paused time does not count: with a 5 second interval, 3 seconds of play, a long pause and 2
    // more seconds lead to one save.
    if (game.Session != SessionPhase::Match || game.Paused) return;
    sinceSave += std::max(realSeconds, 0.0f);
    if (sinceSave >= saveInterval) SaveNow();
}

bool MatchKeeper::SaveNow() {
    // Reset before anything can fail, so an unsuccessful save is tried again after a full interval
    // and not on the next frame.
    sinceSave = 0.0f;
    if (game.Session != SessionPhase::Match || game.Rules().Phase() == MatchPhase::Complete) return false;
    const auto started = std::chrono::steady_clock::now();
    MatchSave save = MatchSave::Of(game.Capture());
    if (writer.Started()) save.Replay = writer.Encode(build);
    const bool written = store.Write(save);
    lastSaveSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    return written;
}

bool MatchKeeper::Resume() {
    if (!resumable) return false;
    MatchSave save = std::move(*resumable);
    // Moving from an optional leaves it engaged, so it must be reset or the save would still count
    // as resumable.
    resumable.reset();
    hud.SetResumeOffered(false);
    game.Restore(save.State);
    Replay earlier;
    // A missing or undecodable recording does not stop the resume; a new one starts from the
    // restored state.
    if (!save.Replay.empty() && Replay::Decode(save.Replay, build, earlier).Ok)
        writer.Continue(earlier);
    else
        BeginRecording();
    // Back on the pause card: the player takes up the match when ready.
    if (!game.Paused) {
        // The pause is recorded too, so the replay pauses at the same point. A state restored
        // already paused needs neither step.
        game.TogglePause();
        writer.Command({ReplayCommand::Kind::Pause});
    }
    // With the last session set to a match and the flag cleared, the next BeforeTick does not
    // mistake this for a new match and overwrite the continued recording.
    lastSession = SessionPhase::Match;
    newMatch = false;
    sinceSave = 0.0f;
    Log::Info("Saved match resumed");
    return true;
}

} // namespace Dodgeball
