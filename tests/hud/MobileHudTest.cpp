/*
 * Builds the HUD on an off-device canvas, touches it the way fingers would, and checks where
 * elements lie, which touches they take and which events come out. A test calls the fixture's
 * build step first, which creates the HUD and subscribes counters and lists to its events. Taps
 * and swipes then go through the canvas's own pointer handling, so an element in front can take a
 * touch meant for one behind. HUD state comes either from the public refresh calls or from writing
 * private flags directly, which lets a test close one gate at a time. Positions are in screen
 * pixels with y growing upwards.
 */
#include "hud/MobileHud.h"

#include "HudMatchStates.h"
#include "hud/ArabicUiText.h"
#include "hud/HudJoystick.h"
#include "hud/HudPointerButton.h"
#include "hud/HudSwipeInput.h"
#include "platform/text/FontAssets.h"
#include "platform/ui/UiCanvas.h"

#include <gtest/gtest.h>
#include <map>

namespace Dodgeball {

// Reaches the HUD's state as the per-frame refresh would set it.
struct MobileHudTestAccess {
    // The flag accessors below return references into this HUD, so a test can assign through them,
    // as in Access().Paused() = true, and the next touch already meets the new value.
    MobileHud& Hud;
    bool& SessionBlocked() { return Hud.sessionBlocked; }
    bool& SessionResults() { return Hud.sessionResults; }
    bool& TutorialVisible() { return Hud.tutorialVisible; }
    bool& Paused() { return Hud.paused; }
    bool& ReadyThrow() { return Hud.readyThrow; }
    bool& ReadyDodge() { return Hud.readyDodge; }
    bool& MatchContextEnabled() { return Hud.matchContextEnabled; }
    bool& MatchControlsAllowed() { return Hud.matchControlsAllowed; }
    bool& InactiveHeld() { return Hud.inactiveHeld; }
    // The overlays come back as elements to switch on and off by hand. That changes what is shown
    // and what takes touches, but not the flags above, so visibility and permission can be tested
    // apart.
    UiElement* PauseOverlay() { return Hud.pauseOverlay; }
    UiElement* SessionOverlay() { return Hud.sessionOverlay; }
    UiElement* FlowOverlay() { return Hud.flowOverlay; }
};

} // namespace Dodgeball

using namespace Dodgeball;

namespace {

// Hud stays null until Build has run, so each test calls that first. Events land in Raised under a
// short label, the two selections and the two swipes in lists that keep their order and values.
struct HudFixture : ::testing::Test {
    UiCanvas Canvas;
    MobileHud* Hud = nullptr;
    // Reading a label that was never raised inserts it with 0, so a test can compare a count with
    // zero without looking the key up first.
    std::map<std::string, int> Raised;
    std::vector<int> Difficulties;
    std::vector<int> Lengths;
    std::vector<glm::vec2> Throws;
    std::vector<float> Dodges;

    // Runs once before the first test of the suite, so the font root is set before a HUD creates
    // its labels. The path is joined by literal concatenation, so the build has to define the
    // macro as a string literal.
    static void SetUpTestSuite() { FontAssets::SetRoot(DODGEBALL_BINARY_DIR "/assets"); }

    // A safe area without width, as in the default argument, stands for the whole screen. A notch
    // is given as x, y, width and height measured from the bottom left corner.
    void Build(int width = 1080, int height = 1920, UiRectangle safe = {}) {
        if (safe.Width <= 0) safe = {0, 0, float(width), float(height)};
        Canvas.SetScreen(width, height, safe);
        // The clock stands still at 10 seconds, so results don't depend on how fast the test runs.
        Canvas.RealtimeSource = [] { return 10.0; };
        Hud = &MobileHud::Create(Canvas);
        // The handler keeps the pointer to the name, not a copy; the string literals passed below
        // outlive it. The label is the key in Raised and can differ from the button's element
        // name.
        auto count = [this](const char* name) { return [this, name] { ++Raised[name]; }; };
        Hud->CatchPressed.Subscribe(count("Catch"));
        Hud->SwitchPressed.Subscribe(count("Switch"));
        Hud->PausePressed.Subscribe(count("Pause"));
        Hud->RestartPressed.Subscribe(count("Restart"));
        Hud->SoundToggled.Subscribe(count("Sound"));
        Hud->HapticsToggled.Subscribe(count("Haptics"));
        Hud->ContinuePressed.Subscribe(count("Continue"));
        Hud->TimeoutPressed.Subscribe(count("Timeout"));
        // Two buttons lead here, "Start match" on the menu and "Replay match" on the results card,
        // so their taps add up under one label.
        Hud->MatchPressed.Subscribe(count("Match"));
        Hud->TutorialPressed.Subscribe(count("Tutorial"));
        // Shared by "Results main menu", "Pause main menu" and "Leave tutorial"; a test that taps
        // several of them has to expect the sum.
        Hud->MenuPressed.Subscribe(count("Menu"));
        Hud->TutorialNextPressed.Subscribe(count("Next"));
        // This is the menu's "Resume match". The pause card's "Resume" button raises PausePressed
        // instead and is counted under "Pause".
        Hud->ResumePressed.Subscribe(count("Resume"));
        Hud->WatchReplayPressed.Subscribe(count("Watch"));
        Hud->ReplayPausePressed.Subscribe(count("Replay pause"));
        Hud->ReplaySpeedPressed.Subscribe(count("Replay speed"));
        Hud->ReplayLeavePressed.Subscribe(count("Replay leave"));
        Hud->DifficultySelected.Subscribe([this](int d) { Difficulties.push_back(d); });
        Hud->MatchLengthSelected.Subscribe([this](int d) { Lengths.push_back(d); });
        Hud->ThrowSwiped.Subscribe([this](glm::vec2 d) { Throws.push_back(d); });
        Hud->DodgeSwiped.Subscribe([this](float s) { Dodges.push_back(s); });
        Canvas.Update(0);
    }
    MobileHudTestAccess Access() { return {*Hud}; }
    // Searches by name from the canvas root and also finds inactive elements, which the tests of
    // hidden overlays depend on. The name is printed with a failure because the line alone would
    // not tell which lookup missed.
    UiElement& Find(const char* name) {
        UiElement* e = Canvas.Root().FindDescendant(name);
        EXPECT_NE(e, nullptr) << name;
        return *e;
    }
    // Presses and releases at the centre of the element's rectangle. The touch is aimed at a place
    // and not at the element, so whatever lies in front there receives it.
    void Tap(const char* name) {
        // Switching elements on or off can move others, so rectangles are brought up to date
        // before one is read.
        Canvas.Layout();
        const glm::vec2 at = Find(name).ScreenRect().Centre();
        Canvas.PointerDown(1, at);
        Canvas.PointerUp(1, at);
    }
    // Starts on free court at the middle of a 1080 wide screen. {0, 300} ends at (540, 1300) and
    // is an upward throw, {300, 0} and {-300, 0} are dodges to the right and left. Pointer 9
    // differs from the finger used by Tap, so a swipe can happen while another finger is held.
    void Swipe(glm::vec2 pixels) {
        Canvas.PointerDown(9, {540, 1000});
        Canvas.PointerUp(9, glm::vec2{540, 1000} + pixels);
    }
    // Takes the centre and the size, not a corner, because the layout's offsets are easier to read
    // from the centre. The tolerance of a hundredth of a pixel absorbs float rounding.
    static void ExpectRect(const UiRectangle& r, float cx, float cy, float w, float h) {
        EXPECT_NEAR(r.Centre().x, cx, 0.01f);
        EXPECT_NEAR(r.Centre().y, cy, 0.01f);
        EXPECT_NEAR(r.Width, w, 0.01f);
        EXPECT_NEAR(r.Height, h, 0.01f);
    }
};

} // namespace

// Child order is drawing order, and a later child also gets touches before an earlier one. Moving
// an entry therefore changes which controls an overlay blocks, not just how the screen looks.
TEST_F(HudFixture, DrawingOrderOfTheRootAndTheSafeArea) {
    Build();
    UiElement& root = Hud->Root();
    ASSERT_EQ(root.ChildCount(), 4u);
    EXPECT_EQ(root.Child(0).Name, "Swipe court");
    EXPECT_EQ(root.Child(1).Name, "Safe area");
    EXPECT_EQ(root.Child(2).Name, "Pause overlay");
    EXPECT_EQ(root.Child(3).Name, "Replay controls"); // over everything, while a replay plays
    // The match flow overlay comes first and so lies behind the touch controls, while the session
    // overlay comes after them and covers them. The overlay test further down depends on both.
    const std::vector<std::string> expected = {
        "Match flow overlay",      "Scoreboard",      "Match status",    "Pause",
        "Floating touch controls", "Context message", "Session overlay", "Tutorial lesson",
        "Incoming ball warning"};
    UiElement& safe = root.Child(1);
    // Fatal on a mismatch, because the loop below indexes the children by the expected count.
    ASSERT_EQ(safe.ChildCount(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(safe.Child(i).Name, expected[i]);
    // Pips interleave per tile in index order; cooldown is the face's first child.
    EXPECT_EQ(Find("Blue score tile").Child(1).Name, "Blue alive 0");
    // The six pips take children 1 to 6, so pip i sits at child i + 1.
    EXPECT_EQ(Find("Blue score tile").Child(6).Name, "Blue alive 5");
    EXPECT_EQ(Find("Catch").Find("Button visual")->Find("Button face")->Child(0).Name, "Cooldown");
    // The progress rim has to be the last child, or the button's other parts would be drawn over
    // it.
    UiElement& visual = *Find("Catch").Find("Button visual");
    EXPECT_EQ(visual.Child(visual.ChildCount() - 1).Name, "Cooldown progress rim");
}

// The state right after creation, before any session or match refresh.
TEST_F(HudFixture, StartsWithOverlaysHiddenAndTheScoreboardAtZero) {
    Build();
    for (const char* hidden : {"Match flow overlay", "Pause overlay", "Session overlay", "Tutorial lesson",
                               "Incoming ball warning", "Match status", "Results statistics", "Result actions",
                               "Team timeout", "Gesture hint", "Dodge readiness", "Pause question"})
        EXPECT_FALSE(Find(hidden).ActiveSelf()) << hidden;
    EXPECT_EQ(Find("Blue score").Text()->Text(), "0");
    EXPECT_EQ(Find("Coral score").Text()->Text(), "0");
    EXPECT_EQ(Find("Set timer").Text()->Text(), ArabicUiText::Display("03:00"));
    // The message element is not among the hidden ones: it is faded to nothing instead. It must
    // let touches through as well, or an invisible strip would swallow swipes on the court.
    EXPECT_EQ(Find("Context message").GroupFader()->Alpha, 0.0f);
    EXPECT_FALSE(Find("Context message").GroupFader()->BlocksRaycasts);
    // Texts pass through the Arabic display, e.g. the translated ready title.
    EXPECT_EQ(Find("Match phase title").Text()->Text(), ArabicUiText::Display("GET READY"));
    // Adding or removing a label in the HUD changes this count. The loop then holds each one to
    // the same bold, shadowed style.
    EXPECT_EQ(Hud->Labels().size(), 45u); // every label, hidden ones included
    for (const UiText* label : Hud->Labels()) {
        EXPECT_TRUE(label->Bold);
        EXPECT_TRUE(label->Shadow);
        EXPECT_EQ(label->ShadowOffset, glm::vec2(0, -2));
    }
    EXPECT_EQ(Find("Scoreboard face").Image()->Colour, MobileHud::Navy);
    EXPECT_EQ(Find("Scoreboard face").Image()->Type, UiImage::Kind::Sliced);
    EXPECT_NE(Find("Scoreboard face").Image()->Sprite, nullptr);
    // One screen pixel is one layout unit at a width of 1080; the 720 wide test expects two
    // thirds.
    EXPECT_FLOAT_EQ(Hud->Swipe().ReferencePixelScale, 1.0f);
}

// 1080 wide is the size at which layout units equal pixels, so the numbers here are the design
// offsets themselves. Heights measured from the top are written as 1920 minus the distance.
TEST_F(HudFixture, RectanglesAt1080Wide) {
    Build();
    // Scoreboard: 44 left of the centre line and 92 below the top.
    ExpectRect(Find("Scoreboard").ScreenRect(), 540 - 44, 1920 - 92, 686, 150);
    // The tile is placed relative to the scoreboard, so the board's shift of 44 carries over: 540
    // - 44 - 267 puts its centre at x = 229.
    ExpectRect(Find("Blue score tile").ScreenRect(), 540 - 44 - 267, 1920 - 92, 110, 128);
    ExpectRect(Find("Pause").ScreenRect(), 1080 - 78, 1920 - 78, 120, 120);
    ExpectRect(Find("Movement stick").ScreenRect(), 166, 168 - 5, 322, 322);
    ExpectRect(Find("Catch").ScreenRect(), 1080 - 135, 163, 224, 224);
    ExpectRect(Find("Switch teammate").ScreenRect(), 422, 168 + 92, 98, 98);
    ExpectRect(Find("Context message").ScreenRect(), 540, 1920 - 252, 780, 64);
    ExpectRect(Find("Session card").ScreenRect(), 540, 960 + 35, 850, 1040);
    // The choices run from right to left: index 0 is centred at x = 788 and index 2 at x = 292.
    // The match lengths below follow the same order.
    ExpectRect(Find("Difficulty 0").ScreenRect(), 540 + 248, 960 + 35 + 112, 230, 96);
    ExpectRect(Find("Difficulty 2").ScreenRect(), 540 - 248, 960 + 35 + 112, 230, 96);
    ExpectRect(Find("Match length 0").ScreenRect(), 540 + 186, 960 + 35 + 5, 358, 80);
    ExpectRect(Find("Match length 1").ScreenRect(), 540 - 186, 960 + 35 + 5, 358, 80);
    ExpectRect(Find("Incoming ball warning").ScreenRect(), 540, 1920 - 560, 380, 70);
    ExpectRect(Find("Tutorial lesson").ScreenRect(), 540, MobileHud::TutorialPanelCentreY, 900,
               MobileHud::TutorialPanelHeight);
    ExpectRect(Find("Swipe court").ScreenRect(), 540, 960, 1080, 1920);
    // A direction tick turned a quarter: 5 wide, 15 tall.
    UiElement& face = Find("Joystick face");
    ExpectRect(face.Child(4).ScreenRect(), 166, 163 + 101, 5, 15);
    // The knob is offset from the centre of the stick, so 73 to the right moves the thumb from x =
    // 166 to 239. The new position reaches the screen rectangle with the layout call that follows.
    Hud->Joystick().Knob->AnchoredPosition = {73, 0};
    Canvas.Layout();
    ExpectRect(Find("Joystick thumb").ScreenRect(), 166 + 73, 163, 112, 112);
}

// 720 / 1080 is two thirds, and both offsets and sizes shrink by it. The scoreboard's 92 below the
// top become about 61.3 pixels, its width of 686 about 457.3.
TEST_F(HudFixture, RectanglesAt720WideScaleByTwoThirds) {
    Build(720, 1280);
    const float s = 2.0f / 3.0f;
    ExpectRect(Find("Scoreboard").ScreenRect(), 360 - 44 * s, 1280 - 92 * s, 686 * s, 150 * s);
    ExpectRect(Find("Movement stick").ScreenRect(), 166 * s, 163 * s, 322 * s, 322 * s);
    ExpectRect(Find("Catch").ScreenRect(), 720 - 135 * s, 163 * s, 224 * s, 224 * s);
    ExpectRect(Find("Pause card").ScreenRect(), 360, 640, 770 * s, 880 * s);
    // The swipe input gets the same factor as the layout, so it can relate finger travel to the
    // reference size.
    EXPECT_NEAR(Hud->Swipe().ReferencePixelScale, s, 1e-6f);
}

// The court and the pause overlay span the full screen, so no strip beside the notch is left
// uncovered or dead to swipes. The width is still 1080, so sizes stay unscaled on the taller
// screen.
TEST_F(HudFixture, WithANotchEverythingButTheCourtAndPauseOverlayMovesInside) {
    // 1080 × 2340 with 90 pixels of notch at the top and 40 at the bottom.
    Build(1080, 2340, {0, 40, 1080, 2210});
    // The safe area ends at 40 + 2210 = 2250, and the board hangs 92 below that edge instead of
    // below the screen's top at 2340.
    ExpectRect(Find("Scoreboard").ScreenRect(), 496, 2250 - 92, 686, 150);
    ExpectRect(Find("Movement stick").ScreenRect(), 166, 40 + 163, 322, 322);
    ExpectRect(Find("Session overlay").ScreenRect(), 540, 40 + 1105, 1080, 2210);
    ExpectRect(Find("Swipe court").ScreenRect(), 540, 1170, 1080, 2340);
    ExpectRect(Find("Pause overlay").ScreenRect(), 540, 1170, 1080, 2340);
}

TEST_F(HudFixture, OverlaysSwallowTouchesMeantForWhatLiesBehind) {
    Build();
    // With the throw gate open, an empty list of throws can be put down to the overlay and not to
    // the HUD's own refusal.
    Access().ReadyThrow() = true;
    // The pause overlay covers the catch button and the swipe court.
    Access().PauseOverlay()->SetActive(true);
    Tap("Catch");
    Swipe({0, 300});
    EXPECT_EQ(Raised["Catch"], 0);
    EXPECT_TRUE(Throws.empty());
    Access().PauseOverlay()->SetActive(false);
    // The match-flow overlay lies behind the controls but in front of the swipe court.
    Access().FlowOverlay()->SetActive(true);
    // The swipe is stopped and yet the catch button still works, which shows that this overlay
    // sits between the court and the controls.
    Swipe({0, 300});
    EXPECT_TRUE(Throws.empty());
    Tap("Catch");
    EXPECT_EQ(Raised["Catch"], 1);
    Access().FlowOverlay()->SetActive(false);
    Access().SessionOverlay()->SetActive(true);
    Tap("Switch teammate");
    EXPECT_EQ(Raised["Switch"], 0);
    Access().SessionOverlay()->SetActive(false);
    // Nothing covers: the court takes the swipe, the fading message lets it through.
    Swipe({0, 300});
    EXPECT_EQ(Throws.size(), 1u);
    // A press without a release shows which element took the finger: the court, although the
    // message lies in front of it at this point.
    Canvas.PointerDown(9, Find("Context message").ScreenRect().Centre());
    EXPECT_EQ(Canvas.PressedElement(9), &Find("Swipe court"));
}

// A swipe passes two stages, recognition by the swipe surface and then the HUD's gates. Each gate
// is opened again before the next one closes, so a refused swipe points to a single cause, and
// unchanged list sizes are the proof.
TEST_F(HudFixture, SwipeRelaysFollowTheirGates) {
    Build();
    Swipe({0, 300});
    EXPECT_TRUE(Throws.empty()); // readyThrow false: the surface accepted, the HUD did not
    Access().ReadyThrow() = true;
    Access().ReadyDodge() = true;
    Swipe({0, 300});
    // A dodge carries a direction, +1 for a swipe to the right.
    Swipe({300, 0});
    EXPECT_EQ(Throws.size(), 1u);
    EXPECT_EQ(Dodges, std::vector<float>{1});
    Access().MatchContextEnabled() = true;
    Access().InactiveHeld() = true; // blocks throws, not dodges
    Swipe({0, 300});
    Swipe({-300, 0});
    EXPECT_EQ(Throws.size(), 1u);
    EXPECT_EQ(Dodges.size(), 2u);
    Access().InactiveHeld() = false;
    // Unlike the held state before it, this flag stops throws and dodges alike.
    Access().MatchControlsAllowed() = false;
    Swipe({0, 300});
    Swipe({-300, 0});
    EXPECT_EQ(Throws.size(), 1u);
    EXPECT_EQ(Dodges.size(), 2u);
    Access().MatchControlsAllowed() = true;
    Access().Paused() = true;
    Swipe({0, 300});
    // Cleared before the session is blocked, or the refused dodge below could still be the work of
    // the pause.
    Access().Paused() = false;
    Access().SessionBlocked() = true;
    Swipe({-300, 0});
    EXPECT_EQ(Throws.size(), 1u);
    EXPECT_EQ(Dodges.size(), 2u);
}

// A saved match puts "resume" above "start a match" on the menu, and the match just played puts "watch the
// replay" on the results card; each raises its event only when offered and on its own screen, and the buttons
// around it close up so none overlaps another.
TEST_F(HudFixture, ResumeAndReplayAreOfferedOnlyWhenThereIsOne) {
    Build();
    // Puts up the menu: the first flag is set, the results flag, which is the third, is not.
    Hud->RefreshSession(true, false, false, 1, -1, "", "");
    Canvas.Layout();
    EXPECT_FALSE(Find("Resume match").ActiveInHierarchy());
    // Kept as the reference height. The button must move down while "resume" is offered and come
    // back to exactly this place afterwards.
    const float startAlone = Find("Start match").ScreenRect().Centre().y;
    Hud->SetResumeOffered(true);
    Canvas.Layout();
    ASSERT_TRUE(Find("Resume match").ActiveInHierarchy());
    const UiRectangle resume = Find("Resume match").ScreenRect(), start = Find("Start match").ScreenRect(),
                      tutorial = Find("Start tutorial").ScreenRect(), choices = Find("Difficulty choices").ScreenRect();
    EXPECT_LT(start.Centre().y, startAlone);
    // With y upwards, the lower edge of the upper element has to be at or above the upper edge of
    // the next. The three comparisons chain into the order choices, resume, start, tutorial.
    EXPECT_GE(choices.Centre().y - choices.Height / 2, resume.Centre().y + resume.Height / 2);
    EXPECT_GE(resume.Centre().y - resume.Height / 2, start.Centre().y + start.Height / 2);
    EXPECT_GE(start.Centre().y - start.Height / 2, tutorial.Centre().y + tutorial.Height / 2);
    Tap("Resume match");
    EXPECT_EQ(Raised["Resume"], 1);
    // The start button has just moved, so this also shows that the tap did not land on it.
    EXPECT_EQ(Raised["Match"], 0);
    Hud->SetResumeOffered(false);
    Canvas.Layout();
    EXPECT_FALSE(Find("Resume match").ActiveInHierarchy());
    EXPECT_FLOAT_EQ(Find("Start match").ScreenRect().Centre().y, startAlone);

    // Changes to the results screen. Being on the right screen is not enough: the replay button
    // stays away until a replay is offered.
    Hud->RefreshSession(false, false, true, 1, -1, "", "");
    Canvas.Layout();
    EXPECT_FALSE(Find("Watch replay").ActiveInHierarchy());
    Hud->SetReplayOffered(true);
    Canvas.Layout();
    const UiRectangle again = Find("Replay match").ScreenRect(), watch = Find("Watch replay").ScreenRect(),
                      menu = Find("Results main menu").ScreenRect();
    EXPECT_GE(again.Centre().y - again.Height / 2, watch.Centre().y + watch.Height / 2);
    EXPECT_GE(watch.Centre().y - watch.Height / 2, menu.Centre().y + menu.Height / 2);
    Tap("Watch replay");
    EXPECT_EQ(Raised["Watch"], 1);
    EXPECT_EQ(Raised["Match"], 0);
    EXPECT_EQ(Raised["Menu"], 0);
    // The captions are the translated, shaped texts.
    EXPECT_EQ(Find("Watch replay").FindDescendant("Caption")->Text()->Text(),
              ArabicUiText::Display("WATCH THE REPLAY"));
}

// The last finished match's replay on the menu: beside the tutorial, which gives up half its row, with or without
// "resume" above; none of the buttons overlaps another, and it raises its event only on the menu while offered.
TEST_F(HudFixture, MenuOffersTheKeptReplayBesideTheTutorial) {
    Build();
    Hud->RefreshSession(true, false, false, 1, -1, "", "");
    Canvas.Layout();
    EXPECT_FALSE(Find("Menu watch replay").ActiveInHierarchy());
    // Measured while the tutorial has the row to itself; used for the shrink test in the loop and
    // for the return to full width at the end.
    const float tutorialWidth = Find("Start tutorial").ScreenRect().Width;
    // Two rectangles are apart when one ends before the other begins on either axis. Shared edges
    // count as apart: a box from x = 0 to 100 and one starting at 100 pass.
    const auto apart = [](const UiRectangle& a, const UiRectangle& b) {
        return a.X + a.Width <= b.X || b.X + b.Width <= a.X || a.Y + a.Height <= b.Y || b.Y + b.Height <= a.Y;
    };
    for (const bool resume : {false, true}) {
        SCOPED_TRACE(resume ? "with resume" : "alone");
        Hud->SetResumeOffered(resume);
        Hud->SetReplayOffered(true);
        Canvas.Layout();
        ASSERT_TRUE(Find("Menu watch replay").ActiveInHierarchy());
        const UiRectangle watch = Find("Menu watch replay").ScreenRect(),
                          tutorial = Find("Start tutorial").ScreenRect(), start = Find("Start match").ScreenRect();
        // The limit is 60 % so that an even split passes with or without a gap between the
        // buttons, while a row that was not shared fails.
        EXPECT_LT(tutorial.Width, tutorialWidth * 0.6f);
        EXPECT_FLOAT_EQ(watch.Centre().y, tutorial.Centre().y);
        EXPECT_TRUE(apart(watch, tutorial));
        EXPECT_TRUE(apart(watch, start));
        EXPECT_TRUE(apart(tutorial, start));
        // The face and caption shrink with the touch area.
        EXPECT_FLOAT_EQ(Find("Start tutorial").FindDescendant("Face")->ScreenRect().Width, tutorial.Width);
        if (resume) {
            EXPECT_TRUE(apart(Find("Resume match").ScreenRect(), start));
        }
    }
    // The loop ended with "resume" offered, so the tap is made in the fuller of the two menu
    // layouts.
    Tap("Menu watch replay");
    EXPECT_EQ(Raised["Watch"], 1);
    EXPECT_EQ(Raised["Tutorial"], 0);
    // On the results card the menu's row is gone (the card's own button offers the replay there).
    Hud->RefreshSession(false, false, true, 1, -1, "", "");
    Canvas.Layout();
    EXPECT_FALSE(Find("Menu watch replay").ActiveInHierarchy());
    EXPECT_TRUE(Find("Watch replay").ActiveInHierarchy());
    EXPECT_EQ(Find("Menu watch replay").FindDescendant("Caption")->Text()->Text(),
              ArabicUiText::Display("WATCH THE REPLAY"));
    Hud->SetReplayOffered(false);
    Canvas.Layout();
    EXPECT_FALSE(Find("Menu watch replay").ActiveInHierarchy());
    // The width comes back when the offer is withdrawn, even though the results card is the
    // current screen.
    EXPECT_FLOAT_EQ(Find("Start tutorial").ScreenRect().Width, tutorialWidth);
}

// The replay viewer's bar: hidden until a replay plays; each button raises its own event only while shown, its
// captions follow the playback (translated and shaped), and it lies over every card a recorded match may show.
TEST_F(HudFixture, ReplayControlsFollowThePlaybackAndRaiseOnlyWhileShown) {
    Build();
    EXPECT_FALSE(Find("Replay controls").ActiveSelf());
    // Made visible behind the HUD's back. The tap still raises nothing, since the buttons go by
    // the state that ShowReplayControls sets and not by being on screen.
    Find("Replay controls").SetActive(true);
    Tap("Replay pause");
    Find("Replay controls").SetActive(false);
    EXPECT_EQ(Raised["Replay pause"], 0);

    Hud->ShowReplayControls(true, false, false);
    Canvas.Layout();
    ASSERT_TRUE(Find("Replay controls").ActiveInHierarchy());
    // Reads the caption anew at each call, so the same helper serves before and after a change of
    // playback state.
    const auto caption = [&](const char* button) { return Find(button).FindDescendant("Caption")->Text()->Text(); };
    EXPECT_EQ(caption("Replay pause"), ArabicUiText::Display("PAUSE THE REPLAY"));
    EXPECT_EQ(caption("Replay speed"), ArabicUiText::Display("FOUR TIMES FASTER"));
    EXPECT_EQ(caption("Replay leave"), ArabicUiText::Display("LEAVE THE REPLAY"));
    // Display is expected to change each of these texts. One that comes back as it went in would
    // otherwise match its own comparison above and go unnoticed.
    for (const char* text :
         {"PAUSE THE REPLAY", "CONTINUE THE REPLAY", "FOUR TIMES FASTER", "REAL TIME", "LEAVE THE REPLAY"})
        EXPECT_NE(ArabicUiText::Display(text), text) << text << " has no translation";
    Tap("Replay pause");
    Tap("Replay speed");
    Tap("Replay speed");
    Tap("Replay leave");
    EXPECT_EQ(Raised["Replay pause"], 1);
    EXPECT_EQ(Raised["Replay speed"], 2);
    EXPECT_EQ(Raised["Replay leave"], 1);

    // With the second argument set the pause button offers to continue, with the third the speed
    // button offers real time. A caption names what a tap will do, not the present state.
    Hud->ShowReplayControls(true, true, true);
    EXPECT_EQ(caption("Replay pause"), ArabicUiText::Display("CONTINUE THE REPLAY"));
    EXPECT_EQ(caption("Replay speed"), ArabicUiText::Display("REAL TIME"));
    // Over the pause card of a recorded match that was paused: the bar takes the touch.
    Access().PauseOverlay()->SetActive(true);
    Canvas.Layout();
    const glm::vec2 centre = Find("Replay speed").ScreenRect().Centre();
    // Asks for the front element at that point without pressing it, so the counts checked at the
    // end stay as they were.
    EXPECT_EQ(Canvas.Raycast(centre), &Find("Replay speed"));
    Access().PauseOverlay()->SetActive(false);

    Hud->ShowReplayControls(false, false, false);
    Canvas.Layout();
    EXPECT_FALSE(Find("Replay controls").ActiveInHierarchy());
    // One pause, two speed and one leave tap make 4; hiding the bar adds nothing.
    EXPECT_EQ(Raised["Replay pause"] + Raised["Replay speed"] + Raised["Replay leave"], 4);
}

// Both groups of buttons are shown by hand, so that the session flags alone decide which taps
// count: none when not blocked, the menu's when blocked, the results card's when results are set
// as well.
TEST_F(HudFixture, SessionButtonsRaiseOnlyInTheirScreens) {
    Build();
    Access().SessionOverlay()->SetActive(true);
    Find("Result actions").SetActive(true);
    Find("Main menu actions").SetActive(true);
    Tap("Start match");
    Tap("Start tutorial");
    Tap("Difficulty 0");
    Tap("Replay match");
    EXPECT_EQ(Raised["Match"] + Raised["Tutorial"], 0); // not blocked, no results
    EXPECT_TRUE(Difficulties.empty());
    // Blocked without results is the menu, where the choices report their index in the order
    // tapped.
    Access().SessionBlocked() = true;
    Tap("Difficulty 0");
    Tap("Difficulty 1");
    Tap("Difficulty 2");
    EXPECT_EQ(Difficulties, (std::vector<int>{0, 1, 2}));
    Tap("Match length 1");
    Tap("Match length 0");
    EXPECT_EQ(Lengths, (std::vector<int>{1, 0}));
    Tap("Start match");
    Tap("Start tutorial");
    EXPECT_EQ(Raised["Match"], 1);
    EXPECT_EQ(Raised["Tutorial"], 1);
    // The menu's buttons go quiet although the session is still blocked. The second match event
    // comes from "Replay match", so the count goes from 1 to 2 here.
    Access().SessionResults() = true;
    Tap("Start match");
    Tap("Difficulty 1");
    EXPECT_EQ(Raised["Match"], 1);
    Tap("Replay match");
    Tap("Results main menu");
    EXPECT_EQ(Raised["Match"], 2);
    EXPECT_EQ(Raised["Menu"], 1);
    EXPECT_EQ(Difficulties.size(), 3u);
    Tap("Match length 1");
    EXPECT_EQ(Lengths.size(), 2u); // not on the results screen
}

TEST_F(HudFixture, PauseCardAndTutorialButtons) {
    Build();
    Tap("Pause");
    EXPECT_EQ(Raised["Pause"], 1);
    Access().PauseOverlay()->SetActive(true);
    Find("Team timeout").SetActive(true);
    // Raises the same event as the pause button, which is why "Pause" is expected to be 2 below.
    Tap("Resume");
    Tap("Restart");
    Tap("Restart"); // the confirming tap
    // Leaving for the menu needs a confirming second tap too, so two taps give one "Menu" event.
    Tap("Pause main menu");
    Tap("Pause main menu");
    Tap("Sound preference");
    Tap("Haptics preference");
    Tap("Team timeout"); // outside a match
    EXPECT_EQ(Raised["Pause"], 2);
    EXPECT_EQ(Raised["Restart"], 1);
    EXPECT_EQ(Raised["Menu"], 1);
    EXPECT_EQ(Raised["Sound"], 1);
    EXPECT_EQ(Raised["Haptics"], 1);
    EXPECT_EQ(Raised["Timeout"], 0);
    // One rules object is taken through the states that refuse a timeout: ball reset pending, no
    // timeouts left, and between sets. The HUD learns of each through RefreshMatch, and the single
    // count at the end shows that play alone let a tap through.
    MatchRules rules;
    HudMatchStates::Burden(rules, TeamSide::Coral, MatchRules::BurdenDurationSeconds); // ball reset pending
    ASSERT_TRUE(rules.BallResetPending());
    Hud->RefreshMatch(&rules, false);
    Tap("Team timeout");
    HudMatchStates::ResetPendingAfterTimeout(rules);
    rules.ConsumeBallReset(); // none left
    Hud->RefreshMatch(&rules, false);
    Tap("Team timeout");
    HudMatchStates::BetweenSets(rules, TeamSide::Blue);
    Hud->RefreshMatch(&rules, false);
    Tap("Team timeout");
    EXPECT_EQ(Raised["Timeout"], 0);
    HudMatchStates::Playing(rules);
    Hud->RefreshMatch(&rules, false);
    Tap("Team timeout");
    EXPECT_EQ(Raised["Timeout"], 1);
    // Closed first, because the pause overlay would cover the lesson's buttons.
    Access().PauseOverlay()->SetActive(false);

    // The lesson panel is visible but its flag is not set, so both taps are refused; the same taps
    // count once the flag is on.
    Find("Tutorial lesson").SetActive(true);
    Tap("Skip lesson");
    Tap("Leave tutorial");
    EXPECT_EQ(Raised["Next"], 0);
    Access().TutorialVisible() = true;
    Tap("Skip lesson");
    Tap("Leave tutorial");
    EXPECT_EQ(Raised["Next"], 1);
    // One from the pause card earlier and one from leaving the tutorial.
    EXPECT_EQ(Raised["Menu"], 2);
}

// Leaving a match on purpose takes two taps on the same button; Escape or back, Resume and the card closing drop
// the question, and the other button asks its own.
TEST_F(HudFixture, LeavingButtonsAskOnTheCardBeforeTheyLeave) {
    // Button and Other are element names, Event is the label in Raised. They differ for "Pause
    // main menu", which is counted under "Menu".
    struct Case {
        const char* Button;
        const char* Other;
        const char* Event;
        MobileHud::PauseQuestion Question;
        std::string_view Confirm;
    };
    const Case cases[] = {
        {"Restart", "Pause main menu", "Restart", MobileHud::PauseQuestion::Restart, "نعم، أعد المباراة من البداية"},
        {"Pause main menu", "Restart", "Menu", MobileHud::PauseQuestion::MainMenu, "نعم، إلى القائمة الرئيسية"},
    };
    Build();
    Access().Paused() = true;
    Access().PauseOverlay()->SetActive(true);
    UiElement& question = Find("Pause question");
    auto caption = [&](const char* button) { return Find(button).FindDescendant("Caption")->Text()->Text(); };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Button);
        // Without this the second case would start with the first one's counts and the sum of both
        // leaving events would be off.
        Raised.clear();
        // Taken before the first tap, as the caption changes while the question is open and must
        // return to this text.
        const std::string idle = caption(c.Button);
        Tap(c.Button);
        EXPECT_EQ(Raised[c.Event], 0) << "one tap keeps the match";
        EXPECT_EQ(Hud->OpenQuestion(), c.Question);
        EXPECT_TRUE(question.ActiveInHierarchy());
        EXPECT_EQ(caption(c.Button), ArabicUiText::Display(c.Confirm));
        EXPECT_EQ(question.Text()->Text(), ArabicUiText::Display("ستضيع هذه المباراة · اضغط مرة أخرى للتأكيد"));

        Hud->KeyPause(); // Escape or back closes the question, and only that
        EXPECT_EQ(Hud->OpenQuestion(), MobileHud::PauseQuestion::None);
        EXPECT_FALSE(question.ActiveInHierarchy());
        EXPECT_EQ(caption(c.Button), idle);
        EXPECT_EQ(Raised["Pause"], 0);
        Tap(c.Button);
        EXPECT_EQ(Raised[c.Event], 0) << "after Escape a tap asks again";

        // Opening the other question replaces this one, so the next tap on the first button asks
        // again and it takes one more to leave.
        Tap(c.Other); // the other button asks its own question
        EXPECT_NE(Hud->OpenQuestion(), c.Question);
        EXPECT_EQ(caption(c.Button), idle);
        Tap(c.Button);
        EXPECT_EQ(Raised[c.Event], 0);
        Tap(c.Button);
        EXPECT_EQ(Raised[c.Event], 1) << "the confirming tap leaves";
        // The sum of both events shows that the other button's open question was dropped and not
        // answered.
        EXPECT_EQ(Raised["Restart"] + Raised["Menu"], 1);
        EXPECT_EQ(Hud->OpenQuestion(), MobileHud::PauseQuestion::None);
        EXPECT_EQ(caption(c.Button), idle);

        Tap(c.Button);
        Tap("Resume"); // resuming drops the question
        EXPECT_EQ(Hud->OpenQuestion(), MobileHud::PauseQuestion::None);
        // The count comes from "Resume" alone; KeyPause with a question open raised no pause
        // event.
        EXPECT_EQ(Raised["Pause"], 1);
    }
    // Leaves a question open, then lets the card close and reopen through two refreshes. A
    // question that survived would turn the first tap on the new card into a confirmation.
    Tap("Restart");
    MobileHud::FrameValues values;
    values.Paused = false;
    Hud->Refresh(values); // the card closes
    values.Paused = true;
    Hud->Refresh(values);
    EXPECT_EQ(Hud->OpenQuestion(), MobileHud::PauseQuestion::None);
    EXPECT_FALSE(question.ActiveInHierarchy());
    Raised.clear();
    Tap("Pause main menu");
    ASSERT_EQ(Hud->OpenQuestion(), MobileHud::PauseQuestion::MainMenu);
    Canvas.ApplicationPause(true); // sent to the background, or the picture lost
    EXPECT_EQ(Hud->OpenQuestion(), MobileHud::PauseQuestion::None);
    Tap("Pause main menu");
    EXPECT_EQ(Raised["Menu"], 0) << "coming back, a tap asks again";
}

TEST_F(HudFixture, ContinueRaisesOnlyInBreaksAndNotWhilePaused) {
    Build();
    // Shown by hand so that the button can be reached in each state; whether a tap counts is then
    // up to the match phase.
    Access().FlowOverlay()->SetActive(true);
    Tap("Continue match"); // no match context yet
    MatchRules rules;      // Ready
    Hud->RefreshMatch(&rules, false);
    Tap("Continue match");
    HudMatchStates::Playing(rules);
    Hud->RefreshMatch(&rules, false);
    Tap("Continue match");
    EXPECT_EQ(Raised["Continue"], 0);
    using Drive = void (*)(MatchRules&);
    // Each step is a plain function pointer, so helpers that need a team are wrapped in lambdas
    // without captures. The explicit conversion gives the list's elements one common type.
    for (Drive drive : {Drive([](MatchRules& r) { HudMatchStates::BetweenSets(r, TeamSide::Coral); }),
                        Drive(HudMatchStates::Halftime), Drive(HudMatchStates::Timeout),
                        Drive([](MatchRules& r) { HudMatchStates::CompleteWonBy(r, TeamSide::Blue); })}) {
        drive(rules);
        Hud->RefreshMatch(&rules, false);
        Tap("Continue match");
    }
    // One event for each of the four breaks: between sets, halftime, timeout and a completed
    // match.
    EXPECT_EQ(Raised["Continue"], 4);
    // The match is still in its last break, so the pause is the only thing that changed.
    Access().Paused() = true;
    Tap("Continue match");
    EXPECT_EQ(Raised["Continue"], 4);
}

TEST_F(HudFixture, MovementReadsTheStickOnlyWhileGameplayInputIsAllowed) {
    Build();
    Canvas.Layout();
    const glm::vec2 centre = Find("Movement stick").ScreenRect().Centre();
    // The finger stays down for the whole test. At 150 right of the centre it is still within the
    // stick's half width of 161, and the stick reads fully to the right.
    Canvas.PointerDown(2, centre + glm::vec2(150, 0));
    EXPECT_EQ(Hud->Movement(), glm::vec2(1, 0));
    // Movement is asked for and not raised as an event, so a closed gate has to show as zero while
    // the finger is held, and the same finger counts again once the gate opens.
    Access().Paused() = true;
    EXPECT_EQ(Hud->Movement(), glm::vec2(0, 0));
    Access().Paused() = false;
    Access().MatchContextEnabled() = true;
    Access().MatchControlsAllowed() = false;
    EXPECT_EQ(Hud->Movement(), glm::vec2(0, 0));
    Access().MatchControlsAllowed() = true;
    // Stick and swipe with two fingers at once.
    Access().ReadyThrow() = true;
    Swipe({0, 300});
    EXPECT_EQ(Throws.size(), 1u);
    EXPECT_EQ(Hud->Movement(), glm::vec2(1, 0));
    // Lets go of the stick although no pointer was released, so a finger that is still down does
    // not keep the athlete running.
    Hud->ResetInput();
    EXPECT_EQ(Hud->Movement(), glm::vec2(0, 0));
}
