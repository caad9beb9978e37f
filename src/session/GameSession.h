#pragma once
// GameSession: what the shell drives — the main menu, a match, the tutorial, the results and the pause between
// them, the counters the results card shows, the stored difficulty, and saving a match to bytes and resuming it.
// The shell talks to the session; the HUD binding and the presentation read the game it runs.
#include "common/GameDifficulty.h"
#include "common/MatchPhase.h"
#include "common/SessionPhase.h"
#include "control/MatchControllers.h"
#include "present/MatchPresentation.h"
#include "simulation/DodgeballGame.h"
#include "simulation/MatchState.h"

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace Dodgeball {

class Scene;

class GameSession {
public:
    // What the results card reports of the session so far.
    struct Counters {
        int Throws = 0, Catches = 0, Dodges = 0, Passes = 0;
        int BlueScore = 0, CoralScore = 0;
    };

    // Creates the game on the scene and the presentation around it that the set-up asks for (the arena, camera
    // and feedback; the camera or the sound alone; none headless), and opens the main menu.
    GameSession(Scene& scene, const DodgeballGame::Setup& setup);
    ~GameSession();
    GameSession(const GameSession&) = delete;
    GameSession& operator=(const GameSession&) = delete;

    DodgeballGame& Game() const { return *game; }
    // What presents the match; null headless.
    MatchPresentation* Presentation() const { return presentation.get(); }

    // ---- Where the session is ------------------------------------------------------------------------------
    SessionPhase Phase() const { return game->Session; }
    MatchPhase PlayPhase() const { return game->Rules().Phase(); }
    bool Paused() const { return game->Paused; }
    int TutorialStep() const { return game->TutorialStep(); }
    Counters SessionCounters() const;
    // The whole run's throws (the web page's test hook counts them).
    int ThrowsMade() const { return game->ThrowsMade; }

    // ---- Moves between screens -----------------------------------------------------------------------------
    void StartMatch() { game->StartMatch(); }
    void StartTutorial() { game->StartTutorial(); }
    void AdvanceTutorial() { game->AdvanceTutorial(); }
    void ReturnToMenu() { game->ReturnToMenu(); }
    void TogglePause() { game->TogglePause(); }
    void ContinueMatch() { game->ContinueMatch(); }
    void Restart() { game->Restart(); }
    // One rendered frame of real time (the game cuts it into fixed steps).
    void Frame(float seconds) { game->FrameTick(seconds); }

    // ---- The player's difficulty (kept in the game's preference store when it has one) ---------------------
    GameDifficulty Difficulty() const { return game->Difficulty; }
    void SetDifficulty(GameDifficulty difficulty) { game->SetDifficulty(static_cast<int>(difficulty)); }

    // ---- Save and resume -----------------------------------------------------------------------------------
    // The match as it stands, in the match state's binary form.
    std::vector<std::uint8_t> Save() const;
    // Puts the session into a saved match. Bytes that do not read as a match state are refused with the
    // reader's message, and the session goes on as it was.
    MatchState::ReadResult Resume(std::span<const std::uint8_t> bytes);

    // The controllers the session plays with: the computer for both teams, the HUD for the player's athlete.
    MatchControllers& Controllers() { return controllers; }

private:
    MatchControllers controllers;
    DodgeballGame* game = nullptr;
    std::unique_ptr<MatchPresentation> presentation;
};

} // namespace Dodgeball
