// The safe-area fitter: anchors are the safe area as fractions of the screen, with no offsets.
#include "hud/HudSafeArea.h"

#include "platform/ui/UiCanvas.h"
#include "platform/ui/UiElement.h"

namespace Dodgeball {

void HudSafeArea::Apply() {
    UiElement* element = Element();
    if (!element || !element->Canvas()) return;
    const UiCanvas& canvas = *element->Canvas();
    const int w = canvas.ScreenWidth(), h = canvas.ScreenHeight();
    if (w <= 0 || h <= 0) return;
    // These three values are what Update compares against, so they must be stored whenever the
    // anchors are set. The early returns above leave them alone, and a later usable size still
    // differs from them.
    previous = canvas.SafeArea();
    width = w;
    height = h;
    // On a screen 1000 wide, a safe area from 50 to 950 gives anchors 0.05 and 0.95.
    element->AnchorMin = {previous.X / float(w), previous.Y / float(h)};
    element->AnchorMax = {previous.XMax() / float(w), previous.YMax() / float(h)};
    element->SetOffsets({0, 0}, {0, 0});
}

void HudSafeArea::Update(float) {
    const UiElement* element = Element();
    if (!element || !element->Canvas()) return;
    const UiCanvas& canvas = *element->Canvas();
    if (!(canvas.SafeArea() == previous) || canvas.ScreenWidth() != width || canvas.ScreenHeight() != height) Apply();
}

} // namespace Dodgeball
