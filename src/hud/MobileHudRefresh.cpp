// The HUD's per-frame refresh: scoreboard, context line, status bar, context message and its fade, pause
// card, timeout button, the control gate and the HUD's own frame hook.
#include "hud/MobileHud.h"

#include "hud/ArabicUiText.h"
#include "hud/HudJoystick.h"
#include "hud/HudPointerButton.h"
#include "hud/HudSwipeInput.h"
#include "platform/ui/UiCanvas.h"
#include "platform/ui/UiElement.h"
#include "rules/MatchRules.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace Dodgeball {

namespace {

// Turns the values of one frame into widget changes, writing scores, pips and clock when they
// differ from the cached last ones. Refresh takes plain numbers and flags, RefreshMatch reads a
// MatchRules object and stores its pointer and phase, and both end in ApplyControlGate, which
// derives the state of the controls from the stored flags. RefreshMatch has to store the rules
// before the context line, status bar and timeout button are refreshed, because those dereference
// matchRules unchecked. Texts are built in the shared compose buffer, so each builder clears it
// first, and a changed label raises textWarmupNeeded.
constexpr glm::vec4 White{1, 1, 1, 1};
constexpr glm::vec4 TimerWarning{1, 0.65f, 0.53f, 1};
constexpr glm::vec4 ContextColour{0.75f, 0.84f, 0.96f, 1};
constexpr glm::vec4 StatusColour{0.84f, 0.91f, 1, 1};
constexpr glm::vec4 BlueBurdenColour{0.48f, 0.73f, 1, 1};
constexpr glm::vec4 CoralBurdenColour{1, 0.64f, 0.51f, 1};
constexpr glm::vec4 PipOn{1, 1, 1, 0.96f};
constexpr glm::vec4 PipOff{0.07f, 0.11f, 0.2f, 0.48f};
constexpr glm::vec4 UnavailableCaption{0.54f, 0.62f, 0.75f, 1};
constexpr glm::vec4 PreferenceOff{0.7f, 0.77f, 0.88f, 1};
constexpr glm::vec4 DodgeReadyColour{0.67f, 0.84f, 1, 1};
constexpr glm::vec4 DodgeWaitColour{0.53f, 0.61f, 0.74f, 1};
// Far beyond any match clock, and small enough that the whole seconds always fit an int.
constexpr float LongestShownSeconds = 1.0e7f;

// A remaining cooldown fraction the gate can trust: NaN and −∞ count as ready, +∞ as just used.
float Fraction(float value) {
    // NaN has to be caught before the clamp: comparisons with it are false, so std::clamp would
    // hand it back, and it would then fail the ready test in Refresh.
    if (std::isnan(value)) return 0;
    return std::clamp(value, 0.0f, 1.0f);
}

// Null elements are ignored, and the comparison skips calls that would change nothing, so callers
// can state the wanted visibility on every refresh.
void SetActive(UiElement* element, bool active) {
    if (element && element->ActiveSelf() != active) element->SetActive(active);
}

// A missing button yields null, which SetActive accepts.
UiElement* OwnerOf(const HudPointerButton* button) {
    return button ? button->Element() : nullptr;
}

} // namespace

// --- Texts ---------------------------------------------------------------------------------

bool MobileHud::SetLabel(UiText* label, std::string_view value) {
    // The result is true only when the text was really replaced; Show relies on that to ask for a
    // warm-up. A missing label counts as unchanged.
    if (!label) return false;
    // One buffer for every label: the displayed form of an already-seen text is copied, not rebuilt.
    static std::string displayed = [] {
        // Runs once, on the first call that gets past the null check. The buffer is then shared by
        // all MobileHud objects, so calls must not overlap on different threads.
        std::string s;
        s.reserve(256);
        return s;
    }();
    ArabicUiText::Display(value, displayed);
    // The converted form is compared, since that is what SetText received last time. Comparing the
    // raw value would report a change for any text that Display alters.
    if (label->Text() == displayed) return false;
    label->SetText(displayed);
    return true;
}

// Raises the flag but never lowers it, so an unchanged label cannot cancel a warm-up that an
// earlier one asked for.
void MobileHud::Show(UiText* label, std::string_view value) {
    if (SetLabel(label, value)) textWarmupNeeded = true;
}

// Bypasses ArabicUiText::Display and compares the characters as they are, so it is meant for
// scores and clocks. Give it text that needs conversion and the raw form would reach the label.
void MobileHud::ShowDigits(UiText* label, std::string_view value) {
    if (!label || label->Text() == value) return;
    digits.assign(value);
    label->SetText(digits);
    textWarmupNeeded = true;
}

// Lights the first count pips: 4 lights indices 0 to 3 and dims 4 and 5. A count of zero or less
// dims them all, one above six lights them all, and missing images are skipped.
void MobileHud::SetPips(const std::array<UiImage*, 6>& pips, int count) {
    for (int i = 0; i < static_cast<int>(pips.size()); ++i)
        if (pips[i]) pips[i]->Colour = i < count ? PipOn : PipOff;
}

// Rounds up, so 0.1 reads 1 and 59.2 reads 60; the display reaches 0 when no time is left, not
// during the last second.
int MobileHud::WholeSeconds(float seconds) {
    // A NaN, an infinite or a negative time reads 0; NaN must never reach the integer conversion.
    if (!std::isfinite(seconds) || seconds < 0) return 0;
    return static_cast<int>(std::ceil(std::min(seconds, LongestShownSeconds)));
}

// The longest 32-bit value, -2147483648, takes 11 characters, so the conversion cannot run out of
// room and its error code needs no check. std::to_chars writes no terminator, which is why the
// append is bounded by result.ptr.
void MobileHud::AppendInt(std::string& out, int value) {
    char buffer[16];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr);
}

// Splits the rounded-up seconds: 75.2 becomes 76 and reads 01:16. Minutes are padded to two digits
// but not cut, so 6000 seconds reads 100:00.
void MobileHud::AppendClock(std::string& out, float seconds) {
    const int s = WholeSeconds(seconds);
    const int minutes = s / 60;
    const int rest = s % 60;
    if (minutes < 10) out.push_back('0');
    AppendInt(out, minutes);
    out.push_back(':');
    // WholeSeconds never returns a negative number, so rest is 0 to 59 and both digits stay within
    // '0' to '9'.
    out.push_back(static_cast<char>('0' + rest / 10));
    out.push_back(static_cast<char>('0' + rest % 10));
}

std::string MobileHud::Clock(float seconds) {
    std::string out;
    AppendClock(out, seconds);
    return out;
}

// The views point at string literals and stay valid for the whole run. Any side other than Blue
// reads CORAL.
std::string_view MobileHud::TeamName(TeamSide team) {
    return team == TeamSide::Blue ? "BLUE" : "CORAL";
}

// --- Refresh -------------------------------------------------------------------------------

void MobileHud::Refresh(int blueScore, int coralScore, int blueAlive, int coralAlive, bool noBlocking, bool hasBall,
                        std::string_view message, float setSeconds, float catchCooldown, float dodgeCooldown,
                        int selectedNumber, int targetNumber, bool isPaused) {
    FrameValues v;
    v.BlueScore = blueScore;
    v.CoralScore = coralScore;
    v.BlueAlive = blueAlive;
    v.CoralAlive = coralAlive;
    v.NoBlocking = noBlocking;
    v.HasBall = hasBall;
    v.Message = message;
    v.SetSeconds = setSeconds;
    v.CatchCooldown = catchCooldown;
    v.DodgeCooldown = dodgeCooldown;
    v.SelectedNumber = selectedNumber;
    v.TargetNumber = targetNumber;
    v.Paused = isPaused;
    Refresh(v);
}

// The order matters: readiness and pause are stored before ApplyControlGate reads them, and the
// message step runs before the pause step, which then has the last word on the message's
// visibility.
void MobileHud::Refresh(const FrameValues& v) {
    // 1. Scores, written as digits.
    if (v.BlueScore != lastBlueScore) {
        compose.clear();
        AppendInt(compose, v.BlueScore);
        ShowDigits(blueScoreText, compose);
        lastBlueScore = v.BlueScore;
        textWarmupNeeded = true;
    }
    if (v.CoralScore != lastCoralScore) {
        compose.clear();
        AppendInt(compose, v.CoralScore);
        ShowDigits(coralScoreText, compose);
        lastCoralScore = v.CoralScore;
        textWarmupNeeded = true;
    }

    // 2. Pips.
    if (v.BlueAlive != lastBlueAlive) {
        SetPips(bluePips, v.BlueAlive);
        lastBlueAlive = v.BlueAlive;
    }
    if (v.CoralAlive != lastCoralAlive) {
        SetPips(coralPips, v.CoralAlive);
        lastCoralAlive = v.CoralAlive;
    }

    // 3. Timer.
    const int s = WholeSeconds(v.SetSeconds);
    // Compares whole seconds, so the text is rebuilt when the shown number changes: 12.9 and 12.1
    // both read 13 and cause one write.
    if (s != lastSecond) {
        compose.clear();
        AppendClock(compose, v.SetSeconds);
        ShowDigits(timerText, compose);
        lastSecond = s;
        textWarmupNeeded = true;
    }
    // Set on every refresh, because NoBlocking can change within a second. Gold wins over the
    // warning, and since seconds are rounded up the warning starts at 9.0: 9.5 still counts as 10.
    if (timerText) timerText->Colour = v.NoBlocking ? Gold : (s < 10 ? TimerWarning : White);

    // 4. Message: repeating the same one does not restart its time.
    if (v.Message != previousMessage) {
        // Stored first because RefreshMessageDisplay reads previousMessage and the deadline. An
        // empty message gets a deadline of 0, which leaves no time to show and so an alpha of 0.
        previousMessage.assign(v.Message);
        messageUntil = previousMessage.empty() ? 0.0 : RealtimeNow() + MessageSeconds;
        RefreshMessageDisplay();
    }

    // 5. Switching athletes drops every touch in progress.
    if (previousSelectedNumber != -1 && v.SelectedNumber != previousSelectedNumber) ResetInput();
    // A previous value of -1 does not count as a switch: going from -1 to 7 keeps the touches,
    // going from 7 to 4 drops them.
    previousSelectedNumber = v.SelectedNumber;

    // 6. Readiness.
    readyThrow = v.HasBall;
    latestCatchCooldown = Fraction(v.CatchCooldown);
    latestDodgeCooldown = Fraction(v.DodgeCooldown);
    // The same threshold is used in ActionControl::SetState, so the catch button becomes ready at
    // the moment its cooldown disc empties. Change one test without the other and the two would
    // disagree.
    readyCatch = latestCatchCooldown <= CooldownReadyFraction;
    readyDodge = latestDodgeCooldown <= CooldownReadyFraction;

    // 7. Pause.
    if (v.Paused != paused) {
        paused = v.Paused;
        ResetInput();
        CloseQuestion(); // a card that closes and opens again asks nothing
        SetActive(pauseOverlay, paused);
        // The message step above may have run with the old pause state and made the text visible,
        // so it is hidden here. Pausing does not move messageUntil; after resuming,
        // RefreshMessageAlpha works from the same deadline.
        if (paused && messageGroup) messageGroup->Alpha = 0;
        if (paused) SetActive(threatPanel, false);
    }

    // 8.
    ApplyControlGate();
}

// Reads 0 while the HUD has no element or no canvas. Message deadlines and the fade both use this
// clock, so they must keep sharing it.
double MobileHud::RealtimeNow() const {
    const UiCanvas* canvas = Element() ? Element()->Canvas() : nullptr;
    return canvas ? canvas->Realtime() : 0.0;
}

// Works from the stored previousMessage, so RefreshSession can call it when the tutorial flag
// changes: the wording is judged again but the deadline stays.
void MobileHud::RefreshMessageDisplay() {
    if (tutorialVisible) {
        messageSuppressed = false;
        Show(messageText, previousMessage);
    } else {
        // Instructions are for the tutorial; a match shows only what happened.
        messageSuppressed = ArabicUiText::IsInstructionalMessage(previousMessage);
        Show(messageText, messageSuppressed ? std::string_view() : std::string_view(previousMessage));
    }
    RefreshMessageAlpha();
}

// The blocking conditions come first and win over any time left. Otherwise alpha is 1 until
// MessageFadeSeconds remain, then falls in a line: half of that time left gives 0.5, a passed
// deadline gives 0.
void MobileHud::RefreshMessageAlpha() {
    if (!messageGroup) return;
    if (sessionBlocked || paused || messageSuppressed ||
        (matchContextEnabled && previousPhase != MatchPhase::Playing)) {
        messageGroup->Alpha = 0;
        return;
    }
    const double left = messageUntil - RealtimeNow();
    messageGroup->Alpha = static_cast<float>(std::clamp(left / MessageFadeSeconds, 0.0, 1.0));
}

// --- Match ---------------------------------------------------------------------------------

void MobileHud::RefreshMatch(const MatchRules* rules, bool heldInactive) {
    // Null rules leave everything as the last call set it, including the stored pointer and phase.
    if (!rules) return;
    const MatchPhase phase = rules->Phase();

    // 1. A new rules object or a phase change drops every touch; entering Ready restarts the countdown.
    if (rules != matchRules || phase != previousPhase) {
        // A new rules object that is also in Ready restarts the countdown too, even though the
        // phase did not change.
        if (phase == MatchPhase::Ready) readyVisualSeconds = ReadyCountdownSeconds;
        ResetInput();
    }

    // 2.
    matchRules = rules;
    // These fields are set before the refreshers below, which read them. The rules pointer is kept
    // without ownership and used again by RefreshSession and RefreshFlowCard, so the object has to
    // stay alive between calls.
    inactiveHeld = heldInactive;
    previousPhase = phase;
    matchContextEnabled = true;

    // 3.
    const bool allowed = phase == MatchPhase::Playing && !rules->BallResetPending();
    // Catches what the phase test above cannot: a ball reset that starts or ends within Playing
    // also drops the touches.
    if (allowed != matchControlsAllowed) ResetInput();
    matchControlsAllowed = allowed;
    // A warning left from play must not linger over a break until the game next reports the threat.
    if (!allowed) SetActive(threatPanel, false);
    // The phase governs the message too: a change shows at once, not a frame later.
    RefreshMessageAlpha();

    // 4.-7.
    RefreshContextLine();
    RefreshStatusBar();
    RefreshFlowCard();
    RefreshTimeoutButton();

    // 8.
    ApplyControlGate();
}

void MobileHud::RefreshContextLine() {
    // Needs a stored rules object; RefreshMatch guarantees it by returning early on null.
    const MatchRules& rules = *matchRules;
    const MatchPhase phase = rules.Phase();
    const bool noBlockingPlay = phase == MatchPhase::Playing && rules.NoBlocking();
    int set = rules.SetNumber();
    // Before a set starts the line names the coming one: SetNumber() of 2 in BetweenSets shows 3.
    // The lower bound turns a 0 in any other phase into 1.
    if (phase == MatchPhase::Ready || phase == MatchPhase::BetweenSets) set += 1;
    set = std::max(set, 1);

    compose.clear();
    if (rules.IsTieBreak()) {
        compose.append("جولة فاصلة");
    } else {
        compose.append("الشوط ");
        AppendInt(compose, rules.HalfNumber());
    }
    compose.append("  ·  الجولة ");
    AppendInt(compose, set);
    compose.append(" · ");
    // No-blocking play replaces the clock with a notice. Between sets the full length of a set is
    // shown instead of the time remaining.
    if (noBlockingPlay)
        compose.append("منع الصد");
    else
        AppendClock(compose,
                    phase == MatchPhase::BetweenSets ? MatchRules::SetDurationSeconds : rules.SetSecondsRemaining());
    Show(matchContextText, compose);
    if (matchContextText) matchContextText->Colour = noBlockingPlay ? Gold : ContextColour;
}

// The first matching branch wins, so the order is the priority. The inactive-ball, lull and
// opening-rush lines need the tutorial; in a plain match those cases fall through to the burden,
// if there is one. Outside Playing the text stays empty.
void MobileHud::RefreshStatusBar() {
    const MatchRules& rules = *matchRules;
    compose.clear();
    glm::vec4 colour = StatusColour;
    if (rules.Phase() == MatchPhase::Playing) {
        const OptionalTeam burden = rules.BurdenTeam();
        if (rules.BallResetPending()) {
            compose.append(tutorialVisible ? "إعادة الكرات · عُد لخط النهاية" : "إعادة الكرات");
        } else if (inactiveHeld && tutorialVisible) {
            compose.append("كرة غير مفعّلة · ارجع خلف خط التفعيل");
            colour = Gold;
        } else if (rules.AwaitingLull() && tutorialVisible) {
            compose.append("أكمل الكرات الحية");
        } else if (burden) {
            const bool blue = *burden == TeamSide::Blue;
            if (tutorialVisible)
                compose.append(blue ? "على الأزرق الرمي" : "على المرجاني الرمي");
            else
                compose.append(blue ? "عبء الأزرق" : "عبء المرجاني");
            compose.append(" · ");
            AppendInt(compose, WholeSeconds(rules.BurdenSecondsRemaining()));
            compose.append(" ث");
            // Agrees with the rounded-up number beside it: 5.0 shows 5 in Gold, while 5.3 shows 6
            // in the team's colour.
            colour = rules.BurdenSecondsRemaining() <= 5 ? Gold : (blue ? BlueBurdenColour : CoralBurdenColour);
        } else if (rules.OpeningRush() && tutorialVisible) {
            compose.append("اندفاع البداية · فعّل الكرات خلف خطك");
        }
    }
    Show(matchStatusText, compose);
    if (matchStatusText) matchStatusText->Colour = colour;
    // compose still holds the status text here, so nothing may rewrite it between building the
    // text and this test; an empty one hides the bar.
    SetActive(matchStatus, !compose.empty());
}

// Asks about Blue's timeout alone. While one is available but the phase or a pending ball reset
// rules it out, the caption says unavailable; once it is not available, it says used.
void MobileHud::RefreshTimeoutButton() {
    const MatchRules& rules = *matchRules;
    const bool playing = rules.Phase() == MatchPhase::Playing;
    SetActive(OwnerOf(timeoutControl), playing);
    const bool available = rules.TimeoutAvailable(TeamSide::Blue);
    const bool interactable = playing && available && !rules.BallResetPending();
    if (timeoutControl) timeoutControl->SetInteractable(interactable);
    if (interactable) {
        Show(timeoutText, "TEAM TIMEOUT  ·  1:00");
        if (timeoutText) timeoutText->Colour = White;
    } else {
        Show(timeoutText, available ? "TIMEOUT UNAVAILABLE" : "TIMEOUT USED THIS HALF");
        if (timeoutText) timeoutText->Colour = UnavailableCaption;
    }
}

// --- Control gate --------------------------------------------------------------------------

void MobileHud::ApplyControlGate() {
    // Derives everything from stored fields and keeps no state of its own, so it can be repeated
    // freely. Call it after changing any flag it reads, as Refresh, RefreshMatch and
    // RefreshSession do.
    const bool enabled = !sessionBlocked && !paused && MatchControlsGate();

    // 1. Swipe surface.
    if (swipeInput) {
        swipeInput->SetInteractable(enabled);
        // Holding an inactive ball blocks the throw but not the dodge, and counts only once a
        // match has been reported through RefreshMatch.
        swipeInput->ThrowAllowed = enabled && readyThrow && !(matchContextEnabled && inactiveHeld);
        swipeInput->DodgeAllowed = enabled && readyDodge;
    }

    // 2. Catch button.
    catchControl.SetState(enabled && readyCatch, latestCatchCooldown, true);

    // 3. Tutorial hints.
    const bool hints = tutorialVisible && !sessionBlocked;
    // Hints follow the tutorial and the blocking screens, not enabled, so they stay up during a
    // pause or a ball reset.
    SetActive(gestureHint, hints);
    SetActive(dodgeReadiness, hints);
    if (hints) {
        Show(gestureHintText, matchContextEnabled && inactiveHeld ? "ارجع خلف خط التفعيل\nثم اسحب لأعلى للرمي"
                                                                  : "اسحب لأعلى للرمي\nاسحب جانبًا للمراوغة");
        Show(dodgeStatusText, readyDodge ? "المراوغة جاهزة" : "انتظر استعادة المراوغة");
        if (dodgeStatusText) dodgeStatusText->Colour = readyDodge ? DodgeReadyColour : DodgeWaitColour;
    }

    // 4.-6. Switch, pause and stick. While paused only the pause card's Resume unpauses.
    if (switchControl) switchControl->SetInteractable(enabled);
    // Does not depend on enabled: the game can still be paused while the match keeps the other
    // controls off.
    if (pauseControl) pauseControl->SetInteractable(!paused && !sessionBlocked);
    if (joystick) joystick->SetInteractable(enabled);

    // 7. The bottom strip dims while it does not work.
    if (controlsGroup) controlsGroup->Alpha = enabled ? 1.0f : 0.42f;

    // 8. Continue, in the breaks only.
    if (continueControl) {
        // IsBreak in MobileHudScreens.cpp lists the same four phases and decides whether the
        // button is shown, while this decides whether it reacts. A new break phase has to be added
        // in both.
        bool breakPhase = false;
        switch (previousPhase) {
        case MatchPhase::BetweenSets:
        case MatchPhase::Halftime:
        case MatchPhase::Timeout:
        case MatchPhase::Complete:
            breakPhase = true;
            break;
        default:
            break;
        }
        continueControl->SetInteractable(!sessionBlocked && !paused && matchContextEnabled && breakPhase);
    }
}

void MobileHud::ActionControl::SetState(bool interactable, float cooldown, bool available) const {
    if (Button) Button->SetInteractable(interactable);
    // At or below the ready threshold (and for a NaN) both fills are empty: no sliver of a disc is left.
    const bool running = cooldown > CooldownReadyFraction;
    const float c = running ? std::min(cooldown, 1.0f) : 0.0f;
    if (Cooldown) Cooldown->FillAmount = c;
    if (Progress) Progress->FillAmount = running ? 1.0f - c : 0.0f;
    if (Group) Group->Alpha = available ? 1.0f : 0.62f;
}

void MobileHud::SetFeedbackPreferences(bool sound, bool haptics) {
    Show(soundPreferenceText, sound ? "SOUND ON" : "SOUND OFF");
    if (soundPreferenceText) soundPreferenceText->Colour = sound ? White : PreferenceOff;
    Show(hapticsPreferenceText, haptics ? "HAPTICS ON" : "HAPTICS OFF");
    if (hapticsPreferenceText) hapticsPreferenceText->Colour = haptics ? White : PreferenceOff;
}

// --- Frame hook ----------------------------------------------------------------------------

void MobileHud::Update(float unscaledDeltaSeconds) {
    if (!messageGroup) return;
    // The countdown stands still while paused or behind a menu, and it is redrawn here because its
    // digit changes without any new report from the rules.
    if (!sessionBlocked && matchContextEnabled && previousPhase == MatchPhase::Ready && !paused) {
        // A non-finite or negative delta counts as no time: an infinite one would end the
        // countdown at once, a negative one would lengthen it.
        const float dt = std::isfinite(unscaledDeltaSeconds) ? std::max(unscaledDeltaSeconds, 0.0f) : 0.0f;
        readyVisualSeconds = std::max(0.0f, readyVisualSeconds - dt);
        ShowReadyCountdown();
    }
    // The fade depends on time alone, so it has to be recomputed each frame even when no new
    // message arrives.
    RefreshMessageAlpha();
}

} // namespace Dodgeball
