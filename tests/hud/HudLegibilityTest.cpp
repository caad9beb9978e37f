// What a player can read and reach: text sizes and contrast measured from the HUD's own rectangles and colours on
// the screens a player meets, and every control inside the window from small phones to wide desktop windows.
#include "HudMatchStates.h"
#include "hud/HudJoystick.h"
#include "hud/HudPointerButton.h"
#include "hud/MobileHud.h"
#include "platform/text/FontAssets.h"
#include "platform/ui/UiCanvas.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <glm/glm.hpp>

#include <cmath>
#include <functional>
#include <string>

namespace Dodgeball {
namespace {

// A drawn image: where it lies and its colour with every group fader above it applied.
struct Layer {
    UiRectangle Rect;
    glm::vec4 Colour;
};
// The pointers lead into the canvas tree, so an entry is usable only while its HudBench lives.
// LayersBehind is an index into the layers list as well as a count: entries before it lie under
// the text, entries from it on are drawn later.
struct ShownText {
    const UiElement* Element;
    const UiText* Text;
    glm::vec4 Colour;
    std::size_t LayersBehind; // images drawn before it
};

void Collect(const UiElement& e, float alpha, std::vector<Layer>& layers, std::vector<ShownText>& texts) {
    // An inactive element hides its whole subtree, so its children are not visited either.
    if (!e.ActiveSelf()) return;
    // Faders multiply on the way down: one of 0.5 inside another of 0.5 leaves its contents at
    // 0.25.
    if (const UiGroupFader* g = e.GroupFader()) alpha *= g->Alpha;
    if (const UiImage* image = e.Image()) {
        glm::vec4 c = image->Colour;
        c.a *= alpha;
        // A fully transparent image is left out, so it counts neither as a backing nor as a cover.
        if (c.a > 0) layers.push_back({e.ScreenRect(), c});
    }
    // An element's own image is already in the list here and so counts as behind its text, while
    // the images of its children come later and may cover it.
    if (const UiText* text = e.Text(); text && !text->Text().empty() && alpha > 0) {
        glm::vec4 c = text->Colour;
        c.a *= alpha;
        texts.push_back({&e, text, c, layers.size()});
    }
    for (std::size_t i = 0; i < e.ChildCount(); ++i)
        Collect(e.Child(i), alpha, layers, texts);
}

// The edges count as inside, so a point on a shared edge belongs to both rectangles.
bool Contains(const UiRectangle& r, glm::vec2 p) {
    return p.x >= r.X && p.x <= r.X + r.Width && p.y >= r.Y && p.y <= r.Y + r.Height;
}

// Undoes the sRGB curve for one channel in the range 0 to 1, because the luminance weights apply
// to linear light.
double Linear(double c) {
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}
double Luminance(glm::vec3 c) {
    return 0.2126 * Linear(c.r) + 0.7152 * Linear(c.g) + 0.0722 * Linear(c.b);
}
// The order of the colours does not matter, as the lighter one always goes on top. White against
// black gives 1.05 / 0.05 = 21, and two equal colours give 1.
double Contrast(glm::vec3 a, glm::vec3 b) {
    const double la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Font sizes at and above this many canvas units count as large text (about 19 CSS pixels at 390 points), which
// needs 3:1; everything smaller needs 4.5:1.
constexpr float LargeTextUnits = 52;

// One HUD on a screen of the given size, driven into the screens a player meets.
struct HudBench {
    // Call this before a screen's Show, since hud is null until then. The clock callback keeps
    // this bench's address, so the bench must stay where it is afterwards.
    void Build(int width, int height) {
        FontAssets::SetRoot(DODGEBALL_BINARY_DIR "/assets");
        canvas.SetScreen(width, height);
        canvas.RealtimeSource = [this] { return now; };
        hud = &MobileHud::Create(canvas);
        hud->SetKeyboardHelp("WASD أو الأسهم: حركة · المسافة: رمي · C: مسك\nQ و E: مراوغة · Tab: تبديل · Esc: إيقاف");
        canvas.Update(0);
    }
    // The message is filled in so that the context message has something to show and takes part in
    // the checks.
    static MobileHud::FrameValues Values(bool paused = false) {
        MobileHud::FrameValues v;
        v.BlueAlive = 6;
        v.CoralAlive = 6;
        v.SetSeconds = 1200;
        v.SelectedNumber = 3;
        v.Message = "SWIPE UP TO THROW";
        v.Paused = paused;
        return v;
    }
    // Refresh comes before RefreshMatch, the same order as in HudRefreshFixture::Frame. The update
    // passes zero seconds, so the canvas is brought up to date without a time step.
    void Frame(bool paused = false) {
        hud->Refresh(Values(paused));
        hud->RefreshMatch(&rules, false);
        canvas.Update(0);
    }

    // The screens a player meets, each set up through the HUD's refresh operations.
    struct Screen {
        const char* Name;
        // Receives the bench to set up instead of capturing one, so a fresh list works with any
        // bench that has been built.
        std::function<void(HudBench&)> Show;
    };
    static std::vector<Screen> Screens() {
        return {
            {"menu",
             [](HudBench& t) {
                 t.hud->RefreshSession(true, false, false, 1, -1, {}, {});
                 t.Frame();
             }},
            {"match in play",
             [](HudBench& t) {
                 HudMatchStates::Playing(t.rules);
                 t.hud->RefreshSession(false, false, false, 1, -1, {}, {});
                 t.Frame();
                 // The threat is reported after the frame, so the warning is applied to a HUD that
                 // already shows the match in play.
                 t.hud->RefreshThreat(0.5f, 1.2f, true);
             }},
            {"tutorial",
             [](HudBench& t) {
                 HudMatchStates::Playing(t.rules);
                 // The 2 is the lesson step; the screens outside the tutorial pass -1 there.
                 t.hud->RefreshSession(false, true, false, 1, 2, {}, {});
                 t.Frame();
             }},
            {"pause",
             [](HudBench& t) {
                 HudMatchStates::Playing(t.rules);
                 t.hud->RefreshSession(false, false, false, 1, -1, {}, {});
                 t.Frame(true);
             }},
            {"pause during a timeout",
             [](HudBench& t) {
                 HudMatchStates::Timeout(t.rules);
                 t.hud->RefreshSession(false, false, false, 1, -1, {}, {});
                 t.Frame(true);
             }},
            {"halftime card",
             [](HudBench& t) {
                 HudMatchStates::Halftime(t.rules);
                 t.hud->RefreshSession(false, false, false, 1, -1, {}, {});
                 t.Frame();
             }},
            {"results",
             [](HudBench& t) {
                 HudMatchStates::CompleteWonBy(t.rules, TeamSide::Blue);
                 // The title is read from the rules, so the match must already be won when this
                 // runs.
                 t.hud->RefreshSession(false, false, true, 1, -1, MobileHud::ResultTitle(t.rules.MatchWinner()),
                                       "النتيجة 3 - 2\nرميات 40 · مسكات 6");
                 t.Frame();
             }},
        };
    }

    UiCanvas canvas;
    MobileHud* hud = nullptr;
    MatchRules rules;
    // No test here moves this clock, so real time stands still for the HUD.
    double now = 100;
};

struct Size {
    int Width, Height;
};

TEST(HudLegibility, EveryTextIsAtLeastElevenCssPixelsAndStandsOutFromWhatIsBehindIt) {
    for (const Size size : {Size{390, 844}, Size{720, 1280}}) {
        for (const HudBench::Screen& screen : HudBench::Screens()) {
            SCOPED_TRACE(std::string(screen.Name) + " at " + std::to_string(size.Width) + "x" +
                         std::to_string(size.Height));
            // Each screen gets its own bench, so rules, session and fades left by one screen
            // cannot reach the next.
            HudBench fresh;
            fresh.Build(size.Width, size.Height);
            screen.Show(fresh);
            std::vector<Layer> layers;
            std::vector<ShownText> texts;
            Collect(fresh.canvas.Root(), 1.0f, layers, texts);
            // Stops early when the walk finds hardly any text, since the loop below would then
            // have nothing to prove.
            ASSERT_GT(texts.size(), 3u);
            // Pixels per CSS pixel of a phone of that width held at 390 points.
            const float devicePixelRatio = static_cast<float>(size.Width) / 390.0f;
            int measured = 0;
            for (const ShownText& t : texts) {
                const glm::vec2 centre = t.Element->ScreenRect().Centre();
                // Text a later card or overlay covers is not meant to be read now.
                bool covered = false;
                // Starting at LayersBehind looks only at what is drawn after the text. Each layer
                // is judged alone and at the text's centre: one of alpha 0.7 covers it, one of 0.6
                // does not.
                for (std::size_t i = t.LayersBehind; i < layers.size(); ++i)
                    covered = covered || (layers[i].Colour.a >= 0.7f && Contains(layers[i].Rect, centre));
                if (covered) continue;
                ++measured;
                // Canvas units become screen pixels, then CSS pixels. Where the scale is the width
                // over 1080, the width cancels out and leaves font × 390 / 1080, so 11 pixels take
                // a font of about 30.5 units.
                const float cssPixels = t.Text->FontSize * fresh.canvas.ScaleFactor() / devicePixelRatio;
                EXPECT_GE(cssPixels, 11.0f) << t.Element->Name;
                // The scene behind the HUD may be anything: both a black and a white backdrop must pass.
                for (const glm::vec3 backdrop : {glm::vec3(0), glm::vec3(1)}) {
                    // Layers are blended in draw order, back to front, because each one tints what
                    // has built up so far. Half-transparent black over the white backdrop gives
                    // mid grey, and a later layer mixes with that grey.
                    glm::vec3 behind = backdrop;
                    for (std::size_t i = 0; i < t.LayersBehind; ++i)
                        if (Contains(layers[i].Rect, centre))
                            behind = glm::mix(behind, glm::vec3(layers[i].Colour), layers[i].Colour.a);
                    // The text's own alpha weakens it too. White at alpha 0.5 on bare black
                    // becomes 0.5 grey with a contrast of about 5.3, enough for small text; on
                    // bare white it stays white, contrast 1, and fails.
                    const glm::vec3 ink = glm::mix(behind, glm::vec3(t.Colour), t.Colour.a);
                    const double needed = t.Text->FontSize >= LargeTextUnits ? 3.0 : 4.5;
                    EXPECT_GE(Contrast(ink, behind), needed)
                        << t.Element->Name << " on backdrop " << backdrop.r << " (font " << t.Text->FontSize << ")";
                }
            }
            // Covered texts are not counted, so a screen whose texts are nearly all hidden fails
            // here instead of passing unmeasured.
            EXPECT_GT(measured, 3);
        }
    }
}

TEST(HudLegibility, ThePauseCardLeavesNoGapWhereTheTimeoutButtonWas) {
    // The same card is measured with and without a running timeout, which takes one row away.
    for (const bool timeout : {false, true}) {
        HudBench fresh;
        fresh.Build(720, 1280);
        if (timeout)
            HudMatchStates::Timeout(fresh.rules);
        else
            HudMatchStates::Playing(fresh.rules);
        fresh.hud->RefreshSession(false, false, false, 1, -1, {}, {});
        fresh.Frame(true);
        UiElement& card = *fresh.canvas.Root().FindDescendant("Pause card");
        ASSERT_TRUE(card.ActiveInHierarchy());
        std::vector<UiRectangle> rows;
        // The names run from the top of the card to the bottom. The gap check compares neighbours
        // in this list, so the order here must follow the card.
        for (const char* name : {"Resume", "Team timeout", "Restart", "Pause main menu", "Sound preference"}) {
            UiElement* row = card.Find(name);
            ASSERT_NE(row, nullptr) << name;
            // Hidden rows are dropped, which makes the rows on either side of a missing one
            // neighbours.
            if (row->ActiveSelf()) rows.push_back(row->ScreenRect());
        }
        EXPECT_EQ(rows.size(), timeout ? 4u : 5u);
        // The space between one row's bottom and the next one's top is never more than two row gaps.
        const float unit = fresh.canvas.ScaleFactor();
        // Y is a rectangle's bottom edge and grows upwards, so the gap is the upper row's Y less
        // the lower row's top. At a scale of 2/3 the limit of 80 units is about 53 pixels.
        for (std::size_t i = 1; i < rows.size(); ++i)
            EXPECT_LT(rows[i - 1].Y - (rows[i].Y + rows[i].Height), 80 * unit) << "timeout " << timeout << " row " << i;
        // The card still holds its rows.
        const UiRectangle c = card.ScreenRect();
        EXPECT_GT(rows.front().Y + rows.front().Height, c.Y);
        // The last row's bottom must lie above the card's bottom, which is where a card shortened
        // too far for its rows would show.
        EXPECT_GT(rows.back().Y, c.Y);
        EXPECT_LT(rows.front().Y + rows.front().Height, c.Y + c.Height);
    }
}

// Every control (buttons and the stick) and every card lies wholly inside the window.
TEST(HudLegibility, EveryControlAndCardIsFullyOnScreenInAnyWindow) {
    // Nine windows times seven screens make 63 separate HUDs, from narrow portrait to wide and
    // low.
    const Size sizes[] = {{360, 640},  {390, 844},  {720, 1280}, {720, 1600}, {540, 960},
                          {768, 1024}, {1024, 768}, {1280, 720}, {700, 400}};
    for (const Size size : sizes) {
        for (const HudBench::Screen& screen : HudBench::Screens()) {
            SCOPED_TRACE(std::string(screen.Name) + " at " + std::to_string(size.Width) + "x" +
                         std::to_string(size.Height));
            HudBench fresh;
            fresh.Build(size.Width, size.Height);
            screen.Show(fresh);
            // Brings the rectangles up to date with changes made after the last canvas update,
            // such as the threat report.
            fresh.canvas.Layout();
            int checked = 0;
            const float w = static_cast<float>(size.Width), h = static_cast<float>(size.Height);
            // Half a pixel of slack on each side absorbs rounding at the edges. The check does not
            // stop the test, so one run names all the offenders.
            auto inside = [&](const UiElement& e) {
                const UiRectangle r = e.ScreenRect();
                ++checked;
                EXPECT_TRUE(r.X >= -0.5f && r.Y >= -0.5f && r.X + r.Width <= w + 0.5f && r.Y + r.Height <= h + 0.5f)
                    << e.Name << " at " << r.X << "," << r.Y << " size " << r.Width << "x" << r.Height;
            };
            // A std::function, because the lambda has to call itself through its own name.
            std::function<void(const UiElement&)> walk = [&](const UiElement& e) {
                if (!e.ActiveSelf()) return;
                // Cards are recognised by element name, controls by their behaviour, so a card
                // renamed in the HUD must be renamed here as well.
                static const std::vector<std::string> Cards = {"Session card",    "Pause card", "Match flow card",
                                                               "Tutorial lesson", "Scoreboard", "Joystick face"};
                const bool card = std::find(Cards.begin(), Cards.end(), e.Name) != Cards.end();
                if (card || e.GetBehaviour<HudPointerButton>() || e.GetBehaviour<HudJoystick>()) inside(e);
                for (std::size_t i = 0; i < e.ChildCount(); ++i)
                    walk(e.Child(i));
            };
            walk(fresh.canvas.Root());
            EXPECT_GT(checked, 3);
        }
    }
}

} // namespace
} // namespace Dodgeball

namespace Dodgeball {
namespace {

// Both axes must overlap, and the comparisons are strict: spans 0 to 10 and 10 to 20 only touch
// and do not count.
bool Overlap(const UiRectangle& a, const UiRectangle& b) {
    return a.X < b.X + b.Width && b.X < a.X + a.Width && a.Y < b.Y + b.Height && b.Y < a.Y + a.Height;
}

// The desktop's key help under the menu's buttons stays clear of them and of the footer, whichever of "resume"
// and "watch the replay" the menu offers.
TEST(HudLegibility, TheMenusKeyHelpStaysClearOfItsButtons) {
    for (const Size size : {Size{540, 960}, Size{720, 1280}, Size{390, 844}}) {
        for (const bool resume : {false, true})
            for (const bool replay : {false, true}) {
                SCOPED_TRACE(std::to_string(size.Width) + "x" + std::to_string(size.Height) +
                             (resume ? " resume" : "") + (replay ? " replay" : ""));
                HudBench bench;
                bench.Build(size.Width, size.Height);
                bench.hud->RefreshSession(true, false, false, 1, -1, {}, {});
                // Both offers are set before the frame and the layout, so the rectangles read
                // below include their effect.
                bench.hud->SetResumeOffered(resume);
                bench.hud->SetReplayOffered(replay);
                bench.Frame();
                bench.canvas.Layout();
                UiElement& root = bench.canvas.Root();
                const UiElement* help = root.FindDescendant("Keyboard help");
                ASSERT_NE(help, nullptr);
                ASSERT_TRUE(help->ActiveInHierarchy());
                const UiRectangle helpRect = help->ScreenRect();
                int checked = 0;
                for (const char* other : {"Resume match", "Start match", "Start tutorial", "Menu watch replay",
                                          "Match length choices", "Session footer"}) {
                    const UiElement* e = root.FindDescendant(other);
                    ASSERT_NE(e, nullptr) << other;
                    // A button that is not offered takes no part, as its rectangle is not on show.
                    if (!e->ActiveInHierarchy()) continue;
                    ++checked;
                    EXPECT_FALSE(Overlap(helpRect, e->ScreenRect())) << other;
                }
                // Six names less the two optional buttons, resume and replay, leave four that must
                // be there in every combination.
                EXPECT_GE(checked, 4);
            }
    }
}

// In a lesson the message, the warning and the scoreboard never sit under the lesson panel, and the panel stays
// clear of the controls below it.
TEST(HudLegibility, TutorialMessagesAndPanelNeverOverlap) {
    for (const Size size :
         {Size{360, 640}, Size{390, 844}, Size{720, 1280}, Size{720, 1600}, Size{1280, 720}, Size{700, 400}}) {
        SCOPED_TRACE(std::to_string(size.Width) + "x" + std::to_string(size.Height));
        HudBench bench;
        bench.Build(size.Width, size.Height);
        HudMatchStates::Playing(bench.rules);
        bench.hud->RefreshSession(false, true, false, 1, 2, {}, {});
        bench.Frame();
        bench.hud->RefreshThreat(0.5f, 1.0f, true);
        bench.canvas.Layout();
        UiElement& root = bench.canvas.Root();
        const UiRectangle panel = root.FindDescendant("Tutorial lesson")->ScreenRect();
        ASSERT_TRUE(root.FindDescendant("Tutorial lesson")->ActiveInHierarchy());
        // The message is hidden by its fader and not only by being inactive, so its alpha must be
        // above zero for the overlap check to concern a visible message.
        ASSERT_GT(root.FindDescendant("Context message")->GroupFader()->Alpha, 0.0f);
        for (const char* other : {"Context message", "Incoming ball warning", "Scoreboard", "Match status",
                                  "Movement stick", "Catch", "Switch teammate", "Hint backing"}) {
            const UiElement* e = root.FindDescendant(other);
            ASSERT_NE(e, nullptr) << other;
            // Parts that the lesson switches off are skipped, though each name must still exist in
            // the tree.
            if (e->ActiveInHierarchy()) {
                EXPECT_FALSE(Overlap(panel, e->ScreenRect())) << other;
            }
        }
    }
}

} // namespace
} // namespace Dodgeball
