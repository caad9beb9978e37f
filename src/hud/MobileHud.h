#pragma once
#include "common/MatchPhase.h"
#include "common/TeamSide.h"
#include "platform/text/FontStack.h"
#include "platform/ui/UiBehaviour.h"
#include "platform/ui/UiEvent.h"

#include <array>
#include <glm/vec2.hpp>
#include <glm/vec4.hpp>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Dodgeball {

class UiCanvas;
class UiElement;
class UiText;
struct UiImage;
struct UiGroupFader;
class HudJoystick;
class HudPointerButton;
class HudSwipeInput;
class MatchRules;

// The game's whole user interface on the phone, built in code: scoreboard, stick, swipe surface,
// catch, switch and pause buttons, pause card, match-flow card, context message, menu, results and
// tutorial screens and the incoming-ball warning. It never changes game state: every user action
// leaves it as one of its events.
class MobileHud : public UiBehaviour {
public:
    // The round action button with its cooldown fills.
    struct ActionControl {
        HudPointerButton* Button = nullptr;
        UiImage* Cooldown = nullptr;   // dark radial-fill disc
        UiImage* Progress = nullptr;   // light radial-fill rim
        UiGroupFader* Group = nullptr; // dims the whole button

        // A cooldown runs from 1 (just used) to 0 (ready): a fresh catch shows a full dark disc that
        // shrinks as the light rim grows; at or below 0.001 both fills are empty.
        void SetState(bool interactable, float cooldown, bool available) const;
    };

    // What the game pushes every frame (named fields for the positional Refresh below).
    struct FrameValues {
        int BlueScore = 0;
        int CoralScore = 0;
        int BlueAlive = 0;
        int CoralAlive = 0;
        bool NoBlocking = false;
        bool HasBall = false;     // the controlled athlete can throw now
        std::string_view Message; // empty: no message
        float SetSeconds = 0;     // the scoreboard timer (the half clock)
        float CatchCooldown = 0;  // remaining fraction, 1 just used .. 0 ready
        float DodgeCooldown = 0;
        int SelectedNumber = 0; // jersey number of the controlled athlete
        int TargetNumber = 0;   // accepted, not shown
        bool Paused = false;
    };

    static constexpr float MessageSeconds = 2.3f;
    static constexpr float MessageFadeSeconds = 0.28f;
    static constexpr float ReadyCountdownSeconds = 3;
    static constexpr float CooldownReadyFraction = 0.001f;

    static constexpr glm::vec4 Navy{0.045f, 0.075f, 0.15f, 0.95f};
    static constexpr glm::vec4 Blue{0.13f, 0.45f, 1.0f, 1.0f};
    static constexpr glm::vec4 Coral{1.0f, 0.32f, 0.2f, 1.0f};
    static constexpr glm::vec4 Gold{1.0f, 0.76f, 0.18f, 1.0f};
    // Button faces under white captions: the team colours, deep enough for a 4.5:1 contrast.
    static constexpr glm::vec4 ButtonBlue{0.08f, 0.33f, 0.82f, 1.0f};
    static constexpr glm::vec4 ButtonCoral{0.8f, 0.22f, 0.12f, 1.0f};
    // The smallest text, in canvas units: 11 CSS pixels on a 390-point-wide phone (11 x 1080 / 390 = 30.5).
    static constexpr float MinimumFontSize = 31;
    // The fewest canvas units of height the HUD is laid out in: in a wide window the cards and controls shrink to
    // the height rather than run off the screen.
    static constexpr float MinimumCanvasHeight = 1200;
    // The tutorial lesson panel, anchored to the bottom of the safe area just above the controls strip.
    static constexpr float TutorialPanelHeight = 250;
    static constexpr float TutorialPanelCentreY = 336 + 16 + TutorialPanelHeight / 2;
    static const std::array<std::string_view, 5> TutorialTitles;
    static const std::array<std::string_view, 5> TutorialDetails;
    static constexpr std::string_view MissingFontMessage = "Bundled Arabic UI font is missing.";
    // Jersey numbers, digits and the key help are drawn in it: without it they vanish or show as boxes.
    static constexpr std::string_view MissingLatinFontMessage = "Bundled Latin UI font is missing.";

    // --- Events -----------------------------------------------------------------------------
    UiEvent<> CatchPressed;
    UiEvent<> SwitchPressed;
    UiEvent<> PausePressed;
    UiEvent<> RestartPressed;
    UiEvent<> SoundToggled;
    UiEvent<> HapticsToggled;
    UiEvent<> ContinuePressed;
    UiEvent<> TimeoutPressed;
    UiEvent<> MatchPressed;
    UiEvent<> TutorialPressed;
    UiEvent<> MenuPressed;
    UiEvent<> TutorialNextPressed;
    UiEvent<int> DifficultySelected;
    // The match length picked on the main menu: 0 regulation, 1 short (MatchLength).
    UiEvent<int> MatchLengthSelected;
    UiEvent<glm::vec2> ThrowSwiped;
    UiEvent<float> DodgeSwiped;
    // A throw at the kept target: raised only by a keyboard (desktop), never by a touch control.
    UiEvent<> ThrowPressed;
    // "Resume the match" on the menu, offered only while a saved match waits (SetResumeOffered).
    UiEvent<> ResumePressed;
    // "Watch the replay" on the results card, offered only when the match just played has one.
    UiEvent<> WatchReplayPressed;
    // The replay viewer's buttons, raised only while they are shown (ShowReplayControls).
    UiEvent<> ReplayPausePressed;
    UiEvent<> ReplaySpeedPressed;
    UiEvent<> ReplayLeavePressed;

    // Builds the HUD as "Mobile HUD", stretched over the canvas, and returns it (owned by the tree).
    // Throws std::runtime_error(MissingFontMessage) when the Arabic UI font cannot be loaded, and
    // std::runtime_error(MissingLatinFontMessage) when the Latin one cannot.
    static MobileHud& Create(UiCanvas& canvas);
    ~MobileHud() override;

    // The stick's value, or (0, 0) whenever gameplay input is not allowed.
    glm::vec2 Movement() const;
    bool GameplayInputAllowed() const;
    // Releases every touch control at once; with keepStick the finger on the stick stays held (a change of the
    // athlete it steers, not of what the player means).
    void ResetInput(bool keepStick = false);

    // --- Keyboard (desktop) ------------------------------------------------------------------
    // A keyboard's keys raise the same events as the touch controls, under the same gate: a key does nothing
    // where its control would not take a touch.
    // The stick's value while no finger holds the stick (length clamped to 1; zero releases it).
    void SetKeyStick(glm::vec2 value);
    void KeyThrow();
    void KeyCatch();
    void KeyDodge(float side);
    void KeySwitch();
    // Escape or back: closes the pause card's question when one is open; otherwise pauses, or resumes from the
    // pause card; nothing on the menu and results screens.
    void KeyPause();

    // --- Leaving a match on purpose ------------------------------------------------------------
    // "Restart" and "Pause main menu" on the pause card ask first, on the card itself: the first tap turns the
    // button into its confirmation and shows the question, a second tap on it raises RestartPressed or
    // MenuPressed. The other of the two asks its own question instead; Resume, Escape or back, and the card
    // closing (or the application going to the background) drop the question. The confirming tap is the one place
    // a match is left on purpose.
    enum class PauseQuestion { None, Restart, MainMenu };
    PauseQuestion OpenQuestion() const { return pauseQuestion; }
    // Drops the open question (Escape or back); false when none was open.
    bool CloseQuestion();
    // --- Saved match and replay ---------------------------------------------------------------------
    // Shows "resume the match" above "start a match" on the menu (the menu's buttons move down to make room).
    void SetResumeOffered(bool offered);
    bool ResumeOffered() const { return resumeOffered; }
    // Shows "watch the replay" on the results card, between "play again" and "main menu", and on the menu beside
    // the tutorial (the last finished match's replay, kept across launches).
    void SetReplayOffered(bool offered);
    bool ReplayOffered() const { return replayOffered; }

    // --- Replay viewer ------------------------------------------------------------------------------------------
    // While a replay plays: a bar above the controls strip with "pause the replay" (or "continue the replay" while
    // it stands still), "four times faster" (or "real time" while fast) and "leave the replay". A phone's way to
    // what the keyboard's P, F and Escape do.
    void ShowReplayControls(bool shown, bool replayPaused, bool fast);
    bool ReplayControlsShown() const { return replayControlsShown; }
    static constexpr float ReplayControlsCentreY = 420;

    // A help line for the keyboard shown on the main menu only; empty hides it.
    void SetKeyboardHelp(std::string_view text);
    // Marks the chosen match length on the menu: 0 regulation, 1 short.
    void ShowMatchLength(int length);
    // Appends the results card's line naming the match length ("short" or "regulation", in Arabic).
    static void AppendMatchLength(std::string& out, bool shortMatch);

    // --- Per-frame refresh, in this order: Refresh, RefreshMatch, RefreshSession, RefreshThreat ---
    // Scores, pips, timer, context message, selection, readiness and the pause overlay.
    void Refresh(const FrameValues& values);
    void Refresh(int blueScore, int coralScore, int blueAlive, int coralAlive, bool noBlocking, bool hasBall,
                 std::string_view message, float setSeconds, float catchCooldown, float dodgeCooldown,
                 int selectedNumber, int targetNumber, bool paused);
    // Context line, status bar, flow card and timeout button from the rules; nothing without rules. The HUD
    // keeps the pointer and reads the rules again when a touch asks, so they must outlive the HUD.
    void RefreshMatch(const MatchRules* rules, bool inactiveHeld);
    // The menu, results and tutorial screens. An empty resultTitle shows the neutral fallback title.
    void RefreshSession(bool menu, bool tutorial, bool results, int difficulty, int tutorialStep,
                        std::string_view resultTitle, std::string_view stats);
    // The match-flow card for the stored rules' phase.
    void RefreshFlowCard();
    // The incoming-ball warning above the ball's screen position (a fraction of the screen width).
    void RefreshThreat(float normalizedX, float seconds, bool visible);
    // Recomputes which touch controls work now.
    void ApplyControlGate();
    // The sound and haptics captions on the pause card.
    void SetFeedbackPreferences(bool sound, bool haptics);

    // --- Texts ------------------------------------------------------------------------------
    // Writes the displayed (translated, shaped) form of value unless the label already shows exactly
    // that; true when the label changed. Costs no heap allocation for a text already displayed once.
    static bool SetLabel(UiText* label, std::string_view value);
    // Pip i white while i < count, dark otherwise.
    static void SetPips(const std::array<UiImage*, 6>& pips, int count);
    // "mm:ss" of ceil(seconds); a negative, infinite or NaN time reads 00:00.
    static std::string Clock(float seconds);
    static std::string_view TeamName(TeamSide team);
    // The results card's title for the match winner; empty (the card's fallback) without one.
    static std::string_view ResultTitle(OptionalTeam matchWinner);
    // The results card's three lines: score, throws and catches, dodges and passes of this match.
    static void FormatResultStats(std::string& out, int blueScore, int coralScore, int throws, int catches, int dodges,
                                  int passes);

    // Built parts the game and the back end reach directly.
    UiElement& Root() const { return *Element(); }
    HudSwipeInput& Swipe() const { return *swipeInput; }
    HudJoystick& Joystick() const { return *joystick; }
    const ActionControl& CatchControl() const { return catchControl; }
    const std::vector<UiText*>& Labels() const { return labels; }
    bool TextWarmupNeeded() const { return textWarmupNeeded; }
    // Marks the texts as prepared for rendering (the text preparation pass calls it).
    void ClearTextWarmup() { textWarmupNeeded = false; }
    float ReadyVisualSeconds() const { return readyVisualSeconds; }

    void OnDisable() override { ResetInput(); }
    void OnApplicationFocus(bool focused) override {
        if (!focused) ResetInput();
    }
    // Back from the background (or from a lost picture) the card asks nothing the player may have forgotten.
    void OnApplicationPause(bool toBackground) override {
        if (toBackground) CloseQuestion();
    }
    void Update(float unscaledDeltaSeconds) override;
    void LateUpdate(float unscaledDeltaSeconds) override;

private:
    friend struct MobileHudTestAccess;
    class Builder;

    void Build();
    bool MatchControlsGate() const { return !matchContextEnabled || matchControlsAllowed; }
    void RaiseThrow(glm::vec2 direction);
    void RaiseDodge(float side);
    void RaiseTimeout();
    void RaiseContinue();
    float KeyboardHelpY() const;
    void PlaceTutorialRow();
    // The pause card's leaving buttons and their question (message keys, or Arabic as shown).
    static constexpr std::string_view RestartCaption = "RESTART MATCH";
    static constexpr std::string_view PauseMenuCaption = "القائمة الرئيسية";
    static constexpr std::string_view ConfirmRestartCaption = "CONFIRM RESTART";
    static constexpr std::string_view ConfirmMenuCaption = "CONFIRM MAIN MENU";
    static constexpr std::string_view LeaveQuestion = "THIS MATCH WILL BE LOST · TAP AGAIN TO CONFIRM";
    static constexpr std::string_view ReplayPauseCaption = "PAUSE THE REPLAY";
    static constexpr std::string_view ReplayContinueCaption = "CONTINUE THE REPLAY";
    static constexpr std::string_view ReplayFastCaption = "FOUR TIMES FASTER";
    static constexpr std::string_view ReplayRealTimeCaption = "REAL TIME";
    static constexpr glm::vec4 LeaveFace{0.2f, 0.29f, 0.43f, 1};
    // A tap on one of the two leaving buttons: asks, or confirms what was asked.
    void LeaveTapped(PauseQuestion question);
    void ShowQuestion(PauseQuestion question);
    bool MatchTimeoutAllowed() const;
    double RealtimeNow() const;
    // Writes through SetLabel and marks the texts for preparation on a change.
    void Show(UiText* label, std::string_view value);
    // Writes digits as they are (scores, timer).
    void ShowDigits(UiText* label, std::string_view digits);
    void RefreshMessageDisplay();
    void RefreshMessageAlpha();
    void ShowReadyCountdown();
    void RefreshStatusBar();
    void RefreshContextLine();
    void RefreshTimeoutButton();
    void LayOutPauseCard(bool timeoutShown);
    // lastSecond while the scoreboard shows the training caption instead of a clock.
    static constexpr int TutorialTimerShown = -2;
    static int WholeSeconds(float seconds);
    static void AppendClock(std::string& out, float seconds);
    static void AppendInt(std::string& out, int value);

    static std::shared_ptr<const FontStack> font;

    // References to built elements.
    HudJoystick* joystick = nullptr;
    ActionControl catchControl;
    HudSwipeInput* swipeInput = nullptr;
    UiText* gestureHintText = nullptr;
    UiElement* gestureHint = nullptr;    // the label's element
    UiElement* dodgeReadiness = nullptr; // the dodge label's element
    UiElement* hintBacking = nullptr;    // the dark panel behind both
    UiElement* resultStatsElement = nullptr;
    UiElement* flowBodyElement = nullptr;
    UiElement* flowHintElement = nullptr;
    UiText* dodgeStatusText = nullptr;
    HudPointerButton* switchControl = nullptr;
    HudPointerButton* pauseControl = nullptr;
    UiText* blueScoreText = nullptr;
    UiText* coralScoreText = nullptr;
    UiText* timerText = nullptr;
    UiText* messageText = nullptr;
    UiText* soundPreferenceText = nullptr;
    UiText* hapticsPreferenceText = nullptr;
    UiText* matchContextText = nullptr;
    UiText* matchStatusText = nullptr;
    UiText* flowTitle = nullptr;
    UiText* flowBody = nullptr;
    UiText* flowClock = nullptr;
    UiText* flowHint = nullptr;
    UiText* continueText = nullptr;
    UiText* timeoutText = nullptr;
    HudPointerButton* continueControl = nullptr;
    HudPointerButton* timeoutControl = nullptr;
    UiElement* matchStatus = nullptr;
    UiElement* flowOverlay = nullptr;
    UiElement* sessionOverlay = nullptr;
    UiElement* tutorialPanel = nullptr;
    UiElement* resultActions = nullptr;
    UiElement* menuActions = nullptr;
    UiElement* difficultyPanel = nullptr;
    UiElement* threatPanel = nullptr;
    UiText* sessionTitle = nullptr;
    UiText* sessionSubtitle = nullptr;
    UiText* resultStats = nullptr;
    UiText* tutorialTitle = nullptr;
    UiText* tutorialBody = nullptr;
    UiText* tutorialSkipText = nullptr;
    UiText* threatText = nullptr;
    std::array<UiText*, 3> difficultyLabels{};
    std::array<UiImage*, 3> difficultyFaces{};
    UiElement* lengthPanel = nullptr;
    std::array<UiText*, 2> lengthLabels{};
    std::array<UiImage*, 2> lengthFaces{};
    HudPointerButton* sessionStartControl = nullptr;
    HudPointerButton* sessionTutorialControl = nullptr;
    HudPointerButton* sessionReplayControl = nullptr;
    HudPointerButton* sessionMenuControl = nullptr;
    HudPointerButton* sessionResumeControl = nullptr;
    HudPointerButton* sessionWatchReplayControl = nullptr;
    HudPointerButton* sessionMenuWatchReplayControl = nullptr;
    UiElement* replayControls = nullptr;
    UiText* replayPauseText = nullptr;
    UiText* replaySpeedText = nullptr;
    HudPointerButton* replayPauseControl = nullptr;
    HudPointerButton* replaySpeedControl = nullptr;
    HudPointerButton* replayLeaveControl = nullptr;
    std::string_view replayPauseShown = ReplayPauseCaption;
    std::string_view replaySpeedShown = ReplayFastCaption;
    bool replayControlsShown = false;
    bool resumeOffered = false;
    bool replayOffered = false;
    HudPointerButton* tutorialSkipControl = nullptr;
    HudPointerButton* tutorialMenuControl = nullptr;
    UiText* keyboardHelp = nullptr;
    UiElement* keyboardHelpElement = nullptr;
    bool keyboardHelpWanted = false;
    glm::vec2 keyStick{0, 0};

    // State, written by the per-frame refresh.
    bool sessionBlocked = false;
    bool tutorialVisible = false;
    bool sessionResults = false;
    UiGroupFader* controlsGroup = nullptr;
    const MatchRules* matchRules = nullptr;
    MatchPhase previousPhase = MatchPhase::Ready;
    bool matchContextEnabled = false;
    bool matchControlsAllowed = true;
    bool inactiveHeld = false;
    bool readyThrow = false;
    bool readyCatch = false;
    bool readyDodge = false;
    int previousSelectedNumber = -1;
    float latestCatchCooldown = 0;
    float latestDodgeCooldown = 0;
    float readyVisualSeconds = 3;
    std::array<UiImage*, 6> bluePips{};
    std::array<UiImage*, 6> coralPips{};
    UiGroupFader* messageGroup = nullptr;
    UiElement* pauseOverlay = nullptr;
    bool paused = false;
    // The pause card's question and the parts it changes.
    PauseQuestion pauseQuestion = PauseQuestion::None;
    UiText* restartText = nullptr;
    UiImage* restartFace = nullptr;
    UiText* pauseMenuText = nullptr;
    UiImage* pauseMenuFace = nullptr;
    UiText* questionText = nullptr;
    UiElement* questionElement = nullptr;
    bool messageSuppressed = false;
    int lastBlueScore = -1;
    int lastCoralScore = -1;
    int lastBlueAlive = -1;
    int lastCoralAlive = -1;
    int lastSecond = -1;
    std::string previousMessage;
    double messageUntil = 0; // real-time clock
    bool textWarmupNeeded = true;
    bool preparingText = false;
    float lastTextScale = -1;
    std::vector<UiText*> labels;
    int atlasSubscription = 0;
    // Scratch texts kept between frames so that composing a line does not touch the heap.
    std::string compose;
    std::string digits;
};

} // namespace Dodgeball
