#pragma once
#include "platform/ui/UiBehaviour.h"
#include "platform/ui/UiRectangle.h"

namespace Dodgeball {

// Stretches its element over the screen's safe area and follows it when it changes.
class HudSafeArea : public UiBehaviour {
public:
    void Apply();
    const UiRectangle& Previous() const { return previous; }

    void OnEnable() override { Apply(); }
    void Update(float) override;

private:
    UiRectangle previous;
    int width = 0;
    int height = 0;
};

} // namespace Dodgeball
