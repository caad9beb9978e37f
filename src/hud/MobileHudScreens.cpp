// The HUD's screens between the moments of play: the match-flow card and its ready countdown, the menu,
// results and tutorial screens, and the warning that follows the next ball threatening the player.
#include "hud/MobileHud.h"

#include "hud/ArabicUiText.h"
#include "hud/HudPointerButton.h"
#include "platform/ui/UiCanvas.h"
#include "platform/ui/UiElement.h"
#include "rules/MatchRules.h"

#include <algorithm>
#include <cmath>

namespace Dodgeball {

namespace {

// Decides which overlay is up outside live play and fills in its texts. RefreshSession stores the
// menu, tutorial and results flags, switches the panels to match, then brings the flow card, the
// match texts and the control gate into line. RefreshFlowCard chooses its texts by the phase of
// the rules object that RefreshMatch stored, and does nothing until there is one. A blocking
// screen, meaning menu or results, wins over the flow card, the pause card, the message and the
// ball warning. The texts share the compose buffer with the other refreshers.
constexpr glm::vec4 White{1, 1, 1, 1};
constexpr glm::vec4 UnselectedFace{0.14f, 0.21f, 0.34f, 1};
constexpr glm::vec4 UnselectedCaption{0.7f, 0.8f, 0.94f, 1};
// Limits for the warning's horizontal anchor, as fractions: a ball at 0.05 puts it at 0.18, one at
// 0.95 at 0.82.
constexpr float ThreatMinX = 0.18f;
constexpr float ThreatMaxX = 0.82f;
// The caption keeps its width for any time the game reports.
constexpr float ThreatLongestSeconds = 99.9f;

void SetActive(UiElement* element, bool active) {
    if (element && element->ActiveSelf() != active) element->SetActive(active);
}

// Phases in which the flow card carries the Continue button. Ready is not among them, so its card
// appears without one.
bool IsBreak(MatchPhase phase) {
    return phase == MatchPhase::BetweenSets || phase == MatchPhase::Halftime || phase == MatchPhase::Timeout ||
           phase == MatchPhase::Complete;
}

} // namespace

// --- Results texts the game hands over -----------------------------------------------------

std::string_view MobileHud::ResultTitle(OptionalTeam matchWinner) {
    if (!matchWinner) return {}; // a match without a winner names nobody: the card shows its fallback
    return *matchWinner == TeamSide::Blue ? "فاز الفريق الأزرق" : "فاز الفريق المرجاني";
}

void MobileHud::FormatResultStats(std::string& out, int blueScore, int coralScore, int throws, int catches, int dodges,
                                  int passes) {
    // Clearing first lets the caller reuse one string. The six counts are plain ints, so a swapped
    // pair of arguments would compile and show up under the wrong labels.
    out.clear();
    out.append("الأزرق: ");
    AppendInt(out, blueScore);
    out.append(" · المرجاني: ");
    AppendInt(out, coralScore);
    out.append("\nرميات المباراة ");
    AppendInt(out, throws);
    out.append(" · المسكات ");
    AppendInt(out, catches);
    out.append("\nالمراوغات ");
    AppendInt(out, dodges);
    out.append(" · التمريرات ");
    AppendInt(out, passes);
}

void MobileHud::AppendMatchLength(std::string& out, bool shortMatch) {
    // Adds to the text instead of replacing it, with a line break only when something is already
    // there. Call it after FormatResultStats, which clears the string.
    if (!out.empty()) out.push_back('\n');
    out.append(ArabicUiText::Translate(shortMatch ? "SHORT MATCH · TWO 5-MINUTE HALVES"
                                                  : "REGULATION MATCH · TWO 20-MINUTE HALVES"));
}

// Index 0 or 1 is highlighted; any other value leaves both buttons unselected.
void MobileHud::ShowMatchLength(int length) {
    for (int i = 0; i < 2; ++i) {
        const bool selected = i == length;
        if (lengthFaces[i]) lengthFaces[i]->Colour = selected ? ButtonBlue : UnselectedFace;
        if (lengthLabels[i]) lengthLabels[i]->Colour = selected ? White : UnselectedCaption;
    }
}

// --- Session screens -----------------------------------------------------------------------

void MobileHud::RefreshSession(bool menu, bool tutorial, bool results, int difficulty, int tutorialStep,
                               std::string_view resultTitle, std::string_view stats) {
    const bool blocked = menu || results;
    // Both changes are measured before the fields are overwritten below; afterwards the comparison
    // would find no difference.
    const bool tutorialChanged = tutorial != tutorialVisible;
    const bool blockedChanged = blocked != sessionBlocked;

    // 1.
    if (tutorialChanged || blockedChanged || results != sessionResults) textWarmupNeeded = true;
    // 2. Leaving a menu while the rules wait for the whistle restarts the countdown from 3.
    if (!blocked && sessionBlocked && matchContextEnabled && previousPhase == MatchPhase::Ready)
        readyVisualSeconds = ReadyCountdownSeconds;
    // 3. Entering or leaving a blocking screen or the tutorial drops every touch.
    if (tutorialChanged || blockedChanged) ResetInput();
    // 4.
    sessionBlocked = blocked;
    // The flags are stored before RefreshMessageDisplay, which chooses the wording by
    // tutorialVisible and the alpha by sessionBlocked.
    tutorialVisible = tutorial;
    sessionResults = results;
    RefreshMessageDisplay();

    // 5. Visibility.
    SetActive(sessionOverlay, blocked);
    SetActive(tutorialPanel, tutorial && !blocked);
    // Results win when both flags are set: the menu's buttons and panels stay hidden and the
    // result actions show.
    SetActive(menuActions, menu && !results);
    SetActive(difficultyPanel, menu && !results);
    SetActive(lengthPanel, menu && !results);
    SetActive(keyboardHelpElement, keyboardHelpWanted && menu && !results);
    SetActive(resultActions, results);
    SetActive(resultStatsElement, results);

    // 6. Title, subtitle, statistics.
    if (results) {
        // ResultTitle returns an empty view for a match without a winner, and this is where the
        // fallback heading replaces it.
        Show(sessionTitle, resultTitle.empty() ? std::string_view("انتهت المباراة") : resultTitle);
        Show(sessionSubtitle, "النتيجة النهائية");
        Show(resultStats, stats);
    } else {
        // Also runs during play, when the overlay is hidden. Show leaves a label alone if its text
        // is the same, so the repetition writes nothing new.
        Show(sessionTitle, "دودج بول");
        Show(sessionSubtitle, "واجه فريق الخصم في مباراة 6 ضد 6\nاختر الصعوبة وابدأ اللعب");
    }

    // 7. Difficulty buttons.
    for (int i = 0; i < 3; ++i) {
        // A difficulty outside 0 to 2 matches no button, so none is highlighted.
        const bool selected = i == difficulty;
        if (difficultyFaces[i]) difficultyFaces[i]->Colour = selected ? ButtonBlue : UnselectedFace;
        if (difficultyLabels[i]) difficultyLabels[i]->Colour = selected ? White : UnselectedCaption;
    }

    // 8. Tutorial panel.
    if (tutorial && !blocked) {
        // Keeps the index within the five steps used: -1 reads step 0 and 7 reads step 4.
        const int k = std::clamp(tutorialStep, 0, 4);
        Show(tutorialTitle, TutorialTitles[k]);
        Show(tutorialBody, TutorialDetails[k]);
        // Tests the unclamped step, so step 4 and anything above it offers to start the match,
        // while 3 still offers to skip.
        Show(tutorialSkipText, tutorialStep > 3 ? "ابدأ المباراة" : "تخطي الخطوة");
    }

    // 9.
    if (blocked) {
        // Hides the overlays directly, since the flow card is not refreshed in this branch and
        // would otherwise stay up behind the menu until the next match refresh.
        SetActive(pauseOverlay, false);
        SetActive(flowOverlay, false);
        SetActive(threatPanel, false);
        if (messageGroup) messageGroup->Alpha = 0;
    } else if (matchContextEnabled) {
        RefreshFlowCard();
    }

    // 10. The status texts depend on the tutorial.
    if (tutorialChanged && matchContextEnabled) RefreshMatch(matchRules, inactiveHeld);

    // 11.
    ApplyControlGate();
}

// --- Match-flow card -----------------------------------------------------------------------

void MobileHud::ShowReadyCountdown() {
    // Rounds up, so 2.4 shows 3 and 0.6 shows 1. Zero and NaN fail the test for 2 or more and show
    // 1 too, and larger values stop at 9.
    const float c = std::ceil(readyVisualSeconds);
    // 3, 2, 1 and then 1 until the whistle: the countdown is only a picture of the wait.
    const int shown = (!(c >= 2) || std::isinf(c)) ? 1 : static_cast<int>(std::min(c, 9.0f));
    // The value is 1 to 9, so one character and the terminator are enough.
    const char text[2] = {static_cast<char>('0' + shown), 0};
    Show(flowClock, text);
}

void MobileHud::RefreshFlowCard() {
    // May be asked for before any match has been reported.
    if (!matchRules) return;
    const MatchRules& rules = *matchRules;
    const MatchPhase phase = rules.Phase();

    // 1.
    if (flowClock) flowClock->Colour = phase == MatchPhase::Ready ? Gold : White;
    SetActive(flowHintElement, tutorialVisible);
    // In Ready the body has a text in the tutorial alone, so otherwise its element is hidden.
    SetActive(flowBodyElement, phase != MatchPhase::Ready || tutorialVisible);

    // 2.
    SetActive(flowOverlay, phase != MatchPhase::Playing && !paused && !sessionBlocked);
    // Visibility follows the phase; whether the button reacts is settled in ApplyControlGate. A
    // missing control passes null, which SetActive ignores.
    SetActive(continueControl ? continueControl->Element() : nullptr, IsBreak(phase));

    // 3. Texts by phase.
    switch (phase) {
    case MatchPhase::Ready:
        Show(flowTitle, "GET READY");
        Show(flowBody, tutorialVisible ? "Stay behind your baseline.\nThe opening rush starts on the whistle." : "");
        // Draws the digit at once, without waiting for the next Update.
        ShowReadyCountdown();
        Show(flowHint, "STARTING ON THE WHISTLE");
        break;
    // The card is hidden during play, so its old texts can stay until the next phase writes new
    // ones.
    case MatchPhase::Playing:
        break;
    case MatchPhase::BetweenSets: {
        compose.clear();
        if (const OptionalTeam winner = rules.LastSetWinner()) {
            compose.append(TeamName(*winner));
            compose.append(" WINS THE SET");
        } else {
            compose.append("NEXT SET");
        }
        Show(flowTitle, compose);
        // compose can be reused right after Show, because SetLabel has already converted the text
        // into its own buffer.
        compose.clear();
        compose.append("الأزرق: ");
        AppendInt(compose, rules.Score(TeamSide::Blue));
        compose.append(" · المرجاني: ");
        AppendInt(compose, rules.Score(TeamSide::Coral));
        if (tutorialVisible) compose.append("\nعُد إلى خط النهاية");
        Show(flowBody, compose);
        compose.clear();
        AppendClock(compose, rules.InterSetSecondsRemaining());
        Show(flowClock, compose);
        Show(flowHint, rules.IsTieBreak() ? "TIEBREAK SET" : "NEXT SET STARTS WITHIN 30 SECONDS");
        Show(continueText, "START NEXT SET");
        break;
    }
    case MatchPhase::Halftime:
        Show(flowTitle, "HALFTIME");
        Show(flowBody,
             tutorialVisible ? "Switch ends.\nThe second half begins with a fresh set." : "انتهى الشوط الأول");
        compose.clear();
        AppendClock(compose, rules.BreakSecondsRemaining());
        Show(flowClock, compose);
        // Any half shorter than the standard duration gets the 5-minute caption; one equal to it
        // or longer gets the 20-minute one.
        Show(flowHint, rules.MatchTiming().HalfSeconds < MatchRules::HalfDurationSeconds ? "H2  ·  5-MINUTE HALF"
                                                                                         : "H2  ·  20-MINUTE HALF");
        Show(continueText, "START SECOND HALF");
        break;
    case MatchPhase::Timeout:
        Show(flowTitle, "TEAM TIMEOUT");
        Show(flowBody, tutorialVisible ? "Take a breather.\nPlay resumes from your baseline." : "توقف اللعب");
        compose.clear();
        AppendClock(compose, rules.BreakSecondsRemaining());
        Show(flowClock, compose);
        Show(flowHint, "ONE TIMEOUT PER TEAM EACH HALF");
        Show(continueText, "RESUME PLAY");
        break;
    case MatchPhase::Complete: {
        compose.clear();
        if (const OptionalTeam winner = rules.MatchWinner()) {
            compose.append(TeamName(*winner));
            compose.append(" WINS");
        } else {
            compose.append("MATCH COMPLETE");
        }
        Show(flowTitle, compose);
        Show(flowBody, "FULL TIME");
        compose.clear();
        // The clock's place carries the final score here, Blue first, in the order the hint below
        // names.
        AppendInt(compose, rules.Score(TeamSide::Blue));
        compose.append(" : ");
        AppendInt(compose, rules.Score(TeamSide::Coral));
        Show(flowClock, compose);
        Show(flowHint, "FINAL SCORE  ·  BLUE / CORAL");
        Show(continueText, "PLAY AGAIN");
        break;
    }
    }
}

// --- Incoming-ball warning -----------------------------------------------------------------

void MobileHud::RefreshThreat(float normalizedX, float seconds, bool visible) {
    // The warning needs a visible threat and working match controls; when it is hidden, position,
    // text and colour keep their last values.
    const bool shown = visible && !sessionBlocked && !paused && MatchControlsGate();
    SetActive(threatPanel, shown);
    if (!shown || !threatPanel) return;

    // Slides along the top of the safe area above the ball; a position the game cannot place stays central.
    const float x = std::isnan(normalizedX) ? 0.5f : std::clamp(normalizedX, ThreatMinX, ThreatMaxX);
    // Both anchors get the same point, so the panel moves without stretching; the 1 holds it at
    // the top edge.
    threatPanel->AnchorMin = {x, 1};
    threatPanel->AnchorMax = {x, 1};

    // An unknown or negative time reads 0.0, and the upper limit also keeps the integer conversion
    // below in range.
    const float s = std::isnan(seconds) ? 0.0f : std::clamp(seconds, 0.0f, ThreatLongestSeconds);
    // Rounds to whole tenths before splitting, so the carry comes out right: 1.26 gives 13 and
    // reads 1.3, while 9.96 gives 100 and reads 10.0.
    const int tenths = static_cast<int>(std::floor(s * 10 + 0.5f));
    compose.clear();
    compose.append("كرة قادمة · ");
    AppendInt(compose, tenths / 10);
    compose.push_back('.');
    // tenths is never negative, so the remainder is a single digit.
    compose.push_back(static_cast<char>('0' + tenths % 10));
    compose.append(" ث");
    Show(threatText, compose);

    // A red that pulses about 2.5 times a second, never so faint that the caption loses its contrast.
    if (UiImage* panel = threatPanel->Image()) {
        const double t = RealtimeNow();
        // Alpha swings between 0.86 and 0.98. The sine is taken in double, so the pulse stays
        // smooth even when the clock has run for a long time.
        panel->Colour = {0.7f, 0.1f, 0.06f, 0.92f + 0.06f * static_cast<float>(std::sin(16.0 * t))};
    }
}

} // namespace Dodgeball
