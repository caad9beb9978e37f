#pragma once
#include "platform/backend/sdl2/SdlWindow.h"
#include "platform/render/Shader.h"

#include <cstdlib>
#include <memory>

namespace Dodgeball::Testing {

// One hidden offscreen GLES 3.0 context for the whole test run, with shaders read from the source tree.
inline SdlWindow& GlContext() {
    // Never torn down: unloading the GL driver at exit would turn its live allocations into leak reports.
    static SdlWindow* window = [] {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        SdlWindow::Options options;
        options.Width = 64;
        options.Height = 64;
        options.Hidden = true;
        return new SdlWindow(options);
    }();
    Shader::SetAssetRoot(DODGEBALL_SOURCE_DIR "/assets");
    // A test's own window (the platform tests open some) leaves no context current when it closes.
    window->MakeCurrent();
    return *window;
}

} // namespace Dodgeball::Testing
