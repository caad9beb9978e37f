#pragma once
// DodgeballGame: the one game component, its shared records and state. Its operations are spread over sources by
// concern: GameLoop.cpp, GameMovement.cpp, GameActions.cpp, GameEliminations.cpp, GameBalls.cpp (simulation/),
// GamePlayerSide.cpp, GameSessions.cpp, GameTutorial.cpp, GameRetrievers.cpp. The decisions are the controllers'
// (src/control), the computer's and the player's alike, which act through AthleteTurn.
#include "common/BallResetReason.h"
#include "common/GameDifficulty.h"
#include "common/MatchEventListener.h"
#include "common/MatchEvents.h"
#include "common/PlayerMask.h"
#include "common/SessionPhase.h"
#include "common/TeamSide.h"
#include "platform/device/Random.h"
#include "platform/scene/Behaviour.h"
#include "rules/CatchObservation.h"
#include "rules/MatchRules.h"
#include "simulation/Commands.h"
#include "simulation/GameHud.h"
#include "simulation/MatchState.h"

#include <array>
#include <cstdint>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace Dodgeball {

class AthleteController;
class AthleteBody;
class AudioMixer;
class BallRetrieverAgent;
class Camera;
class Clock;
class Platform;
class Preferences;
class Scene;

class DodgeballGame : public Behaviour {
public:
    // ---- Shared records: the match state's own -----------------------------------------------------------------
    using Athlete = MatchState::Athlete;
    using Ball = MatchState::Ball;
    using TeamIntent = MatchState::TeamIntent;
    using ThreatObservation = MatchState::ThreatObservation;
    using PassOrder = MatchState::PassOrder;
    using PassFlight = MatchState::PassFlight;
    using SwipeShot = MatchState::Athlete::Swipe;
    using Ref = MatchState::Ref;

    // How a run is set up. The game itself reads only the seed and the store (the shared one when presented);
    // the rest says what presentation its owner (the session) builds around it. A headless run (tests, the
    // simulation tool) leaves the presentation out: no arena, no camera, no feedback, and no scene object for
    // the athletes, balls or retrievers, whose bodies and values the match keeps either way.
    struct Setup {
        bool Presentation = true;
        // The random source's seed; absent: seeded from the clock.
        std::optional<std::uint64_t> Seed;
        // Where the feedback plays its sounds; none: silence. A headless game given a mixer still gets the
        // feedback (sound without pictures: offline renders of a match's audio).
        AudioMixer* Mixer = nullptr;
        // The feedback's real-time clock (haptic pacing); none: the system clock.
        const Clock* RealTime = nullptr;
        // The player's stored choices (difficulty, sound, haptics). None: the shared store with the presentation,
        // and no stored choices at all without it.
        Preferences* Store = nullptr;
        // A headless game that still gets the game camera (swipe aim and the threat warning project through it).
        bool HeadlessCamera = false;
        // Where the feedback's haptic pulses go; none: no pulses.
        Platform* Haptics = nullptr;
    };

    // ---- Constants ------------------------------------------------------------------------------------------
    static constexpr float Gravity = 9.8f;
    static constexpr float CatchCooldown = 1.25f;
    static constexpr float DodgeCooldown = 1.8f;
    static constexpr float ThrowWindupSeconds = 0.16f;
    static constexpr float ThrowDuration = 0.48f;
    static constexpr float StepSeconds = 1.0f / 90.0f;
    static constexpr float MaxFrameSeconds = 0.1f;
    static constexpr float BallRadius = 0.17f;
    static constexpr float RestingBallHeight = 0.18f;
    // Between the rows of balls a burden violation forfeits to the other half.
    static constexpr float ForfeitRowSpacing = 1.2f;
    static constexpr int GroundContactCapacity = 80;

    // The reasons shown for an elimination.
    static constexpr std::string_view LineContactOut = "LINE CONTACT — OUT";
    static constexpr std::string_view HitOut = "HIT BY LIVE BALL — OUT";
    static constexpr std::string_view DisarmedOut = "OUT — DISARMED BALL";
    static constexpr std::string_view CaughtOut = "CAUGHT THROW — OUT";

    DodgeballGame();
    explicit DodgeballGame(Setup setup);
    ~DodgeballGame() override;

    // Creates an object "Dodgeball game" carrying the component.
    static DodgeballGame& Create(Scene& scene);
    static DodgeballGame& Create(Scene& scene, Setup setup);

    // ---- Shell and loop (GameLoop.cpp) ----------------------------------------------------------------------
    void Initialize();
    void Start() override { Initialize(); }
    void Update(float deltaSeconds) override { FrameTick(deltaSeconds); }
    void OnApplicationPause(bool paused) override;
    // One rendered frame: steps of at most 1/90 s over at most 0.1 s of frame time.
    void FrameTick(float frameDeltaSeconds);
    // One step of at most 1/90 s with the installed controllers.
    void StepSimulation(float delta);
    // One step with these decision sources (MatchStep.cpp): the order of a step, each athlete's commands applied
    // as its turn comes.
    void Step(const Commands& decisions, float delta);
    // Who decides; the game owns none of them. Each team's athletes follow their team's controller (none: they
    // stand); the player's athlete follows the player's controller, or its team's when there is none (the
    // simulation tool lets the computer play both sides so); in a lesson the other athletes follow the lesson's
    // controller (none: they stand).
    void SetTeamController(TeamSide team, AthleteController* controller) {
        commands.Teams[static_cast<std::size_t>(ToIndex(team))] = controller;
    }
    void SetPlayerController(AthleteController* controller) { commands.Player = controller; }
    void SetLessonController(AthleteController* controller) { commands.Lesson = controller; }
    // The court-side retrievers' controller (none: they stand where they are).
    void SetRetrieverController(AthleteController* controller) { commands.Retrievers = controller; }
    AthleteController* RetrieverController() const { return commands.Retrievers; }
    AthleteController* TeamController(TeamSide team) const { return commands.Team(team); }
    AthleteController* PlayerController() const { return commands.Player; }
    AthleteController* LessonController() const { return commands.Lesson; }
    // The controllers installed, as StepSimulation hands them to each step.
    const Commands& InstalledControllers() const { return commands; }
    bool AdvanceMatchFlow(float delta);
    void FinishMatchStep();
    void SynchronizeRoster();
    bool Alive(const Athlete& athlete) const;
    float Direction(TeamSide team) const;
    bool OnSide(glm::vec3 point, TeamSide team) const;
    void TogglePause();
    void Say(std::string_view text, float seconds);
    // Empties the message line (an empty message).
    void ClearMessage();
    void ResetCourt() { PrepareCourt(true); }
    // What happened since the last step began (presentation reads it after each step).
    const MatchEvents& Events() const { return events; }
    // Who presents the match: each listener gets every step's events (and those of the commands between steps)
    // right after them, and the end of each frame. At most ListenerCapacity; a listener must stay until removed.
    static constexpr int ListenerCapacity = 4;
    void AddEventListener(MatchEventListener* listener);
    void RemoveEventListener(MatchEventListener* listener);
    // The simulated match as a value, and back: Restore puts this game (initialized) into the captured state,
    // its bodies' roots and poses included (the retrievers are made anew).
    MatchState Capture() const;
    void Restore(const MatchState& state);
    // A hash of the whole simulated match (the captured state) and the figures' hands, for determinism checks.
    std::uint64_t StateHash() const;

    // ---- Movement and lines (GameMovement.cpp) --------------------------------------------------------------
    void Move(Athlete& athlete, glm::vec3 direction, float delta);
    // Puts an athlete's root (its body's with it) or a ball's centre at a point.
    void PlaceAthlete(Athlete& athlete, glm::vec3 root);
    void PlaceBall(Ball& ball, glm::vec3 centre) { SetBallPosition(ball, centre); }
    // Teammates on the court closer than TeammateSpacingMetres are eased apart, a share of the overlap per step,
    // never toward a line they stand near, out of the clamp area or into a fault; the opening rush and athletes
    // in a catch are left alone.
    void SeparateTeammates(float delta);
    // Where a player coming back from the queue enters: his home x at the return depth, or the nearest spot
    // along that line where no teammate stands.
    glm::vec3 ReturnSpot(const Athlete& athlete) const;
    static constexpr float TeammateSpacingMetres = 0.6f;  // about two body radii, root to root
    static constexpr float TeammateMinimumMetres = 0.52f; // closer than this is undone within the step
    static constexpr float SeparationRate = 10.0f;        // share of the overlap removed per second
    // Closer to a line than this (root to line) a standing athlete's soles may touch it: no push goes there.
    static constexpr float SeparationLineMarginMetres = 0.6f;
    void CheckBoundary(Athlete& athlete);
    bool HasBoundaryFault(const Athlete& athlete) const;
    bool GroundContactOutside(glm::vec3 foot, TeamSide team, bool center) const;
    static float DistanceToSegment(glm::vec3 point, glm::vec3 start, glm::vec3 end);
    void ForgetOldContacts(Athlete& athlete);
    bool AllPlayersEntered() const;

    // ---- Throws, catches, dodges (GameActions.cpp) ----------------------------------------------------------
    bool Throw(Athlete& athlete, glm::vec3 aim);
    void ReleaseThrow(Athlete& athlete);
    void BeginCatch(Athlete& athlete);
    void BeginDodge(Athlete& athlete, glm::vec3 direction);
    bool Give(Athlete& athlete, Ball& ball);
    void Drop(Athlete& athlete);
    glm::vec3 Hand(const Athlete& athlete) const;
    void CompleteCatch(Athlete& catcher, Ball& ball);
    bool HasPendingHit(const Athlete& athlete) const;
    bool HasLiveBall() const;

    // ---- Eliminations, possession, whistles, resets (GameEliminations.cpp) ----------------------------------
    void QueueEliminationReason(Athlete& athlete, std::string_view reason);
    void QueueElimination(Athlete& athlete) { QueueEliminationReason(athlete, HitOut); }
    void ApplyEliminationBatch();
    // The side a ball counts for under the burden rule: its holder's, its carrying retriever's, or the half it
    // rests in; nobody while it moves or lies on the centre line.
    OptionalTeam ControllingTeam(const Ball& ball) const;
    void UpdatePossession();
    bool HasUnresolvedAction() const;
    void TryActivate(Ball& ball, TeamSide team);
    void PrepareCourt(bool resetRules);
    void PrepareBallReset(BallResetReason reason);
    bool StartWhistle();
    void ContinueMatch();
    void RequestTeamTimeout();
    void Restart();
    void ClearBall(Ball& ball);
    void ResetAthleteAction(Athlete& athlete);

    // ---- Balls (GameBalls.cpp) ------------------------------------------------------------------------------
    void UpdateBalls(float dt);
    void Land(Ball& ball);
    void Disarm(Athlete& player, Ball& incoming);

    // ---- Retrievers (GameRetrievers.cpp) --------------------------------------------------------------------
    // Each retriever does what the retrievers' controller decides for it.
    void UpdateRetrievers(const Commands& decisions, float delta);

    // ---- Sessions and tutorial (GameSessions.cpp, GameTutorial.cpp) -----------------------------------------
    void StartMatch();
    void StartTutorial();
    void ReturnToMenu();
    void AdvanceTutorial();
    void SetDifficulty(int value);
    void SetDifficulty(GameDifficulty difficulty);
    int SessionThrows() const { return state.ThrowsMade - state.SessionThrows; }
    int SessionCatches() const { return state.CatchesMade - state.SessionCatches; }
    int SessionDodges() const { return state.DodgesMade - state.SessionDodges; }
    int SessionPasses() const { return state.PassesMade - state.SessionPasses; }
    int TutorialStep() const { return state.TutorialStep; }
    int TutorialSuccessMask() const { return state.TutorialSuccessMask; }
    bool TutorialCompleted() const { return state.TutorialSuccessMask == 15; }
    const Ball* TutorialIncoming() const { return BallAt(state.TutorialIncoming); }
    static constexpr const char* DifficultyPreferenceKey = "Dodgeball.Difficulty";
    // The match length, stored like the difficulty (0 regulation, 1 short; regulation on a first start). A
    // change applies from the next match.
    static constexpr const char* MatchLengthPreferenceKey = "Dodgeball.MatchLength";
    void SetMatchLength(int value);
    void SetMatchLength(MatchLength length);
    MatchLength Length() const { return matchLength; }
    // Gives one team a difficulty of its own (the simulation tool pits levels against each other); absent
    // follows the game's one setting.
    void SetTeamDifficulty(TeamSide team, std::optional<GameDifficulty> difficulty);
    GameDifficulty DifficultyOf(TeamSide team) const;
    // Hands the player the next teammate on court (the HUD's switch button).
    void SwitchPlayer();
    // Gives the player this athlete (null: nobody), moving the selection ring over.
    void Control(Athlete* athlete);
    // Keeps the player's target on an opponent on court: the nearest one once the last target has gone out.
    void KeepTarget();
    bool SessionAcceptsInput() const { return Session == SessionPhase::Match || Session == SessionPhase::Tutorial; }
    Athlete* NearestOpponent(const Athlete& athlete);

    // ---- Team plans as the match keeps them (GamePasses.cpp) ---------------------------------------------------
    const Athlete* PlannedTarget(TeamSide team) const { return AthleteAt(state.Intents[ToIndex(team)].Target); }
    // Orders a pass from one athlete to a teammate (the computer's pass command; tests set passes up with it).
    bool TryTeamPass(Athlete* from, Athlete* to);
    bool IsTeamPassInProgress(const Ball* ball) const;
    const TeamIntent& Intent(TeamSide team) const { return state.Intents[ToIndex(team)]; }
    // The area recovery serves: inside the court lines. Every resting ball outside it is a retriever's job.
    static bool InRecoveryArea(glm::vec3 p);

    // ---- Properties -----------------------------------------------------------------------------------------
    MatchRules& Rules() { return state.Rules; }
    const MatchRules& Rules() const { return state.Rules; }
    // The camera the player sees the court through: swipes are aimed through it. The presentation owns it; none
    // headless (swipes then aim as the first half's camera would).
    Camera* GameCamera() const { return camera; }
    void SetCamera(Camera* value) { camera = value; }
    // The HUD the game talks to; a silent one until the HUD is plugged in with SetHud.
    GameHud& Hud() const { return *hud; }
    void SetHud(GameHud* value) { hud = value ? value : &silentHud; }
    const std::array<Athlete, 12>& Players() const { return state.Athletes; }
    std::array<Athlete, 12>& Players() { return state.Athletes; }
    const std::array<Ball, 6>& Balls() const { return state.Balls; }
    std::array<Ball, 6>& Balls() { return state.Balls; }
    const std::vector<BallRetrieverAgent*>& Retrievers() const { return retrievers; }
    // Counts the times the retrievers were made anew (a drawing of them is then out of date).
    int RetrieverGeneration() const { return retrieverGeneration; }
    // The records a reference names (none: null).
    Athlete* AthleteAt(Ref slot) { return slot ? &state.Athletes[slot.At()] : nullptr; }
    const Athlete* AthleteAt(Ref slot) const { return slot ? &state.Athletes[slot.At()] : nullptr; }
    Ball* BallAt(Ref id) { return id ? &state.Balls[id.At()] : nullptr; }
    const Ball* BallAt(Ref id) const { return id ? &state.Balls[id.At()] : nullptr; }
    BallRetrieverAgent* RetrieverAt(Ref index) const {
        return index && index.At() < retrievers.size() ? retrievers[index.At()] : nullptr;
    }
    static Ref RefTo(const Athlete* athlete) { return athlete ? Ref(athlete->Slot()) : Ref(); }
    static Ref RefTo(const Ball* ball) { return ball ? Ref(ball->Id) : Ref(); }
    Ref RefTo(const BallRetrieverAgent* retriever) const;
    // The body that poses an athlete (it stands where the athlete's Root says); the presentation draws it.
    AthleteBody& Figure(const Athlete& athlete) const { return *figures[static_cast<std::size_t>(athlete.Slot())]; }
    Athlete* ControlledAthlete() { return AthleteAt(state.Controlled); }
    const Athlete* ControlledAthlete() const { return AthleteAt(state.Controlled); }
    Athlete* Target() { return AthleteAt(state.Target); }
    const Athlete* Target() const { return AthleteAt(state.Target); }
    float SimulationTime() const { return state.Now; }
    // Moves the match clock without stepping, for scripted situations (every timer compares against it).
    void SetSimulationTime(float seconds) { state.Now = seconds; }
    bool Initialized() const { return initialized; }
    std::string_view Message() const {
        return state.Now < state.MessageUntil ? state.MessageText() : std::string_view{};
    }
    std::string_view LastOutReason() const { return ReasonText(state.LastOutReason); }
    void SetLastOutReason(std::string_view value) { state.LastOutReason = ReasonCode(value); }
    int SimulationStepCount() const { return state.Step; }
    Random& RandomSource() { return state.Rng; }
    bool TimeoutRequested() const { return state.TimeoutRequested; }
    BallResetReason PhysicalReset() const { return state.PhysicalReset; }
    float IngressUntil() const { return state.IngressUntil; }
    float ReadyWhistleAt() const { return state.ReadyWhistleAt; }
    // The match as the step works on it.
    const MatchState& State() const { return state; }

    // Elimination reasons as the match state codes them.
    static MatchState::OutReason ReasonCode(std::string_view reason);
    static std::string_view ReasonText(MatchState::OutReason reason);

private:
    // Declared before the names below that refer into it.
    MatchState state;

public:
    // The match state's counters and flags under the names the game's readers use.
    // Counters of the whole run.
    int &ThrowsMade = state.ThrowsMade, &CatchesMade = state.CatchesMade, &HitsMade = state.HitsMade;
    int &DodgesMade = state.DodgesMade, &PassesMade = state.PassesMade, &PassesCompleted = state.PassesCompleted;
    int &CoordinatedAttacks = state.CoordinatedAttacks, &DefensiveReactions = state.DefensiveReactions;
    int &LineFaults = state.LineFaults, &Washes = state.Washes, &BallResets = state.BallResets;
    int& BurdenViolations = state.BurdenViolations;
    // Threat reactions of the computer, per team. Seen: observations made; Decided: observations that lasted
    // through the reaction delay to their one decision; Answered: decisions whose roll passed the reaction chance
    // (Answered / Decided follows the difficulty); Reactions: catches and dodges actually started.
    std::array<int, 2>&ThreatsSeen = state.ThreatsSeen, &ThreatsAnswered = state.ThreatsAnswered;
    std::array<int, 2>&ThreatsDecided = state.ThreatsDecided, &ThreatReactions = state.ThreatReactions;
    bool& Paused = state.Paused;
    SessionPhase& Session = state.Session;
    GameDifficulty& Difficulty = state.Difficulty;

private:
    friend class BallRetrieverAgent;
    // The controllers' narrow writes into the match: a team's plans and an athlete's commands.
    friend class TeamPlanning;

    // Loop helpers.
    void RefreshHud();
    void UpdateSession();
    void BeginSessionCounters();
    void InitializeSession();
    void BuildBall(int id);
    void PrepareTutorialLesson(int step);
    void LaunchTutorialBall();
    void UpdateTutorial();
    void ShowBall(Ball& ball, bool shown);
    void StopTrail(Ball& ball, bool clear);
    void StartTrail(Ball& ball, bool clear);
    // Records an event about an athlete and / or a ball (either may be null).
    void Record(MatchEvent::Kind kind, glm::vec3 position, const Athlete* athlete, const Ball* ball);
    void Record(const MatchEvent& event) { events.Push(event); }
    // The referee's whistle for a call.
    void Blow(MatchEvent::Call call);
    // Hands what was recorded to the presentation and starts a new record.
    void PresentEvents();
    // The match's sound stops or goes on (menu, results, pause card).
    void RecordPause(bool paused);
    // The feet the athlete's figure planted in this step's pose.
    void RecordFootsteps(const Athlete& athlete, bool leftWasPlanted, bool rightWasPlanted);
    // How tense play is now, recorded when it changed.
    void RecordTension();
    // The ends the teams play from, for the camera and the arena.
    void RecordEnds();
    void SetBallPosition(Ball& ball, glm::vec3 p);

    // Pass orders whose passer no longer winds up with the ordered ball are void.
    void VoidStalePassOrders();
    void ResetTeamTactics();
    bool TryReleaseTeamPass(Athlete& from);
    bool UpdateTeamPass(Ball& ball, float dt);

    // Retrievers.
    void CreateRetrievers();
    bool UpdateRetrievalBall(Ball& ball, float delta);

    Setup setup;
    Camera* camera = nullptr;
    GameHud silentHud;
    GameHud* hud = &silentHud;
    // The athletes' bodies by roster slot.
    std::array<std::unique_ptr<AthleteBody>, 12> figures;
    bool initialized = false;
    std::vector<BallRetrieverAgent*> retrievers;
    std::vector<std::unique_ptr<BallRetrieverAgent>> retrieverStore;
    int retrieverGeneration = 0;
    std::array<glm::vec3, GroundContactCapacity> groundContacts{};
    Preferences* store = nullptr;
    MatchLength matchLength = MatchLength::Regulation;
    MatchEvents events;
    // The crowd tension last recorded (-1: none yet), so a change is recorded once.
    int tensionRecorded = -1;
    std::array<MatchEventListener*, ListenerCapacity> listeners{};
    Commands commands;
};

} // namespace Dodgeball
