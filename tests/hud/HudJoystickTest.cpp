/*
 * Checks how a touch on the joystick's base becomes a direction value and a thumb position. The
 * fixture builds a canvas with one stick and sends pointer events through it, so capture and
 * release follow the same path as real touches; one test calls the stick directly to hand it a bad
 * position. Build must run first in each test, since it creates the stick and works out the centre
 * that finger positions are measured from.
 */
#include "hud/HudJoystick.h"

#include "HudTouchFixture.h"

#include <cmath>

using namespace Dodgeball;

namespace {

struct JoystickFixture : HudTouchFixture {
    HudJoystick* Stick = nullptr;
    UiElement* Thumb = nullptr;
    glm::vec2 Centre{0, 0}; // screen pixels

    // Multiplying before dividing keeps the integer height exact: 1080 gives 1920 and 720 gives
    // 1280.
    void Build(int width = 1080) {
        Canvas.SetScreen(width, width * 16 / 9);
        UiElement& base = Surface("Movement stick", {0, 0}, {0, 0}, {300, 400}, {322, 322});
        Thumb = &base.AddChild("Joystick thumb");
        Stick = &base.AddBehaviour<HudJoystick>();
        Stick->Knob = Thumb;
        Canvas.Layout();
        // Repeats the position given to the surface above, so the two must change together.
        Centre = Px({300, 400});
    }
    void ExpectValue(glm::vec2 v) {
        EXPECT_NEAR(Stick->Value().x, v.x, 1e-5f);
        EXPECT_NEAR(Stick->Value().y, v.y, 1e-5f);
    }
};

struct StickCase {
    // Becomes part of the test name, so it must be unique and hold only letters, digits or
    // underscores.
    const char* Name;
    glm::vec2 Finger; // canvas units from the centre
    glm::vec2 Value;
    int Width;
};

class StickTable : public JoystickFixture, public ::testing::WithParamInterface<StickCase> {};

} // namespace

TEST_P(StickTable, ValueFollowsTheFingerInsideTheUnitCircle) {
    const StickCase& c = GetParam();
    Build(c.Width);
    Canvas.PointerDown(1, Centre + Px(c.Finger));
    ExpectValue(c.Value);
    // Full deflection moves the thumb 73 units, so a value of 0.5 puts it at 36.5.
    EXPECT_NEAR(Thumb->AnchoredPosition.x, c.Value.x * 73, 1e-3f);
    EXPECT_NEAR(Thumb->AnchoredPosition.y, c.Value.y * 73, 1e-3f);
}

// The offset is divided by 73 and cut to length 1. {36.5, 0} gives 0.5, while {100, 100} is about
// 141 long and so keeps only its direction, 0.707 on each axis. The 720-wide rows expect the same
// values from the same canvas units.
INSTANTIATE_TEST_SUITE_P(Positions, StickTable,
                         ::testing::Values(StickCase{"FarRight", {150, 0}, {1, 0}, 1080},
                                           StickCase{"HalfRight", {36.5f, 0}, {0.5f, 0}, 1080},
                                           StickCase{"ExactlyFull", {0, -73}, {0, -1}, 1080},
                                           StickCase{"FarDiagonal", {100, 100}, {0.70710678f, 0.70710678f}, 1080},
                                           StickCase{"Centre", {0, 0}, {0, 0}, 1080},
                                           StickCase{"ScaledFarRight", {150, 0}, {1, 0}, 720},
                                           StickCase{"ScaledHalfUp", {0, 36.5f}, {0, 0.5f}, 720}),
                         [](const auto& testInfo) { return std::string(testInfo.param.Name); });

using HudJoystickTest = JoystickFixture;

TEST_F(HudJoystickTest, DragFollowsAndReleaseRecentres) {
    Build();
    Canvas.PointerDown(1, Centre);
    Canvas.PointerMove(1, Centre + glm::vec2(0, 36.5f));
    ExpectValue({0, 0.5f});
    Canvas.PointerMove(1, Centre + glm::vec2(-500, 0)); // far outside the base: still this finger's
    ExpectValue({-1, 0});
    Canvas.PointerUp(1, Centre + glm::vec2(-500, 0));
    ExpectValue({0, 0});
    EXPECT_EQ(Thumb->AnchoredPosition, glm::vec2(0, 0));
    EXPECT_FALSE(Stick->HasPointer());
}

TEST_F(HudJoystickTest, NonFinitePositionsNeverReachTheValue) {
    Build();
    UiPointerEvent e;
    e.PointerId = 5;
    e.PressCanvas = &Canvas;
    e.Position = {NAN, Centre.y};
    // Calls the stick directly, without going through the canvas.
    Stick->OnPointerDown(e);
    EXPECT_FALSE(Stick->HasPointer()); // refused like the swipe's touch down
    Canvas.PointerDown(1, Centre + glm::vec2(36.5f, 0));
    for (glm::vec2 bad : {glm::vec2(NAN, 0), glm::vec2(0, INFINITY), glm::vec2(-INFINITY, NAN)}) {
        Canvas.PointerMove(1, bad);
        // A bad move is ignored, not treated as a release: the last good value stays.
        ExpectValue({0.5f, 0});
        EXPECT_TRUE(std::isfinite(Thumb->AnchoredPosition.x));
    }
    // A finite but enormous position still clamps to a finite unit vector.
    Canvas.PointerMove(1, {3e38f, 3e38f});
    // 3e38 fits in a float, but its square overflows to infinity, so a plain length calculation
    // would break here.
    EXPECT_TRUE(std::isfinite(Stick->Value().x) && std::isfinite(Stick->Value().y));
    EXPECT_LE(std::hypot(Stick->Value().x, Stick->Value().y), 1.0f + 1e-6f);
}

TEST_F(HudJoystickTest, OneFingerAtATime) {
    Build();
    Canvas.PointerDown(1, Centre + glm::vec2(36.5f, 0));
    Canvas.PointerDown(2, Centre + glm::vec2(0, 36.5f));
    ExpectValue({0.5f, 0});
    // The second finger never owned the stick, so lifting it must not recentre the first.
    Canvas.PointerUp(2, Centre);
    ExpectValue({0.5f, 0});
    EXPECT_TRUE(Stick->HasPointer());
}

TEST_F(HudJoystickTest, InteractableOffDisablingAndFocusLossReset) {
    Build();
    // A failed assertion leaves only this lambda, not the whole test.
    auto hold = [&] {
        Canvas.PointerDown(1, Centre + glm::vec2(36.5f, 0));
        ASSERT_NEAR(Stick->Value().x, 0.5f, 1e-5f);
    };
    hold();
    Stick->SetInteractable(false);
    ExpectValue({0, 0});
    // Ends the press that was cut short, so the next touch down counts as a new one.
    Canvas.PointerUp(1, Centre);
    Canvas.PointerDown(1, Centre + glm::vec2(36.5f, 0)); // not interactable: refused
    ExpectValue({0, 0});
    Canvas.PointerUp(1, Centre);
    Stick->SetInteractable(true);
    hold();
    Canvas.ApplicationFocus(false);
    ExpectValue({0, 0});
    Canvas.PointerUp(1, Centre);
    hold();
    Stick->Element()->SetActive(false);
    ExpectValue({0, 0});
    EXPECT_EQ(Thumb->AnchoredPosition, glm::vec2(0, 0));
}

TEST_F(HudJoystickTest, TravelBelowOneDividesAsOneButPlacesTheThumbWithTheStoredTravel) {
    Build();
    Stick->Travel = 0.5f;
    Canvas.PointerDown(1, Centre + glm::vec2(0.5f, 0));
    // The divisor is held at 1 or more, so 0.5 / 1 = 0.5 and not 1. The thumb uses the stored
    // travel: 0.5 * 0.5 = 0.25.
    ExpectValue({0.5f, 0});
    EXPECT_NEAR(Thumb->AnchoredPosition.x, 0.25f, 1e-5f);
}
