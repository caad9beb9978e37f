#pragma once
#include "platform/backend/sdl2/SdlWindow.h"
#include "platform/render/Shader.h"

#include <cstdlib>
#include <memory>

namespace Dodgeball::Testing {

// One hidden offscreen GLES 3.0 context for the whole test run, with shaders read from the source tree. It is
// never closed: the driver stays loaded to the end, so the leak checker can still name its allocations.
inline SdlWindow& GlContext() {
    static SdlWindow* window = [] {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        SdlWindow::Options options;
        options.Width = 64;
        options.Height = 64;
        options.Hidden = true;
        return new SdlWindow(options);
    }();
    Shader::SetAssetRoot(DODGEBALL_SOURCE_DIR "/assets");
    return *window;
}

} // namespace Dodgeball::Testing
