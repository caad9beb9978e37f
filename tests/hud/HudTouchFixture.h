#pragma once
// A canvas with an injected real-time clock, for driving the touch widgets through real pointer routing.
#include "platform/ui/UiCanvas.h"

#include <gtest/gtest.h>

namespace Dodgeball {

struct HudTouchFixture : ::testing::Test {
    UiCanvas Canvas;
    double Now = 100;

    HudTouchFixture() {
        Canvas.SetScreen(1080, 1920);
        Canvas.RealtimeSource = [this] { return Now; };
    }

    // A touch-taking element over a part of the root (stretch by default).
    UiElement& Surface(const char* name, glm::vec2 anchorMin = {0, 0}, glm::vec2 anchorMax = {1, 1},
                       glm::vec2 position = {0, 0}, glm::vec2 size = {0, 0}) {
        UiElement& e = Canvas.Root().AddChild(name);
        e.AnchorMin = anchorMin;
        e.AnchorMax = anchorMax;
        e.AnchoredPosition = position;
        e.SizeDelta = size;
        e.AddImage().RaycastTarget = true;
        return e;
    }

    // Canvas units to screen pixels.
    glm::vec2 Px(glm::vec2 units) const { return units * Canvas.ScaleFactor(); }
};

} // namespace Dodgeball
