/*
 * Drives the HUD through match phases and session screens, then reads back which elements are
 * active and what their labels and colours hold. A typical test puts the shared Rules into a
 * phase, picks a session (match, tutorial or menu), and calls Frame with current values so the HUD
 * takes the new state in before anything is checked. Some checks skip Frame on purpose, because a
 * session change alone must already update the screen. The later tests pass an incoming-ball
 * position and time straight to the HUD and check the warning's placement, caption, pulse and the
 * states that keep it hidden.
 */
#include "HudRefreshFixture.h"
#include "hud/HudJoystick.h"
#include "hud/HudPointerButton.h"

#include <algorithm>
#include <cmath>
#include <glm/vec3.hpp>
#include <limits>

using namespace Dodgeball;

namespace {

constexpr glm::vec4 White{1, 1, 1, 1};

using FlowCard = HudRefreshFixture;

// One row of the phase table: how to reach the phase, which session to show it in, and the exact
// texts expected. A null text means the element must be inactive, which is a different expectation
// from an empty string.
struct FlowCase {
    const char* Name;
    // A plain function pointer, so a row can name a HudMatchStates function directly or use a
    // lambda, but only a lambda without captures converts to it.
    void (*Drive)(MatchRules&);
    bool Tutorial;
    const char* Title;
    const char* Details; // nullptr: the details label is hidden
    const char* Countdown;
    const char* Hint;     // nullptr: the hint label is hidden
    const char* Continue; // nullptr: the continue button is hidden
};

TEST_F(FlowCard, TextsForEveryPhase) {
    const FlowCase cases[] = {
        {"ready", [](MatchRules& r) { r.ResetMatch(); }, false, "GET READY", nullptr, "3", nullptr, nullptr},
        {"ready, tutorial", [](MatchRules& r) { r.ResetMatch(); }, true, "GET READY",
         "Stay behind your baseline.\nThe opening rush starts on the whistle.", "3", "STARTING ON THE WHISTLE",
         nullptr},
        {"coral won the set", [](MatchRules& r) { HudMatchStates::BetweenSets(r, TeamSide::Coral); }, false,
         "CORAL WINS THE SET", "الأزرق: 0 · المرجاني: 1", "00:30", nullptr, "START NEXT SET"},
        {"blue won the set, tutorial", [](MatchRules& r) { HudMatchStates::BetweenSets(r, TeamSide::Blue); }, true,
         "BLUE WINS THE SET", "الأزرق: 1 · المرجاني: 0\nعُد إلى خط النهاية", "00:30",
         "NEXT SET STARTS WITHIN 30 SECONDS", "START NEXT SET"},
        {"tiebreak announced, tutorial", HudMatchStates::TiebreakAnnounced, true, "NEXT SET",
         "الأزرق: 0 · المرجاني: 0\nعُد إلى خط النهاية", "00:30", "TIEBREAK SET", "START NEXT SET"},
        {"halftime", HudMatchStates::Halftime, false, "HALFTIME", "انتهى الشوط الأول", "05:00", nullptr,
         "START SECOND HALF"},
        {"halftime, tutorial", HudMatchStates::Halftime, true, "HALFTIME",
         "Switch ends.\nThe second half begins with a fresh set.", "05:00", "H2  ·  20-MINUTE HALF",
         "START SECOND HALF"},
        {"timeout", HudMatchStates::Timeout, false, "TEAM TIMEOUT", "توقف اللعب", "01:00", nullptr, "RESUME PLAY"},
        {"timeout, tutorial", HudMatchStates::Timeout, true, "TEAM TIMEOUT",
         "Take a breather.\nPlay resumes from your baseline.", "01:00", "ONE TIMEOUT PER TEAM EACH HALF",
         "RESUME PLAY"},
        {"blue won the match", [](MatchRules& r) { HudMatchStates::CompleteWonBy(r, TeamSide::Blue); }, false,
         "BLUE WINS", "FULL TIME", "1 : 0", nullptr, "PLAY AGAIN"},
        {"coral won the match, tutorial", [](MatchRules& r) { HudMatchStates::CompleteWonBy(r, TeamSide::Coral); },
         true, "CORAL WINS", "FULL TIME", "0 : 1", "FINAL SCORE  ·  BLUE / CORAL", "PLAY AGAIN"},
    };
    // All rows run on the same Rules and the same HUD, so each Drive starts from whatever phase
    // the previous row left behind. This also checks that labels shown by one row, such as a
    // tutorial hint, are hidden again by the next.
    for (const FlowCase& c : cases) {
        SCOPED_TRACE(c.Name);
        c.Drive(Rules);
        if (c.Tutorial)
            TutorialSession();
        else
            MatchSession();
        // The session is chosen before the frame is drawn, since the same phase gives different
        // details and hints in a match and in the tutorial.
        Frame(Values());
        EXPECT_TRUE(Active("Match flow overlay"));
        EXPECT_EQ(Text("Match phase title"), Shown(c.Title));
        EXPECT_EQ(Find("Match phase details").ActiveSelf(), c.Details != nullptr);
        // Text is compared only for a label that should be visible; what a hidden label still
        // holds is left open.
        if (c.Details) {
            EXPECT_EQ(Text("Match phase details"), Shown(c.Details));
        }
        EXPECT_EQ(Text("Match phase countdown"), Shown(c.Countdown));
        // The expected colour comes from the live phase, not from the table: gold while counting
        // down to the whistle, white for the longer breaks and the final score.
        EXPECT_EQ(Colour("Match phase countdown"), Rules.Phase() == MatchPhase::Ready ? MobileHud::Gold : White);
        EXPECT_EQ(Find("Match phase hint").ActiveSelf(), c.Hint != nullptr);
        if (c.Hint) {
            EXPECT_EQ(Text("Match phase hint"), Shown(c.Hint));
        }
        EXPECT_EQ(Find("Continue match").ActiveSelf(), c.Continue != nullptr);
        if (c.Continue) {
            EXPECT_EQ(Find("Continue match").FindDescendant("Caption")->Text()->Text(), Shown(c.Continue));
        }
    }
}

// The phase stays between sets from the second frame on, so each later change in the card's
// visibility comes from the pause flag or the session screen and not from the rules.
TEST_F(FlowCard, HiddenInPlayWhilePausedAndBehindABlockingScreen) {
    HudMatchStates::Playing(Rules);
    MatchSession();
    Frame(Values());
    EXPECT_FALSE(Active("Match flow overlay"));
    HudMatchStates::BetweenSets(Rules, TeamSide::Blue);
    Frame(Values());
    EXPECT_TRUE(Active("Match flow overlay"));
    MobileHud::FrameValues paused = Values();
    paused.Paused = true;
    Frame(paused);
    EXPECT_FALSE(Active("Match flow overlay"));
    EXPECT_TRUE(Active("Pause overlay"));
    // Dropping the pause flag is enough to bring the card back, with no change to the rules in
    // between.
    Frame(Values());
    EXPECT_TRUE(Active("Match flow overlay"));
    Hud->RefreshSession(false, false, true, 1, -1, "فاز الفريق الأزرق", "");
    Frame(Values());
    EXPECT_FALSE(Active("Match flow overlay"));
    EXPECT_TRUE(Active("Session overlay"));
}

// The displayed number and the timer part ways at the end: after three seconds ReadyVisualSeconds
// is 0 while the label still reads 1, so the player never sees a zero before play begins.
TEST_F(FlowCard, ReadyCountdownReads3Then2Then1AndStaysAt1) {
    MatchSession();
    Frame(Values()); // Ready
    EXPECT_EQ(Text("Match phase countdown"), "3");
    Advance(1.0);
    EXPECT_EQ(Text("Match phase countdown"), "2");
    Advance(1.0);
    EXPECT_EQ(Text("Match phase countdown"), "1");
    Advance(1.0);
    EXPECT_EQ(Text("Match phase countdown"), "1");
    Advance(5.0);
    EXPECT_EQ(Text("Match phase countdown"), "1"); // until the rules' whistle
    EXPECT_EQ(Hud->ReadyVisualSeconds(), 0);
    // A bad frame time never moves it.
    Canvas.Update(std::numeric_limits<float>::quiet_NaN());
    Canvas.Update(-1);
    EXPECT_EQ(Hud->ReadyVisualSeconds(), 0);
}

TEST_F(FlowCard, ReadyCountdownHoldsWhilePausedOrBlockedAndRestartsOnLeavingTheMenu) {
    MatchSession();
    Frame(Values());
    Advance(0.5);
    MobileHud::FrameValues paused = Values();
    paused.Paused = true;
    Frame(paused);
    Advance(2.0);
    // Half a second ran before the pause, so 3 - 0.5 = 2.5 remains, and the two paused seconds
    // take nothing off.
    EXPECT_FLOAT_EQ(Hud->ReadyVisualSeconds(), 2.5f);
    // Unpauses first, so that the menu is the one thing holding the countdown during the next two
    // seconds.
    Frame(Values());
    MenuSession();
    Advance(2.0);
    EXPECT_FLOAT_EQ(Hud->ReadyVisualSeconds(), 2.5f);
    // Starting a match from the menu while the rules wait for the whistle restarts the countdown.
    MatchSession();
    EXPECT_FLOAT_EQ(Hud->ReadyVisualSeconds(), 3);
    // So does a return to Ready from play (a new set).
    Advance(1.5);
    // The 1.5 seconds just spent leave the timer at half, so reading 3 below proves a restart and
    // not an untouched timer. Each phase on the way gets its own frame, which lets the HUD see
    // Ready being left before it comes back.
    HudMatchStates::Playing(Rules);
    Frame(Values());
    HudMatchStates::BetweenSets(Rules, TeamSide::Blue);
    Frame(Values());
    // A failed start would leave the rules in the wrong phase and make the checks below
    // meaningless, so the test stops here.
    ASSERT_TRUE(Rules.StartSet());
    Rules.ResetSet(); // back to Ready for the next set
    Frame(Values());
    EXPECT_FLOAT_EQ(Hud->ReadyVisualSeconds(), 3);
    EXPECT_EQ(Text("Match phase countdown"), "3");
}

// --- Session screens -----------------------------------------------------------------------

TEST_F(FlowCard, MainMenu) {
    // The first flag puts up the main menu and the 2 is the selected difficulty, which the loop
    // below expects to find highlighted.
    Hud->RefreshSession(true, false, false, 2, -1, {}, {});
    EXPECT_TRUE(Active("Session overlay"));
    EXPECT_TRUE(Active("Main menu actions"));
    EXPECT_TRUE(Active("Difficulty choices"));
    EXPECT_FALSE(Active("Result actions"));
    EXPECT_FALSE(Active("Results statistics"));
    EXPECT_FALSE(Active("Tutorial lesson"));
    EXPECT_EQ(Text("Session title"), Shown("دودج بول"));
    EXPECT_EQ(Text("Session subtitle"), Shown("واجه فريق الخصم في مباراة 6 ضد 6\nاختر الصعوبة وابدأ اللعب"));
    for (int i = 0; i < 3; ++i) {
        UiElement& button = Find(("Difficulty " + std::to_string(i)).c_str());
        // Buttons are numbered from 0, so selecting 2 highlights the last of the three and leaves
        // 0 and 1 in the dim colours.
        const bool selected = i == 2;
        EXPECT_EQ(button.Find("Face")->Image()->Colour,
                  selected ? MobileHud::ButtonBlue : glm::vec4(0.14f, 0.21f, 0.34f, 1));
        EXPECT_EQ(button.FindDescendant("Caption")->Text()->Colour, selected ? White : glm::vec4(0.7f, 0.8f, 0.94f, 1));
    }
    EXPECT_FALSE(Hud->GameplayInputAllowed());
}

TEST_F(FlowCard, ResultsTitleNamesTheWinnerAndFallsBackWithoutOne) {
    std::string stats;
    MobileHud::FormatResultStats(stats, 3, 2, 14, 4, 6, 9);
    // Six different numbers are used so that swapped arguments would show: blue score, coral
    // score, throws, catches, dodges, passes.
    EXPECT_EQ(stats, "الأزرق: 3 · المرجاني: 2\nرميات المباراة 14 · المسكات 4\nالمراوغات 6 · التمريرات 9");

    EXPECT_EQ(MobileHud::ResultTitle(TeamSide::Blue), "فاز الفريق الأزرق");
    EXPECT_EQ(MobileHud::ResultTitle(TeamSide::Coral), "فاز الفريق المرجاني");
    EXPECT_EQ(MobileHud::ResultTitle(std::nullopt), ""); // names nobody

    HudMatchStates::CompleteWonBy(Rules, TeamSide::Coral);
    Hud->RefreshSession(false, false, true, 1, -1, MobileHud::ResultTitle(Rules.MatchWinner()), stats);
    EXPECT_EQ(Text("Session title"), Shown("فاز الفريق المرجاني"));
    EXPECT_EQ(Text("Session subtitle"), Shown("النتيجة النهائية"));
    EXPECT_EQ(Text("Results statistics"), Shown(stats));
    // Two line breaks mean that the three lines of statistics reach the label unmerged.
    EXPECT_EQ(std::count(Text("Results statistics").begin(), Text("Results statistics").end(), '\n'), 2);
    EXPECT_TRUE(Active("Result actions"));
    EXPECT_TRUE(Active("Results statistics"));
    EXPECT_FALSE(Active("Main menu actions"));
    EXPECT_FALSE(Active("Difficulty choices"));

    Rules.ResetMatch(); // no winner
    // With the match reset there is no winner, so ResultTitle gives an empty string and the HUD
    // puts its own neutral "match over" title in its place. Empty statistics likewise clear the
    // text left by the previous result.
    Hud->RefreshSession(false, false, true, 1, -1, MobileHud::ResultTitle(Rules.MatchWinner()), {});
    EXPECT_EQ(Text("Session title"), Shown("انتهت المباراة"));
    EXPECT_EQ(Text("Results statistics"), "");
}

TEST_F(FlowCard, TutorialPanelStepsAndSkipCaption) {
    // Step is what the session asks for and Shown is the lesson index expected on the panel. The
    // member is separate from the Shown function used in the checks below.
    struct Case {
        int Step, Shown;
        const char* Skip;
    };
    // Steps outside the lessons are clamped: -1 shows lesson 0 and 9 shows lesson 4. The skip
    // button offers to start the match once the last lesson is reached, so 4 and 9 share that
    // caption.
    for (const Case c : {Case{-1, 0, "تخطي الخطوة"}, Case{0, 0, "تخطي الخطوة"}, Case{3, 3, "تخطي الخطوة"},
                         Case{4, 4, "ابدأ المباراة"}, Case{9, 4, "ابدأ المباراة"}}) {
        SCOPED_TRACE(c.Step);
        TutorialSession(c.Step);
        EXPECT_TRUE(Active("Tutorial lesson"));
        EXPECT_EQ(Text("Tutorial title"), Shown(MobileHud::TutorialTitles[c.Shown]));
        EXPECT_EQ(Text("Tutorial instruction"), Shown(MobileHud::TutorialDetails[c.Shown]));
        EXPECT_EQ(Find("Skip lesson").FindDescendant("Caption")->Text()->Text(), Shown(c.Skip));
    }
    MenuSession();
    EXPECT_FALSE(Active("Tutorial lesson"));
}

TEST_F(FlowCard, EnteringTheTutorialRefreshesTheStatusTextsAndDropsTouches) {
    HudMatchStates::Playing(Rules); // opening rush: shown only in the tutorial
    MatchSession();
    Frame(Values());
    EXPECT_FALSE(Find("Match status").ActiveSelf());
    // The touch position is taken from the stick's screen rectangle, so the layout has to be
    // current before it is read.
    Canvas.Layout();
    Canvas.PointerDown(2, Find("Movement stick").ScreenRect().Centre() + glm::vec2(150, 0));
    // Without a held touch here, the final check that the stick has let go would pass for nothing.
    ASSERT_TRUE(Hud->Joystick().HasPointer());
    TutorialSession();
    // No frame is drawn after entering the tutorial, so the status line must have been refreshed
    // by the session change itself.
    EXPECT_TRUE(Find("Match status").ActiveSelf());
    EXPECT_EQ(Text("Match status caption"), Shown("اندفاع البداية · فعّل الكرات خلف خطك"));
    EXPECT_FALSE(Hud->Joystick().HasPointer());
}

// --- Incoming-ball warning -------------------------------------------------------------------

TEST_F(FlowCard, ThreatWarningPlacementCaptionAndPulse) {
    HudMatchStates::Playing(Rules);
    MatchSession();
    Frame(Values());
    UiElement& warning = Find("Incoming ball warning");
    struct Case {
        float X, Seconds, AnchorX;
        const char* Caption;
    };
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The horizontal anchor is kept within 0.18 to 0.82, so 0.05 moves in to 0.18 and 0.95 to
    // 0.82, while 0.3 passes unchanged. Seconds show one decimal and never go negative: 0.96 reads
    // 1.0 and -0.2 reads 0.0. For non-finite input, an infinite position lands on the right limit
    // and NaN in the middle; NaN seconds read 0.0 and infinite seconds 99.9.
    for (const Case c : {Case{0.05f, 3.14f, 0.18f, "كرة قادمة · 3.1 ث"}, Case{0.5f, -0.2f, 0.5f, "كرة قادمة · 0.0 ث"},
                         Case{0.95f, 0.96f, 0.82f, "كرة قادمة · 1.0 ث"}, Case{0.3f, 12.34f, 0.3f, "كرة قادمة · 12.3 ث"},
                         Case{inf, nan, 0.82f, "كرة قادمة · 0.0 ث"}, Case{nan, inf, 0.5f, "كرة قادمة · 99.9 ث"}}) {
        SCOPED_TRACE(c.X);
        Hud->RefreshThreat(c.X, c.Seconds, true);
        EXPECT_TRUE(warning.ActiveSelf());
        EXPECT_EQ(warning.AnchorMin, glm::vec2(c.AnchorX, 1));
        EXPECT_EQ(warning.AnchorMax, glm::vec2(c.AnchorX, 1));
        EXPECT_EQ(warning.AnchoredPosition, glm::vec2(0, -560));
        EXPECT_EQ(Text("Incoming ball caption"), Shown(c.Caption));
    }
    // The opacity depends on Now, so the clock is set by hand. It is 0.92 at 0 and peaks 0.06
    // higher a quarter pulse later, at pi/32 or about 0.098.
    Now = 0;
    Hud->RefreshThreat(0.5f, 1, true);
    EXPECT_FLOAT_EQ(warning.Image()->Colour.a, 0.92f);
    Now = 3.14159265 / 32; // a quarter of the pulse
    Hud->RefreshThreat(0.5f, 1, true);
    EXPECT_NEAR(warning.Image()->Colour.a, 0.98f, 1e-5);
    EXPECT_EQ(glm::vec3(warning.Image()->Colour), glm::vec3(0.7f, 0.1f, 0.06f));
    Hud->RefreshThreat(0.5f, 1, false);
    EXPECT_FALSE(warning.ActiveSelf());
}

TEST_F(FlowCard, ThreatWarningHiddenWhilePausedOnTheMenuAndWithoutMatchControls) {
    HudMatchStates::Playing(Rules);
    MatchSession();
    Frame(Values());
    UiElement& warning = Find("Incoming ball warning");
    Hud->RefreshThreat(0.5f, 1, true);
    // Shows the warning first, so that the hidden checks that follow test a real change.
    ASSERT_TRUE(warning.ActiveSelf());
    MobileHud::FrameValues paused = Values();
    paused.Paused = true;
    Frame(paused);
    EXPECT_FALSE(warning.ActiveSelf()); // pausing hides it at once
    // A new threat arriving during the pause must not bring the warning back.
    Hud->RefreshThreat(0.5f, 1, true);
    EXPECT_FALSE(warning.ActiveSelf());
    Frame(Values());
    MenuSession();
    Hud->RefreshThreat(0.5f, 1, true);
    EXPECT_FALSE(warning.ActiveSelf());
    MatchSession();
    // A pending ball reset also withholds the warning, even though the session is a running match
    // again. Once the reset is consumed and a frame drawn, the same call shows it.
    HudMatchStates::ResetPendingAfterTimeout(Rules);
    Frame(Values());
    Hud->RefreshThreat(0.5f, 1, true);
    EXPECT_FALSE(warning.ActiveSelf());
    Rules.ConsumeBallReset();
    Frame(Values());
    Hud->RefreshThreat(0.5f, 1, true);
    EXPECT_TRUE(warning.ActiveSelf());
    // Putting a menu up hides a warning already shown.
    MenuSession();
    EXPECT_FALSE(warning.ActiveSelf());
}

} // namespace
