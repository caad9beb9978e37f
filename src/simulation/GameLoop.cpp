// DodgeballGame shell: start-up, the frame tick cut into fixed steps (each step's order is MatchStep.cpp's), the
// match-flow gate, end-of-step bookkeeping, roster synchronisation, pause, messages and the world hash.
#include "athlete/AthleteBody.h"
#include "common/Math.h"
#include "platform/device/Preferences.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneObject.h"
#include "simulation/BallRetrieverAgent.h"
#include "simulation/CourtFormation.h"
#include "simulation/DodgeballGame.h"
#include "simulation/MatchQueries.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>
#include <string>

namespace Dodgeball {

namespace {

// The crowd's tension: a reason each for no-blocking play and a team down to its last athlete (0 calm, 1 tense,
// 2 decisive).
int CrowdTension(const MatchRules& rules) {
    // Outside play the crowd is calm whatever the counts. In play, one Blue against three Coral
    // under no blocking gives 2, while one against one with blocking allowed gives 1, since both
    // last athletes make a single reason.
    if (rules.Phase() != MatchPhase::Playing) return 0;
    const bool lastAthlete = rules.ActiveCount(TeamSide::Blue) == 1 || rules.ActiveCount(TeamSide::Coral) == 1;
    return (rules.NoBlocking() ? 1 : 0) + (lastAthlete ? 1 : 0);
}

} // namespace

DodgeballGame::DodgeballGame() : DodgeballGame(Setup{}) {}

DodgeballGame::DodgeballGame(Setup value) : setup(value) {
    // A given seed fixes the match's random stream; without one the generator starts in its
    // default way.
    state.Rng = value.Seed ? Random(*value.Seed) : Random();
    retrievers.reserve(4);
}

// Defined here because destroying the figures needs the full AthleteBody type, which this file
// includes.
DodgeballGame::~DodgeballGame() = default;

DodgeballGame& DodgeballGame::Create(Scene& scene) {
    return Create(scene, Setup{});
}

DodgeballGame& DodgeballGame::Create(Scene& scene, Setup setup) {
    return scene.CreateObject("Dodgeball game").AddComponent<DodgeballGame>(setup);
}

// ---------------------------------------------------------------------------------------------------------------
// Start-up
// ---------------------------------------------------------------------------------------------------------------

void DodgeballGame::Initialize() {
    // A second call must not rebuild athletes in a running match. FrameTick and OnApplicationPause
    // do nothing until this flag is set.
    if (initialized) return;
    initialized = true;
    // The 60 Hz target and the portrait lock are the app's, asked for by its entry point before the first frame.
    state.Rules = MatchRules{};
    // A store handed in by the setup wins; otherwise only a match with a presentation uses the
    // shared preferences, and any other keeps a null store.
    store = setup.Store ? setup.Store : setup.Presentation ? &Preferences::Shared() : nullptr;
    for (TeamSide team : {TeamSide::Blue, TeamSide::Coral}) {
        for (int i = 0; i < 6; ++i) {
            Athlete& a = state.Athletes[ToIndex(team) * 6 + i];
            a.Team = team;
            a.Index = i;
            a.Number = JerseyNumbers[i];
            // The two teams' home places are asked for with opposite signs, which sets them at
            // opposite ends.
            a.Home = CourtFormation::Home(i, team == TeamSide::Blue ? 1.0f : -1.0f);
            figures[static_cast<std::size_t>(a.Slot())] = std::make_unique<AthleteBody>(team, a.Number, a.Home);
            a.Root = a.Home;
            a.Facing = Figure(a).RootRotation();
        }
    }
    for (int i = 0; i < 6; ++i)
        BuildBall(i);
    // Court preparation comes after the loops above because it needs the athletes, their figures
    // and the balls in place.
    PrepareCourt(true);
    InitializeSession();
    Say("SWIPE UP TO THROW", 3.0f);
    RefreshHud();
}

void DodgeballGame::BuildBall(int id) {
    // The presentation gives each ball its scene object; the match keeps only where it is and whether it shows.
    Ball& b = state.Balls[id];
    // The id equals the array index, and other code relies on it: pass flights are looked up by id
    // and accepted catches are bits numbered by it.
    b.Id = id;
    b.Centre = glm::vec3(0.0f);
}

// ---------------------------------------------------------------------------------------------------------------
// Frame and step
// ---------------------------------------------------------------------------------------------------------------

void DodgeballGame::FrameTick(float frameDeltaSeconds) {
    if (!initialized) return;
    // What the player's commands and the session did since the last frame.
    PresentEvents();
    // The menu and the results screen run no steps and send no OnFrameEnded, but the HUD is still
    // refreshed each frame.
    if (Session == SessionPhase::MainMenu || Session == SessionPhase::Results) {
        RefreshHud();
        return;
    }
    if (Paused) {
        // Listeners still get their frame end while paused, with zero seconds so that nothing they
        // time moves on. The HUD was refreshed when the pause was set.
        for (MatchEventListener* listener : listeners)
            if (listener) listener->OnFrameEnded(0.0f);
        return;
    }
    // Time beyond the cap is dropped, not caught up later, so one slow frame cannot cause a long
    // run of steps. Within the cap, a frame of two and a half steps runs two full steps and then a
    // half one.
    float remaining = std::min(frameDeltaSeconds, MaxFrameSeconds);
    while (remaining > 0.0f) {
        const float step = std::min(remaining, StepSeconds);
        StepSimulation(step);
        // Delivered after every step, so listeners get the clock of the step that recorded the
        // events, not that of the frame's last step.
        PresentEvents();
        remaining -= step;
    }
    RefreshHud();
    // Listeners get the real frame time here, uncapped, which on a slow frame is longer than the
    // time simulated.
    for (MatchEventListener* listener : listeners)
        if (listener) listener->OnFrameEnded(frameDeltaSeconds);
}

void DodgeballGame::StepSimulation(float delta) {
    Step(commands, delta);
}

// Returns false only while a set is being played with no ball reset pending; every other state
// returns true, after doing whatever that phase has due.
bool DodgeballGame::AdvanceMatchFlow(float delta) {
    UpdatePossession();
    state.Rules.AdvanceMatch(delta, HasUnresolvedAction());
    switch (state.Rules.Phase()) {
    case MatchPhase::BetweenSets:
        // The court is left as the set ended until the break has run down: 28 seconds remaining
        // changes nothing, 27.5 or less prepares the next set.
        if (state.Rules.InterSetSecondsRemaining() <= 27.5f) PrepareCourt(true);
        return true;
    case MatchPhase::Playing:
        if (!state.Rules.BallResetPending()) return false;
        // PhysicalReset being None marks a pending reset whose balls have not been laid out yet.
        // It goes back to None at the whistle, so that the next reset is prepared in its turn.
        if (state.PhysicalReset == BallResetReason::None) PrepareBallReset(state.Rules.PendingBallReset());
        if (state.Now >= state.ResetWhistleAt) {
            state.Rules.ConsumeBallReset();
            Say("PLAY", 0.8f);
            Blow(MatchEvent::Call::BallReset);
            state.PhysicalReset = BallResetReason::None;
            // CheckBoundary ignores lines until this time: after a whistle at 100.0 no line fault
            // is called before 100.4.
            state.IngressUntil = state.Now + 0.4f;
        }
        return true;
    case MatchPhase::Ready:
        // A half that differs from the prepared one means the court still stands for the previous
        // half, so it is set up before the whistle time is checked.
        if (state.PreparedHalf != state.Rules.HalfNumber()) PrepareCourt(false);
        if (state.Now >= state.ReadyWhistleAt) StartWhistle();
        return true;
    default:
        return true;
    }
}

void DodgeballGame::FinishMatchStep() {
    UpdatePossession();
    // A lull is settled only when no action is still open. The question is asked again below
    // instead of reusing this answer, because ResolveLull has run in between.
    const bool unresolved = HasUnresolvedAction();
    if (!unresolved) state.Rules.ResolveLull();
    // AwardSet changes the match, so it must stay last in the chain: it runs only once there is a
    // winner and no open action could still alter the result.
    if (state.Rules.SetWinner() && !HasUnresolvedAction() && state.Rules.AwardSet()) {
        const bool blue = state.Rules.LastSetWinner() == TeamSide::Blue;
        Say(blue ? "BLUE WINS THE SET" : "CORAL WINS THE SET", 2.5f);
        MatchEvent won = MatchEvent::Of(MatchEvent::Kind::SetWon);
        won.Team = blue ? TeamSide::Blue : TeamSide::Coral;
        won.Phase = state.Rules.Phase();
        Record(won);
        // A set win discards a waiting timeout request. Otherwise a request that cannot be granted
        // yet stays set and is tried again at the end of later steps.
        state.TimeoutRequested = false;
    } else if (state.TimeoutRequested && !HasUnresolvedAction() && state.Rules.RequestTimeout(TeamSide::Blue)) {
        Say("BLUE TIMEOUT", 2.0f);
        Blow(MatchEvent::Call::Timeout);
        state.TimeoutRequested = false;
    }
    // Comparing with the previous step announces no blocking once, when it starts, and not on
    // every step it lasts.
    if (state.Rules.NoBlocking() && !state.LastNoBlocking) Say("NO BLOCKING — HELD BALLS COUNT AS BODY", 3.0f);
    state.LastNoBlocking = state.Rules.NoBlocking();
    // Rounded up to whole seconds: 3.2 left counts as 4 and 3.0 as 3. Being silent is -1, so the
    // end of the countdown is also a change and is recorded once.
    const int burden =
        state.Rules.BurdenCountdownAudible() ? static_cast<int>(std::ceil(state.Rules.BurdenSecondsRemaining())) : -1;
    if (burden != state.BurdenTickRecorded) {
        state.BurdenTickRecorded = burden;
        MatchEvent tick = MatchEvent::Of(MatchEvent::Kind::BurdenTick);
        tick.Count = burden;
        Record(tick);
    }
}

// Visible holds the state last shown, so comparing it with the rules finds each athlete who came
// or went since the last call, whichever path changed the roster, and the work is done once per
// change.
void DodgeballGame::SynchronizeRoster() {
    for (Athlete& a : state.Athletes) {
        const bool alive = Alive(a);
        if (alive == a.Visible) continue;
        a.Visible = alive;
        Figure(a).SetAlive(alive);
        if (alive) {
            PlaceAthlete(a, ReturnSpot(a));
            Figure(a).ResetPose();
            a.ThinkAt = state.Now + 0.8f;
        } else {
            ForgetOldContacts(a);
            Drop(a);
        }
    }
    // Control moves to the living athlete with the lowest index among the first six slots. If none
    // is left, it stays with the one who is out.
    if (ControlledAthlete() && !Alive(*ControlledAthlete())) {
        for (int i = 0; i < 6; ++i) {
            if (Alive(state.Athletes[i])) {
                Control(&state.Athletes[i]);
                break;
            }
        }
    }
}

bool DodgeballGame::Alive(const Athlete& athlete) const {
    return AthleteOnCourt(state, athlete);
}

float DodgeballGame::Direction(TeamSide team) const {
    return TeamDirection(state, team);
}

bool DodgeballGame::OnSide(glm::vec3 point, TeamSide team) const {
    return OnTeamSide(state, point, team);
}

// ---------------------------------------------------------------------------------------------------------------
// Pause, messages, objects
// ---------------------------------------------------------------------------------------------------------------

void DodgeballGame::TogglePause() {
    if (!SessionAcceptsInput()) return;
    Paused = !Paused;
    // The event waits in the queue until the next FrameTick, which delivers events before it
    // checks for the pause.
    RecordPause(Paused);
    RefreshHud();
}

void DodgeballGame::OnApplicationPause(bool isPaused) {
    // Coming back does not resume: the player resumes with the pause button.
    if (!isPaused || !initialized) return;
    Paused = true;
    RecordPause(true);
    // Nothing steps while paused, so the sound hears of it state.Now.
    PresentEvents();
    RefreshHud();
}

// Messages do not queue: a later one replaces the earlier at once, so the order of Say calls
// within a step decides which text remains.
void DodgeballGame::Say(std::string_view text, float seconds) {
    state.SetMessageText(text);
    state.MessageUntil = state.Now + seconds;
    MatchEvent e = MatchEvent::Of(MatchEvent::Kind::Message);
    e.Text = text;
    e.Seconds = seconds;
    Record(e);
}

void DodgeballGame::ClearMessage() {
    state.SetMessageText({});
    state.MessageUntil = 0.0f;
    Record(MatchEvent::Of(MatchEvent::Kind::Message));
}

void DodgeballGame::Blow(MatchEvent::Call call) {
    MatchEvent e = MatchEvent::Of(MatchEvent::Kind::Whistle);
    e.Whistle = call;
    Record(e);
}

// A null athlete or ball leaves the matching fields as MatchEvent::Of set them. Slots up to 11 and
// ball ids up to 5 fit the narrow integer type.
void DodgeballGame::Record(MatchEvent::Kind kind, glm::vec3 position, const Athlete* athlete, const Ball* ball) {
    MatchEvent e = MatchEvent::Of(kind, position);
    if (athlete) {
        e.Athlete = static_cast<std::int8_t>(athlete->Slot());
        e.Team = athlete->Team;
        e.Controlled = athlete == ControlledAthlete();
    }
    if (ball) e.Ball = static_cast<std::int8_t>(ball->Id);
    events.Push(e);
}

void DodgeballGame::RecordPause(bool paused) {
    MatchEvent e = MatchEvent::Of(MatchEvent::Kind::Pause);
    e.On = paused;
    Record(e);
}

void DodgeballGame::RecordFootsteps(const Athlete& athlete, bool leftWasPlanted, bool rightWasPlanted) {
    const AthleteBody& figure = Figure(athlete);
    // The arguments are the foot states from before the pose changed, so only a foot that has just
    // come down counts: up to planted records a footstep, planted to planted does not.
    const bool planted[2] = {!leftWasPlanted && figure.LeftFootPlanted(),
                             !rightWasPlanted && figure.RightFootPlanted()};
    for (int foot = 0; foot < 2; ++foot) {
        if (!planted[foot]) continue;
        const glm::vec3 at = foot == 0 ? figure.LeftFootContactWorldPosition() : figure.RightFootContactWorldPosition();
        MatchEvent e = MatchEvent::Of(MatchEvent::Kind::Footstep, at);
        e.Athlete = static_cast<std::int8_t>(athlete.Slot());
        e.Team = athlete.Team;
        e.Controlled = &athlete == ControlledAthlete();
        // 0 is the left foot and 1 the right.
        e.Count = foot;
        e.Speed = glm::length(athlete.Velocity);
        Record(e);
    }
}

void DodgeballGame::RecordTension() {
    const int tension = CrowdTension(state.Rules);
    // Recorded only on change, so listeners must keep the last level themselves.
    if (tension == tensionRecorded) return;
    tensionRecorded = tension;
    MatchEvent e = MatchEvent::Of(MatchEvent::Kind::Tension);
    e.Count = tension;
    Record(e);
}

void DodgeballGame::RecordEnds() {
    MatchEvent e = MatchEvent::Of(MatchEvent::Kind::Ends);
    e.On = state.Rules.TeamsSwapped();
    Record(e);
}

void DodgeballGame::AddEventListener(MatchEventListener* listener) {
    // Null marks a free slot and cannot be registered; a listener added twice would get every
    // batch of events twice.
    if (!listener || std::find(listeners.begin(), listeners.end(), listener) != listeners.end()) return;
    auto free = std::find(listeners.begin(), listeners.end(), nullptr);
    if (free == listeners.end()) throw std::length_error("A match takes at most four event listeners.");
    *free = listener;
}

void DodgeballGame::RemoveEventListener(MatchEventListener* listener) {
    // The slot is emptied in place and the others do not shift, which is why every loop over the
    // listeners tests for null.
    for (MatchEventListener*& l : listeners)
        if (l == listener) l = nullptr;
}

void DodgeballGame::PresentEvents() {
    if (!events.Empty())
        for (MatchEventListener* listener : listeners)
            if (listener) listener->OnEvents(events.Items(), state.Now);
    // Emptied even when nobody listens, so that events do not pile up. Anything recorded from
    // inside OnEvents is cleared with the rest.
    events.Clear();
}

void DodgeballGame::RefreshHud() {
    // There is no null check, so a HUD must always be set; the silent GameHud base serves where
    // nothing is drawn.
    hud->Refresh(*this);
}

void DodgeballGame::ShowBall(Ball& ball, bool shown) {
    ball.Shown = shown;
}

void DodgeballGame::StopTrail(Ball& ball, bool clear) {
    MatchEvent e = MatchEvent::Of(MatchEvent::Kind::TrailStopped);
    e.Ball = static_cast<std::int8_t>(ball.Id);
    e.Clear = clear;
    events.Push(e);
}

void DodgeballGame::StartTrail(Ball& ball, bool clear) {
    MatchEvent e = MatchEvent::Of(MatchEvent::Kind::TrailStarted);
    e.Ball = static_cast<std::int8_t>(ball.Id);
    e.Clear = clear;
    events.Push(e);
}

void DodgeballGame::SetBallPosition(Ball& ball, glm::vec3 p) {
    ball.Centre = p;
}

void DodgeballGame::PlaceAthlete(Athlete& athlete, glm::vec3 root) {
    // The root is kept in the match and in the figure, and both must move together: spacing works
    // from the athlete, while sole contacts and hand positions come from the figure.
    athlete.Root = root;
    Figure(athlete).SetRootPosition(root);
}

// ---------------------------------------------------------------------------------------------------------------
// World hash
// ---------------------------------------------------------------------------------------------------------------

std::uint64_t DodgeballGame::StateHash() const {
    // The captured match, then each figure's hand: the poses the hit and catch tests read must agree too.
    std::uint64_t h = Dodgeball::StateHash(Capture());
    // Folds in the float's exact bits, lowest byte first, by an FNV-1a step of xor and then
    // multiply. Shifting instead of reading memory keeps the result independent of byte order; 0.0
    // and -0.0 hash differently.
    auto mix = [&h](float v) {
        std::uint32_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        for (int i = 0; i < 4; ++i) {
            h ^= (bits >> (8 * i)) & 0xFFu;
            h *= 1099511628211ull;
        }
    };
    // The result depends on order, so athletes are always taken in slot order, including those who
    // are out.
    for (const Athlete& a : state.Athletes) {
        const glm::vec3 hand = Figure(a).HandWorldPosition();
        mix(hand.x);
        mix(hand.y);
        mix(hand.z);
    }
    return h;
}

} // namespace Dodgeball
