#include "hud/HudSafeArea.h"

#include "HudTouchFixture.h"

using namespace Dodgeball;

using HudSafeAreaTest = HudTouchFixture;

TEST_F(HudSafeAreaTest, CoversTheSafeAreaAndFollowsItWithinAFrame) {
    Canvas.SetScreen(1080, 2340, {0, 60, 1080, 2180}); // a notch on top, a bar at the bottom
    UiElement& area = Canvas.Root().AddChild("Safe area");
    area.AddBehaviour<HudSafeArea>(); // applies on enable
    Canvas.Layout();
    const UiRectangle r = area.ScreenRect();
    EXPECT_NEAR(r.Y, 60, 1e-3f);
    EXPECT_NEAR(r.Height, 2180, 1e-2f);
    EXPECT_NEAR(r.Width, 1080, 1e-3f);
    // Turned to landscape with the notch on the left.
    Canvas.SetScreen(2340, 1080, {100, 0, 2240, 1080});
    Canvas.Update(1.0f / 60);
    const UiRectangle turned = area.ScreenRect();
    EXPECT_NEAR(turned.X, 100, 1e-2f);
    EXPECT_NEAR(turned.Width, 2240, 1e-2f);
    EXPECT_NEAR(turned.Height, 1080, 1e-2f);
    // A screen reported as 0 × 0 leaves it as it was.
    Canvas.SetScreen(0, 0, {0, 0, 0, 0});
    Canvas.Update(1.0f / 60);
    EXPECT_NEAR(area.AnchorMin.x, 100.0f / 2340, 1e-6f);
    EXPECT_NEAR(area.AnchorMax.x, 2340.0f / 2340, 1e-6f);
}
