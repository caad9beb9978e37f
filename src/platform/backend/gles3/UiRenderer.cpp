// The UI pass: uploads the draw list's vertices and indices and draws one call per texture run.
#include "platform/backend/gles3/UiRenderer.h"

#include <stdexcept>
#include <string>

namespace Dodgeball {

namespace {

// Maps positions from 0..uScreen to clip space -1..1. On an 800 by 600 screen, (200, 300) becomes
// (-0.5, 0). There is no vertical flip, so y = 0 is the bottom edge of the viewport.
const char* const VertexSource = R"(#version 300 es
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColour;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColour;
void main() {
    vUv = aUv;
    vColour = aColour;
    gl_Position = vec4(aPosition / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";

const char* const FragmentSource = R"(#version 300 es
precision mediump float;
uniform sampler2D uTexture;
uniform int uCoverage; // 1: the texture holds glyph coverage in its red channel
in vec2 vUv;
in vec4 vColour;
out vec4 fragColour;
void main() {
    vec4 t = texture(uTexture, vUv);
    fragColour = uCoverage == 1 ? vec4(vColour.rgb, vColour.a * t.r) : vColour * t;
}
)";

// Leaves the new texture bound on the active unit, without an image; callers supply that next. The
// filters use no mipmaps, so level 0 is enough.
GLuint NewTexture(bool bilinear) {
    GLuint handle = 0;
    glGenTextures(1, &handle);
    glBindTexture(GL_TEXTURE_2D, handle);
    const GLint filter = bilinear ? GL_LINEAR : GL_NEAREST;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return handle;
}

} // namespace

UiRenderer::UiRenderer() {
    CreateContextObjects();
}

void UiRenderer::CreateContextObjects() {
    // Finished on the first Draw: the driver compiles it meanwhile.
    program.Start(VertexSource, FragmentSource);
    // A failure in an earlier context must not stop the new program from being tried.
    programError.clear();

    glGenVertexArrays(1, &vao);
    glGenBuffers(1, &vbo);
    glGenBuffers(1, &ebo);
    glBindVertexArray(vao);
    // Bound before the attribute calls below, which record this buffer in the vertex array.
    // Neither buffer has storage until Draw allocates it.
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ebo);
    using V = UiDrawList::Vertex;
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(V), reinterpret_cast<void*>(offsetof(V, Position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(V), reinterpret_cast<void*>(offsetof(V, Uv)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(V), reinterpret_cast<void*>(offsetof(V, Colour)));
    glBindVertexArray(0);

    // Stands in for commands without a texture and for textures or pages that cannot be used, so
    // one shader serves them all.
    white = NewTexture(false);
    const std::uint8_t texel[4] = {255, 255, 255, 255};
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, texel);
}

void UiRenderer::ForgetContext() {
    contextAlive = false;
    program.Forget();
    textures.clear();
    glyphPages.clear();
    vao = vbo = ebo = white = 0;
    // Zero capacities make the next Draw allocate storage. Kept values would have it write into
    // new buffers that have none.
    vertexCapacity = indexCapacity = 0;
    drawCalls = 0;
}

void UiRenderer::RebuildContext() {
    // The old names are dropped without being deleted, as they belong to the former context.
    if (contextAlive) ForgetContext();
    CreateContextObjects();
    contextAlive = true;
}

UiRenderer::~UiRenderer() {
    if (!contextAlive) return;
    // An entry may hold handle 0 when its texture was never usable; GL ignores deleting 0.
    for (auto& [id, t] : textures)
        glDeleteTextures(1, &t.Handle);
    for (auto& [key, t] : glyphPages)
        glDeleteTextures(1, &t.Handle);
    glDeleteTextures(1, &white);
    glDeleteBuffers(1, &vbo);
    glDeleteBuffers(1, &ebo);
    glDeleteVertexArrays(1, &vao);
}

GLuint UiRenderer::TextureFor(const UiTexture& texture) {
    GpuTexture& gpu = textures[texture.Id];
    const bool rgba = texture.Format == UiTexture::PixelFormat::Rgba8;
    const std::size_t expected = std::size_t(texture.Width) * texture.Height * (rgba ? 4 : 1);
    // glTexImage2D reads exactly this many bytes, so a shorter array must not get there. A 64 by
    // 32 texture needs 8192 bytes as Rgba8 and 2048 with one channel.
    if (texture.Width <= 0 || texture.Height <= 0 || texture.Pixels.size() < expected) return white;
    if (!gpu.Handle) gpu.Handle = NewTexture(texture.Bilinear);
    if (gpu.Version != texture.Version) {
        glBindTexture(GL_TEXTURE_2D, gpu.Handle);
        // Rows are tightly packed. With the default alignment of 4, a one-channel row 5 pixels
        // wide would be read in steps of 8 bytes.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, rgba ? GL_RGBA8 : GL_R8, texture.Width, texture.Height, 0,
                     rgba ? GL_RGBA : GL_RED, GL_UNSIGNED_BYTE, texture.Pixels.data());
        gpu.Version = texture.Version;
    }
    return gpu.Handle;
}

GLuint UiRenderer::GlyphPageFor(const GlyphAtlas& atlas, int page) {
    if (page < 0 || page >= int(atlas.Pages().size())) return white;
    const GlyphAtlas::Page& p = atlas.Pages()[page];
    GpuTexture& gpu = glyphPages[{&atlas, page}];
    if (!gpu.Handle) {
        gpu.Handle = NewTexture(true);
        // A version no page is expected to reach, so that a new entry uploads even when the page
        // is still at version 0.
        gpu.Version = ~std::uint64_t{0};
    }
    // A rebuilt atlas starts its page versions again: the generation tells its pages from the old ones.
    if (gpu.Version != p.Version || gpu.Generation != atlas.Generation()) {
        glBindTexture(GL_TEXTURE_2D, gpu.Handle);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, p.Width, p.Height, 0, GL_RED, GL_UNSIGNED_BYTE, p.Pixels.data());
        gpu.Version = p.Version;
        gpu.Generation = atlas.Generation();
    }
    return gpu.Handle;
}

void UiRenderer::FinishProgram() {
    // A failed build is remembered, and each later Draw that gets this far throws the same message
    // until the context objects are created again.
    if (!programError.empty()) throw std::runtime_error(programError);
    if (!program.Pending()) return;
    std::string error;
    if (!program.Finish(error)) {
        // The prefix tells the two failures apart and is cut off: "link: x" becomes "UI shader
        // failed to link: x".
        const bool link = error.rfind("link: ", 0) == 0;
        programError = std::string(link ? "UI shader failed to link: " : "UI shader failed to compile: ") +
                       (link ? error.substr(6) : error);
        throw std::runtime_error(programError);
    }
    // Locations belong to one linked program, so they are looked up again after each successful
    // build.
    screenLocation = glGetUniformLocation(program.Handle(), "uScreen");
    textureLocation = glGetUniformLocation(program.Handle(), "uTexture");
    coverageLocation = glGetUniformLocation(program.Handle(), "uCoverage");
}

void UiRenderer::Draw(const UiDrawList& list, int viewportWidth, int viewportHeight) {
    drawCalls = 0;
    // Returns before any GL state is touched, and before a pending or failed program matters.
    if (!contextAlive || list.Indices.empty() || viewportWidth <= 0 || viewportHeight <= 0) return;
    FinishProgram();
    glViewport(0, 0, viewportWidth, viewportHeight);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    // Alpha uses a source factor of one so that it accumulates as coverage: 0.5 over an opaque 1
    // stays 1, where the colour factors would give 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(program.Handle());
    // Positions are in the list's own units: a list 400 wide fills a viewport 800 pixels wide.
    const float w = list.ScreenWidth > 0 ? float(list.ScreenWidth) : float(viewportWidth);
    const float h = list.ScreenHeight > 0 ? float(list.ScreenHeight) : float(viewportHeight);
    glUniform2f(screenLocation, w, h);
    glUniform1i(textureLocation, 0);
    // Selected before the loop because the texture lookups upload on the active unit, and the
    // sampler reads unit 0.
    glActiveTexture(GL_TEXTURE0);

    glBindVertexArray(vao);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    const std::size_t vertexBytes = list.Vertices.size() * sizeof(UiDrawList::Vertex);
    // Grows to twice the need, so 1000 bytes reserve 2000 and small increases do not reallocate.
    // Old contents can go, as the whole list is written on each draw.
    if (vertexBytes > vertexCapacity) {
        vertexCapacity = vertexBytes * 2;
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertexCapacity), nullptr, GL_DYNAMIC_DRAW);
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(vertexBytes), list.Vertices.data());
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ebo);
    const std::size_t indexBytes = list.Indices.size() * sizeof(std::uint32_t);
    if (indexBytes > indexCapacity) {
        indexCapacity = indexBytes * 2;
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indexCapacity), nullptr, GL_DYNAMIC_DRAW);
    }
    glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, GLsizeiptr(indexBytes), list.Indices.data());

    // Matches neither 0 nor 1, so the first command drawn sets the uniform; later ones set it only
    // on a change.
    int coverage = -1;
    for (const UiDrawList::Command& c : list.Commands) {
        if (c.IndexCount == 0) continue;
        const bool glyphs = c.Glyphs != nullptr;
        const GLuint texture = glyphs      ? GlyphPageFor(*c.Glyphs, c.GlyphPage)
                               : c.Texture ? TextureFor(*c.Texture)
                                           : white;
        // Needed even after a lookup, since a cached texture is returned without being bound.
        glBindTexture(GL_TEXTURE_2D, texture);
        if (coverage != int(glyphs)) {
            coverage = int(glyphs);
            glUniform1i(coverageLocation, coverage);
        }
        // The offset is in bytes: a FirstIndex of 6 starts at byte 24.
        glDrawElements(GL_TRIANGLES, GLsizei(c.IndexCount), GL_UNSIGNED_INT,
                       reinterpret_cast<void*>(std::uintptr_t(c.FirstIndex) * sizeof(std::uint32_t)));
        ++drawCalls;
    }
    glBindVertexArray(0);
    // Sets fixed values instead of the caller's earlier ones. Culling stays off, and the viewport,
    // program and blend factors stay as set above.
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    glEnable(GL_DEPTH_TEST);
}

} // namespace Dodgeball
