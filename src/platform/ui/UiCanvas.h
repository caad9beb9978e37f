#pragma once
#include "platform/ui/UiDrawList.h"
#include "platform/ui/UiElement.h"
#include "platform/ui/UiPointerEvent.h"
#include "platform/ui/UiRectangle.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace Dodgeball {

// A screen-space UI canvas scaled to a reference resolution of 1080 × 1920 with the width matched:
// one canvas unit is screen width / 1080 pixels, unless that would leave fewer canvas units of height than the
// minimum height asked for (a wide window): then the height decides. It owns the element tree, solves its layout,
// routes pointers (several fingers at once) and writes the frame's draw list.
class UiCanvas {
public:
    static constexpr float ReferenceWidth = 1080;
    static constexpr float ReferenceHeight = 1920;
    static constexpr int MaxPointers = 16;

    explicit UiCanvas(std::string rootName = "Canvas");
    UiCanvas(const UiCanvas&) = delete;
    UiCanvas& operator=(const UiCanvas&) = delete;
    ~UiCanvas();

    UiElement& Root() { return *root; }
    const UiElement& Root() const { return *root; }

    // --- Screen -----------------------------------------------------------------------------
    // The screen size in pixels and its safe area (pixels, origin bottom-left); without a safe
    // area the whole screen is safe.
    void SetScreen(int width, int height);
    void SetScreen(int width, int height, const UiRectangle& safeArea);
    int ScreenWidth() const { return screenWidth; }
    int ScreenHeight() const { return screenHeight; }
    const UiRectangle& SafeArea() const { return safeArea; }
    // Screen pixels per canvas unit.
    float ScaleFactor() const { return scaleFactor; }
    // The fewest canvas units the screen's height may hold (0: no minimum, the width alone decides). Content laid
    // out for a portrait phone then still fits, smaller, in a wide window.
    void SetMinimumHeight(float units);
    float MinimumHeight() const { return minimumHeight; }

    // --- Time -------------------------------------------------------------------------------
    // The real-time clock (seconds) read by widgets and the HUD; replaceable for tests.
    std::function<double()> RealtimeSource;
    double Realtime() const;

    // --- Frame ------------------------------------------------------------------------------
    // Behaviours' Update, then LateUpdate, then the layout.
    void Update(float unscaledDeltaSeconds);
    // Places every element on screen; pointer routing and drawing call it themselves.
    void Layout();
    // Layout, then the draw list of every active element, back to front.
    const UiDrawList& BuildDrawList();
    const UiDrawList& DrawList() const { return drawList; }
    // The glyph atlas that this canvas's texts are rasterised into.
    GlyphAtlas& Glyphs() { return glyphs; }

    // --- Pointers ---------------------------------------------------------------------------
    // The frontmost active element under the point that takes touches (images and texts flagged
    // as raycast targets, not under a group fader that lets touches through), or none.
    UiElement* Raycast(glm::vec2 screen);
    void PointerDown(int32_t pointerId, glm::vec2 screen, int button = 0);
    void PointerMove(int32_t pointerId, glm::vec2 screen);
    void PointerUp(int32_t pointerId, glm::vec2 screen);
    // The platform took the touch away (a system gesture, a lost window).
    void PointerCancel(int32_t pointerId);
    void CancelAllPointers();
    // The element that took the press of a pointer that is down, or none.
    UiElement* PressedElement(int32_t pointerId) const;
    // The element's local point (own units, origin at its pivot) under a screen point.
    bool ScreenToLocal(const UiElement& element, glm::vec2 screen, glm::vec2& local) const;

    // --- Application ------------------------------------------------------------------------
    void ApplicationFocus(bool focused);
    void ApplicationPause(bool paused);

private:
    struct Pointer {
        int32_t Id = UiPointerEvent::NoPointer;
        int Button = 0;
        UiElement* Handler = nullptr; // the element whose behaviours take this pointer's events
        UiElement* PressHit = nullptr;
    };
    UiElement* RaycastLaidOut(glm::vec2 screen);
    Pointer* FindPointer(int32_t id);
    const Pointer* FindPointer(int32_t id) const;
    UiPointerEvent MakeEvent(const Pointer& p, glm::vec2 screen, UiElement* current) const;
    template <class F> void ForEachActiveBehaviour(UiElement& element, F&& f);

    // First, so that it outlives the elements whose behaviours listen to it.
    GlyphAtlas glyphs;
    std::unique_ptr<UiElement> root;
    int screenWidth = 0;
    int screenHeight = 0;
    UiRectangle safeArea;
    float scaleFactor = 1;
    float minimumHeight = 0;
    std::array<Pointer, MaxPointers> pointers{};
    UiDrawList drawList;
};

} // namespace Dodgeball
