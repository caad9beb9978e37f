/*
 * Turns platform callbacks into short text lines, appended in the order they arrive, so a test can
 * compare a whole sequence at once. KeyDown is the only callback that answers the platform, and
 * the test chooses that answer beforehand through UsedKeys.
 */
#pragma once
#include "platform/backend/Platform.h"

#include <string>
#include <vector>

namespace Dodgeball::Testing {

// A platform input that writes down every call as one line, e.g. "down 3 10 20" or "key Escape".
class RecordingInput final : public PlatformInput {
public:
    // Nothing here empties it: a test clears it itself once the setup calls are of no interest.
    std::vector<std::string> Calls;
    // Keys KeyDown reports as used.
    std::vector<std::string> UsedKeys;

    void PointerDown(std::int32_t id, float x, float y) override { Add("down", id, x, y); }
    void PointerMove(std::int32_t id, float x, float y) override { Add("move", id, x, y); }
    void PointerUp(std::int32_t id, float x, float y) override { Add("up", id, x, y); }
    void PointerCancel(std::int32_t id) override { Calls.push_back("cancel " + std::to_string(id)); }
    bool KeyDown(std::string_view code) override {
        // Written down before the lookup, so a key that is not used shows up in Calls as well.
        Calls.push_back("key " + std::string(code));
        for (const std::string& used : UsedKeys)
            if (used == code) return true;
        return false;
    }
    void ApplicationPause(bool paused) override { Calls.push_back(paused ? "pause" : "resume"); }
    void ApplicationFocus(bool focused) override { Calls.push_back(focused ? "focus" : "blur"); }
    void ApplicationTerminating() override { Calls.push_back("terminating"); }
    void GraphicsLost() override { Calls.push_back("graphics lost"); }
    void GraphicsRestored() override { Calls.push_back("graphics restored"); }
    void Resize(const DrawableSize& size) override {
        // Only the width and height are recorded; a change in the other fields of the size would
        // not show.
        Calls.push_back("size " + std::to_string(size.Width) + "x" + std::to_string(size.Height));
    }

private:
    // The casts drop the fraction, so 10.9 is written as 10; without them to_string would give
    // 10.900000.
    void Add(const char* what, std::int32_t id, float x, float y) {
        Calls.push_back(std::string(what) + " " + std::to_string(id) + " " + std::to_string(static_cast<int>(x)) + " " +
                        std::to_string(static_cast<int>(y)));
    }
};

} // namespace Dodgeball::Testing
