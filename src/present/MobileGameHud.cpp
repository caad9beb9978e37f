// The phone HUD behind the game: the values pushed into the MobileHud every frame (scoreboard, clocks, readiness,
// message, match context, session screens, incoming-ball warning) and the binding of its events to the game.
#include "present/MobileGameHud.h"

#include "control/HumanController.h"
#include "feedback/MatchFeedback.h"
#include "hud/MobileHud.h"
#include "simulation/DodgeballGame.h"

#include <algorithm>
#include <cmath>

namespace Dodgeball {

namespace {

// A remaining cooldown as a fraction from 1 (just used) to 0 (ready); a time that is not a number reads ready.
float CooldownFraction(float readyAt, float now, float cooldown) {
    // The result falls from 1 to 0 as time passes: with readyAt 10, now 9 and a cooldown of 4 it
    // is 0.25. Once readyAt has passed the quotient is negative and clamps to 0.
    const float f = (readyAt - now) / cooldown;
    // The NaN test has to come before the clamp: comparisons with NaN are false, so clamp would
    // hand the NaN on to the HUD.
    return std::isnan(f) ? 0.0f : std::clamp(f, 0.0f, 1.0f);
}

} // namespace

// Subscribes to the touch events first, then becomes the game's HUD and one of its event
// listeners. The destructor takes these ties apart again.
MobileGameHud::MobileGameHud(MobileHud& hudValue, DodgeballGame& gameValue, MatchFeedback* feedbackValue)
    : hud(hudValue), game(gameValue), feedback(feedbackValue) {
    stats.reserve(256);
    Bind();
    game.SetHud(this);
    game.AddEventListener(this);
    // Without feedback both switches are shown as on, and the toggles leave them that way.
    SetFeedbackPreferences(feedback ? feedback->SoundEnabled() : true, feedback ? feedback->HapticsEnabled() : true);
    // Fills the HUD at once when the game is already running, so its values do not wait for the
    // next frame's refresh.
    if (game.Initialized()) Refresh(game);
}

// The handlers hold references to this object and to the game, so they must be gone before either
// is. Another HUD may have been plugged in since; the game's HUD is cleared only while it is still
// this one.
MobileGameHud::~MobileGameHud() {
    game.RemoveEventListener(this);
    if (&game.Hud() == this) game.SetHud(nullptr);
    Unbind();
}

// Events only feed the message line here. The text reaches the screen in RefreshHud, which asks
// the line what to show at the current time.
void MobileGameHud::OnEvents(std::span<const MatchEvent> events, float now) {
    messages.Present(events, now);
}

void MobileGameHud::ToggleSound() {
    if (!feedback) return;
    feedback->ToggleSound();
    // The settings are read back after the toggle, so the switches show what the feedback now
    // holds. They go through the game's current HUD, which need not be this object.
    game.Hud().SetFeedbackPreferences(feedback->SoundEnabled(), feedback->HapticsEnabled());
}

void MobileGameHud::ToggleHaptics() {
    if (!feedback) return;
    feedback->ToggleHaptics();
    game.Hud().SetFeedbackPreferences(feedback->SoundEnabled(), feedback->HapticsEnabled());
}

// Makes 17 subscriptions, exactly the size of the token array. A new one needs a larger array and
// a line at the same position in Unbind.
void MobileGameHud::Bind() {
    // The handlers capture the game itself through this local reference, so they stay valid after
    // Bind returns. The sound and haptics handlers capture this object instead, because they need
    // the feedback.
    DodgeballGame& g = game;
    int k = 0;
    // Play.
    tokens[k++] = hud.ThrowSwiped.Subscribe([&g](glm::vec2 direction) { HumanController::ThrowSwipe(g, direction); });
    tokens[k++] = hud.CatchPressed.Subscribe([&g] { HumanController::Catch(g); });
    tokens[k++] = hud.DodgeSwiped.Subscribe([&g](float side) { HumanController::DodgeSwipe(g, side); });
    tokens[k++] = hud.SwitchPressed.Subscribe([&g] { g.SwitchPlayer(); });
    tokens[k++] = hud.ThrowPressed.Subscribe([&g] { HumanController::ThrowAtTarget(g); });
    // The match and the pause card.
    tokens[k++] = hud.PausePressed.Subscribe([&g] { g.TogglePause(); });
    tokens[k++] = hud.RestartPressed.Subscribe([&g] { g.Restart(); });
    tokens[k++] = hud.ContinuePressed.Subscribe([&g] { g.ContinueMatch(); });
    tokens[k++] = hud.TimeoutPressed.Subscribe([&g] { g.RequestTeamTimeout(); });
    tokens[k++] = hud.SoundToggled.Subscribe([this] { ToggleSound(); });
    tokens[k++] = hud.HapticsToggled.Subscribe([this] { ToggleHaptics(); });
    // Sessions.
    tokens[k++] = hud.MatchPressed.Subscribe([&g] { g.StartMatch(); });
    tokens[k++] = hud.TutorialPressed.Subscribe([&g] { g.StartTutorial(); });
    tokens[k++] = hud.MenuPressed.Subscribe([&g] { g.ReturnToMenu(); });
    tokens[k++] = hud.TutorialNextPressed.Subscribe([&g] { g.AdvanceTutorial(); });
    tokens[k++] = hud.DifficultySelected.Subscribe([&g](int value) { g.SetDifficulty(value); });
    tokens[k++] = hud.MatchLengthSelected.Subscribe([&g](int value) { g.SetMatchLength(value); });
}

// Walks the events in the order Bind used, since a token is known just by its position: tokens[2],
// for example, belongs to DodgeSwiped. Swapping two lines in one method alone would hand tokens to
// the wrong events.
void MobileGameHud::Unbind() {
    int k = 0;
    hud.ThrowSwiped.Unsubscribe(tokens[k++]);
    hud.CatchPressed.Unsubscribe(tokens[k++]);
    hud.DodgeSwiped.Unsubscribe(tokens[k++]);
    hud.SwitchPressed.Unsubscribe(tokens[k++]);
    hud.ThrowPressed.Unsubscribe(tokens[k++]);
    hud.PausePressed.Unsubscribe(tokens[k++]);
    hud.RestartPressed.Unsubscribe(tokens[k++]);
    hud.ContinuePressed.Unsubscribe(tokens[k++]);
    hud.TimeoutPressed.Unsubscribe(tokens[k++]);
    hud.SoundToggled.Unsubscribe(tokens[k++]);
    hud.HapticsToggled.Unsubscribe(tokens[k++]);
    hud.MatchPressed.Unsubscribe(tokens[k++]);
    hud.TutorialPressed.Unsubscribe(tokens[k++]);
    hud.MenuPressed.Unsubscribe(tokens[k++]);
    hud.TutorialNextPressed.Unsubscribe(tokens[k++]);
    hud.DifficultySelected.Unsubscribe(tokens[k++]);
    hud.MatchLengthSelected.Unsubscribe(tokens[k++]);
}

glm::vec2 MobileGameHud::Movement() const {
    return hud.Movement();
}

void MobileGameHud::SetFeedbackPreferences(bool sound, bool haptics) {
    hud.SetFeedbackPreferences(sound, haptics);
}

void MobileGameHud::Refresh(const DodgeballGame& g) {
    RefreshHud(g);
}

void MobileGameHud::RefreshHud(const DodgeballGame& g) {
    const DodgeballGame::Athlete* c = g.ControlledAthlete();
    // With no controlled athlete nothing is pushed, the session screens and the threat warning
    // included, so the HUD keeps its last values.
    if (!g.Initialized() || !c) return;
    const MatchRules& rules = g.Rules();
    const float now = g.SimulationTime();
    MobileHud::FrameValues v;
    v.BlueScore = rules.Score(TeamSide::Blue);
    v.CoralScore = rules.Score(TeamSide::Coral);
    v.BlueAlive = rules.ActiveCount(TeamSide::Blue);
    v.CoralAlive = rules.ActiveCount(TeamSide::Coral);
    v.NoBlocking = rules.NoBlocking();
    // True when a throw could start right now: the rules allow it, a ball is in hand with none
    // queued, and no throw, catch or dodge is still running. An action that ends exactly at now
    // counts as over.
    v.HasBall = rules.ThrowingAllowed() && c->Held && !c->QueuedBall && c->ThrowUntil <= now && c->CatchUntil <= now &&
                c->DodgeUntil <= now;
    // The message line from the match's message events, those the commands just recorded included.
    v.Message = messages.Showing(now, g.Events().Items());
    // The scoreboard timer shows the half clock.
    v.SetSeconds = rules.HalfSecondsRemaining();
    v.CatchCooldown = CooldownFraction(c->CatchReadyAt, now, DodgeballGame::CatchCooldown);
    v.DodgeCooldown = CooldownFraction(c->DodgeReadyAt, now, DodgeballGame::DodgeCooldown);
    v.SelectedNumber = static_cast<unsigned char>(c->Number); // 0 to 99
    v.TargetNumber = g.Target() ? g.Target()->Number : 0;
    v.Paused = g.Paused;
    hud.Refresh(v);
    // Held is tested first because without a ball there is no activation to look up.
    const bool inactiveHeld = c->Held && !rules.GetBallActivation(c->Held);
    hud.RefreshMatch(&rules, inactiveHeld);
    RefreshSessionHud(g);
}

// Runs at the end of RefreshHud. The title and the statistics stay empty outside the results
// phase.
void MobileGameHud::RefreshSessionHud(const DodgeballGame& g) {
    const MatchRules& rules = g.Rules();
    const bool results = g.Session == SessionPhase::Results;
    std::string_view title, statsText;
    if (results) {
        // A match without a winner gets the card's neutral title, not a team's.
        title = MobileHud::ResultTitle(rules.MatchWinner());
        MobileHud::FormatResultStats(stats, rules.Score(TeamSide::Blue), rules.Score(TeamSide::Coral),
                                     g.SessionThrows(), g.SessionCatches(), g.SessionDodges(), g.SessionPasses());
        MobileHud::AppendMatchLength(stats, rules.MatchTiming() == MatchRules::TimingFor(MatchLength::Short));
        // The view is taken after the last append, because appending changes the length and may
        // move the buffer. It points into a member, so it is still valid when RefreshSession reads
        // it below.
        statsText = stats;
    }
    hud.ShowMatchLength(static_cast<int>(g.Length()));
    // At most one of the three screen flags is true, since they compare the same session value; in
    // any other phase all three are false.
    hud.RefreshSession(g.Session == SessionPhase::MainMenu, g.Session == SessionPhase::Tutorial, results,
                       static_cast<int>(g.Difficulty), g.TutorialStep(), title, statsText);
    float screenX = 0.5f, seconds = 0.0f;
    const bool threat = HumanController::IncomingThreat(g, screenX, seconds);
    // Sent every frame, with threat false when nothing is coming, so an earlier warning can be
    // taken down. The position then defaults to the middle, 0.5.
    hud.RefreshThreat(screenX, seconds, threat);
}

} // namespace Dodgeball
