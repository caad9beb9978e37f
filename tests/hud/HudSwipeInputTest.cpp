/*
 * Drives the swipe widget through a canvas and checks which gestures become a throw, a dodge or
 * nothing. SwipeFixture lays out the surface and stores what its two subscriptions report; the
 * tests then send pointer events and read Thrown, Dodged and Commands. A table of strokes covers
 * the length, duration and angle limits, and single tests cover gating, a second finger,
 * cancellation, non-finite input and odd clocks. Build has to run before a test uses Swipe, which
 * is null until then.
 */
#include "hud/HudSwipeInput.h"

#include "HudTouchFixture.h"

#include <cmath>
#include <optional>

using namespace Dodgeball;

namespace {

// Thrown and Dodged keep the latest value while Commands counts both kinds, so a repeated command
// or one of the wrong kind shows up too.
struct SwipeFixture : HudTouchFixture {
    HudSwipeInput* Swipe = nullptr;
    std::optional<glm::vec2> Thrown;
    std::optional<float> Dodged;
    int Commands = 0;

    // The screen is set before ScaleFactor is read, because the widget holds its own copy of the
    // scale. The height is integer arithmetic from left to right: 720 * 16 / 9 = 1280, while
    // grouping 16 / 9 first would give 720.
    void Build(int width = 1080) {
        Canvas.SetScreen(width, width * 16 / 9);
        Swipe = &Surface("Swipe court").AddBehaviour<HudSwipeInput>();
        Swipe->ReferencePixelScale = Canvas.ScaleFactor();
        Swipe->ThrowCommitted.Subscribe([this](glm::vec2 d) {
            Thrown = d;
            ++Commands;
        });
        Swipe->DodgeCommitted.Subscribe([this](float s) {
            Dodged = s;
            ++Commands;
        });
    }
    // A stroke of `units` canvas units lasting `seconds`, starting mid-screen.
    void Stroke(glm::vec2 units, float seconds, int32_t id = 7) {
        const glm::vec2 from{400, 700};
        Canvas.PointerDown(id, from);
        Canvas.PointerMove(id, from + Px(units) * 0.5f);
        // Time moves between press and release, so the widget measures a stroke of `seconds`; the
        // earlier move has covered half the distance.
        Now += seconds;
        Canvas.PointerUp(id, from + Px(units));
    }
};

// Angles run anticlockwise from the right with y upwards, so 200 degrees points left and 20
// degrees below the horizontal.
glm::vec2 Polar(float length, float degrees) {
    const float r = degrees * 3.14159265f / 180.0f;
    return {length * std::cos(r), length * std::sin(r)};
}

// Direction is checked for a throw and Side for a dodge, so rows leave the other one empty. Units
// are scaled to pixels by Stroke, which lets Width change the pixel length of the same gesture.
struct SwipeCase {
    const char* Name;
    glm::vec2 Units;
    float Seconds;
    int Width;
    enum { None, Throw, Dodge } Expect;
    glm::vec2 Direction; // for a throw
    float Side;          // for a dodge
};

class SwipeTable : public SwipeFixture, public ::testing::WithParamInterface<SwipeCase> {};

} // namespace

TEST_P(SwipeTable, DecidesOnRelease) {
    const SwipeCase& c = GetParam();
    Now = 0; // so that exact durations survive float arithmetic
    Build(c.Width);
    Stroke(c.Units, c.Seconds);
    EXPECT_FALSE(Swipe->HasPointer());
    switch (c.Expect) {
    case SwipeCase::None:
        EXPECT_EQ(Commands, 0);
        break;
    case SwipeCase::Throw:
        // ASSERT leaves the test here if nothing was thrown, before the empty optional is
        // dereferenced below.
        ASSERT_TRUE(Thrown.has_value());
        EXPECT_FALSE(Dodged.has_value());
        EXPECT_NEAR(Thrown->x, c.Direction.x, 1e-4f);
        EXPECT_NEAR(Thrown->y, c.Direction.y, 1e-4f);
        break;
    case SwipeCase::Dodge:
        ASSERT_TRUE(Dodged.has_value());
        EXPECT_FALSE(Thrown.has_value());
        EXPECT_EQ(*Dodged, c.Side);
        break;
    }
}

// Rows sit on both sides of the limits: 54 units pass and 53.9 fail, 0.8 s passes and 0.81 s
// fails. Upward strokes throw from 30 degrees, 24 degrees still dodges, and 25 or 27 does neither.
// GoogleTest needs the names to be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Gestures, SwipeTable,
    ::testing::Values(SwipeCase{"StraightUp60", {0, 60}, 0.3f, 1080, SwipeCase::Throw, {0, 1}, 0},
                      SwipeCase{"TooSlow", {0, 60}, 0.81f, 1080, SwipeCase::None, {}, 0},
                      SwipeCase{"ExactlyMaximumDuration", {0, 60}, 0.8f, 1080, SwipeCase::Throw, {0, 1}, 0},
                      SwipeCase{"ExactlyMinimumLength", {0, 54}, 0.2f, 1080, SwipeCase::Throw, {0, 1}, 0},
                      SwipeCase{"JustShort", {0, 53.9f}, 0.2f, 1080, SwipeCase::None, {}, 0},
                      SwipeCase{
                          "Diagonal45", Polar(80, 45), 0.2f, 1080, SwipeCase::Throw, {0.70710678f, 0.70710678f}, 0},
                      SwipeCase{"Exactly30Degrees", Polar(80, 30), 0.2f, 1080, SwipeCase::Throw, Polar(1, 30), 0},
                      SwipeCase{"TooFlatToThrowTooSteepToDodge", Polar(80, 27), 0.2f, 1080, SwipeCase::None, {}, 0},
                      SwipeCase{"Steep24RightDodges", Polar(80, 24), 0.2f, 1080, SwipeCase::Dodge, {}, 1},
                      SwipeCase{"Steep25RightNothing", Polar(80, 25), 0.2f, 1080, SwipeCase::None, {}, 0},
                      SwipeCase{"DownLeft20Dodges", Polar(80, 200), 0.2f, 1080, SwipeCase::Dodge, {}, -1},
                      SwipeCase{"StraightRight", {90, 0}, 0.2f, 1080, SwipeCase::Dodge, {}, 1},
                      SwipeCase{"StraightDownNothing", {0, -90}, 0.2f, 1080, SwipeCase::None, {}, 0},
                      SwipeCase{"DownLeft30Nothing", Polar(80, 210), 0.2f, 1080, SwipeCase::None, {}, 0},
                      // On a 720-wide screen the 54-unit threshold is 36 pixels.
                      SwipeCase{"Scaled54Units", {0, 54}, 0.2f, 720, SwipeCase::Throw, {0, 1}, 0},
                      SwipeCase{"Scaled53Units", {0, 53}, 0.2f, 720, SwipeCase::None, {}, 0},
                      SwipeCase{"ScaledDodgeLeft", {-60, 0}, 0.2f, 720, SwipeCase::Dodge, {}, -1}),
    [](const auto& testInfo) { return std::string(testInfo.param.Name); });

using HudSwipeInputTest = SwipeFixture;

TEST_F(HudSwipeInputTest, AnUpwardSwipeNeverDodgesWhenThrowingIsNotAllowed) {
    Build();
    Swipe->ThrowAllowed = false;
    Stroke({0, 100}, 0.2f);
    // At 40 degrees the stroke has a large sideways part, yet it must not fall back to a dodge
    // when the throw is refused.
    Stroke(Polar(100, 40), 0.2f);
    EXPECT_EQ(Commands, 0);
    Swipe->DodgeAllowed = false;
    Stroke({100, 0}, 0.2f);
    EXPECT_EQ(Commands, 0);
}

TEST_F(HudSwipeInputTest, ASecondFingerIsIgnoredAndItsReleaseDoesNothing) {
    Build();
    Canvas.PointerDown(1, {400, 700});
    Canvas.PointerDown(2, {600, 700});
    Now += 0.1;
    Canvas.PointerUp(2, {600, 900}); // a throw had it been followed
    EXPECT_EQ(Commands, 0);
    EXPECT_TRUE(Swipe->HasPointer());
    // The first finger still owns the gesture: 100 pixels up in 0.1 s is a throw, and the count of
    // 1 shows that the second finger added none.
    Canvas.PointerUp(1, {400, 800});
    EXPECT_EQ(Commands, 1);
    EXPECT_TRUE(Thrown.has_value());
}

TEST_F(HudSwipeInputTest, TurningInteractableOffCancelsAndTheLaterReleaseIsIgnored) {
    Build();
    Canvas.PointerDown(1, {400, 700});
    Swipe->SetInteractable(false);
    EXPECT_FALSE(Swipe->HasPointer());
    // Interactable again before the release, so the silence comes from the dropped gesture and not
    // from the switch being off.
    Swipe->SetInteractable(true);
    Canvas.PointerUp(1, {400, 900});
    EXPECT_EQ(Commands, 0);
    // While not interactable a touch is refused outright.
    Swipe->SetInteractable(false);
    Canvas.PointerDown(2, {400, 700});
    EXPECT_FALSE(Swipe->HasPointer());
}

TEST_F(HudSwipeInputTest, CancelConditionsEndTheGestureWithoutACommand) {
    Build();
    // A failed ASSERT in here leaves just the lambda, not the test. Pointer 1 is used again for
    // each start, so the widget must have let go of the previous gesture.
    auto start = [&] {
        Canvas.PointerDown(1, {400, 700});
        ASSERT_TRUE(Swipe->HasPointer());
    };
    start();
    Canvas.ApplicationFocus(false);
    EXPECT_FALSE(Swipe->HasPointer());
    Canvas.PointerUp(1, {400, 900});
    start();
    Canvas.ApplicationPause(true);
    EXPECT_FALSE(Swipe->HasPointer());
    Canvas.PointerUp(1, {400, 900});
    start();
    Canvas.PointerCancel(1);
    EXPECT_FALSE(Swipe->HasPointer());
    start();
    Swipe->Element()->SetActive(false);
    EXPECT_FALSE(Swipe->HasPointer());
    // Reactivated before the release, which proves that the gesture does not resume with the
    // element.
    Swipe->Element()->SetActive(true);
    Canvas.PointerUp(1, {400, 900});
    EXPECT_EQ(Commands, 0);
}

TEST_F(HudSwipeInputTest, NonFiniteInputIsRefusedOrIgnored) {
    Build();
    UiPointerEvent e;
    e.PointerId = 3;
    e.PressElement = Swipe->Element();
    e.PressCanvas = &Canvas;
    e.Position = {NAN, 100};
    // Called directly on the widget, so the refusal is its own and does not depend on the canvas
    // routing.
    Swipe->OnPointerDown(e);
    EXPECT_FALSE(Swipe->HasPointer());
    e.Position = {INFINITY, 100};
    Swipe->OnPointerDown(e);
    EXPECT_FALSE(Swipe->HasPointer());
    // A NaN drag is ignored; the release decides from the real positions.
    Canvas.PointerDown(1, {400, 700});
    Canvas.PointerMove(1, {NAN, NAN});
    Canvas.PointerUp(1, {400, 800});
    EXPECT_TRUE(Thrown.has_value());
    // A NaN release ends the gesture with nothing.
    Thrown.reset();
    Canvas.PointerDown(1, {400, 700});
    Canvas.PointerUp(1, {NAN, 800});
    EXPECT_FALSE(Swipe->HasPointer());
    EXPECT_FALSE(Thrown.has_value());
}

TEST_F(HudSwipeInputTest, AReplacedClockRunningBackwardsGivesNoCommand) {
    Build();
    float t = 5;
    Swipe->UnscaledClock = [&t] { return t; };
    Canvas.PointerDown(1, {400, 700});
    // The duration becomes 4 - 5 = -1 s, which a bare check against the 0.8 s maximum would let
    // through.
    t = 4;
    Canvas.PointerUp(1, {400, 900});
    EXPECT_EQ(Commands, 0);
    Swipe->UnscaledClock = [] { return NAN; };
    Canvas.PointerDown(1, {400, 700});
    Canvas.PointerUp(1, {400, 900});
    EXPECT_EQ(Commands, 0);
}

TEST_F(HudSwipeInputTest, ThresholdFloorsPreventZeroLengthSwipes) {
    Build();
    Swipe->MinimumDistanceReference = 0; // counts as 1
    Swipe->ReferencePixelScale = 0;      // counts as 0.01: threshold 0.01 px
    Canvas.PointerDown(1, {400, 700});
    Canvas.PointerUp(1, {400, 700});
    EXPECT_EQ(Commands, 0);
    Canvas.PointerDown(1, {400, 700});
    // A rise of about 0.02 pixels clears the 0.01 threshold. Now has not moved, so a duration of
    // zero is accepted.
    Canvas.PointerUp(1, {400, 700.02f});
    EXPECT_EQ(Commands, 1);
}

TEST_F(HudSwipeInputTest, APressOnAnElementOutsideTheSurfaceIsRefused) {
    Build();
    UiElement& other = Surface("Elsewhere");
    UiPointerEvent e;
    e.PointerId = 4;
    e.Position = {10, 10};
    e.PressElement = &other;
    Swipe->OnPointerDown(e);
    EXPECT_FALSE(Swipe->HasPointer());
    // A child of the surface counts as part of it, so a press that lands there starts a gesture.
    UiElement& inside = Swipe->Element()->AddChild("Inside");
    e.PressElement = &inside;
    Swipe->OnPointerDown(e);
    EXPECT_TRUE(Swipe->HasPointer());
}
