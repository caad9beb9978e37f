#pragma once
// MatchControllers: the set of controllers a game normally plays with — the computer for each team, the HUD's
// stick for the player's athlete (or the computer, when it plays both sides), the tutorial's script for a
// lesson's other athletes, and the court-side retrievers. Owned beside the game by whoever runs it; InstallOn points
// the game at them.
#include "control/HumanController.h"
#include "control/RetrieverController.h"
#include "control/TacticalController.h"
#include "control/TutorialController.h"
#include "simulation/DodgeballGame.h"

namespace Dodgeball {

class MatchControllers {
public:
    enum class Player { Human, Computer };

    explicit MatchControllers(Player playerValue = Player::Human) : player(playerValue) {}
    MatchControllers(const MatchControllers&) = delete;
    MatchControllers& operator=(const MatchControllers&) = delete;

    void InstallOn(DodgeballGame& game) {
        game.SetTeamController(TeamSide::Blue, &Blue);
        game.SetTeamController(TeamSide::Coral, &Coral);
        game.SetPlayerController(player == Player::Human ? &Human : nullptr);
        game.SetLessonController(&Lesson);
        game.SetRetrieverController(&Retrievers);
    }

    TacticalController Blue, Coral;
    HumanController Human;
    TutorialController Lesson;
    RetrieverController Retrievers;

private:
    Player player;
};

} // namespace Dodgeball
