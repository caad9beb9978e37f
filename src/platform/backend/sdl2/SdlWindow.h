#pragma once
#include <memory>
#include <string>

namespace Dodgeball {

// The desktop window with its OpenGL ES 3.0 context. Falls back to the offscreen video driver
// when no display can be opened, so the game still renders headless, unless a display is required (a window a
// player is meant to see): then the constructor throws with the reason.
class SdlWindow {
public:
    struct Options {
        int Width = 540;
        int Height = 960;
        bool Resizable = true;
        bool Hidden = false;
        // No silent offscreen fallback: no display, or the offscreen driver chosen, is an error.
        bool RequireDisplay = false;
        std::string Title = "Dodgeball";
    };

    explicit SdlWindow(const Options& options);
    ~SdlWindow();
    SdlWindow(const SdlWindow&) = delete;
    SdlWindow& operator=(const SdlWindow&) = delete;

    // True when the window was opened by the offscreen driver because no display was found.
    bool Offscreen() const { return offscreen; }
    void DrawableSize(int& width, int& height) const;
    void Present();
    // Makes this window's context the current one again (another window's context may have taken its place).
    void MakeCurrent();
    void* NativeWindow() const { return window; }

    // Whether the driver reports that the context was lost or reset. Only drivers with a reset query
    // (glGetGraphicsResetStatus, GL_EXT_robustness, GL_KHR_robustness) can tell; elsewhere always false.
    bool ContextReset() const;
    // Replaces the context with a new, current one: nothing made in the old one survives. Throws
    // std::runtime_error when no new context can be made.
    void RecreateContext();

private:
    void CreateContext();
    void* window = nullptr;
    void* context = nullptr;
    void* resetStatus = nullptr; // the driver's reset query, when it has one
    bool offscreen = false;
};

} // namespace Dodgeball
