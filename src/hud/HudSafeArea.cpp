// The safe-area fitter: anchors are the safe area as fractions of the screen, with no offsets.
#include "hud/HudSafeArea.h"

#include "platform/ui/UiCanvas.h"
#include "platform/ui/UiElement.h"

namespace Dodgeball {

void HudSafeArea::Apply() {
    UiElement* target = Element();
    if (!target || !target->Canvas()) return;
    const UiCanvas& canvas = *target->Canvas();
    const int w = canvas.ScreenWidth(), h = canvas.ScreenHeight();
    // Guards the divisions below; nothing is remembered on this path, so Update applies again once
    // the screen has a size.
    if (w <= 0 || h <= 0) return;
    previous = canvas.SafeArea();
    width = w;
    height = h;
    // Anchors are fractions: a safe area starting at 60 on a screen 2400 high gives 0.025.
    target->AnchorMin = {previous.X / float(w), previous.Y / float(h)};
    target->AnchorMax = {previous.XMax() / float(w), previous.YMax() / float(h)};
    target->SetOffsets({0, 0}, {0, 0});
}

void HudSafeArea::Update(float) {
    const UiElement* target = Element();
    if (!target || !target->Canvas()) return;
    const UiCanvas& canvas = *target->Canvas();
    // The size counts too, since the same rectangle is another fraction of a resized screen.
    if (!(canvas.SafeArea() == previous) || canvas.ScreenWidth() != width || canvas.ScreenHeight() != height) Apply();
}

} // namespace Dodgeball
