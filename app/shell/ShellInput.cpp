/*
 * Registers itself with the platform as its input receiver and passes what arrives on to the
 * shell. Keys take two routes: a press becomes a HUD action or, during a replay, a replay control,
 * while held movement keys are polled in Frame. Frame then steps, draws and presents in that
 * order. The references are not owned, so shell and platform must stay valid while events or
 * frames can arrive.
 */
#include "ShellInput.h"

#include "GameShell.h"
#include "hud/MobileHud.h"

namespace Dodgeball {

ShellInput::ShellInput(GameShell& gameShell, Platform& host) : shell(gameShell), platform(host) {
    platform.SetInput(this);
}

ShellInput::~ShellInput() {
    // Clears the slot only if it still points here, so destroying an older receiver leaves a newer
    // one connected.
    if (platform.Input() == this) platform.SetInput(nullptr);
}

void ShellInput::PointerDown(std::int32_t id, float x, float y) {
    shell.PointerDown(id, x, y);
}
void ShellInput::PointerMove(std::int32_t id, float x, float y) {
    shell.PointerMove(id, x, y);
}
void ShellInput::PointerUp(std::int32_t id, float x, float y) {
    shell.PointerUp(id, x, y);
}
void ShellInput::PointerCancel(std::int32_t id) {
    shell.PointerCancel(id);
}

// Escape (or Android's back button) pauses and resumes, or closes the pause card's question; the rest are the
// match's buttons. Watching a replay: P or Space pauses it, F runs it four times as fast (again: real time), Escape or
// back ends it.
bool ShellInput::KeyDown(std::string_view code) {
    if (shell.ReplayPlaying()) {
        if (code == "KeyP" || code == "Space") shell.ToggleReplayPause();
        if (code == "KeyF") shell.SetReplaySpeed(shell.ReplaySpeed() > 1.0f ? 1.0f : GameShell::FastReplaySpeed);
        if (code == "Escape" || code == "BrowserBack") shell.StopReplay();
        // Even keys without a replay action count as handled, so match buttons cannot reach the
        // HUD during playback.
        return true;
    }
    MobileHud& hud = shell.Hud();
    if (code == "Escape" || code == "BrowserBack") {
        hud.KeyPause();
    } else if (code == "Space") {
        hud.KeyThrow();
    } else if (code == "KeyC" || code == "KeyK") {
        hud.KeyCatch();
    } else if (code == "KeyQ") {
        hud.KeyDodge(-1.0f);
    } else if (code == "KeyE") {
        hud.KeyDodge(1.0f);
    } else if (code == "Tab") {
        hud.KeySwitch();
    } else {
        // The movement keys end here too, as Frame reads them by their held state.
        return false;
    }
    return true;
}

void ShellInput::ApplicationPause(bool paused) {
    shell.ApplicationPause(paused);
}
void ShellInput::ApplicationFocus(bool focused) {
    shell.ApplicationFocus(focused);
}
void ShellInput::ApplicationTerminating() {
    shell.ApplicationClosing();
}
void ShellInput::Resize(const DrawableSize& size) {
    shell.Resize(size.Width, size.Height, size.SafeLeft, size.SafeBottom, size.SafeWidth, size.SafeHeight);
}

void ShellInput::GraphicsLost() {
    shell.GraphicsLost();
}
void ShellInput::GraphicsRestored() {
    shell.GraphicsRestored();
}

void ShellInput::Frame(float deltaSeconds) {
    const DrawableSize size = platform.Drawable();
    Resize(size);
    const auto held = [this](const char* a, const char* b) {
        return platform.KeyHeld(a) || platform.KeyHeld(b) ? 1.0f : 0.0f;
    };
    // Opposite keys cancel to 0, and D with W gives (1, 1), which is not normalised here.
    const float x = held("KeyD", "ArrowRight") - held("KeyA", "ArrowLeft");
    const float y = held("KeyW", "ArrowUp") - held("KeyS", "ArrowDown");
    shell.Hud().SetKeyStick({x, y});
    shell.Frame(deltaSeconds);
    shell.Render();
    shell.Present(size.Width, size.Height);
}

} // namespace Dodgeball
