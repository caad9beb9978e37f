// A match played by a player proxy through the touch commands, frame by frame, with its own tally.
#include "control/ProxyMatch.h"

#include "simulation/DodgeballGame.h"

#include <bit>

namespace Dodgeball {

namespace {
// Builds the game inside the caller's scene with presentation off. The reference returned is kept
// as a plain pointer by ProxyMatch, which never deletes it.
DodgeballGame& CreateGame(Scene& scene, std::uint64_t seed) {
    DodgeballGame::Setup setup;
    setup.Presentation = false;
    setup.Seed = seed;
    return DodgeballGame::Create(scene, setup);
}
} // namespace

// Members initialise in the header's order, whatever order is written here: scene must stay
// declared before game, and game before touch, because each is used to build the next.
ProxyMatch::ProxyMatch(const Settings& s)
    : settings(s), game(&CreateGame(scene, s.Seed)), camera(scene), touch(*game),
      proxy(s.Player, PlayerProxy::SeedFor(s.Seed)) {
    // The game camera alone: the proxy's swipes are aimed through it, as on the phone.
    game->SetCamera(&camera.View());
    game->AddEventListener(&camera);
    controllers.InstallOn(*game);
    game->SetHud(&touch);
    game->Initialize();
    game->SetDifficulty(s.Difficulty);
    game->SetMatchLength(s.Length);
    game->StartMatch();
}

// Members are destroyed in reverse order, so touch goes before scene; the game is unhooked from it
// first and keeps no pointer to a dead HUD.
ProxyMatch::~ProxyMatch() {
    game->SetHud(nullptr);
}

bool ProxyMatch::Frame() {
    const MatchRules& rules = game->Rules();
    // The time limit is in simulated seconds, so the machine's speed does not change where a match
    // is given up.
    if (game->Session != SessionPhase::Match || game->SimulationTime() >= settings.MaxSeconds) return false;
    // Both sides' scores count together: with MaxSets at 3, a score of 2 to 1 stops here.
    if (settings.MaxSets > 0 && rules.Score(TeamSide::Blue) + rules.Score(TeamSide::Coral) >= settings.MaxSets)
        return false;
    auto& players = game->Players();
    auto& balls = game->Balls();
    const int throwsBefore = touch.ThrowsStarted;
    proxy.Update(*game, touch);
    if (touch.ThrowsStarted != throwsBefore && touch.LastThrownBall >= 0) {
        const auto* me = game->ControlledAthlete();
        shots[static_cast<std::size_t>(touch.LastThrownBall)] = {touch.LastThrownBall, me ? me->Slot() : -1, false, 0};
    }
    const DodgeballGame::Athlete* me = game->ControlledAthlete();
    const DodgeballGame::Ball* heldBefore = me ? me->Held : nullptr;
    // Noted before the step, since the step itself may change a ball's live flag or team.
    std::array<bool, 6> liveCoral{};
    for (const auto& b : balls)
        liveCoral[static_cast<std::size_t>(b.Id)] = b.Live && b.Team == TeamSide::Coral;

    // One rendered frame of exactly one simulation step, as the phone's loop makes it.
    game->FrameTick(DodgeballGame::StepSeconds);

    // A catch is a ball newly in the same athlete's hand that was live and Coral's just before the
    // step; picking up a dead ball does not count.
    if (me && me->Held && me->Held != heldBefore && liveCoral[static_cast<std::size_t>(me->Held->Id)]) catches += 1;
    for (Shot& shot : shots) {
        if (shot.Ball < 0) continue;
        const auto& b = balls[static_cast<std::size_t>(shot.Ball)];
        // Still winding up: the ball is his until it leaves the hand.
        if (!shot.Released && shot.Slot >= 0 && players[static_cast<std::size_t>(shot.Slot)].QueuedBall == &b) continue;
        const bool ours = shot.Slot >= 0 && b.Thrower == &players[static_cast<std::size_t>(shot.Slot)];
        if (ours && b.Live) {
            shot.Released = true;
            // Bits gather over the frames, so an athlete struck twice counts once: 0x0040, 0x0040
            // and 0x0100 give 0x0140, two hits.
            shot.Struck = static_cast<std::uint16_t>(shot.Struck | (b.Pending & 0x0FC0u));
        } else if (shot.Released || !ours) {
            // Hits are added only when the throw ends, so Figures leaves out a ball still in
            // flight.
            hits += std::popcount(shot.Struck);
            shot = Shot{};
        }
    }
    return true;
}

ProxyMatch::Result ProxyMatch::Figures() const {
    Result r;
    const MatchRules& rules = game->Rules();
    r.Complete = rules.MatchComplete();
    r.BlueScore = rules.Score(TeamSide::Blue);
    r.CoralScore = rules.Score(TeamSide::Coral);
    r.Seconds = game->SimulationTime();
    r.Throws = touch.ThrowsStarted;
    r.Hits = hits;
    r.Catches = catches;
    r.Dodges = touch.DodgesStarted;
    r.CatchWindows = touch.CatchesOpened;
    r.Switches = touch.Switches;
    r.ThreatsSeen = proxy.ThreatsSeen;
    r.ThreatsMissed = proxy.ThreatsMissed;
    r.ThreatsLate = proxy.ThreatsLate;
    return r;
}

ProxyMatch::Result ProxyMatch::Run(const Settings& settings) {
    ProxyMatch match(settings);
    while (match.Frame()) {
    }
    return match.Figures();
}

} // namespace Dodgeball
