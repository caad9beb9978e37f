// Driving the shell headless into the states worth a picture (menu, a match in play, the pause card, the results,
// a tutorial lesson) the way a player gets there: by pressing the HUD's buttons and letting frames run.
#include "GameShell.h"

#include "rules/MatchRules.h"
#include "session/GameSession.h"
#include "simulation/DodgeballGame.h"

namespace Dodgeball {

namespace {

constexpr float FrameSeconds = 1.0f / 60.0f;

template <class Done> bool RunFrames(GameShell& shell, int most, Done done) {
    for (int i = 0; i < most; ++i) {
        if (done()) return true;
        shell.Frame(FrameSeconds);
    }
    return done();
}

} // namespace

bool GameShell::DriveTo(std::string_view state) {
    const auto phase = [this] { return session->PlayPhase(); };
    if (state == "menu") {
        RunFrames(*this, 3, [] { return false; });
        return true;
    }
    if (state == "tutorial") {
        Tap("Start tutorial");
        RunFrames(*this, 30, [] { return false; });
        return session->Phase() == SessionPhase::Tutorial;
    }
    if (state != "match" && state != "pause" && state != "results") return false;

    // From the menu into a match, past the whistle and a few seconds of the opening rush.
    Tap("Start match");
    RunFrames(*this, 600, [&] { return phase() == MatchPhase::Playing; });
    RunFrames(*this, 150, [] { return false; });
    if (state == "match") return session->Phase() == SessionPhase::Match;
    if (state == "pause") {
        Tap("Pause");
        RunFrames(*this, 2, [] { return false; });
        return session->Paused();
    }

    // Results: Blue takes a set, then both halves are run out on the rules' clocks (a whole match of real play
    // would take forty minutes of frames).
    // The rules' own clocks and eliminations stand in for forty minutes of play.
    MatchRules& rules = session->Game().Rules();
    for (int i = 0; i < MatchRules::TeamSize; ++i)
        rules.Eliminate(TeamSide::Coral, i);
    RunFrames(*this, 600, [&] { return phase() == MatchPhase::BetweenSets; });
    rules.FinishHalf();
    RunFrames(*this, 2, [] { return false; });
    Tap("Continue match");
    RunFrames(*this, 600, [&] { return phase() == MatchPhase::Playing; });
    rules.FinishHalf();
    RunFrames(*this, 30, [] { return false; });
    return session->Phase() == SessionPhase::Results;
}

} // namespace Dodgeball
