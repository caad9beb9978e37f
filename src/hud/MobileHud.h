#pragma once
#include "common/MatchPhase.h"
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

// The game's whole user interface on the phone, built in code: scoreboard, stick, swipe surface,
// catch, switch and pause buttons, pause card, match-flow card, context message, menu, results and
// tutorial screens and the incoming-ball warning. It never changes game state: every user action
// leaves it as one of its events.
class MobileHud : public UiBehaviour {
public:
    // The round action button with its cooldown fills.
    struct ActionControl {
        HudPointerButton* Button = nullptr;
        UiImage* Cooldown = nullptr;    // dark radial-fill disc
        UiImage* Progress = nullptr;    // light radial-fill rim
        UiGroupFader* Group = nullptr;  // dims the whole button
    };

    static constexpr glm::vec4 Navy{0.045f, 0.075f, 0.15f, 0.95f};
    static constexpr glm::vec4 Blue{0.13f, 0.45f, 1.0f, 1.0f};
    static constexpr glm::vec4 Coral{1.0f, 0.32f, 0.2f, 1.0f};
    static constexpr glm::vec4 Gold{1.0f, 0.76f, 0.18f, 1.0f};
    static const std::array<std::string_view, 5> TutorialTitles;
    static const std::array<std::string_view, 5> TutorialDetails;
    static constexpr std::string_view MissingFontMessage = "Bundled Arabic UI font is missing.";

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
    UiEvent<glm::vec2> ThrowSwiped;
    UiEvent<float> DodgeSwiped;

    // Builds the HUD as "Mobile HUD", stretched over the canvas, and returns it (owned by the tree).
    // Throws std::runtime_error(MissingFontMessage) when the Arabic UI font cannot be loaded.
    static MobileHud& Create(UiCanvas& canvas);
    ~MobileHud() override;

    // The stick's value, or (0, 0) whenever gameplay input is not allowed.
    glm::vec2 Movement() const;
    bool GameplayInputAllowed() const;
    // Releases every touch control at once.
    void ResetInput();

    // Match facts read by the event gates; the per-frame match refresh keeps them current.
    void SetMatchFacts(MatchPhase phase, bool ballResetPending, bool blueTimeoutAvailable);

    // Built parts the game and the back end reach directly.
    UiElement& Root() const { return *Element(); }
    HudSwipeInput& Swipe() const { return *swipeInput; }
    HudJoystick& Joystick() const { return *joystick; }
    const ActionControl& CatchControl() const { return catchControl; }
    const std::vector<UiText*>& Labels() const { return labels; }
    bool TextWarmupNeeded() const { return textWarmupNeeded; }

    void OnDisable() override { ResetInput(); }
    void OnApplicationFocus(bool focused) override {
        if (!focused) ResetInput();
    }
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

    static std::shared_ptr<const FontStack> font;

    // References to built elements.
    HudJoystick* joystick = nullptr;
    ActionControl catchControl;
    HudSwipeInput* swipeInput = nullptr;
    UiText* gestureHintText = nullptr;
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
    HudPointerButton* sessionStartControl = nullptr;
    HudPointerButton* sessionTutorialControl = nullptr;
    HudPointerButton* sessionReplayControl = nullptr;
    HudPointerButton* sessionMenuControl = nullptr;
    HudPointerButton* tutorialSkipControl = nullptr;
    HudPointerButton* tutorialMenuControl = nullptr;

    // State, written by the per-frame refresh.
    bool sessionBlocked = false;
    bool tutorialVisible = false;
    bool sessionResults = false;
    UiGroupFader* controlsGroup = nullptr;
    MatchPhase previousPhase = MatchPhase::Ready;
    bool ballResetPending = false;
    bool blueTimeoutAvailable = false;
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
    bool messageSuppressed = false;
    int lastBlueScore = -1;
    int lastCoralScore = -1;
    int lastBlueAlive = -1;
    int lastCoralAlive = -1;
    int lastSecond = -1;
    std::string previousMessage;
    float messageUntil = 0;
    bool textWarmupNeeded = true;
    bool preparingText = false;
    float lastTextScale = -1;
    std::vector<UiText*> labels;
    int atlasSubscription = 0;
};

} // namespace Dodgeball
