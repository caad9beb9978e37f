#pragma once
#include "platform/backend/Platform.h"

namespace Dodgeball {

class GameShell;

// The platform's events for the game shell, and the frame every native entry point runs: the keys a desktop player
// reaches for raise the HUD's own events (under the same gate as the touch controls), WASD or the arrows held are
// the stick, pointers and the application's pause and focus go to the shell as they are.
class ShellInput final : public PlatformInput {
public:
    ShellInput(GameShell& shell, Platform& platform);
    ~ShellInput() override;
    ShellInput(const ShellInput&) = delete;
    ShellInput& operator=(const ShellInput&) = delete;

    void PointerDown(std::int32_t id, float x, float y) override;
    void PointerMove(std::int32_t id, float x, float y) override;
    void PointerUp(std::int32_t id, float x, float y) override;
    void PointerCancel(std::int32_t id) override;
    bool KeyDown(std::string_view code) override;
    void ApplicationPause(bool paused) override;
    void ApplicationFocus(bool focused) override;
    // The match in play is saved, as when the window closes.
    void ApplicationTerminating() override;
    void Resize(const DrawableSize& size) override;
    void GraphicsLost() override;
    void GraphicsRestored() override;

    // One frame at the drawable's size: the keyboard stick, the game's frame, drawing and scaling it on screen.
    // The platform presents it.
    void Frame(float deltaSeconds);

private:
    GameShell& shell;
    Platform& platform;
};

} // namespace Dodgeball
