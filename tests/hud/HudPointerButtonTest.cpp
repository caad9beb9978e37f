/*
 * Presses a HudPointerButton through the canvas's pointer events and checks when it fires and how
 * its pressed look comes and goes. ButtonFixture builds the button with its visual and highlight
 * and counts the presses. Pointer calls act at once, while scale and flash ease as Frame moves the
 * clock and the canvas on together, so the tests step frames before they read the animation.
 */
#include "hud/HudPointerButton.h"

#include "HudTouchFixture.h"

#include <cmath>

using namespace Dodgeball;

namespace {

struct ButtonFixture : HudTouchFixture {
    HudPointerButton* Button = nullptr;
    UiElement* Visual = nullptr;
    UiImage* Flash = nullptr;
    int Presses = 0;
    const glm::vec2 At{540, 960};

    ButtonFixture() {
        UiElement& touch = Surface("Button", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {120, 120});
        Visual = &touch.AddChild("Button visual");
        Flash = &Visual->AddChild("Press highlight").AddImage();
        Button = &touch.AddBehaviour<HudPointerButton>();
        Button->Visual = Visual;
        Button->PressFlash = Flash;
        Button->Pressed.Subscribe([this] { ++Presses; });
    }
    void Frame(float dt) {
        // The clock moves first, so anything that reads it during the update sees the new time.
        Now += dt;
        Canvas.Update(dt);
    }
};

} // namespace

using HudPointerButtonTest = ButtonFixture;

TEST_F(HudPointerButtonTest, FiresOncePerTouchOnTheWayDown) {
    Canvas.PointerDown(1, At);
    EXPECT_EQ(Presses, 1);
    for (int i = 0; i < 30; ++i)
        Frame(1.0f / 60);
    Canvas.PointerMove(1, At + glm::vec2(400, 0)); // sliding off changes nothing
    Canvas.PointerUp(1, At + glm::vec2(400, 0));
    EXPECT_EQ(Presses, 1);
    Canvas.PointerDown(2, At);
    Canvas.PointerDown(3, At); // a second finger while held
    // Finger 1 is up, so finger 2 fires; finger 3 comes while 2 still holds the button and adds
    // nothing.
    EXPECT_EQ(Presses, 2);
}

TEST_F(HudPointerButtonTest, AQuickTapStillShowsTheFullPulseThenEasesBack) {
    Canvas.PointerDown(1, At);
    Canvas.PointerUp(1, At); // within one frame
    // The share of the way covered in one frame at rate 26, about 0.352: the scale drops to about
    // 0.965 and the flash rises to about 0.053.
    const float k = 1 - std::exp(-26.0f / 60);
    Frame(1.0f / 60);
    EXPECT_NEAR(Button->CurrentScale(), 1 - 0.1f * k, 1e-5f);
    EXPECT_NEAR(Button->CurrentFlash(), 0.15f * k, 1e-5f);
    EXPECT_NEAR(Visual->Scale.x, Button->CurrentScale(), 1e-6f);
    EXPECT_NEAR(Flash->Colour.a, Button->CurrentFlash(), 1e-6f);
    EXPECT_EQ(Flash->Colour.r, 1.0f);
    Frame(1.0f / 60);
    Frame(1.0f / 60);
    Frame(1.0f / 60);
    Frame(1.0f / 60);
    Frame(1.0f / 60); // 0.1 s: still pulsing, scale keeps falling
    // After six frames the scale is about 1 - 0.1 × (1 - e^-2.6) = 0.907.
    const float deepest = Button->CurrentScale();
    EXPECT_LT(deepest, 0.92f);
    Frame(1.0f / 60);
    Frame(1.0f / 60); // past 0.12 s: back towards 1
    EXPECT_GT(Button->CurrentScale(), deepest);
    for (int i = 0; i < 12; ++i)
        Frame(1.0f / 60); // about a fifth of a second later
    EXPECT_NEAR(Button->CurrentScale(), 1.0f, 0.005f);
    EXPECT_NEAR(Button->CurrentFlash(), 0.0f, 0.005f);
}

TEST_F(HudPointerButtonTest, HoldingKeepsThePressedLook) {
    Canvas.PointerDown(1, At);
    for (int i = 0; i < 60; ++i)
        Frame(1.0f / 60);
    EXPECT_NEAR(Button->CurrentScale(), 0.9f, 1e-4f);
    EXPECT_NEAR(Button->CurrentFlash(), 0.15f, 1e-4f);
}

TEST_F(HudPointerButtonTest, InteractableOffReleasesThePointerButLetsTheAnimationEase) {
    Canvas.PointerDown(1, At);
    Frame(1.0f / 60);
    Button->SetInteractable(false);
    EXPECT_FALSE(Button->HasPointer());
    // Only the pointer is dropped; the scale does not jump back to 1.
    EXPECT_LT(Button->CurrentScale(), 1.0f);
    Canvas.PointerDown(2, At);
    EXPECT_EQ(Presses, 1);
    Button->SetInteractable(true);
    Canvas.PointerDown(3, At);
    EXPECT_EQ(Presses, 2);
}

TEST_F(HudPointerButtonTest, DisablingAndFocusLossResetTheFeedbackAtOnce) {
    Canvas.PointerDown(1, At);
    Frame(1.0f / 60);
    Canvas.ApplicationFocus(false);
    EXPECT_FALSE(Button->HasPointer());
    // Exact equality, because a reset sets the values outright instead of easing them.
    EXPECT_EQ(Button->CurrentScale(), 1.0f);
    EXPECT_EQ(Visual->Scale, glm::vec2(1, 1));
    EXPECT_EQ(Flash->Colour, glm::vec4(0, 0, 0, 0));
    // Pressed again so that disabling has feedback to clear.
    Canvas.PointerDown(2, At);
    Frame(1.0f / 60);
    Button->Element()->SetActive(false);
    EXPECT_EQ(Button->CurrentFlash(), 0.0f);
    EXPECT_FALSE(Button->HasPointer());
}

TEST_F(HudPointerButtonTest, MissingVisualsOnlySkipTheVisualUpdate) {
    Button->Visual = nullptr;
    Button->PressFlash = nullptr;
    Canvas.PointerDown(1, At);
    Frame(1.0f / 60);
    EXPECT_EQ(Presses, 1);
    // The button keeps its own scale, so it animates even without a visual.
    EXPECT_LT(Button->CurrentScale(), 1.0f);
    // Runs the reset path with both pointers null as well.
    Button->ResetFeedback();
}
