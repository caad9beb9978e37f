// A match played by a player proxy through the touch commands, frame by frame, with its own tally.
#include "control/ProxyMatch.h"

#include "arena/MatchCamera.h"
#include "control/GameTouchCommands.h"
#include "control/MatchControllers.h"
#include "platform/scene/Scene.h"
#include "simulation/DodgeballGame.h"

#include <array>
#include <bit>

namespace Dodgeball {

ProxyMatch::Result ProxyMatch::Run(const Settings& s) {
    Result r;
    Scene scene;
    DodgeballGame::Setup setup;
    setup.Presentation = false;
    setup.Seed = s.Seed;
    DodgeballGame& game = DodgeballGame::Create(scene, setup);
    // The game camera alone: the proxy's swipes are aimed through it, as on the phone.
    MatchCamera camera(scene);
    game.SetCamera(&camera.View());
    game.AddEventListener(&camera);
    // As in the game: the computer for both teams, the stick's walk for the player's athlete.
    MatchControllers controllers;
    controllers.InstallOn(game);
    GameTouchCommands touch(game);
    game.SetHud(&touch);
    game.Initialize();
    game.SetDifficulty(s.Difficulty);
    game.StartMatch();
    PlayerProxy proxy(s.Player, PlayerProxy::SeedFor(s.Seed));

    // The proxy's throw in the air: its ball, its thrower's slot, the Coral athletes it has touched so far.
    struct Shot {
        int Ball = -1, Slot = -1;
        bool Released = false;
        std::uint16_t Struck = 0;
    };
    std::array<Shot, 6> shots{};
    std::array<bool, 6> liveCoral{};
    auto& players = game.Players();
    auto& balls = game.Balls();
    const MatchRules& rules = game.Rules();
    while (game.Session == SessionPhase::Match && game.SimulationTime() < s.MaxSeconds) {
        if (s.MaxSets > 0 && rules.Score(TeamSide::Blue) + rules.Score(TeamSide::Coral) >= s.MaxSets) break;
        const int throwsBefore = touch.ThrowsStarted;
        proxy.Update(game, touch);
        if (touch.ThrowsStarted != throwsBefore && touch.LastThrownBall >= 0) {
            const auto* me = game.ControlledAthlete();
            shots[static_cast<std::size_t>(touch.LastThrownBall)] = {touch.LastThrownBall, me ? me->Slot() : -1, false,
                                                                     0};
        }
        const DodgeballGame::Athlete* me = game.ControlledAthlete();
        const DodgeballGame::Ball* heldBefore = me ? me->Held : nullptr;
        for (const auto& b : balls)
            liveCoral[static_cast<std::size_t>(b.Id)] = b.Live && b.Team == TeamSide::Coral;

        // One rendered frame of exactly one simulation step, as the phone's loop makes it.
        game.FrameTick(DodgeballGame::StepSeconds);

        if (me && me->Held && me->Held != heldBefore && liveCoral[static_cast<std::size_t>(me->Held->Id)])
            r.Catches += 1;
        for (Shot& shot : shots) {
            if (shot.Ball < 0) continue;
            const auto& b = balls[static_cast<std::size_t>(shot.Ball)];
            // Still winding up: the ball is his until it leaves the hand.
            if (!shot.Released && shot.Slot >= 0 && players[static_cast<std::size_t>(shot.Slot)].QueuedBall == &b)
                continue;
            const bool ours = shot.Slot >= 0 && b.Thrower == &players[static_cast<std::size_t>(shot.Slot)];
            if (ours && b.Live) {
                shot.Released = true;
                shot.Struck = static_cast<std::uint16_t>(shot.Struck | (b.Pending & 0x0FC0u));
            } else if (shot.Released || !ours) {
                r.Hits += std::popcount(shot.Struck);
                shot = Shot{};
            }
        }
    }
    r.Complete = rules.MatchComplete();
    r.BlueScore = rules.Score(TeamSide::Blue);
    r.CoralScore = rules.Score(TeamSide::Coral);
    r.Seconds = game.SimulationTime();
    r.Throws = touch.ThrowsStarted;
    r.Dodges = touch.DodgesStarted;
    r.CatchWindows = touch.CatchesOpened;
    r.Switches = touch.Switches;
    r.ThreatsSeen = proxy.ThreatsSeen;
    r.ThreatsMissed = proxy.ThreatsMissed;
    r.ThreatsLate = proxy.ThreatsLate;
    game.SetHud(nullptr);
    return r;
}

} // namespace Dodgeball
