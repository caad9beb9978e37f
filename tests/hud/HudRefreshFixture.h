#pragma once
// A built HUD on a 1080 × 1920 canvas with an injected real-time clock, refreshed as the game would.
#include "HudMatchStates.h"
#include "hud/ArabicUiText.h"
#include "hud/MobileHud.h"
#include "platform/text/FontAssets.h"
#include "platform/ui/UiCanvas.h"

#include <gtest/gtest.h>
#include <string>

namespace Dodgeball {

struct HudRefreshFixture : ::testing::Test {
    UiCanvas Canvas;
    MobileHud* Hud = nullptr;
    MatchRules Rules;
    double Now = 100;

    static void SetUpTestSuite() { FontAssets::SetRoot(DODGEBALL_BINARY_DIR "/assets"); }

    HudRefreshFixture() {
        Canvas.SetScreen(1080, 1920);
        Canvas.RealtimeSource = [this] { return Now; };
        Hud = &MobileHud::Create(Canvas);
        Canvas.Update(0);
    }

    // A quiet frame: nobody out, no message, half clock full, both cooldowns over, Blue 3 controlled.
    static MobileHud::FrameValues Values() {
        MobileHud::FrameValues v;
        v.BlueAlive = 6;
        v.CoralAlive = 6;
        v.SetSeconds = 1200;
        v.SelectedNumber = 3;
        return v;
    }

    // The game's frame order: Refresh, then RefreshMatch, then the session screens of a match.
    void Frame(const MobileHud::FrameValues& v, bool inactiveHeld = false) {
        Hud->Refresh(v);
        Hud->RefreshMatch(&Rules, inactiveHeld);
    }
    void MatchSession() { Hud->RefreshSession(false, false, false, 1, -1, {}, {}); }
    void TutorialSession(int step = 0) { Hud->RefreshSession(false, true, false, 1, step, {}, {}); }
    void MenuSession() { Hud->RefreshSession(true, false, false, 1, -1, {}, {}); }

    // Real time passes and the canvas runs its frame hooks.
    void Advance(double seconds) {
        Now += seconds;
        Canvas.Update(static_cast<float>(seconds));
    }

    UiElement& Find(const char* name) {
        UiElement* e = Canvas.Root().FindDescendant(name);
        EXPECT_NE(e, nullptr) << name;
        return *e;
    }
    const std::string& Text(const char* name) { return Find(name).Text()->Text(); }
    glm::vec4 Colour(const char* name) { return Find(name).Text()->Colour; }
    static std::string Shown(std::string_view key) { return ArabicUiText::Display(key); }
    bool Active(const char* name) { return Find(name).ActiveInHierarchy(); }
    float MessageAlpha() { return Find("Context message").GroupFader()->Alpha; }
};

} // namespace Dodgeball
