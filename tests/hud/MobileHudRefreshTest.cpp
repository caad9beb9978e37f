/*
 * Checks what the match HUD shows and which controls it allows for given frame values, match rules
 * and session. Most tests bring Rules into a state, pass values through Frame or Refresh, then
 * read texts, colours, fills and touches back from the HUD. Session changes and the clock act on
 * the same HUD between frames, so the order of steps within a test matters. The control gate test
 * instead builds a fresh canvas and HUD for each row.
 */
#include "HudRefreshFixture.h"
#include "hud/HudJoystick.h"
#include "hud/HudPointerButton.h"
#include "hud/HudSwipeInput.h"

#include <cmath>
#include <limits>

using namespace Dodgeball;

namespace {

constexpr float Inf = std::numeric_limits<float>::infinity();
constexpr float NaN = std::numeric_limits<float>::quiet_NaN();
constexpr glm::vec4 White{1, 1, 1, 1};
// Colours are compared with ==, component by component and without tolerance, so these literals
// have to equal the HUD's own floats exactly.
constexpr glm::vec4 TimerWarning{1, 0.65f, 0.53f, 1};
constexpr glm::vec4 StatusColour{0.84f, 0.91f, 1, 1};

using Refresh = HudRefreshFixture;

// --- Scoreboard ----------------------------------------------------------------------------

TEST_F(Refresh, TimerTextAndColourThresholds) {
    struct Case {
        float Seconds;
        bool NoBlocking;
        const char* Text;
        glm::vec4 Colour;
    };
    // Seconds round up, so 59.5 reads 01:00. The warning colour fits the rounded value: 9.2 shows
    // 00:10 in white, 8.9 shows 00:09 in the warning colour. Gold for no blocking wins over the
    // warning, and negative or non-finite times count as zero.
    const Case cases[] = {
        {1200, false, "20:00", White},          {9.2f, false, "00:10", White},
        {8.9f, false, "00:09", TimerWarning},   {10, false, "00:10", White},
        {59.5f, false, "01:00", White},         {0, false, "00:00", TimerWarning},
        {-4, false, "00:00", TimerWarning},     {Inf, false, "00:00", TimerWarning},
        {-Inf, false, "00:00", TimerWarning},   {NaN, false, "00:00", TimerWarning},
        {8.9f, true, "00:09", MobileHud::Gold}, {600, true, "10:00", MobileHud::Gold},
        {6000, false, "100:00", White},
    };
    for (const Case& c : cases) {
        MobileHud::FrameValues v = Values();
        v.SetSeconds = c.Seconds;
        v.NoBlocking = c.NoBlocking;
        Hud->Refresh(v);
        EXPECT_EQ(Text("Set timer"), c.Text) << c.Seconds;
        EXPECT_EQ(Colour("Set timer"), c.Colour) << c.Seconds << " no blocking " << c.NoBlocking;
    }
    // A time far beyond any clock still reads as whole minutes, never a wrapped integer.
    MobileHud::FrameValues v = Values();
    // Divided by 60 this is still about 5e36 minutes, far outside an int; a minus sign in the text
    // would betray a wrapped conversion.
    v.SetSeconds = 3.0e38f;
    Hud->Refresh(v);
    EXPECT_EQ(Text("Set timer").find('-'), std::string::npos);
}

TEST_F(Refresh, ClockAndTeamName) {
    EXPECT_EQ(MobileHud::Clock(180), "03:00");
    EXPECT_EQ(MobileHud::Clock(29.2f), "00:30");
    // Rounding up keeps 00:00 for a clock with nothing left: even 0.01 s still reads as one
    // second.
    EXPECT_EQ(MobileHud::Clock(0.01f), "00:01");
    EXPECT_EQ(MobileHud::Clock(-0.5f), "00:00");
    EXPECT_EQ(MobileHud::Clock(Inf), "00:00");
    EXPECT_EQ(MobileHud::Clock(NaN), "00:00");
    EXPECT_EQ(MobileHud::TeamName(TeamSide::Blue), "BLUE");
    EXPECT_EQ(MobileHud::TeamName(TeamSide::Coral), "CORAL");
}

TEST_F(Refresh, ScoresAndPipsAreRewrittenOnlyWhenTheyChange) {
    MobileHud::FrameValues v = Values();
    v.BlueScore = 3;
    v.CoralScore = 12;
    v.BlueAlive = 4;
    v.CoralAlive = 0;
    Hud->Refresh(v);
    EXPECT_EQ(Text("Blue score"), "3");
    EXPECT_EQ(Text("Coral score"), "12");
    // Pips light from index 0 upwards, so 4 alive gives 0 to 3 lit and 4 and 5 dark, and a team
    // with 0 alive has all six dark.
    for (int i = 0; i < 6; ++i) {
        const glm::vec4 blue = Find(("Blue alive " + std::to_string(i)).c_str()).Image()->Colour;
        const glm::vec4 coral = Find(("Coral alive " + std::to_string(i)).c_str()).Image()->Colour;
        EXPECT_EQ(blue, i < 4 ? glm::vec4(1, 1, 1, 0.96f) : glm::vec4(0.07f, 0.11f, 0.2f, 0.48f)) << i;
        EXPECT_EQ(coral, glm::vec4(0.07f, 0.11f, 0.2f, 0.48f)) << i;
    }
    // Clears the request raised by the first refresh, so that what follows is caused by the second
    // one alone.
    Hud->ClearTextWarmup();
    Hud->Refresh(v);
    EXPECT_FALSE(Hud->TextWarmupNeeded()); // nothing changed, nothing to prepare
    // One changed score is enough to ask for text preparation again.
    v.CoralScore = 13;
    Hud->Refresh(v);
    EXPECT_TRUE(Hud->TextWarmupNeeded());
    EXPECT_EQ(Text("Coral score"), "13");
}

TEST_F(Refresh, SetLabelWritesTheDisplayedTextOnlyOnAChange) {
    UiText* label = Find("Match phase hint").Text();
    EXPECT_TRUE(MobileHud::SetLabel(label, "TIEBREAK SET"));
    EXPECT_EQ(label->Text(), Shown("TIEBREAK SET"));
    // The return value tells whether the label was written, so a repeat of the same text gives
    // false.
    EXPECT_FALSE(MobileHud::SetLabel(label, "TIEBREAK SET"));
    // A null label is accepted and reported as no change.
    EXPECT_FALSE(MobileHud::SetLabel(nullptr, "TIEBREAK SET"));
    // An empty string is a change like another: it clears the label rather than being skipped.
    EXPECT_TRUE(MobileHud::SetLabel(label, ""));
    EXPECT_EQ(label->Text(), "");
}

// --- Context message -----------------------------------------------------------------------

TEST_F(Refresh, MessageShowsFor2Point3SecondsOfRealTimeAndFadesOverTheLast0Point28) {
    HudMatchStates::Playing(Rules);
    MobileHud::FrameValues v = Values();
    v.Message = "BLUE TIMEOUT";
    Frame(v);
    EXPECT_EQ(Text("Message"), Shown("BLUE TIMEOUT"));
    EXPECT_FLOAT_EQ(MessageAlpha(), 1);
    Advance(1.0);
    Frame(v); // the same message again does not restart its time
    // 1.0 + 1.02 = 2.02 s, which is 2.3 - 0.28, the last moment at full opacity. Another 0.14 s is
    // half of the fade, so alpha is 0.5, and 0.14 s more reaches 2.3 s and alpha 0.
    Advance(1.02);
    EXPECT_NEAR(MessageAlpha(), 1, 1e-4);
    Advance(0.14);
    EXPECT_NEAR(MessageAlpha(), 0.5, 1e-4);
    Advance(0.14);
    EXPECT_NEAR(MessageAlpha(), 0, 1e-4);
    Advance(3);
    EXPECT_EQ(MessageAlpha(), 0);

    // A message the game clears after 1 s vanishes at once, without a fade.
    v.Message = "CORAL CATCH";
    Frame(v);
    EXPECT_FLOAT_EQ(MessageAlpha(), 1);
    Advance(1.0);
    v.Message = {};
    // An empty message clears the text as well as the alpha, 1 s into a display that could have
    // lasted 2.3 s.
    Frame(v);
    EXPECT_EQ(MessageAlpha(), 0);
    EXPECT_EQ(Text("Message"), "");
}

TEST_F(Refresh, MessageIsHiddenOutsidePlayAndWhileBlockedOrPaused) {
    MobileHud::FrameValues v = Values();
    v.Message = "BLUE TIMEOUT";
    // The message arrives before play starts and must stay invisible; the same values become
    // visible once the rules are in play.
    Frame(v); // Ready
    EXPECT_EQ(MessageAlpha(), 0);
    HudMatchStates::Playing(Rules);
    Frame(v);
    EXPECT_FLOAT_EQ(MessageAlpha(), 1);
    MenuSession();
    // The menu lasts 0.1 s, far inside the 2.02 s of full opacity, so the message comes back at
    // alpha 1 without being sent again.
    Advance(0.1);
    EXPECT_EQ(MessageAlpha(), 0);
    MatchSession();
    EXPECT_FLOAT_EQ(MessageAlpha(), 1);
    v.Paused = true;
    Frame(v);
    EXPECT_EQ(MessageAlpha(), 0);
}

TEST_F(Refresh, InstructionsShowOnlyInTheTutorial) {
    HudMatchStates::Playing(Rules);
    MobileHud::FrameValues v = Values();
    v.Message = "SWIPE UP TO THROW";
    Frame(v);
    // Outside the tutorial the instruction is withheld as text too, not just faded out.
    EXPECT_EQ(Text("Message"), "");
    EXPECT_EQ(MessageAlpha(), 0);
    // No new frame is passed here: the HUD has to remember the withheld instruction and show it
    // when the session changes.
    TutorialSession();
    EXPECT_EQ(Text("Message"), Shown("SWIPE UP TO THROW"));
    EXPECT_FLOAT_EQ(MessageAlpha(), 1);
    MatchSession();
    EXPECT_EQ(MessageAlpha(), 0);
}

// --- Selection, pause, readiness -------------------------------------------------------------

// The stick is the player's movement intent and steers the new athlete; a swipe in progress was meant for the old
// one and is dropped.
TEST_F(Refresh, SwitchingAthletesMidDragKeepsTheStickAndDropsTheSwipe) {
    HudMatchStates::Playing(Rules);
    Frame(Values());
    // Layout runs first because the touch positions below are taken from the stick's screen
    // rectangle.
    Canvas.Layout();
    const glm::vec2 centre = Find("Movement stick").ScreenRect().Centre();
    // Two fingers are down at once, one 150 pixels right of the stick's centre, which gives full
    // deflection, and one on the swipe surface.
    Canvas.PointerDown(2, centre + glm::vec2(150, 0));
    Canvas.PointerDown(3, {540, 1000});
    EXPECT_EQ(Hud->Movement(), glm::vec2(1, 0));
    ASSERT_TRUE(Hud->Swipe().HasPointer());
    Frame(Values()); // same athlete: the drag goes on
    EXPECT_EQ(Hud->Movement(), glm::vec2(1, 0));
    MobileHud::FrameValues v = Values();
    // Must differ from the number that Values() supplies, since it is the change of athlete that
    // drops the swipe.
    v.SelectedNumber = 8;
    Frame(v);
    EXPECT_EQ(Hud->Movement(), glm::vec2(1, 0));
    EXPECT_TRUE(Hud->Joystick().HasPointer());
    EXPECT_FALSE(Hud->Swipe().HasPointer());
    // The held finger still steers, and lifting it stops.
    Canvas.PointerMove(2, centre + glm::vec2(0, 150));
    EXPECT_EQ(Hud->Movement(), glm::vec2(0, 1));
    Canvas.PointerUp(2, centre + glm::vec2(0, 150));
    EXPECT_EQ(Hud->Movement(), glm::vec2(0, 0));
}

TEST_F(Refresh, PausingShowsTheCardHidesTheMessageAndDropsEveryTouch) {
    HudMatchStates::Playing(Rules);
    MobileHud::FrameValues v = Values();
    v.HasBall = true;
    v.Message = "BLUE TIMEOUT";
    Frame(v);
    Canvas.Layout();
    // Pushes the stick fully up, so that the zero movement after the pause is a real change.
    Canvas.PointerDown(2, Find("Movement stick").ScreenRect().Centre() + glm::vec2(0, 150));
    ASSERT_EQ(Hud->Movement(), glm::vec2(0, 1));
    v.Paused = true;
    Frame(v);
    EXPECT_TRUE(Active("Pause overlay"));
    EXPECT_EQ(MessageAlpha(), 0);
    // The finger has not been lifted, yet the stick lets go of it. Otherwise the athlete would run
    // on under the pause card.
    EXPECT_FALSE(Hud->Joystick().HasPointer());
    EXPECT_EQ(Hud->Movement(), glm::vec2(0, 0));
    EXPECT_FALSE(Hud->Swipe().Interactable());
    EXPECT_FALSE(Hud->Swipe().ThrowAllowed);
    EXPECT_FALSE(Hud->GameplayInputAllowed());
    // HasBall is still set in v, so throwing is allowed again as soon as the pause ends.
    v.Paused = false;
    Frame(v);
    EXPECT_FALSE(Active("Pause overlay"));
    EXPECT_TRUE(Hud->Swipe().ThrowAllowed);
}

TEST_F(Refresh, CatchButtonFollowsItsCooldown) {
    HudMatchStates::Playing(Rules);
    // Held by reference and read after each frame, so it shows the live button, fills and group.
    const MobileHud::ActionControl& c = Hud->CatchControl();
    struct Case {
        float Cooldown;
        bool Interactable;
        float Disc, Rim;
    };
    // At or below 0.001 the catch is ready and neither fill shows; NaN counts as ready.
    const Case cases[] = {{1, false, 1, 0},
                          {0.75f, false, 0.75f, 0.25f},
                          {0.002f, false, 0.002f, 0.998f},
                          {0.001f, true, 0, 0},
                          {0.0005f, true, 0, 0},
                          {0, true, 0, 0},
                          {-2, true, 0, 0},
                          {2, false, 1, 0},
                          {Inf, false, 1, 0},
                          {NaN, true, 0, 0}};
    for (const Case& k : cases) {
        MobileHud::FrameValues v = Values();
        v.CatchCooldown = k.Cooldown;
        Frame(v);
        EXPECT_EQ(c.Button->Interactable(), k.Interactable) << k.Cooldown;
        EXPECT_NEAR(c.Cooldown->FillAmount, k.Disc, 1e-6) << k.Cooldown;
        EXPECT_NEAR(c.Progress->FillAmount, k.Rim, 1e-6) << k.Cooldown;
        // A running cooldown does not dim the control; alpha stays 1 in all of these rows.
        EXPECT_EQ(c.Group->Alpha, 1);
    }
    // Set directly, without a frame: with false as the last argument the group dims to 0.62, while
    // the fills stay empty because 0.0005 is below the ready limit.
    c.SetState(true, 0.0005f, false);
    EXPECT_EQ(c.Cooldown->FillAmount, 0);
    EXPECT_EQ(c.Progress->FillAmount, 0);
    EXPECT_FLOAT_EQ(c.Group->Alpha, 0.62f);
}

// --- Control gate --------------------------------------------------------------------------

TEST_F(Refresh, ControlGateTable) {
    // None and Ready differ in whether RefreshMatch is called at all: None has no match context,
    // Ready has rules that were never started.
    enum class Match { None, Playing, ResetPending, Ready, BetweenSets };
    struct Case {
        const char* Name;
        Match State;
        bool Menu, Paused, HasBall, InactiveHeld, DodgeReady, CatchReady;
        // Expected.
        bool Enabled, Throw, Dodge, Catch, Continue;
    };
    // Enabled needs no pause, no menu and, once there is a match, play without a pending reset.
    // Throw also needs a held ball that is not inactive, while dodge and catch need just their own
    // cooldown. The first row allows a throw with InactiveHeld set, because without RefreshMatch
    // the HUD never hears of it.
    const Case cases[] = {
        {"before any match, ready", Match::None, false, false, true, true, true, true, true, true, true, true, false},
        {"playing, all ready", Match::Playing, false, false, true, false, true, true, true, true, true, true, false},
        {"playing, inactive ball held", Match::Playing, false, false, true, true, true, true, true, false, true, true,
         false},
        {"playing, nothing ready", Match::Playing, false, false, false, false, false, false, true, false, false, false,
         false},
        {"playing, paused", Match::Playing, false, true, true, false, true, true, false, false, false, false, false},
        {"playing, menu up", Match::Playing, true, false, true, false, true, true, false, false, false, false, false},
        {"ball reset pending", Match::ResetPending, false, false, true, false, true, true, false, false, false, false,
         false},
        {"ready phase", Match::Ready, false, false, true, false, true, true, false, false, false, false, false},
        {"between sets", Match::BetweenSets, false, false, true, false, true, true, false, false, false, false, true},
        {"between sets, paused", Match::BetweenSets, false, true, true, false, true, true, false, false, false, false,
         false},
        {"between sets, menu up", Match::BetweenSets, true, false, true, false, true, true, false, false, false, false,
         false},
    };
    for (const Case& c : cases) {
        // A new canvas and HUD per row keep match context from leaking; on a shared HUD the None
        // row would depend on its place in the table.
        UiCanvas canvas;
        canvas.SetScreen(1080, 1920);
        canvas.RealtimeSource = [] { return 5.0; };
        MobileHud& hud = MobileHud::Create(canvas);
        MatchRules rules;
        switch (c.State) {
        case Match::Playing:
            HudMatchStates::Playing(rules);
            break;
        case Match::ResetPending:
            HudMatchStates::ResetPendingAfterTimeout(rules);
            break;
        case Match::BetweenSets:
            HudMatchStates::BetweenSets(rules, TeamSide::Blue);
            break;
        // None and Ready both leave the rules as constructed.
        default:
            break;
        }
        MobileHud::FrameValues v = Values();
        v.HasBall = c.HasBall;
        v.Paused = c.Paused;
        // Half a cooldown stands for not ready, zero for ready.
        v.DodgeCooldown = c.DodgeReady ? 0 : 0.5f;
        v.CatchCooldown = c.CatchReady ? 0 : 0.5f;
        hud.Refresh(v);
        if (c.State != Match::None) hud.RefreshMatch(&rules, c.InactiveHeld);
        hud.RefreshSession(c.Menu, false, false, 1, -1, {}, {});

        // Names the row in the failure messages below, which would otherwise show the same lines
        // for each row.
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(hud.GameplayInputAllowed(), c.Enabled);
        EXPECT_EQ(hud.Swipe().Interactable(), c.Enabled);
        EXPECT_EQ(hud.Swipe().ThrowAllowed, c.Throw);
        EXPECT_EQ(hud.Swipe().DodgeAllowed, c.Dodge);
        EXPECT_EQ(hud.CatchControl().Button->Interactable(), c.Catch);
        EXPECT_EQ(hud.Joystick().Interactable(), c.Enabled);
        UiElement& root = hud.Root();
        EXPECT_EQ(root.FindDescendant("Switch teammate")->GetBehaviour<HudPointerButton>()->Interactable(), c.Enabled);
        // Pause ignores the match state: it can be pressed between sets or before play, as long as
        // neither the pause card nor the menu is up.
        EXPECT_EQ(root.FindDescendant("Pause")->GetBehaviour<HudPointerButton>()->Interactable(), !c.Paused && !c.Menu);
        EXPECT_EQ(root.FindDescendant("Continue match")->GetBehaviour<HudPointerButton>()->Interactable(), c.Continue);
        // The touch controls are dimmed to 0.42 rather than hidden while input is blocked.
        EXPECT_FLOAT_EQ(root.FindDescendant("Floating touch controls")->GroupFader()->Alpha, c.Enabled ? 1.0f : 0.42f);
    }
}

TEST_F(Refresh, TutorialHintsFollowTheHeldBallAndTheDodgeCooldown) {
    HudMatchStates::Playing(Rules);
    Frame(Values());
    // In play but outside a tutorial the hint is hidden; the session change alone brings it up.
    EXPECT_FALSE(Active("Gesture hint"));
    TutorialSession();
    EXPECT_TRUE(Active("Gesture hint"));
    EXPECT_TRUE(Active("Dodge readiness"));
    // The hint reads "swipe up to throw, swipe sideways to dodge", and the readiness line below
    // reads "dodge ready".
    EXPECT_EQ(Text("Gesture hint"), Shown("اسحب لأعلى للرمي\nاسحب جانبًا للمراوغة"));
    EXPECT_EQ(Text("Dodge readiness"), Shown("المراوغة جاهزة"));
    EXPECT_EQ(Colour("Dodge readiness"), glm::vec4(0.67f, 0.84f, 1, 1));
    MobileHud::FrameValues v = Values();
    v.DodgeCooldown = 0.4f;
    // The second argument reports an inactive ball in hand. The hint then says to go back behind
    // the activation line before swiping up, and the readiness line asks to wait for the dodge.
    Frame(v, true);
    EXPECT_EQ(Text("Gesture hint"), Shown("ارجع خلف خط التفعيل\nثم اسحب لأعلى للرمي"));
    EXPECT_EQ(Text("Dodge readiness"), Shown("انتظر استعادة المراوغة"));
    EXPECT_EQ(Colour("Dodge readiness"), glm::vec4(0.53f, 0.61f, 0.74f, 1));
}

// --- Match context ------------------------------------------------------------------------

TEST_F(Refresh, ContextLine) {
    Frame(Values()); // Ready, set 0 shown as set 1
    // Reads half 1, set 1 and the set clock. Set numbers are shown counting from 1.
    EXPECT_EQ(Text("Half and set context"), Shown("الشوط 1  ·  الجولة 1 · 03:00"));
    EXPECT_EQ(Colour("Half and set context"), glm::vec4(0.75f, 0.84f, 0.96f, 1));
    HudMatchStates::Playing(Rules);
    // 180 - 20.5 leaves 159.5 s, which rounds up to 160 s, or 02:40.
    Rules.AdvanceMatch(20.5f, true);
    Frame(Values());
    EXPECT_EQ(Text("Half and set context"), Shown("الشوط 1  ·  الجولة 1 · 02:40"));
    HudMatchStates::BetweenSets(Rules, TeamSide::Coral); // the next set, its full clock
    Frame(Values());
    EXPECT_EQ(Text("Half and set context"), Shown("الشوط 1  ·  الجولة 2 · 03:00"));
    // The set clock runs out with both teams on court: play on without blocking.
    HudMatchStates::Playing(Rules);
    // With false, no live ball holds the set open, so no blocking begins at once. The status bar
    // test passes true at the same moment and gets a wait for the lull instead.
    Rules.AdvanceMatch(MatchRules::SetDurationSeconds, false);
    ASSERT_TRUE(Rules.NoBlocking());
    Frame(Values());
    // The words for no blocking take the place of the clock, and the whole line turns gold.
    EXPECT_EQ(Text("Half and set context"), Shown("الشوط 1  ·  الجولة 1 · منع الصد"));
    EXPECT_EQ(Colour("Half and set context"), MobileHud::Gold);
    HudMatchStates::TiebreakAnnounced(Rules);
    Frame(Values());
    // In a tiebreak the half is replaced by the words for a deciding set, while set number and
    // clock stay.
    EXPECT_EQ(Text("Half and set context"), Shown("جولة فاصلة  ·  الجولة 3 · 03:00"));
}

TEST_F(Refresh, StatusBarTable) {
    struct Case {
        const char* Name;
        // A plain function pointer, so rows can name a HudMatchStates helper or use a lambda that
        // captures nothing.
        void (*Drive)(MatchRules&);
        bool Tutorial, InactiveHeld;
        const char* Text; // empty: bar hidden
        glm::vec4 Colour;
    };
    static constexpr glm::vec4 Gold = MobileHud::Gold;
    // The first condition that applies wins: pending reset, inactive ball (tutorial), live balls
    // to finish (tutorial), burden (match), opening rush (tutorial), else hidden. The burden
    // counts from 10 s and rounds up: after 5.8 s, 4.2 remain and show as 5 in gold, while 5.5
    // show as 6 in the team's colour.
    const Case cases[] = {
        {"reset, tutorial", HudMatchStates::ResetPendingAfterTimeout, true, true, "إعادة الكرات · عُد لخط النهاية",
         StatusColour},
        {"reset, match", HudMatchStates::ResetPendingAfterTimeout, false, true, "إعادة الكرات", StatusColour},
        {"inactive held, tutorial", HudMatchStates::Playing, true, true, "كرة غير مفعّلة · ارجع خلف خط التفعيل", Gold},
        {"awaiting lull, tutorial",
         [](MatchRules& r) {
             HudMatchStates::Playing(r);
             r.AdvanceMatch(MatchRules::SetDurationSeconds, true); // a live ball keeps the set open
             // Guards the setup: without this state the row would fall through to the rush hint
             // and fail for a less obvious reason.
             ASSERT_TRUE(r.AwaitingLull());
         },
         true, false, "أكمل الكرات الحية", StatusColour},
        {"awaiting lull, match falls through to the rush (tutorial only): hidden",
         [](MatchRules& r) {
             HudMatchStates::Playing(r);
             r.AdvanceMatch(MatchRules::SetDurationSeconds, true);
         },
         false, false, "", StatusColour},
        {"coral burden 4.2 s", [](MatchRules& r) { HudMatchStates::Burden(r, TeamSide::Coral, 5.8f); }, false, false,
         "عبء المرجاني · 5 ث", Gold},
        {"coral burden 5.5 s", [](MatchRules& r) { HudMatchStates::Burden(r, TeamSide::Coral, 4.5f); }, false, false,
         "عبء المرجاني · 6 ث", glm::vec4(1, 0.64f, 0.51f, 1)},
        {"blue burden 10 s", [](MatchRules& r) { HudMatchStates::Burden(r, TeamSide::Blue, 0); }, false, false,
         "عبء الأزرق · 10 ث", glm::vec4(0.48f, 0.73f, 1, 1)},
        // Lessons hold the burden clock: no countdown stands on the status line, the lesson's hint shows instead.
        {"blue burden 5 s, tutorial", [](MatchRules& r) { HudMatchStates::Burden(r, TeamSide::Blue, 5); }, true, false,
         "اندفاع البداية · فعّل الكرات خلف خطك", StatusColour},
        {"coral burden, tutorial", [](MatchRules& r) { HudMatchStates::Burden(r, TeamSide::Coral, 1); }, true, false,
         "اندفاع البداية · فعّل الكرات خلف خطك", StatusColour},
        {"inactive held outside the tutorial falls through to the burden",
         [](MatchRules& r) { HudMatchStates::Burden(r, TeamSide::Coral, 1); }, false, true, "عبء المرجاني · 9 ث",
         glm::vec4(1, 0.64f, 0.51f, 1)},
        {"opening rush, tutorial", HudMatchStates::Playing, true, false, "اندفاع البداية · فعّل الكرات خلف خطك",
         StatusColour},
        {"opening rush, match", HudMatchStates::Playing, false, false, "", StatusColour},
        {"outside play", [](MatchRules& r) { HudMatchStates::BetweenSets(r, TeamSide::Blue); }, true, true, "",
         StatusColour},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // Rows share one Rules object and one HUD, so a Drive must set up its whole state and not
        // rely on what the row before left.
        c.Drive(Rules);
        // The session is set in both directions, since a tutorial row may come before a match row.
        if (c.Tutorial)
            TutorialSession();
        else
            MatchSession();
        Frame(Values(), c.InactiveHeld);
        EXPECT_EQ(Text("Match status caption"), Shown(c.Text));
        EXPECT_EQ(Colour("Match status caption"), c.Colour);
        // An empty expected text means a hidden bar, tested by its first character being the
        // terminator.
        EXPECT_EQ(Find("Match status").ActiveSelf(), *c.Text != 0);
    }
}

TEST_F(Refresh, TimeoutButtonCaptions) {
    constexpr glm::vec4 Grey{0.72f, 0.78f, 0.88f, 1};
    UiElement& button = Find("Team timeout");
    HudPointerButton& press = *button.GetBehaviour<HudPointerButton>();
    HudMatchStates::Playing(Rules);
    Frame(Values());
    EXPECT_TRUE(button.ActiveSelf());
    EXPECT_TRUE(press.Interactable());
    // The button and its press behaviour are looked up once, but the caption is read again after
    // each change of state.
    EXPECT_EQ(button.FindDescendant("Caption")->Text()->Text(), Shown("TEAM TIMEOUT  ·  1:00"));
    EXPECT_EQ(button.FindDescendant("Caption")->Text()->Colour, White);

    // Letting the burden run its full duration ends in a pending ball reset, still within play:
    // the button stays visible but cannot be pressed.
    HudMatchStates::Burden(Rules, TeamSide::Blue, MatchRules::BurdenDurationSeconds); // reset pending
    Frame(Values());
    EXPECT_TRUE(button.ActiveSelf());
    EXPECT_FALSE(press.Interactable());
    EXPECT_EQ(button.FindDescendant("Caption")->Text()->Text(), Shown("TIMEOUT UNAVAILABLE"));
    EXPECT_EQ(button.FindDescendant("Caption")->Text()->Colour, Grey);

    HudMatchStates::Timeout(Rules);
    Frame(Values());
    EXPECT_FALSE(button.ActiveSelf()); // hidden outside play
    ASSERT_TRUE(Rules.ResumeTimeout());
    // Clears the ball reset, so the refusal that follows comes from the used timeout and not from
    // a reset still pending.
    Rules.ConsumeBallReset();
    Frame(Values());
    EXPECT_TRUE(button.ActiveSelf());
    EXPECT_FALSE(press.Interactable());
    EXPECT_EQ(button.FindDescendant("Caption")->Text()->Text(), Shown("TIMEOUT USED THIS HALF"));
}

TEST_F(Refresh, FeedbackPreferenceCaptions) {
    constexpr glm::vec4 Off{0.7f, 0.77f, 0.88f, 1};
    // References to the live captions, so both calls below are seen without another lookup.
    UiText& sound = *Find("Sound preference").FindDescendant("Caption")->Text();
    UiText& haptics = *Find("Haptics preference").FindDescendant("Caption")->Text();
    // The first argument drives the sound caption and the second the haptics one. The values
    // differ, and the second call swaps them, so mixed-up arguments would show.
    Hud->SetFeedbackPreferences(false, true);
    EXPECT_EQ(sound.Text(), Shown("SOUND OFF"));
    EXPECT_EQ(sound.Colour, Off);
    EXPECT_EQ(haptics.Text(), Shown("HAPTICS ON"));
    EXPECT_EQ(haptics.Colour, White);
    Hud->SetFeedbackPreferences(true, false);
    EXPECT_EQ(sound.Text(), Shown("SOUND ON"));
    EXPECT_EQ(sound.Colour, White);
    EXPECT_EQ(haptics.Text(), Shown("HAPTICS OFF"));
    EXPECT_EQ(haptics.Colour, Off);
}

TEST_F(Refresh, RefreshMatchWithoutRulesDoesNothingAndPhaseChangesDropTouches) {
    // A null pointer must leave the gate open: had it counted as a match outside play, input would
    // be blocked.
    Hud->RefreshMatch(nullptr, true);
    EXPECT_TRUE(Hud->GameplayInputAllowed()); // no match context yet
    HudMatchStates::Playing(Rules);
    Frame(Values());
    Canvas.Layout();
    Canvas.PointerDown(2, Find("Movement stick").ScreenRect().Centre() + glm::vec2(150, 0));
    // Checks that the stick really holds the finger, or the release expected below would prove
    // nothing.
    ASSERT_TRUE(Hud->Joystick().HasPointer());
    // The timeout leaves play while the finger is still down; the HUD learns of it at the next
    // frame, which drops the touch and stops the movement.
    ASSERT_TRUE(Rules.RequestTimeout(TeamSide::Blue));
    Frame(Values());
    EXPECT_FALSE(Hud->Joystick().HasPointer());
    EXPECT_EQ(Hud->Movement(), glm::vec2(0, 0));
}

} // namespace
