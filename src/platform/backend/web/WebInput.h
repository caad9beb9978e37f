#pragma once
#include <cstdint>
#include <string>

namespace Dodgeball {

class WebCanvas;

// What the page's events become for the game. Pointers are in drawable pixels, origin top-left.
class WebInputListener {
public:
    virtual ~WebInputListener() = default;
    virtual void PointerDown(std::int32_t id, float x, float y) = 0;
    virtual void PointerMove(std::int32_t id, float x, float y) = 0;
    virtual void PointerUp(std::int32_t id, float x, float y) = 0;
    virtual void PointerCancel(std::int32_t id) = 0;
    // A key went down (the DOM's KeyboardEvent.code, e.g. "Escape", "KeyP"); true when it was used.
    virtual bool KeyDown(const std::string& code) = 0;
    // The page was hidden (true) or shown again (false).
    virtual void PageHidden(bool hidden) = 0;
    virtual void Focus(bool focused) = 0;
};

// html5.h callbacks on the canvas (touch, mouse) and the window (keyboard, focus, visibility). Touches keep their
// browser identifiers; the mouse is pointer MousePointerId. Touch and mouse handlers take the default action away,
// so the page neither scrolls, zooms nor emulates a mouse from a finger.
class WebInput {
public:
    static constexpr std::int32_t MousePointerId = -1;

    WebInput(const WebCanvas& canvas, WebInputListener& listener);
    ~WebInput();
    WebInput(const WebInput&) = delete;
    WebInput& operator=(const WebInput&) = delete;

    const WebCanvas& Canvas() const { return canvas; }
    WebInputListener& Listener() const { return listener; }
    bool MouseDown() const { return mouseDown; }
    void SetMouseDown(bool down) { mouseDown = down; }

private:
    const WebCanvas& canvas;
    WebInputListener& listener;
    bool mouseDown = false;
};

} // namespace Dodgeball
