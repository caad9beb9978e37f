// The desktop entry point: a portrait window that runs the frame loop until closed or Escape.
#include "platform/backend/sdl2/SdlWindow.h"

#include <GLES3/gl3.h>
#include <SDL.h>
#include <cstdio>
#include <exception>

using namespace Dodgeball;

namespace {
constexpr int OffscreenFrames = 5;
constexpr float ClearColour[3] = {10 / 255.0f, 17 / 255.0f, 32 / 255.0f};
} // namespace

int main(int argc, char** argv) {
    try {
        SdlWindow window(SdlWindow::Options{});
        bool running = true;
        int frames = 0;
        while (running) {
            SDL_Event event;
            while (SDL_PollEvent(&event)) {
                if (event.type == SDL_QUIT) running = false;
                if (event.type == SDL_KEYDOWN && event.key.keysym.sym == SDLK_ESCAPE) running = false;
            }
            int width = 0, height = 0;
            window.DrawableSize(width, height);
            glViewport(0, 0, width, height);
            glClearColor(ClearColour[0], ClearColour[1], ClearColour[2], 1.0f);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            window.Present();
            if (window.Offscreen() && ++frames >= OffscreenFrames) running = false;
        }
        SDL_Quit();
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "dodgeball: %s\n", error.what());
        return 1;
    }
}
