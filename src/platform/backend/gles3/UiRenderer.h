#pragma once
#include "platform/backend/gles3/GlProgram.h"
#include "platform/ui/UiDrawList.h"

#include <GLES3/gl3.h>

#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <utility>

namespace Dodgeball {

// Draws a UI canvas's draw list over whatever is in the bound framebuffer (the 3D scene): one
// GLSL ES 3.00 program, straight-alpha blending, no depth. Sprite textures and glyph-atlas pages
// are uploaded on first use and again when their version moves on. Needs a current GLES 3.0
// context for its whole life; call Draw from the renderer's overlay hook.
class UiRenderer {
public:
    // The program is compiled in the background and checked on the first Draw, which throws std::runtime_error
    // (as does every Draw after it) when it does not compile or link.
    UiRenderer();
    ~UiRenderer();
    UiRenderer(const UiRenderer&) = delete;
    UiRenderer& operator=(const UiRenderer&) = delete;

    // The list's screen maps onto the viewport (0, 0, width, height).
    void Draw(const UiDrawList& list, int viewportWidth, int viewportHeight);

    int DrawCalls() const { return drawCalls; }

    // A lost GL context: ForgetContext forgets every GPU object without a GL call (Draw then does nothing);
    // RebuildContext, with a new context current, makes the program and buffers again, and sprite textures and
    // glyph pages follow from their CPU side on the next Draw.
    void ForgetContext();
    void RebuildContext();

private:
    void CreateContextObjects();
    void FinishProgram();

    struct GpuTexture {
        GLuint Handle = 0;
        std::uint64_t Version = 0;
        std::uint32_t Generation = 0; // of the glyph atlas, for glyph pages
    };
    GLuint TextureFor(const UiTexture& texture);
    GLuint GlyphPageFor(const GlyphAtlas& atlas, int page);

    GlProgram program;
    std::string programError; // why the program failed, once it has
    GLuint vao = 0, vbo = 0, ebo = 0, white = 0;
    GLint screenLocation = -1, textureLocation = -1, coverageLocation = -1;
    std::size_t vertexCapacity = 0, indexCapacity = 0;
    std::unordered_map<std::uint64_t, GpuTexture> textures;
    std::map<std::pair<const GlyphAtlas*, int>, GpuTexture> glyphPages;
    int drawCalls = 0;
    bool contextAlive = true;
};

} // namespace Dodgeball
