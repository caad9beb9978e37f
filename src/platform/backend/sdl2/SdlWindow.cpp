/*
 * Opens a window with an OpenGL ES 3.0 context through SDL, and falls back to SDL's offscreen
 * driver when no display can be used, unless the options demand one. The constructor starts SDL,
 * opens the window and calls CreateContext; a step that fails for good throws std::runtime_error.
 * ContextReset asks the driver whether the context was lost, and RecreateContext puts a new one on
 * the same window.
 */
#include "platform/backend/sdl2/SdlWindow.h"

#include <SDL.h>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

namespace Dodgeball {

namespace {

// Judged from the environment alone, without starting SDL. An empty SDL_VIDEODRIVER counts as
// unset.
bool DisplayAvailable() {
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    if (driver != nullptr && *driver != '\0') return true; // the caller chose; trust it
    return std::getenv("DISPLAY") != nullptr || std::getenv("WAYLAND_DISPLAY") != nullptr;
}

SDL_Window* OpenWindow(const SdlWindow::Options& options) {
    // Set before the window is created, because SDL chooses the window's pixel format from these
    // attributes.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    // The renderer draws into its own targets and only copies the finished picture to the window, so the
    // window's framebuffer needs no depth or stencil buffer of its own (a whole screen's worth of memory).
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.Resizable) flags |= SDL_WINDOW_RESIZABLE;
    if (options.Hidden) flags |= SDL_WINDOW_HIDDEN;
    return SDL_CreateWindow(options.Title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, options.Width,
                            options.Height, flags);
}

} // namespace

SdlWindow::SdlWindow(const Options& options) {
    SDL_SetHint(SDL_HINT_OPENGL_ES_DRIVER, "1");
    // Neither kind of input is turned into the other, so a finger does not also arrive as a mouse,
    // nor the mouse as a finger.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    if (options.RequireDisplay) {
        if (!DisplayAvailable())
            throw std::runtime_error("No display to open the window on (neither DISPLAY nor WAYLAND_DISPLAY is set)");
        if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
            throw std::runtime_error(std::string("Could not open the display: ") + SDL_GetError());
        const char* driver = SDL_GetCurrentVideoDriver();
        if (driver != nullptr && std::string(driver) == "offscreen") {
            // The destructor does not run when a constructor throws, so SDL is shut down by hand.
            SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
            throw std::runtime_error("No display to open the window on (the offscreen video driver was chosen)");
        }
    } else if (!DisplayAvailable() || SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        // Tells a display that failed to open from one that was not there: SDL_Init is not even
        // tried when DisplayAvailable says no.
        if (SDL_WasInit(SDL_INIT_VIDEO) == 0 && DisplayAvailable())
            std::fprintf(stderr, "Could not open the display (%s); running offscreen.\n", SDL_GetError());
        else
            std::fprintf(stderr, "No display found; running offscreen.\n");
        // Replaces any driver already named, so that the second SDL_Init picks this one.
        SDL_setenv("SDL_VIDEODRIVER", "offscreen", 1);
        if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
            throw std::runtime_error(std::string("SDL could not start: ") + SDL_GetError());
        offscreen = true;
    } else {
        const char* driver = SDL_GetCurrentVideoDriver();
        // SDL can start normally and still be offscreen, for example when the caller set
        // SDL_VIDEODRIVER to "offscreen".
        offscreen = driver != nullptr && std::string(driver) == "offscreen";
    }
    SDL_Window* sdlWindow = OpenWindow(options);
    if (sdlWindow == nullptr) throw std::runtime_error(std::string("Could not open the window: ") + SDL_GetError());
    window = sdlWindow;
    try {
        CreateContext();
    } catch (...) {
        SDL_DestroyWindow(sdlWindow);
        window = nullptr;
        throw;
    }
}

// Shared by the constructor and RecreateContext; the window must already be open. SDL makes the
// new context current, which the calls after its creation rely on.
void SdlWindow::CreateContext() {
    SDL_Window* sdlWindow = static_cast<SDL_Window*>(window);
    // Asked to report a reset so a lost context is noticed; drivers that cannot are asked again without.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_RESET_NOTIFICATION, SDL_GL_CONTEXT_RESET_LOSE_CONTEXT);
    SDL_GLContext glContext = SDL_GL_CreateContext(sdlWindow);
    if (glContext == nullptr) {
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_RESET_NOTIFICATION, SDL_GL_CONTEXT_RESET_NO_NOTIFICATION);
        glContext = SDL_GL_CreateContext(sdlWindow);
    }
    if (glContext == nullptr)
        throw std::runtime_error(std::string("Could not create an OpenGL ES 3.0 context: ") + SDL_GetError());
    // The swap interval belongs to the current context, so it is set again for each new one.
    SDL_GL_SetSwapInterval(1);
    context = glContext;
    // Looked up afresh for each context, since the address may differ between contexts. The first
    // name found wins.
    resetStatus = nullptr;
    for (const char* name : {"glGetGraphicsResetStatus", "glGetGraphicsResetStatusKHR", "glGetGraphicsResetStatusEXT"})
        if (resetStatus == nullptr) resetStatus = SDL_GL_GetProcAddress(name);
    // A name the library exports does not mean the context offers it.
    if (!SDL_GL_ExtensionSupported("GL_EXT_robustness") && !SDL_GL_ExtensionSupported("GL_KHR_robustness")) {
        int major = 0, minor = 0;
        SDL_GL_GetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, &major);
        SDL_GL_GetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, &minor);
        // The query is core from OpenGL ES 3.2 on: 3.1 gives 31 and drops the pointer, 3.2 gives
        // 32 and keeps it.
        if (major * 10 + minor < 32) resetStatus = nullptr;
    }
}

bool SdlWindow::ContextReset() const {
    // Without the query a reset cannot be noticed here, so the answer is false.
    if (resetStatus == nullptr) return false;
    using ResetStatus = unsigned int (*)();
    return reinterpret_cast<ResetStatus>(resetStatus)() != 0; // GL_NO_ERROR
}

void SdlWindow::RecreateContext() {
    if (context != nullptr) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context));
    // Cleared first, so that the destructor does not delete the old context again if CreateContext
    // throws.
    context = nullptr;
    CreateContext();
}

// Undone in reverse order: the context before its window, and both before the video subsystem they
// depend on.
SdlWindow::~SdlWindow() {
    if (context != nullptr) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context));
    if (window != nullptr) SDL_DestroyWindow(static_cast<SDL_Window*>(window));
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

void SdlWindow::DrawableSize(int& width, int& height) const {
    SDL_GL_GetDrawableSize(static_cast<SDL_Window*>(window), &width, &height);
}

void SdlWindow::MakeCurrent() {
    SDL_GL_MakeCurrent(static_cast<SDL_Window*>(window), static_cast<SDL_GLContext>(context));
}

void SdlWindow::Present() {
    SDL_GL_SwapWindow(static_cast<SDL_Window*>(window));
}

} // namespace Dodgeball
