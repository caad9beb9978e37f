#include "session/ReplayPlayer.h"

#include "simulation/DodgeballGame.h"
#include "simulation/MatchState.h"

namespace Dodgeball {

ReplayPlayer::ReplayPlayer(DodgeballGame& g, const Replay& replay) : game(g), reader(replay) {
    MatchState start;
    // Decoding checked the state already; a replay made by hand that fails here plays nothing.
    if (!MatchState::Read(replay.StartState, start).Ok) {
        finished = true;
        return;
    }
    game.Restore(start);
    inner = &game.Hud();
    game.SetHud(this);
}

ReplayPlayer::~ReplayPlayer() {
    if (&game.Hud() == this) game.SetHud(inner);
}

void ReplayPlayer::SetFeedbackPreferences(bool sound, bool haptics) {
    if (inner) inner->SetFeedbackPreferences(sound, haptics);
}

void ReplayPlayer::Refresh(const DodgeballGame& g) {
    if (inner) inner->Refresh(g);
}

bool ReplayPlayer::BeforeTick() {
    if (finished) return false;
    // The commands were given while the stick still stood where the last tick left it.
    if (!reader.Next(tick)) {
        finished = true;
        return false;
    }
    for (int i = 0; i < tick.CommandCount; ++i)
        Apply(game, tick.Commands[static_cast<std::size_t>(i)]);
    stick = Replay::StickValue(tick.Stick);
    return true;
}

void ReplayPlayer::Apply(DodgeballGame& g, const ReplayCommand& c) {
    using Kind = ReplayCommand::Kind;
    switch (c.What) {
    case Kind::Catch:
        g.PlayerCatch();
        break;
    case Kind::Dodge:
        g.PlayerDodgeToward(c.Aim);
        break;
    case Kind::Switch:
        g.SwitchPlayer();
        break;
    case Kind::ThrowAtTarget:
        g.PlayerThrow();
        break;
    case Kind::ThrowAt:
        g.PlayerThrowAt(c.Aim);
        break;
    case Kind::ThrowSwipe:
        g.PlayerThrowAt(std::nullopt);
        break;
    case Kind::Pause:
        g.TogglePause();
        break;
    case Kind::Continue:
        g.ContinueMatch();
        break;
    case Kind::Timeout:
        g.RequestTeamTimeout();
        break;
    }
}

} // namespace Dodgeball
