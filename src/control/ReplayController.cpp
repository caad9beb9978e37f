/*
 * Feeds a recorded match back into the game one tick at a time. BeforeTick pulls a tick from the
 * source, runs its commands through Apply and then stores its stick, which Act turns into walking.
 * BeforeTick therefore has to run ahead of the athlete's turn in the same tick, or Act would walk
 * by the previous tick's stick.
 */
#include "control/ReplayController.h"

#include "control/HumanController.h"
#include "simulation/DodgeballGame.h"

namespace Dodgeball {

bool ReplayController::BeforeTick(DodgeballGame& game) {
    Tick tick;
    if (!source.Next(tick)) return false;
    // The commands were given while the stick still stood where the last tick left it.
    for (const PlayerCommand& c : tick.Commands)
        Apply(game, c);
    stick = tick.Stick;
    return true;
}

void ReplayController::Act(const MatchView& match, const MatchState::Athlete& athlete, AthleteTurn& turn) {
    turn.Do(HumanController::Walk(match, stick));
}

void ReplayController::Apply(DodgeballGame& game, const PlayerCommand& c) {
    using Kind = PlayerCommand::Kind;
    switch (c.What) {
    case Kind::Catch:
        HumanController::Catch(game);
        break;
    case Kind::Dodge:
        HumanController::DodgeToward(game, c.Aim);
        break;
    case Kind::Switch:
        game.SwitchPlayer();
        break;
    case Kind::ThrowAtTarget:
        HumanController::ThrowAtTarget(game);
        break;
    case Kind::ThrowAt:
        HumanController::ThrowAt(game, c.Aim);
        break;
    case Kind::ThrowSwipe:
        // A swipe carries no aim of its own, so c.Aim is not passed on.
        HumanController::ThrowAt(game, std::nullopt);
        break;
    case Kind::Pause:
        game.TogglePause();
        break;
    case Kind::Continue:
        game.ContinueMatch();
        break;
    case Kind::Timeout:
        game.RequestTeamTimeout();
        break;
    }
}

} // namespace Dodgeball
