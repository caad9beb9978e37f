// GlRenderer: collecting draws from the scene graph, the shadow cascades, the colour passes, ribbons, the
// resolve, presentation and read-back.
#include "platform/backend/gles3/GlRenderer.h"

#include "platform/device/Log.h"
#include "platform/render/Camera.h"
#include "platform/render/DefaultFont.h"
#include "platform/render/Light.h"
#include "platform/render/LineLoop.h"
#include "platform/render/MeshClustering.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/Shader.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "platform/render/Text3D.h"
#include "platform/render/Trail.h"
#include "platform/scene/Scene.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <limits>
#include <optional>
#include <stdexcept>
#include <type_traits>

namespace Dodgeball {

namespace {

// ---- Colour helpers --------------------------------------------------------------------------------------------

float SrgbToLinear(float c) {
    // The sRGB decoding curve: a straight line near black and a power curve above it, so 0.04
    // gives about 0.0031 and 0.5 about 0.214. Alpha is not a colour and stays out of this: callers
    // convert the three colour channels and carry alpha over as it is.
    if (c <= 0.04045f) return c / 12.92f;
    return std::pow((c + 0.055f) / 1.055f, 2.4f);
}
glm::vec3 SrgbToLinear(glm::vec3 c) {
    return {SrgbToLinear(c.r), SrgbToLinear(c.g), SrgbToLinear(c.b)};
}

// The model matrix of geometry that is already in world space: batches, ribbons, texts and skinned
// figures. Draw items store a pointer to their matrix, so it has to outlive them; a local copy
// would not.
const glm::mat4 Identity(1.0f);

// The source with a line of definitions after its version line (empty: unchanged).
std::string WithDefines(const std::string& source, const char* defines) {
    // GLSL wants the version directive before anything else, so the definitions cannot simply go
    // in front. A source of a version line and a body becomes version line, definitions, body. A
    // source without a line break comes back unchanged, without the definitions.
    if (*defines == '\0') return source;
    const std::size_t end = source.find('\n');
    if (end == std::string::npos) return source;
    return source.substr(0, end + 1) + defines + source.substr(end + 1);
}

// Hands a built-in program to the driver without waiting for it (see FinishPrograms); a missing file throws now.
void StartProgram(GlProgram& program, const char* path, const char* defines = "") {
    std::shared_ptr<Shader> shader = Shader::Load(path);
    // The built-in programs started through here are required, so a missing file ends in an
    // exception. The depth copy shader is loaded elsewhere, because its absence only switches the
    // shadow cache off.
    if (!shader) throw std::runtime_error(std::string("Missing shader ") + path + " under " + Shader::AssetRoot());
    program.Start(WithDefines(shader->VertexSource(), defines), WithDefines(shader->FragmentSource(), defines));
}

constexpr const char* LitPath = "Shaders/Lit";
constexpr const char* ReferenceDefines = "#define REFERENCE_RENDER\n";
constexpr const char* SpritePath = "Shaders/Sprite";
constexpr const char* ShadowPath = "Shaders/Shadow";
constexpr const char* DepthCopyPath = "Shaders/DepthCopy";

// A custom program still compiling is left out of this many frames at most before the renderer waits for it
// (should the driver never report it complete).
constexpr std::uint64_t MaxFramesWithoutCustomProgram = 30;

// The side, in texels, of one cascade's square tile. Medium and High give the same size, so
// switching between them keeps the shadow map and its static cache. The last return covers a value
// outside the enumeration.
int TileFor(ShadowResolution r) {
    switch (r) {
    case ShadowResolution::Low:
        return 512;
    case ShadowResolution::Medium:
    case ShadowResolution::High:
        return 1024;
    case ShadowResolution::VeryHigh:
        return 2048;
    }
    return 1024;
}

} // namespace

// ---- Construction ----------------------------------------------------------------------------------------------

GlRenderer::GlRenderer(const Options& opts)
    : options(opts), ribbonMaterial("Default line", ShaderKind::Sprite),
      textMaterial("Default 3D text", ShaderKind::Sprite) {
    // These two materials serve ribbons and texts that bring no material of their own. Draw items
    // point straight at them, so they must stay members that live as long as the renderer.
    ribbonMaterial.Queue = RenderQueue::AlphaBlended;
    ribbonMaterial.DoubleSided = true;
    textMaterial.Queue = RenderQueue::AlphaBlended;
    CreateContextObjects();

    // Room is set aside once: the per-frame lists are cleared rather than freed, so they keep
    // their capacity and grow only when a scene needs more than any frame before it.
    items.reserve(1024);
    slotColors.reserve(256);
    slotSurfaces.reserve(256);
    opaque.reserve(1024);
    additive.reserve(256);
    blended.reserve(256);
    casters.reserve(1024);
    movingReach.reserve(256);
    texts.reserve(64);
    dynamicPositions.reserve(4096);
    dynamicNormals.reserve(4096);
    batchMembers.reserve(64);
    figureCasters.reserve(MaxSkinnedDraws);
    dynamicUv.reserve(4096);
    dynamicColors.reserve(4096);
    dynamicIndices.reserve(8192);
    glyphPages.reserve(GlyphAtlas::DefaultMaxPages);
}

// Makes the GL objects that depend neither on the frame's size nor on the shadow layout. The
// constructor and RebuildContext both come through here, and nothing in it deletes old handles, so
// they must be gone or forgotten beforehand. The render targets and the shadow map are made on
// demand, by EnsureTargets and EnsureShadowMap.
void GlRenderer::CreateContextObjects() {
    // Started now and finished on the first frame: the driver compiles them while the game builds its scene. The
    // reference render's variant is made only when a frame asks for it.
    programError.clear();
    StartLikelyLitVariants();
    if (RenderSettings::Active().ReferenceRender) StartProgram(litReference, LitPath, ReferenceDefines);
    StartProgram(sprite, SpritePath);
    StartProgram(shadow, ShadowPath);
    if (cacheSupported && !options.AssumeNoDepthCopy)
        if (std::shared_ptr<Shader> source = Shader::Load(DepthCopyPath))
            depthCopy.Start(source->VertexSource(), source->FragmentSource());

    // Bound where a material has no texture, and handed out for a glyph page that does not exist,
    // so the sampler has a complete texture to read in both cases.
    const std::uint8_t white[4] = {255, 255, 255, 255};
    GlResources::SelectUploadUnit();
    glGenTextures(1, &whiteTexture);
    glBindTexture(GL_TEXTURE_2D, whiteTexture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    // The default minifying filter expects mip levels. With the single level given here the
    // texture would count as incomplete and sample as black.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

    // The cube bound when the settings have no reflection; SetFrameUniforms sets the intensity to
    // zero along with it.
    const std::uint8_t black[4] = {0, 0, 0, 255};
    glGenTextures(1, &blackCube);
    glBindTexture(GL_TEXTURE_CUBE_MAP, blackCube);
    for (int f = 0; f < 6; ++f)
        glTexImage2D(GL_TEXTURE_CUBE_MAP_POSITIVE_X + f, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, black);
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

    glGenTextures(1, &boneTexture);
    glBindTexture(GL_TEXTURE_2D, boneTexture);
    // One row per figure and four texels per bone, each holding one matrix column: bone 5 starts
    // at texel 20. Null allocates without filling, and Collect writes a figure's row before
    // anything draws it. Filtering 32-bit float textures is not part of core GLES 3.0, so the
    // nearest filter below is required.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, MaxBones * 4, MaxSkinnedDraws, 0, GL_RGBA, GL_FLOAT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    bonePixels.resize(static_cast<std::size_t>(MaxBones) * 4);

    glGenVertexArrays(1, &dynamicGpu.Vao);
    glGenBuffers(1, &dynamicGpu.Vbo);
    glGenBuffers(1, &dynamicGpu.Ibo);
    // Tells DrawItems that attribute 3 comes from the buffer instead of a constant white;
    // UploadDynamic supplies a colour for every vertex.
    dynamicGpu.HasColors = true;
}

// Drops every handle without a GL call, because deleting an old name later could hit an object of
// the new context that was given the same one. With contextAlive false, Render, PresentToWindow,
// ReadPixels and the destructor return before touching GL. The bone reaches and the shadow proxies
// are kept: they are CPU data and stay valid.
void GlRenderer::ForgetContext() {
    contextAlive = false;
    for (GlProgram& program : lit)
        program.Forget();
    litReference.Forget();
    sprite.Forget();
    shadow.Forget();
    depthCopy.Forget();
    // Forgotten before the map is cleared, since clearing runs each program's destructor, which
    // would otherwise delete handles of the lost context.
    for (auto& [id, entry] : custom)
        entry.Program->Forget();
    custom.clear();
    resources.Forget();
    glyphPages.clear();
    msaaFbo = msaaColor = msaaDepth = resolveFbo = resolveColor = resolveDepth = 0;
    resolvePending = presentedDirectly = false;
    shadowFbo = shadowMap = 0;
    // The static shadow cache is drawn again into a new map on the next frame.
    cacheFbo = cacheMap = copyVao = 0;
    cacheValid = false;
    whiteTexture = blackCube = boneTexture = 0;
    // Zero sizes make EnsureTargets and EnsureShadowMap build anew on the next frame. The zero
    // byte counts do the same for the dynamic buffers, which UploadDynamic would otherwise try to
    // fill without having allocated them.
    width = height = 0;
    shadowTile = shadowCascades = 0;
    dynamicGpu = GlResources::GpuMesh{};
    dynamicVboBytes = dynamicIboBytes = 0;
    stats = FrameStats{};
}

// Also works when no loss was reported first, by forgetting the old handles itself. The flag is
// set last: if a missing shader file throws on the way, the renderer stays marked as having no
// context and draws nothing.
void GlRenderer::RebuildContext() {
    if (contextAlive) ForgetContext();
    CreateContextObjects();
    contextAlive = true;
}

// Needs the context current unless it was forgotten. GL ignores the name zero in its delete calls,
// so targets that were never made need no test of their own. The programs delete their handles
// when the members are destroyed after this body.
GlRenderer::~GlRenderer() {
    if (!contextAlive) return;
    GLuint fbos[] = {msaaFbo, resolveFbo, shadowFbo, cacheFbo};
    glDeleteFramebuffers(4, fbos);
    if (copyVao) glDeleteVertexArrays(1, &copyVao);
    GLuint rbs[] = {msaaColor, msaaDepth, resolveDepth};
    glDeleteRenderbuffers(3, rbs);
    GLuint textures[] = {resolveColor, shadowMap, whiteTexture, blackCube, boneTexture, cacheMap};
    glDeleteTextures(6, textures);
    for (const GlyphPageTexture& page : glyphPages)
        glDeleteTextures(1, &page.Texture);
    glDeleteVertexArrays(1, &dynamicGpu.Vao);
    GLuint buffers[] = {dynamicGpu.Vbo, dynamicGpu.Ibo};
    glDeleteBuffers(2, buffers);
}

// ---- Targets ---------------------------------------------------------------------------------------------------

void GlRenderer::EnsureTargets(int w, int h) {
    // Called every frame, but only a new size, or targets missing after a rebuilt context, get
    // past here. Reallocating discards a frame that was not resolved yet, which is why
    // resolvePending is cleared with the old handles.
    if (w == width && h == height && resolveFbo != 0) return;
    GLuint fbos[] = {msaaFbo, resolveFbo};
    glDeleteFramebuffers(2, fbos);
    GLuint rbs[] = {msaaColor, msaaDepth, resolveDepth};
    glDeleteRenderbuffers(3, rbs);
    glDeleteTextures(1, &resolveColor);
    msaaFbo = resolveFbo = msaaColor = msaaDepth = resolveDepth = resolveColor = 0;
    resolvePending = false;
    width = w;
    height = h;

    GLint maxSamples = 1;
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    // At least one sample and at most what the driver offers: 8 asked for where 4 is the maximum
    // gives 4. The result decides which framebuffer Render draws into and whether the frame needs
    // a resolve.
    samples = std::max(1, std::min(options.MsaaSamples, static_cast<int>(maxSamples)));

    GlResources::SelectUploadUnit();
    glGenTextures(1, &resolveColor);
    glBindTexture(GL_TEXTURE_2D, resolveColor);
    // The multisampled buffer and the resolve texture share this format. GLES refuses a
    // multisample resolve between colour buffers of different formats, so the two must be changed
    // together.
    const GLenum colorFormat = options.OpaqueTargets ? GL_RGB8 : GL_RGBA8;
    glTexStorage2D(GL_TEXTURE_2D, 1, colorFormat, w, h);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glGenFramebuffers(1, &resolveFbo);
    glBindFramebuffer(GL_FRAMEBUFFER, resolveFbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, resolveColor, 0);
    if (samples <= 1) {
        // No multisampling: draw straight into the resolve target.
        glGenRenderbuffers(1, &resolveDepth);
        glBindRenderbuffer(GL_RENDERBUFFER, resolveDepth);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, w, h);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, resolveDepth);
    }
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        throw std::runtime_error("The render target could not be created");
    if (samples > 1) {
        glGenRenderbuffers(1, &msaaColor);
        glBindRenderbuffer(GL_RENDERBUFFER, msaaColor);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, colorFormat, w, h);
        glGenRenderbuffers(1, &msaaDepth);
        glBindRenderbuffer(GL_RENDERBUFFER, msaaDepth);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH24_STENCIL8, w, h);
        glGenFramebuffers(1, &msaaFbo);
        glBindFramebuffer(GL_FRAMEBUFFER, msaaFbo);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, msaaColor);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, msaaDepth);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
            throw std::runtime_error("The multisampled render target could not be created");
    }
}

void GlRenderer::EnsureShadowMap(int tile, int cascades) {
    // The cascades lie side by side in one texture: two of 1024 texels make it 2048 by 1024, and
    // cascade c starts at x = c * tile. Storage made by glTexStorage2D cannot be resized, so a new
    // layout needs a new texture. The static cache has the same layout and is dropped by
    // RenderShadows before it calls this.
    if (tile == shadowTile && cascades == shadowCascades && shadowMap != 0) return;
    if (shadowFbo) glDeleteFramebuffers(1, &shadowFbo);
    if (shadowMap) glDeleteTextures(1, &shadowMap);
    shadowTile = tile;
    shadowCascades = cascades;
    GlResources::SelectUploadUnit();
    glGenTextures(1, &shadowMap);
    glBindTexture(GL_TEXTURE_2D, shadowMap);
    glTexStorage2D(GL_TEXTURE_2D, 1, GL_DEPTH_COMPONENT24, tile * cascades, tile);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // With comparison on, a lookup through a shadow sampler returns the outcome of the depth test
    // instead of the depth. A point counts as lit where its depth is no greater than the stored
    // one, and linear filtering can then mix the outcomes of neighbouring texels.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glGenFramebuffers(1, &shadowFbo);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowMap, 0);
    // The framebuffer has depth only, so drawing to and reading from a colour buffer are both
    // switched off.
    GLenum none = GL_NONE;
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        throw std::runtime_error("The shadow map could not be created");
}

GlRenderer::MemoryReport GlRenderer::GpuMemory() const {
    MemoryReport r;
    r.MeshBytes = resources.MeshBytes();
    r.TextureBytes = resources.TextureBytes();
    r.Meshes = resources.MeshCount();
    r.Textures = resources.TextureCount();
    // An estimate from the sizes, not a figure from the driver. At 1920 by 1080 with 4 samples,
    // the resolve texture counts 8,294,400 bytes and the multisampled colour and depth 66,355,200.
    // Without multisampling it is four bytes of colour and four of depth a pixel.
    const std::size_t pixels = static_cast<std::size_t>(width) * height;
    r.TargetBytes = pixels * 4 + (samples > 1 ? pixels * samples * 8 : pixels * 4);
    // Four bytes a depth texel, doubled while the static cache exists: two tiles of 1024 take 8
    // MiB, or 16 MiB with the cache. The line after adds the bone texture at 16 bytes a texel.
    r.TargetBytes += static_cast<std::size_t>(shadowTile) * shadowTile * shadowCascades * 4 * (cacheMap != 0 ? 2 : 1);
    r.TargetBytes += static_cast<std::size_t>(MaxBones) * 4 * MaxSkinnedDraws * 16;
    for (const GlyphPageTexture& page : glyphPages)
        if (page.Texture != 0) {
            // Two bytes a texel, plus the quarter-size first mip level.
            r.TextureBytes += static_cast<std::size_t>(GlyphAtlas::DefaultPageSizeTexels) *
                              GlyphAtlas::DefaultPageSizeTexels * 2 * 5 / 4;
            ++r.Textures;
        }
    return r;
}

// ---- Collecting ------------------------------------------------------------------------------------------------

namespace {

// A custom material counts only while it has a shader that was not turned down. ProgramFor marks a
// shader as unsupported when its program fails, so what uses it is left out here from the next
// collected frame on.
bool Drawable(const Material* m) {
    return m != nullptr && (m->Kind != ShaderKind::Custom || (m->CustomShader && !m->CustomShader->Unsupported));
}

} // namespace

namespace {

// Bounds how far a matrix's linear part stretches any vector (its Frobenius norm is at least its largest
// singular value, shear included).
float Stretch(const glm::mat4& m) {
    // The columns' squared lengths are summed, which bounds the stretch from above but not
    // tightly: an unscaled matrix gives the root of 3, about 1.73, not 1. Spheres made with it may
    // be too large but not too small.
    return std::sqrt(glm::dot(glm::vec3(m[0]), glm::vec3(m[0])) + glm::dot(glm::vec3(m[1]), glm::vec3(m[1])) +
                     glm::dot(glm::vec3(m[2]), glm::vec3(m[2])));
}

} // namespace

// Returns the centre in xyz and the radius in w. A radius of -1 means the extent is unknown, and
// InView, CastsInto and MovingShadowReaches then answer true, so a figure without a usable sphere
// is drawn rather than lost. The costly walk over the vertices is kept per mesh; each frame only
// the bones' spheres are placed in the world.
glm::vec4 GlRenderer::SkinnedSphere(const SkinnedMeshRenderer& skin) {
    const Mesh& mesh = *skin.MeshData;
    BoneReach& reach = boneReach[mesh.Id()];
    if (reach.Version != mesh.Version()) {
        // Measured once per mesh version: a skinned vertex is a weighted mean of its bones' images of it, so it
        // lies within the union of the spheres each bone sweeps around its origin.
        reach.Version = mesh.Version();
        // -1 marks a bone that no vertex follows. The loop further down passes over such bones, so
        // they may even be missing from the skin without making the extent unknown.
        reach.Reach.assign(mesh.BindPoses.size(), -1.0f);
        const bool weighted = mesh.BoneWeights.size() == mesh.Vertices.size();
        for (std::size_t v = 0; v < mesh.Vertices.size() && weighted; ++v) {
            const BoneWeight& w = mesh.BoneWeights[v];
            bool any = false;
            for (int k = 0; k < 4; ++k) {
                if (w.Weights[k] <= 0.0f) continue;
                // An index beyond the bind poses, like a vertex without a positive weight, empties
                // the whole list. The mesh then counts as having no known extent until its version
                // changes.
                if (w.Indices[k] >= reach.Reach.size()) {
                    any = false;
                    break;
                }
                // The bind pose takes the vertex into the bone's own space, where its distance
                // from the origin stays the same however the bone is posed later.
                const glm::vec3 local = glm::vec3(mesh.BindPoses[w.Indices[k]] * glm::vec4(mesh.Vertices[v], 1.0f));
                reach.Reach[w.Indices[k]] = std::max(reach.Reach[w.Indices[k]], glm::length(local));
                any = true;
            }
            if (!any) {
                reach.Reach.clear();
                break;
            }
        }
        if (!weighted) reach.Reach.clear();
    }
    if (reach.Reach.empty()) return glm::vec4(0.0f, 0.0f, 0.0f, -1.0f);
    glm::vec3 low(std::numeric_limits<float>::max()), high(-std::numeric_limits<float>::max());
    for (std::size_t b = 0; b < reach.Reach.size(); ++b) {
        if (reach.Reach[b] < 0.0f) continue;
        if (b >= skin.Bones.size() || skin.Bones[b] == nullptr) return glm::vec4(0.0f, 0.0f, 0.0f, -1.0f);
        const glm::mat4& world = skin.Bones[b]->LocalToWorld();
        // A vertex 0.3 metres from an unscaled bone gives a sphere of about 0.52 metres, since
        // Stretch returns 1.73 there.
        const float r = reach.Reach[b] * Stretch(world);
        low = glm::min(low, glm::vec3(world[3]) - r);
        high = glm::max(high, glm::vec3(world[3]) + r);
    }
    // The corners keep their starting values, low above high, when no bone carried a vertex.
    // Otherwise the sphere reaches from the middle of the box to its corners, half the diagonal.
    if (low.x > high.x) return glm::vec4(0.0f, 0.0f, 0.0f, -1.0f);
    return glm::vec4((low + high) * 0.5f, glm::length(high - low) * 0.5f);
}

namespace {
// Grid cells along a figure's longest side for its shadow copy: about seven centimetres for a figure, a few shadow
// texels where the figures stand, under the blur of the shadow's soft edge.
constexpr int ShadowProxyCells = 28;
} // namespace

// Returns the figure's coarser copy, or null when clustering gave none worth keeping. The null is
// remembered as well, so such a mesh is not clustered again every frame. The result refers into
// the map and is valid only until the entry is erased, so it must not be held across a later call.
const std::shared_ptr<Mesh>& GlRenderer::ShadowProxyFor(const std::shared_ptr<Mesh>& mesh) {
    ShadowProxy& entry = shadowProxies[mesh->Id()];
    // The weak pointer catches an entry whose mesh is gone, the version a mesh whose contents
    // changed.
    if (entry.Version != mesh->Version() || entry.Source.expired()) {
        // A new figure: forget those whose meshes are gone (a new match makes new ones).
        if (entry.Version == 0) PruneShadowProxies();
        // Pruning skips entries whose Version is still 0, so the one just made survives it; it is
        // looked up afresh after the erasures.
        ShadowProxy& fresh = shadowProxies[mesh->Id()];
        fresh.Version = mesh->Version();
        fresh.Source = mesh;
        // From 1000 triangles the copy may keep 750 (750 * 4 equals 1000 * 3); a copy of 751 is
        // dropped and the figure casts its full mesh.
        fresh.Proxy = MeshClustering::Cluster(*mesh, ShadowProxyCells);
        // Only worth a mesh of its own when it saves a quarter or more.
        if (fresh.Proxy && fresh.Proxy->TriangleCount() * 4 > mesh->TriangleCount() * 3) fresh.Proxy.reset();
        return fresh.Proxy;
    }
    return entry.Proxy;
}

// Has to run before the next figure's bones are computed, because boneScratch is shared. The posed
// vertices go straight into the dynamic arrays, but the indices wait in figureIndices until
// AddFigureCasters copies them into each cascade's draw.
void GlRenderer::AddFigureCaster(const Mesh& proxy, const glm::vec4& sphere, const Material* material) {
    // Skinned as the shadow shader would: the weighted mean of the bones' matrices (boneScratch holds this
    // figure's), applied to the bind-pose position. Computed as the weighted mean of the bones' images of the
    // position, the same point at a fraction of the arithmetic (only the matrices' top three rows matter), written
    // out in floats: this runs for every vertex of every figure each frame, and a build optimised for size (the
    // web's) would not inline the vector operators.
    const std::size_t bones = std::min<std::size_t>(boneScratch.size(), MaxBones);
    const auto base = static_cast<std::uint32_t>(dynamicPositions.size());
    const std::size_t added = proxy.Vertices.size();
    dynamicPositions.resize(base + added);
    glm::vec3* out = dynamicPositions.data() + base;
    for (std::size_t v = 0; v < added; ++v) {
        const BoneWeight& w = proxy.BoneWeights[v];
        const glm::vec3& bind = proxy.Vertices[v];
        float x = 0.0f, y = 0.0f, z = 0.0f, total = 0.0f;
        for (int k = 0; k < 4; ++k) {
            const float weight = w.Weights[k];
            total += weight;
            if (weight == 0.0f || w.Indices[k] >= bones) continue;
            const float* m = glm::value_ptr(boneScratch[w.Indices[k]]); // column-major
            x += weight * (m[0] * bind.x + m[4] * bind.y + m[8] * bind.z + m[12]);
            y += weight * (m[1] * bind.x + m[5] * bind.y + m[9] * bind.z + m[13]);
            z += weight * (m[2] * bind.x + m[6] * bind.y + m[10] * bind.z + m[14]);
        }
        // Dividing by the total puts a vertex right when its weights do not add up to one: weights
        // of 0.5 and 0.3 are divided by 0.8. A vertex without any weight stays at its bind
        // position.
        out[v] = total > 0.0f ? glm::vec3(x / total, y / total, z / total) : bind;
    }
    // The posed copy's own extent: where this figure's shadow comes from, far tighter than the bones' reach.
    glm::vec4 posed = sphere;
    if (added > 0) {
        glm::vec3 low = dynamicPositions[base], high = low;
        for (std::size_t v = base; v < dynamicPositions.size(); ++v) {
            low = glm::min(low, dynamicPositions[v]);
            high = glm::max(high, dynamicPositions[v]);
        }
        posed = glm::vec4((low + high) * 0.5f, glm::length(high - low) * 0.5f);
    }
    // The dynamic arrays run in parallel and UploadDynamic sizes all of them by the number of
    // positions, so every vertex needs an entry in each, even one that only casts a shadow.
    dynamicNormals.insert(dynamicNormals.end(), added, glm::vec3(0.0f));
    dynamicUv.insert(dynamicUv.end(), added, glm::vec2(0.0f));
    dynamicColors.insert(dynamicColors.end(), added, glm::vec4(1.0f));
    const auto first = static_cast<std::uint32_t>(figureIndices.size());
    const std::size_t indices = proxy.Triangles.size();
    figureIndices.resize(first + indices);
    std::uint32_t* index = figureIndices.data() + first;
    // The copy's own indices start at zero; adding base points them at the vertices just appended
    // to the shared arrays.
    for (std::size_t i = 0; i < indices; ++i)
        index[i] = base + proxy.Triangles[i];
    figureCasters.push_back({first, static_cast<std::uint32_t>(indices), sphere, posed, material});
}

void GlRenderer::PlaceCascadeSlices(const Camera& camera) {
    // AddFigureCasters needs the slices while the scene is still being collected, and
    // RenderShadows sets them again for frames without figures. Both calls find the same floor,
    // because the figures' draws have a Bottom of minus infinity and are passed over.
    const QualitySettings& quality = RenderSettings::Active().Quality;
    cascadeCount = std::clamp(quality.ShadowCascades, 1, 2);
    shadowDistance = std::min(quality.ShadowDistanceMetres, camera.FarClip);
    // With two cascades over 30 metres, the first covers the view up to 10 metres and the second
    // from 10 to 30. With one, the split equals the full distance.
    cascadeSplit = cascadeCount > 1 ? shadowDistance / 3.0f : shadowDistance;
    cameraEye = camera.Position();
    cameraForward = camera.Forward();
    cameraNear = camera.NearClip;
    // The height of the lowest known receiver: shadows are followed down the light no further than
    // this. Without any such receiver the floor drops to a million metres below, so reaches come
    // out far too long rather than too short.
    receiverFloor = std::numeric_limits<float>::infinity();
    for (const DrawItem& item : items)
        if (item.ReceiveShadows && item.Bottom > -std::numeric_limits<float>::infinity())
            receiverFloor = std::min(receiverFloor, item.Bottom);
    if (receiverFloor == std::numeric_limits<float>::infinity()) receiverFloor = -1e6f;
}

// Makes one draw per cascade, holding the indices of the figures that cast into it. A figure whose
// shadow crosses the split has its indices copied into both draws, while its vertices are shared.
void GlRenderer::AddFigureCasters(const Camera& camera) {
    if (figureCasters.empty()) return;
    PlaceCascadeSlices(camera);
    for (int c = 0; c < cascadeCount; ++c) {
        const auto start = static_cast<std::uint32_t>(dynamicIndices.size());
        glm::vec3 low(std::numeric_limits<float>::max()), high(-std::numeric_limits<float>::max());
        bool known = true;
        for (const FigureCaster& figure : figureCasters) {
            // CastsInto reads nothing of an item but its sphere, so this otherwise empty one is
            // enough to ask about a single figure.
            DrawItem probe{};
            probe.Sphere = figure.Sphere;
            if (!CastsInto(c, probe)) continue;
            dynamicIndices.insert(dynamicIndices.end(), figureIndices.begin() + figure.First,
                                  figureIndices.begin() + figure.First + figure.Count);
            // One figure of unknown extent makes the whole draw's extent unknown, since the box
            // around the others would not contain it.
            known = known && figure.Sphere.w >= 0.0f;
            low = glm::min(low, glm::vec3(figure.Sphere) - figure.Sphere.w);
            high = glm::max(high, glm::vec3(figure.Sphere) + figure.Sphere.w);
        }
        const auto count = static_cast<std::uint32_t>(dynamicIndices.size()) - start;
        if (count == 0) continue;
        DrawItem item{};
        item.Gpu = &dynamicGpu;
        item.Mat = figureCasters.front().Mat;
        item.Model = &Identity;
        item.IndexStart = start;
        item.IndexCount = count;
        item.CastShadows = true;
        item.BoneRow = -1;
        item.Sphere = known ? glm::vec4((low + high) * 0.5f, glm::length(high - low) * 0.5f) : glm::vec4(0, 0, 0, -1);
        item.Bottom = -std::numeric_limits<float>::infinity();
        // The indices were picked for cascade c, so DrawCasters must not draw them into the other
        // one. With a single cascade there is nothing to restrict.
        item.OnlyCascade = cascadeCount > 1 ? c : -1;
        item.Figures = true;
        casters.push_back(static_cast<std::uint32_t>(items.size()));
        items.push_back(item);
    }
}

// Entries with Version 0 stay: ShadowProxyFor calls this while its new entry is still unfilled,
// and that entry has no source mesh yet.
void GlRenderer::PruneShadowProxies() {
    for (auto it = shadowProxies.begin(); it != shadowProxies.end();)
        it = it->second.Version != 0 && it->second.Source.expired() ? shadowProxies.erase(it) : std::next(it);
}

// True when all sub-meshes can share one draw with their colours in an array. Only colour,
// smoothness and metallic vary per slot, so anything that needs state of its own rules it out: a
// texture, emission, another queue or shader kind, or a different sidedness.
template <typename Renderer> bool GlRenderer::Slottable(const Renderer& r, std::size_t subMeshes) const {
    const Material* first = r.MaterialFor(0).get();
    if (first == nullptr) return false;
    for (std::size_t s = 0; s < subMeshes; ++s) {
        const Material* m = r.MaterialFor(s).get();
        if (m == nullptr || m->Kind != ShaderKind::Lit || m->MainTexture || m->Queue != RenderQueue::Opaque ||
            m->EmissionEnabled || m->DoubleSided != first->DoubleSided)
            return false;
    }
    return true;
}

// Fills in what all of a renderer's draws share, then queues them in one of three ways: detail
// parts, one slotted draw, or a draw per sub-mesh. A rigid mesh comes with a boneRow of -1 and its
// own matrix; a figure comes with its row in the bone texture and Identity, because its bones
// already lead to world space.
template <typename Renderer>
void GlRenderer::AddMesh(const Renderer& r, const glm::mat4* model, int boneRow, const glm::mat4& view,
                         const glm::vec4& sphere) {
    const std::shared_ptr<Mesh>& mesh = r.MeshData;
    // Items keep this address until the frame is drawn, so fetching further meshes must not move
    // the entry.
    const GlResources::GpuMesh& gpu = resources.Get(mesh);
    const glm::vec3 center = glm::vec3(*model * glm::vec4(mesh->GetBounds().Center, 1.0f));
    DrawItem item{};
    item.Gpu = &gpu;
    item.Model = model;
    // View depth grows away from the camera; the sorts at the end of Collect go by it.
    item.Depth = (view * glm::vec4(center, 1.0f)).z;
    item.CastShadows = r.CastShadows;
    if (boneRow >= 0 && r.CastShadows && !reference) {
        // A figure casts its coarser copy: the same bones, a fraction of the triangles.
        const std::shared_ptr<Mesh>& proxy = ShadowProxyFor(mesh);
        if (proxy && r.MaterialFor(0)) {
            AddFigureCaster(*proxy, sphere, r.MaterialFor(0).get());
            item.CastShadows = false;
        }
    }
    item.ReceiveShadows = r.ReceiveShadows;
    item.BoneRow = boneRow;
    item.ColorOverride = r.ColorOverride ? &*r.ColorOverride : nullptr;
    item.Sphere = sphere;
    if constexpr (std::is_same_v<Renderer, MeshRenderer>) item.Static = r.Static;
    if (boneRow < 0) {
        // The lowest corner of the world box.
        const Bounds& b = mesh->GetBounds();
        const glm::vec3 c = glm::vec3(*model * glm::vec4(b.Center, 1.0f));
        const glm::mat4& m = *model;
        // Each axis of the box adds its extent times the vertical part of that axis. With extents
        // 1, 2, 1 an upright box reaches 2 below its centre; turned on its side about z it reaches
        // 1.
        item.Bottom =
            c.y - std::abs(m[0][1]) * b.Extents.x - std::abs(m[1][1]) * b.Extents.y - std::abs(m[2][1]) * b.Extents.z;
    } else {
        item.Bottom = sphere.w >= 0.0f ? sphere.y - sphere.w : -std::numeric_limits<float>::infinity();
    }
    const std::size_t subMeshes = std::max<std::size_t>(1, mesh->SubMeshes.size());
    const bool visible = reference || InView(sphere);

    if (!reference && !mesh->DetailParts.empty() && mesh->SubMeshes.size() == 1 && Drawable(r.MaterialFor(0).get()) &&
        r.MaterialFor(0)->Queue == RenderQueue::Opaque) {
        item.Mat = r.MaterialFor(0).get();
        if (item.CastShadows) {
            // Shadows keep the full detail: the light sees the parts from elsewhere.
            DrawItem caster = item;
            caster.IndexStart = mesh->SubMeshes[0].IndexStart;
            caster.IndexCount = mesh->SubMeshes[0].IndexCount;
            // Enqueued as out of view, so the full range lands only among the casters and no
            // colour pass draws it a second time.
            Enqueue(caster, RenderQueue::Opaque, true, false);
        }
        if (visible) AddDetailParts(*mesh, item, view);
        return;
    }

    // Flat-colour lit slots: one draw, the slots' colours read from the materials every frame (so a material
    // swapped or recoloured after instancing shows at once).
    if (gpu.SlotCount == subMeshes && Slottable(r, subMeshes)) {
        item.Mat = r.MaterialFor(0).get();
        item.IndexStart = gpu.RangeStart;
        item.IndexCount = gpu.RangeCount;
        // The draw remembers where its run starts in the shared arrays: with five entries stored,
        // a mesh of three slots gets base 5 and fills 5 to 7. A colour override replaces every
        // slot's colour but leaves each slot's smoothness and metallic.
        item.SlotBase = static_cast<std::uint32_t>(slotColors.size());
        item.SlotCount = static_cast<std::uint32_t>(subMeshes);
        for (std::size_t s = 0; s < subMeshes; ++s) {
            const Material& m = *r.MaterialFor(s);
            const glm::vec4& authored = item.ColorOverride != nullptr ? *item.ColorOverride : m.Color;
            slotColors.emplace_back(SrgbToLinear(glm::vec3(authored)), authored.a);
            slotSurfaces.emplace_back(m.Smoothness, m.Metallic);
        }
        if (item.IndexCount > 0) Enqueue(item, RenderQueue::Opaque, item.CastShadows, visible);
        return;
    }

    // The shadow pass ignores materials: sub-meshes that follow one another and all cast cast as one range.
    bool oneShadow = item.CastShadows && gpu.RangeCount > 0;
    // A single sub-mesh that is transparent or cannot be drawn turns this off; the opaque ones
    // then cast one by one in the loop below.
    for (std::size_t s = 0; s < subMeshes && oneShadow; ++s) {
        const Material* m = r.MaterialFor(s).get();
        oneShadow = Drawable(m) && m->Queue == RenderQueue::Opaque;
    }
    for (std::size_t s = 0; s < subMeshes; ++s) {
        const std::shared_ptr<Material>& material = r.MaterialFor(s);
        if (!Drawable(material.get())) continue;
        DrawItem part = item;
        part.Mat = material.get();
        if (mesh->SubMeshes.empty()) {
            part.IndexStart = 0;
            part.IndexCount = gpu.IndexCount; // the mesh may have dropped its triangles after upload
        } else {
            part.IndexStart = mesh->SubMeshes[s].IndexStart;
            part.IndexCount = mesh->SubMeshes[s].IndexCount;
        }
        if (part.IndexCount == 0) continue;
        // When the whole range casts as one, the parts must not cast as well, or the shadow map
        // would get the same triangles twice.
        Enqueue(part, material->Queue, part.CastShadows && !oneShadow, visible);
    }
    if (oneShadow) {
        item.Mat = r.MaterialFor(0).get();
        item.IndexStart = gpu.RangeStart;
        item.IndexCount = gpu.RangeCount;
        // Goes to the casters directly and to no colour list: its triangles are already queued
        // there part by part.
        casters.push_back(static_cast<std::uint32_t>(items.size()));
        items.push_back(item);
    }
}

// A sphere is out of view when it lies wholly behind any one plane; the planes are normalised, so
// the products are distances in metres. Near a corner of the view it can be kept although nothing
// of it shows. There is no far plane among the five.
bool GlRenderer::InView(const glm::vec4& sphere) const {
    if (sphere.w < 0.0f) return true;
    const glm::vec4 centre(glm::vec3(sphere), 1.0f);
    for (const glm::vec4& plane : frustumPlanes)
        if (glm::dot(plane, centre) < -sphere.w) return false;
    return true;
}

// Chooses a detail level for each group of parts and joins the ranges that follow one another in
// the index buffer into runs, so many parts in view cost few draws. Nothing queued here casts:
// AddMesh has queued the caster for the whole mesh already.
void GlRenderer::AddDetailParts(const Mesh& mesh, const DrawItem& item, const glm::mat4& view) {
    const glm::mat4& model = *item.Model;
    // The longest axis: exact for the rotations and scales of the scene's transforms (no shear).
    const float stretch = std::sqrt(std::max({glm::dot(glm::vec3(model[0]), glm::vec3(model[0])),
                                              glm::dot(glm::vec3(model[1]), glm::vec3(model[1])),
                                              glm::dot(glm::vec3(model[2]), glm::vec3(model[2]))}));
    // The eye in the mesh's space, for the distance to a part's box; the box's half size along the world axes.
    const glm::vec3 localEye = glm::vec3(glm::inverse(model) * glm::vec4(eyePosition, 1.0f));
    const glm::mat3 axes = glm::mat3(model);
    const glm::mat3 absAxes(glm::abs(axes[0]), glm::abs(axes[1]), glm::abs(axes[2]));
    // The sphere settles most cases cheaply and the box the rest, by measuring how far it extends
    // along each plane's normal. Extents of zero mean that only the part's sphere is known.
    auto inView = [&](const Mesh::DetailPart& detail, glm::vec3 centre) {
        if (!InView(glm::vec4(centre, detail.Radius * stretch))) return false;
        if (detail.Extents == glm::vec3(0.0f)) return true;
        const glm::vec3 half = absAxes * detail.Extents;
        for (const glm::vec4& plane : frustumPlanes)
            if (glm::dot(glm::vec3(plane), centre) + plane.w < -glm::dot(glm::abs(glm::vec3(plane)), half))
                return false;
        return true;
    };
    // With the eye at 5 on an axis of the mesh and a part's box reaching to 1, the gap is 4, or 8
    // metres at a stretch of 2. An eye inside the box gives zero, which the caller raises to the
    // near distance before dividing by it.
    auto nearest = [&](const Mesh::DetailPart& detail, glm::vec3 centre) {
        if (detail.Extents == glm::vec3(0.0f)) return glm::distance(centre, eyePosition) - detail.Radius * stretch;
        return glm::length(glm::max(glm::abs(localEye - detail.Center) - detail.Extents, glm::vec3(0.0f))) * stretch;
    };
    std::uint32_t runStart = 0, runCount = 0;
    float runDepth = 0.0f;
    // The world box of the run's parts, for the run's own bounding sphere (which receivers a shadow can reach).
    glm::vec3 runLow(0.0f), runHigh(0.0f);
    auto flush = [&] {
        if (runCount == 0) return;
        DrawItem part = item;
        part.IndexStart = runStart;
        part.IndexCount = runCount;
        part.Depth = runDepth;
        part.Sphere = glm::vec4((runLow + runHigh) * 0.5f, glm::length(runHigh - runLow) * 0.5f);
        // Marked as boxed so that Collect, which gives a static mesh's items the box of the whole
        // mesh, leaves the run's tighter one in place.
        part.Boxed = true;
        part.BoxLow = runLow;
        part.BoxHigh = runHigh;
        Enqueue(part, RenderQueue::Opaque, false);
        runCount = 0;
    };
    const std::size_t count = mesh.DetailParts.size();
    for (std::size_t first = 0; first < count;) {
        // One group of parts: the finest level any part of it in view needs.
        std::size_t end = first + 1;
        while (end < count && mesh.DetailParts[end].Group == mesh.DetailParts[first].Group)
            ++end;
        int level = Mesh::MaxDetailLevels - 1;
        bool any = false;
        for (std::size_t k = first; k < end; ++k) {
            const Mesh::DetailPart& detail = mesh.DetailParts[k];
            const glm::vec3 centre = glm::vec3(model * glm::vec4(detail.Center, 1.0f));
            if (!inView(detail, centre)) continue;
            any = true;
            // The coarsest level whose projected size at the part's nearest point allows it.
            const float distance = std::max(nearest(detail, centre), nearClip);
            const float pixelsPerMetre = pixelsPerMetreAtOne / distance;
            // With thresholds of 40 and 10 pixels a metre, a part seen at 25 is below the first
            // only and needs level 1. The group takes the lowest level among its parts in view, so
            // one close part makes them all finer.
            int needed = 0;
            while (needed + 1 < Mesh::MaxDetailLevels && pixelsPerMetre < mesh.DetailPixelsPerMetre[needed])
                ++needed;
            level = std::min(level, needed);
        }
        if (any)
            for (std::size_t k = first; k < end; ++k) {
                const Mesh::DetailPart& detail = mesh.DetailParts[k];
                const glm::vec3 centre = glm::vec3(model * glm::vec4(detail.Center, 1.0f));
                if (!inView(detail, centre)) continue;
                int drawn = level;
                // A part may have no triangles at the chosen level; it then uses the nearest finer
                // one that has some, and is left out if level 0 is empty too.
                while (drawn > 0 && detail.Levels[drawn].IndexCount == 0)
                    --drawn;
                const Mesh::SubMesh& range = detail.Levels[drawn];
                if (range.IndexCount == 0) continue;
                const float reach = detail.Radius * stretch;
                // A run of 60 indices from 300 is continued by a range that starts at 360 and
                // becomes 120 long. Any gap ends the run. The run keeps the depth of its first
                // part for sorting.
                if (runCount > 0 && range.IndexStart == runStart + runCount) {
                    runCount += range.IndexCount;
                    runLow = glm::min(runLow, centre - reach);
                    runHigh = glm::max(runHigh, centre + reach);
                    continue;
                }
                flush();
                runStart = range.IndexStart;
                runCount = range.IndexCount;
                runDepth = (view * glm::vec4(centre, 1.0f)).z;
                runLow = centre - reach;
                runHigh = centre + reach;
            }
        first = end;
    }
    flush();
}

// Walks the scene once and leaves the sorted draw lists behind. Texts and batches are only noted
// during the walk and built afterwards, then the figures' casters. Items hold pointers into scene
// objects, materials and matrices, so the scene must not change until the frame is drawn.
void GlRenderer::Collect(const Scene& scene, const Camera& camera) {
    items.clear();
    opaque.clear();
    additive.clear();
    blended.clear();
    casters.clear();
    slotColors.clear();
    slotSurfaces.clear();
    texts.clear();
    dynamicPositions.clear();
    dynamicNormals.clear();
    figureCasters.clear();
    figureIndices.clear();
    batchMembers.clear();
    dynamicUv.clear();
    dynamicColors.clear();
    dynamicIndices.clear();
    skinnedRows = 0;
    hasKey = hasFill = false;
    const glm::mat4 view = camera.ViewMatrix();
    reference = RenderSettings::Active().ReferenceRender;
    {
        // Rows of the view-projection give the frustum's planes (clip x and y within +-w, w = depth > near).
        const glm::mat4 m = glm::transpose(camera.ViewProjection());
        // After the transpose, m[0] to m[3] are the matrix's rows. The first plane's product with
        // a point is therefore w + x, which turns negative as soon as the point leaves the view at
        // the left.
        frustumPlanes[0] = m[3] + m[0];
        frustumPlanes[1] = m[3] - m[0];
        frustumPlanes[2] = m[3] + m[1];
        frustumPlanes[3] = m[3] - m[1];
        frustumPlanes[4] = m[3] - glm::vec4(0.0f, 0.0f, 0.0f, camera.NearClip);
        for (glm::vec4& plane : frustumPlanes) {
            // Unit normals make the products distances in metres, which the comparisons with
            // sphere radii rely on.
            const float length = glm::length(glm::vec3(plane));
            if (length > 1e-12f) plane /= length;
        }
        eyePosition = camera.Position();
        nearClip = std::max(camera.NearClip, 0.01f);
        // FieldOfView is the full vertical angle in degrees, so dividing by 360 gives half of it
        // in radians. At 1080 pixels and 60 degrees a metre spans about 935 pixels at one metre,
        // and a tenth of that at ten.
        pixelsPerMetreAtOne =
            static_cast<float>(camera.PixelHeight()) / (2.0f * std::tan(camera.FieldOfView * 3.14159265f / 360.0f));
    }

    scene.Walk([&](const SceneObject& object) {
        if (!object.ActiveInHierarchy() || object.IsDestroyed()) return;
        for (const auto& component : object.Components()) {
            if (component->IsDestroyed()) continue;
            Component* c = component.get();
            if (auto* r = dynamic_cast<MeshRenderer*>(c)) {
                if (!r->Enabled || !r->MeshData) continue;
                const glm::mat4& model = object.LocalToWorld();
                const Bounds& bounds = r->MeshData->GetBounds();
                const glm::vec4 sphere(glm::vec3(model * glm::vec4(bounds.Center, 1.0f)),
                                       glm::length(bounds.Extents) * Stretch(model));
                if (Batchable(*r)) {
                    // The matrix and the sphere are kept so that AddBatches need not work them out
                    // again.
                    batchMembers.push_back({r, &model, sphere});
                } else {
                    const std::size_t first = items.size();
                    AddMesh(*r, &model, -1, view, sphere);
                    if (r->Static) {
                        // Scenery's world box, tighter than its sphere, for which receivers a shadow can reach.
                        const glm::vec3 centre = glm::vec3(model * glm::vec4(bounds.Center, 1.0f));
                        const glm::mat3 axes = glm::mat3(model);
                        const glm::vec3 half =
                            glm::mat3(glm::abs(axes[0]), glm::abs(axes[1]), glm::abs(axes[2])) * bounds.Extents;
                        // One renderer may have added several items; all those from first on are
                        // its own.
                        for (std::size_t k = first; k < items.size(); ++k)
                            if (!items[k].Boxed) {
                                items[k].Boxed = true;
                                items[k].BoxLow = centre - half;
                                items[k].BoxHigh = centre + half;
                            }
                    }
                }
            } else if (auto* sk = dynamic_cast<SkinnedMeshRenderer*>(c)) {
                // The bone texture has one row per figure, so figures beyond MaxSkinnedDraws are
                // not drawn in this frame at all.
                if (!sk->Enabled || !sk->MeshData || skinnedRows >= MaxSkinnedDraws) continue;
                sk->ComputeBoneMatrices(boneScratch);
                const std::size_t bones = std::min<std::size_t>(boneScratch.size(), MaxBones);
                // Each matrix goes into the row as four texels, column by column, and bones beyond
                // MaxBones are left out because the row ends there.
                for (std::size_t b = 0; b < bones; ++b)
                    for (int col = 0; col < 4; ++col)
                        bonePixels[b * 4 + col] = boneScratch[b][col];
                GlResources::SelectUploadUnit();
                glBindTexture(GL_TEXTURE_2D, boneTexture);
                glTexSubImage2D(GL_TEXTURE_2D, 0, 0, skinnedRows,
                                static_cast<GLsizei>(std::max<std::size_t>(bones, 1) * 4), 1, GL_RGBA, GL_FLOAT,
                                bonePixels.data());
                // Must follow ComputeBoneMatrices directly, since AddMesh poses the shadow copy
                // from boneScratch. The row just uploaded is handed on and the counter moves to
                // the next.
                AddMesh(*sk, &Identity, skinnedRows++, view, SkinnedSphere(*sk));
            } else if (auto* light = dynamic_cast<Light*>(c)) {
                if (!light->Enabled) continue;
                const glm::vec3 radiance = SrgbToLinear(light->Color) * light->Intensity;
                // The first light with shadows becomes the key light. The first of the remaining
                // ones becomes the fill light, even if it has shadows set too, and further lights
                // are ignored.
                if (!hasKey && light->Shadows != LightShadows::None) {
                    hasKey = true;
                    keyDir = glm::normalize(light->Direction());
                    keyColor = radiance;
                    shadowStrength = light->ShadowStrength;
                    keyBias = light->ShadowBias;
                    keyNormalBias = light->ShadowNormalBias;
                } else if (!hasFill) {
                    hasFill = true;
                    fillDir = glm::normalize(light->Direction());
                    fillColor = radiance;
                }
            } else if (auto* line = dynamic_cast<LineLoop*>(c)) {
                if (line->Enabled) AddRibbonLoop(*line, camera, view);
            } else if (auto* trail = dynamic_cast<Trail*>(c)) {
                if (trail->Enabled) AddRibbonTrail(*trail, camera, view);
            } else if (auto* text = dynamic_cast<Text3D*>(c)) {
                // Laying out is put off until the walk is over, because a rebuilt glyph atlas
                // means placing every text again.
                if (text->Enabled && !text->Text.empty()) texts.push_back({text, &object.LocalToWorld()});
            }
        }
    });
    AddTexts(view);
    AddBatches(view);

    // A lone unshadowed light is the key light.
    if (!hasKey && hasFill) {
        hasKey = true;
        hasFill = false;
        keyDir = fillDir;
        keyColor = fillColor;
        // A strength of zero keeps shadowsOn false in Render, so a light promoted this way casts
        // no shadow.
        shadowStrength = 0.0f;
    }
    // Comes after everything else: it tests against keyDir, which is settled only now, and against
    // the lowest receiver, for which the other items must be in the list.
    AddFigureCasters(camera);

    // Opaque front to back per program and material to save fill and state; transparent back to front.
    // (The game's own order is nearest first throughout: hidden surfaces then fail the depth test before they are
    // shaded, which is worth more than the state a material order saves.)
    if (reference)
        std::sort(opaque.begin(), opaque.end(), [this](std::uint32_t a, std::uint32_t b) {
            const DrawItem &x = items[a], &y = items[b];
            if (x.Mat != y.Mat) return x.Mat < y.Mat;
            return x.Depth < y.Depth;
        });
    else
        std::sort(opaque.begin(), opaque.end(), [this](std::uint32_t a, std::uint32_t b) {
            const DrawItem &x = items[a], &y = items[b];
            if (x.Depth != y.Depth) return x.Depth < y.Depth;
            return x.Mat < y.Mat;
        });
    std::sort(blended.begin(), blended.end(),
              [this](std::uint32_t a, std::uint32_t b) { return items[a].Depth > items[b].Depth; });
}

// ---- Dynamic geometry: ribbons and 3D text -----------------------------------------------------------------

void GlRenderer::Enqueue(const DrawItem& item, RenderQueue queue, bool casts, bool visible) {
    // The lists hold indices and not pointers, because items may reallocate as it grows. The same
    // index can stand in a colour list and among the casters. Additive and blended draws do not
    // cast, even when asked to.
    const std::uint32_t index = static_cast<std::uint32_t>(items.size());
    if (!visible) {
        // Out of view: only its shadow can show.
        if (casts && queue == RenderQueue::Opaque) {
            items.push_back(item);
            casters.push_back(index);
        }
        return;
    }
    items.push_back(item);
    switch (queue) {
    case RenderQueue::Opaque:
        opaque.push_back(index);
        break;
    case RenderQueue::Additive:
        additive.push_back(index);
        break;
    case RenderQueue::AlphaBlended:
        blended.push_back(index);
        break;
    }
    if (casts && queue == RenderQueue::Opaque) casters.push_back(index);
}

// Takes everything from indexStart to the end of dynamicIndices as one draw. The caller must note
// the start before adding its geometry and call this before anything else is appended. An empty
// range adds no item.
void GlRenderer::AddDynamic(const Material* material, const glm::mat4* model, std::uint32_t indexStart, float depth,
                            GLuint glyphTexture, bool twoSided, bool decal) {
    const auto count = static_cast<std::uint32_t>(dynamicIndices.size()) - indexStart;
    if (count == 0) return;
    if (material->Kind == ShaderKind::Custom && (!material->CustomShader || material->CustomShader->Unsupported))
        return;
    DrawItem item{};
    item.Gpu = &dynamicGpu;
    item.Mat = material;
    item.Model = model;
    item.IndexStart = indexStart;
    item.IndexCount = count;
    item.Depth = depth;
    item.BoneRow = -1;
    item.GlyphTexture = glyphTexture;
    item.TwoSided = twoSided;
    item.Decal = decal;
    // Text is never opaque: its glyph edges blend.
    const bool isText = glyphTexture != 0;
    const RenderQueue queue =
        isText && material->Queue == RenderQueue::Opaque ? RenderQueue::AlphaBlended : material->Queue;
    Enqueue(item, queue, false);
}

void GlRenderer::AddRibbonSegment(glm::vec3 a, glm::vec3 b, float widthA, float widthB, glm::vec4 colorA,
                                  glm::vec4 colorB, glm::vec3 cameraPos) {
    const glm::vec3 along = b - a;
    // Points that coincide have no direction, and a segment aimed straight at the eye has no side.
    // Both are skipped, which also avoids dividing by almost zero.
    if (glm::dot(along, along) < 1e-12f) return;
    const glm::vec3 toCamera = cameraPos - (a + b) * 0.5f;
    glm::vec3 side = glm::cross(along, toCamera);
    const float length = glm::length(side);
    if (length < 1e-9f) return;
    side /= length;
    const std::uint32_t base = static_cast<std::uint32_t>(dynamicPositions.size());
    dynamicPositions.push_back(a - side * (widthA * 0.5f));
    dynamicPositions.push_back(a + side * (widthA * 0.5f));
    dynamicPositions.push_back(b + side * (widthB * 0.5f));
    dynamicPositions.push_back(b - side * (widthB * 0.5f));
    dynamicNormals.insert(dynamicNormals.end(), 4, glm::vec3(0.0f));
    // The first texture coordinate runs along the segment and the second across it, so each
    // segment shows the whole texture once.
    dynamicUv.insert(dynamicUv.end(), {{0, 0}, {0, 1}, {1, 1}, {1, 0}});
    dynamicColors.insert(dynamicColors.end(), {colorA, colorA, colorB, colorB});
    dynamicIndices.insert(dynamicIndices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}

void GlRenderer::AddRibbonLoop(const LineLoop& line, const Camera& camera, const glm::mat4& view) {
    const std::size_t n = line.Points.size();
    if (n < 2) return;
    const glm::mat4& m = line.Owner().LocalToWorld();
    const glm::vec3 eye = camera.Position();
    // Four points make four segments when closed, with the modulo below leading the last back to
    // the first, and three when open.
    const std::size_t segments = line.Loop ? n : n - 1;
    const auto start = static_cast<std::uint32_t>(dynamicIndices.size());
    glm::vec3 sum(0.0f);
    for (std::size_t i = 0; i < segments; ++i) {
        const std::size_t j = (i + 1) % n;
        glm::vec3 a = line.Points[i], b = line.Points[j];
        if (!line.UseWorldSpace) {
            a = glm::vec3(m * glm::vec4(a, 1.0f));
            b = glm::vec3(m * glm::vec4(b, 1.0f));
        }
        // Only the segments' starting points are summed, and their mean sets the depth the ribbon
        // is sorted by. In a closed loop that is the mean of all points.
        sum += a;
        const float ta = static_cast<float>(i) / static_cast<float>(segments);
        const float tb = static_cast<float>(i + 1) / static_cast<float>(segments);
        AddRibbonSegment(a, b, line.Width, line.Width, line.StartColor + (line.EndColor - line.StartColor) * ta,
                         line.StartColor + (line.EndColor - line.StartColor) * tb, eye);
    }
    const Material* material = line.MaterialOverride ? line.MaterialOverride.get() : &ribbonMaterial;
    AddDynamic(material, &Identity, start, (view * glm::vec4(sum / static_cast<float>(segments), 1.0f)).z, 0, true,
               false);
}

void GlRenderer::AddRibbonTrail(const Trail& trail, const Camera& camera, const glm::mat4& view) {
    const int n = trail.Count();
    if (n < 2) return;
    const glm::vec3 eye = camera.Position();
    // Keeps the divisions below defined for a trail whose lifetime is zero.
    const float life = std::max(trail.TimeSeconds, 1e-6f);
    const auto start = static_cast<std::uint32_t>(dynamicIndices.size());
    for (int i = 0; i + 1 < n; ++i) {
        const Trail::Point& a = trail.PointAt(i);
        const Trail::Point& b = trail.PointAt(i + 1);
        // A point's age as a share of the lifetime: 0.2 seconds into a life of 0.5 gives 0.4, so
        // width and colour stand 40 per cent of the way from start to end. The share follows time
        // and not position, so uneven spacing does not disturb it.
        const float ta = std::clamp((trail.Now() - a.Time) / life, 0.0f, 1.0f);
        const float tb = std::clamp((trail.Now() - b.Time) / life, 0.0f, 1.0f);
        AddRibbonSegment(a.Position, b.Position, trail.StartWidth + (trail.EndWidth - trail.StartWidth) * ta,
                         trail.StartWidth + (trail.EndWidth - trail.StartWidth) * tb,
                         trail.StartColor + (trail.EndColor - trail.StartColor) * ta,
                         trail.StartColor + (trail.EndColor - trail.StartColor) * tb, eye);
    }
    const glm::vec3 center = (trail.PointAt(0).Position + trail.PointAt(n - 1).Position) * 0.5f;
    const Material* material = trail.MaterialOverride ? trail.MaterialOverride.get() : &ribbonMaterial;
    AddDynamic(material, &Identity, start, (view * glm::vec4(center, 1.0f)).z, 0, true, false);
}

// Makes only the texture and its sampling state. The pixels follow in UploadGlyphPages once all
// texts are placed, so draws can hold the name before the page has contents.
GLuint GlRenderer::GlyphPage(const GlyphAtlas& atlas, int page) {
    if (page < 0 || page >= static_cast<int>(atlas.Pages().size())) return whiteTexture;
    if (static_cast<int>(glyphPages.size()) <= page) glyphPages.resize(static_cast<std::size_t>(page) + 1);
    GlyphPageTexture& gpu = glyphPages[static_cast<std::size_t>(page)];
    if (gpu.Texture == 0) {
        GlResources::SelectUploadUnit();
        glGenTextures(1, &gpu.Texture);
        glBindTexture(GL_TEXTURE_2D, gpu.Texture);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        // Glyph inks lie two texels apart: the first mip level never mixes two glyphs, deeper levels would.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 1);
    }
    return gpu.Texture;
}

void GlRenderer::UploadGlyphPages(const GlyphAtlas& atlas) {
    const std::size_t pages = std::min(glyphPages.size(), atlas.Pages().size());
    for (std::size_t page = 0; page < pages; ++page) {
        GlyphPageTexture& gpu = glyphPages[page];
        const GlyphAtlas::Page& source = atlas.Pages()[page];
        // Version and generation are both compared, so a page goes up again whether it gained
        // glyphs or the whole atlas was rebuilt. Pages that no text has asked for have no texture
        // and are passed over.
        if (gpu.Texture == 0 || (gpu.Uploaded && gpu.Version == source.Version && gpu.Generation == atlas.Generation()))
            continue;
        // Coverage goes up as alpha over white, so the sprite shader draws glyphs unchanged. WebGL2 has no texture
        // swizzle; a luminance-alpha texture reads back as (1, 1, 1, coverage) in two bytes a texel, half of what
        // an RGBA expansion takes. The expansion happens here, into a buffer freed after the (rare) uploads.
        const std::size_t texels = static_cast<std::size_t>(source.Width) * static_cast<std::size_t>(source.Height);
        glyphUpload.resize(texels * 2);
        for (std::size_t i = 0; i < texels; ++i) {
            glyphUpload[i * 2 + 0] = 255;
            glyphUpload[i * 2 + 1] = source.Pixels[i];
        }
        GlResources::SelectUploadUnit();
        glBindTexture(GL_TEXTURE_2D, gpu.Texture);
        // GL expects rows padded to four bytes by default; rows of two bytes a texel with an odd
        // width would be read askew.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_LUMINANCE_ALPHA, source.Width, source.Height, 0, GL_LUMINANCE_ALPHA,
                     GL_UNSIGNED_BYTE, glyphUpload.data());
        glGenerateMipmap(GL_TEXTURE_2D);
        gpu.Uploaded = true;
        gpu.Version = source.Version;
        gpu.Generation = atlas.Generation();
        ++stats.GlyphPageUploads;
    }
    // Pages change rarely (new glyphs); the expansion buffer (four bytes a texel of a whole page) is not kept.
    if (!glyphUpload.empty()) std::vector<std::uint8_t>().swap(glyphUpload);
}

// Adds the text's glyphs to the open run, closing it whenever the page or the material changes.
// Returns false when the layout itself caused the atlas to be rebuilt: texture coordinates handed
// out before are then worthless and AddTexts starts over.
bool GlRenderer::AddText(Text3D& text, const glm::mat4* model, const glm::mat4& view) {
    const FontStack& fonts = *DefaultFont::Stack();
    GlyphAtlas& atlas = DefaultFont::Atlas();
    const std::uint32_t generation = atlas.Generation();
    const TextLayoutResult& layout = text.Layout(fonts, atlas);
    if (atlas.Generation() != generation) return false; // texts placed before the rebuild are void
    const Material* material = text.MaterialOverride ? text.MaterialOverride.get() : &textMaterial;
    const glm::vec4 colour = text.Color;
    const glm::mat4& toWorld = *model;
    glm::vec3 low(std::numeric_limits<float>::max()), high(-std::numeric_limits<float>::max());
    for (const GlyphQuad& q : layout.Quads) {
        const GLuint page = GlyphPage(atlas, q.Page);
        if (page != textRun.Page || material != textRun.Mat) {
            FlushTextRun();
            textRun.Mat = material;
            textRun.Page = page;
            textRun.Start = static_cast<std::uint32_t>(dynamicIndices.size());
        }
        // Seen from the reading side, top-left, top-right, bottom-right, bottom-left run clockwise: front faces.
        const glm::vec3 topLeft = text.ToLocal({q.X0, q.Y0}), bottomRight = text.ToLocal({q.X1, q.Y1});
        const glm::vec3 corners[4] = {
            topLeft, {bottomRight.x, topLeft.y, 0.0f}, bottomRight, {topLeft.x, bottomRight.y, 0.0f}};
        const auto base = static_cast<std::uint32_t>(dynamicPositions.size());
        for (const glm::vec3& corner : corners) {
            // World space, so the glyphs of many texts can share one draw.
            const glm::vec3 world = glm::vec3(toWorld * glm::vec4(corner, 1.0f));
            low = glm::min(low, world);
            high = glm::max(high, world);
            dynamicPositions.push_back(world);
        }
        dynamicNormals.insert(dynamicNormals.end(), 4, glm::vec3(0.0f));
        dynamicUv.insert(dynamicUv.end(), {{q.U0, q.V0}, {q.U1, q.V0}, {q.U1, q.V1}, {q.U0, q.V1}});
        dynamicColors.insert(dynamicColors.end(), {colour, colour, colour, colour});
        dynamicIndices.insert(dynamicIndices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    }
    if (!layout.Quads.empty()) {
        const float depth = (view * glm::vec4((low + high) * 0.5f, 1.0f)).z;
        textRun.FarthestDepth = std::max(textRun.FarthestDepth, depth);
    }
    // The reference render draws every text on its own.
    if (reference) FlushTextRun();
    return true;
}

void GlRenderer::FlushTextRun() {
    // 3D text lies on a surface (it is drawn as a decal): a blended draw behind that surface is hidden by it
    // wherever the two overlap, so the texts of a run can all go at the depth of the farthest one.
    if (textRun.Mat != nullptr && dynamicIndices.size() > textRun.Start)
        AddDynamic(textRun.Mat, &Identity, textRun.Start, textRun.FarthestDepth, textRun.Page, false, true);
    // A new run has no material, so a flush before any glyph adds nothing. Its depth starts at
    // minus infinity so that the first text's own depth replaces it.
    textRun = TextRun{};
    textRun.FarthestDepth = -std::numeric_limits<float>::infinity();
    textRun.Start = static_cast<std::uint32_t>(dynamicIndices.size());
}

void GlRenderer::AddTexts(const glm::mat4& view) {
    if (texts.empty() || DefaultFont::Stack() == nullptr) return;
    // The sizes to return to if the atlas is rebuilt halfway. The opaque list and the casters need
    // none, because texts are neither queued as opaque nor cast. If the second attempt fails as
    // well, the frame is left without 3D text.
    const std::size_t itemCount = items.size(), additiveCount = additive.size(), blendedCount = blended.size();
    const std::size_t vertexCount = dynamicPositions.size(), indexCount = dynamicIndices.size();
    // A text whose glyphs no longer fit empties the atlas: the texts placed before it are placed again, once.
    for (int attempt = 0; attempt < 2; ++attempt) {
        textRun = TextRun{};
        textRun.FarthestDepth = -std::numeric_limits<float>::infinity();
        bool complete = true;
        for (const TextDraw& draw : texts)
            if (!AddText(*draw.Text, draw.Model, view)) {
                complete = false;
                break;
            }
        if (complete) {
            FlushTextRun();
            break;
        }
        items.resize(itemCount);
        additive.resize(additiveCount);
        blended.resize(blendedCount);
        dynamicPositions.resize(vertexCount);
        dynamicNormals.resize(vertexCount);
        dynamicUv.resize(vertexCount);
        dynamicColors.resize(vertexCount);
        dynamicIndices.resize(indexCount);
    }
    textRun = TextRun{};
    // After every text is placed, so a page that gained glyphs from several texts goes up once.
    UploadGlyphPages(DefaultFont::Atlas());
}

// ---- Batches of small moving meshes ----------------------------------------------------------------------------

namespace {
// Most vertices a batched mesh may have: the batch is rebuilt on the CPU every frame.
constexpr std::size_t MaxBatchedVertices = 600;
} // namespace

// A batch has one material, one colour and vertices already moved to world space, so a mesh must
// fit into that: a single material with instancing enabled, no colour of its own, no bones and no
// sub-meshes. A mesh of 600 vertices still qualifies, one of 601 is drawn by itself.
bool GlRenderer::Batchable(const MeshRenderer& r) const {
    if (reference || r.Static || r.ColorOverride || r.Materials.size() != 1) return false;
    const Material* m = r.Materials[0].get();
    if (m == nullptr || !m->EnableInstancing || m->Kind == ShaderKind::Custom || m->EmissionEnabled) return false;
    const Mesh& mesh = *r.MeshData;
    // The arrays must still be there (a mesh may drop them after upload), with nothing the dynamic buffer lacks.
    return !mesh.DataDropped() && !mesh.CpuCopyReleased() && !mesh.Vertices.empty() &&
           mesh.Vertices.size() <= MaxBatchedVertices && mesh.SubMeshes.empty() && mesh.BoneWeights.empty() &&
           mesh.Extra0.empty() && mesh.Normals.size() == mesh.Vertices.size();
}

void GlRenderer::AddBatches(const glm::mat4& view) {
    if (batchMembers.empty()) return;
    // One batch per material and shadow setting, members in scene order within it (by insertion: a stable sort
    // would allocate, and there are a few dozen members at most).
    auto before = [](const BatchMember& a, const BatchMember& b) {
        const Material* x = a.Renderer->Materials[0].get();
        const Material* y = b.Renderer->Materials[0].get();
        if (x != y) return x < y;
        return a.Renderer->CastShadows < b.Renderer->CastShadows;
    };
    for (std::size_t i = 1; i < batchMembers.size(); ++i)
        for (std::size_t k = i; k > 0 && before(batchMembers[k], batchMembers[k - 1]); --k)
            std::swap(batchMembers[k], batchMembers[k - 1]);
    for (std::size_t first = 0; first < batchMembers.size();) {
        const MeshRenderer& lead = *batchMembers[first].Renderer;
        const Material* material = lead.Materials[0].get();
        std::size_t end = first + 1;
        // Sorting has put equal members next to each other, so the batch ends at the first one
        // that differs in material or shadow setting.
        while (end < batchMembers.size() && batchMembers[end].Renderer->Materials[0].get() == material &&
               batchMembers[end].Renderer->CastShadows == lead.CastShadows)
            ++end;
        const auto start = static_cast<std::uint32_t>(dynamicIndices.size());
        glm::vec3 low(std::numeric_limits<float>::max()), high(-std::numeric_limits<float>::max());
        float nearest = std::numeric_limits<float>::infinity(), farthest = -nearest;
        float bottom = std::numeric_limits<float>::infinity();
        bool anyVisible = false, receives = false;
        for (std::size_t k = first; k < end; ++k) {
            const BatchMember& member = batchMembers[k];
            const bool visible = InView(member.Sphere);
            // Out of view, a member only matters for its shadow.
            if (!visible && !lead.CastShadows) continue;
            anyVisible = anyVisible || visible;
            receives = receives || member.Renderer->ReceiveShadows;
            const Mesh& mesh = *member.Renderer->MeshData;
            const glm::mat4& model = *member.Model;
            // Normals take the inverse transpose, as under an uneven scale the plain matrix would
            // tilt them off the surface. It is applied here because the draw itself uses Identity.
            const glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(model)));
            const auto base = static_cast<std::uint32_t>(dynamicPositions.size());
            for (std::size_t v = 0; v < mesh.Vertices.size(); ++v) {
                dynamicPositions.push_back(glm::vec3(model * glm::vec4(mesh.Vertices[v], 1.0f)));
                const glm::vec3 n = normalMatrix * mesh.Normals[v];
                const float length = glm::length(n);
                dynamicNormals.push_back(length > 1e-12f ? n / length : glm::vec3(0.0f));
                // Uv and colour arrays may be shorter than the vertices or absent; the gaps are
                // filled with zero and white.
                dynamicUv.push_back(v < mesh.Uv.size() ? mesh.Uv[v] : glm::vec2(0.0f));
                dynamicColors.push_back(v < mesh.Colors.size() ? mesh.Colors[v] : glm::vec4(1.0f));
            }
            for (std::uint32_t t : mesh.Triangles)
                dynamicIndices.push_back(base + t);
            const glm::vec3 centre = glm::vec3(member.Sphere);
            low = glm::min(low, centre - member.Sphere.w);
            high = glm::max(high, centre + member.Sphere.w);
            const float depth = (view * glm::vec4(centre, 1.0f)).z;
            nearest = std::min(nearest, depth);
            farthest = std::max(farthest, depth);
            bottom = std::min(bottom, centre.y - member.Sphere.w);
        }
        const auto count = static_cast<std::uint32_t>(dynamicIndices.size()) - start;
        if (count > 0) {
            DrawItem item{};
            item.Gpu = &dynamicGpu;
            item.Mat = material;
            item.Model = &Identity;
            item.IndexStart = start;
            item.IndexCount = count;
            // Opaque batches go by their nearest member (front to back), blended ones by their farthest.
            item.Depth = material->Queue == RenderQueue::Opaque ? nearest : farthest;
            item.CastShadows = lead.CastShadows;
            // One member that receives shadows makes the whole batch count as a receiver.
            item.ReceiveShadows = receives;
            item.BoneRow = -1;
            item.Sphere = glm::vec4((low + high) * 0.5f, glm::length(high - low) * 0.5f);
            item.Bottom = bottom;
            Enqueue(item, material->Queue, item.CastShadows, anyVisible);
        }
        first = end;
    }
}

void GlRenderer::UploadDynamic() {
    if (dynamicIndices.empty()) return;
    const std::size_t n = dynamicPositions.size();
    const std::size_t bytes = n * (2 * sizeof(glm::vec3) + sizeof(glm::vec2) + sizeof(glm::vec4));
    glBindVertexArray(dynamicGpu.Vao);
    glBindBuffer(GL_ARRAY_BUFFER, dynamicGpu.Vbo);
    // Allocates twice what is needed, so a slowly growing scene does not reallocate every frame.
    // The buffer does not shrink again.
    if (bytes > dynamicVboBytes) {
        dynamicVboBytes = bytes * 2;
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(dynamicVboBytes), nullptr, GL_DYNAMIC_DRAW);
    }
    // The arrays lie one after another, not interleaved. For 100 vertices normals start at byte
    // 1200, texture coordinates at 2400 and colours at 3200, with 4800 in all. The offsets move
    // with the vertex count, so the attribute pointers have to be set again on every upload.
    const std::size_t normalOffset = n * sizeof(glm::vec3), uvOffset = 2 * normalOffset,
                      colorOffset = uvOffset + n * sizeof(glm::vec2);
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(normalOffset), dynamicPositions.data());
    glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(normalOffset), static_cast<GLsizeiptr>(normalOffset),
                    dynamicNormals.data());
    glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(uvOffset), static_cast<GLsizeiptr>(n * sizeof(glm::vec2)),
                    dynamicUv.data());
    glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(colorOffset), static_cast<GLsizeiptr>(n * sizeof(glm::vec4)),
                    dynamicColors.data());
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 0, nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 0, reinterpret_cast<const void*>(normalOffset));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, 0, reinterpret_cast<const void*>(uvOffset));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, 0, reinterpret_cast<const void*>(colorOffset));
    // The element buffer binding is part of the vertex array's state, so it must be made while
    // that array is bound.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, dynamicGpu.Ibo);
    const std::size_t indexBytes = dynamicIndices.size() * sizeof(std::uint32_t);
    if (indexBytes > dynamicIboBytes) {
        dynamicIboBytes = indexBytes * 2;
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(dynamicIboBytes), nullptr, GL_DYNAMIC_DRAW);
    }
    glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(indexBytes), dynamicIndices.data());
    glBindVertexArray(0);
}

// ---- Frame -----------------------------------------------------------------------------------------------------

void GlRenderer::DrawElements(GLsizei count, std::uint32_t start, GLenum indexType) {
    // The start counts indices while GL wants bytes: index 300 is byte 600 with 16-bit indices and
    // 1200 with 32-bit ones.
    const std::size_t indexBytes = indexType == GL_UNSIGNED_SHORT ? sizeof(std::uint16_t) : sizeof(std::uint32_t);
    glDrawElements(GL_TRIANGLES, count, indexType, reinterpret_cast<const void*>(start * indexBytes));
    ++stats.DrawCalls;
    stats.Triangles += count / 3;
}

void GlRenderer::BindTexture(GLint location, int unit, GLenum target, GLuint texture) {
    // A program without the sampler leaves the unit untouched. The units are shared out as 0 for
    // the material's or glyphs' texture, 1 for the reflection, 2 for the shadow map or the depth
    // copy's source, and 3 for the bones.
    if (location < 0) return;
    glActiveTexture(GL_TEXTURE0 + unit);
    glBindTexture(target, texture);
    glUniform1i(location, unit);
}

void GlRenderer::FinishPrograms() {
    // An earlier failure is thrown again without asking the driver; only CreateContextObjects
    // clears it.
    if (!programError.empty()) throw std::runtime_error(programError);
    const bool wantReference = RenderSettings::Active().ReferenceRender;
    if (wantReference && !litReference.Pending() && !litReference.Valid())
        StartProgram(litReference, LitPath, ReferenceDefines);
    const std::pair<GlProgram*, const char*> programs[] = {
        {&litReference, LitPath}, {&sprite, SpritePath}, {&shadow, ShadowPath}};
    for (const auto& [program, path] : programs) {
        std::string error;
        // Programs that were not started, such as the reference variant in ordinary frames, are
        // not pending and are passed over.
        if (!program->Pending() || program->Finish(error)) continue;
        // Every later frame fails the same way: the game cannot be drawn without its built-in programs.
        programError = std::string("Shader ") + path + " failed: " + error;
        throw std::runtime_error(programError);
    }
    for (GlProgram& program : lit) {
        std::string error;
        if (!program.Pending() || program.Finish(error)) continue;
        programError = std::string("Shader ") + LitPath + " failed: " + error;
        throw std::runtime_error(programError);
    }
}

std::string GlRenderer::LitDefines(unsigned switches) {
    // Every switch turns into one definition, so LitSkinned with LitShadows gives two lines. The
    // same bits index the table of programs, which keeps one program per combination.
    std::string defines;
    if (switches & LitSkinned) defines += "#define SKINNED\n";
    if (switches & LitSlotted) defines += "#define SLOTTED\n";
    if (switches & LitTextured) defines += "#define TEXTURED\n";
    if (switches & LitFillPerVertex) defines += "#define FILL_PER_VERTEX\n";
    if (switches & LitShadows) defines += "#define SHADOWS\n";
    if (switches & LitStaticReceiver) defines += "#define STATIC_RECEIVER\n";
    if (switches & LitEnvPerVertex) defines += "#define ENV_PER_VERTEX\n";
    return defines;
}

void GlRenderer::StartLikelyLitVariants() {
    // The frame's own switches as the settings stand now; the draws' kinds as an arena with figures has them:
    // per-vertex surfaces (batched scenery), the court's texture, the figures.
    const QualitySettings& quality = RenderSettings::Active().Quality;
    // These bits are the same for all draws of a frame. Each of the four kinds below is combined
    // with them, so a change of quality starts up to four further programs.
    const unsigned frame =
        (quality.PerVertexFillLight ? LitFillPerVertex : 0u) | (quality.ShadowsEnabled ? LitShadows : 0u);
    for (unsigned kind :
         {0u, LitEnvPerVertex, LitTextured | LitEnvPerVertex, LitSkinned | LitSlotted | LitEnvPerVertex}) {
        GlProgram& program = lit[kind | frame];
        // Render calls this every frame; once the variants are pending or built, the test leaves
        // nothing to do.
        if (!program.Pending() && !program.Valid()) StartProgram(program, LitPath, LitDefines(kind | frame).c_str());
    }
}

// Returns the finished program for a set of switches. A combination that nobody started ahead is
// compiled on the spot, and the frame waits for it. Failure is final, as with the other built-in
// programs: the error is kept and thrown.
GlProgram& GlRenderer::LitVariant(unsigned switches) {
    GlProgram& program = lit[switches % LitVariantCount];
    if (program.Valid()) return program;
    if (!program.Pending()) StartProgram(program, LitPath, LitDefines(switches).c_str());
    std::string error;
    if (!program.Finish(error)) {
        programError = std::string("Shader ") + LitPath + " failed: " + error;
        throw std::runtime_error(programError);
    }
    return program;
}

// Draws one frame: programs and targets first, then collecting and uploading, the shadow map, the
// colour passes, the overlay and the resolve. The order matters, since the colour pass picks its
// programs by shadowsOn and the moving shadows' reach, and both are known only after the scene is
// collected.
void GlRenderer::Render(const Scene& scene, Camera& camera, int w, int h) {
    const auto started = std::chrono::steady_clock::now();
    stats = FrameStats{};
    if (!contextAlive) return;
    // The settings may have changed since the programs were started (a device's quality is picked after the
    // renderer is made): the likely programs for this frame's, if they are not built yet.
    if (!RenderSettings::Active().ReferenceRender) StartLikelyLitVariants();
    FinishPrograms();
    ++frameNumber;
    // Textures of size zero cannot be created, so an empty window is drawn as a single pixel.
    w = std::max(1, w);
    h = std::max(1, h);
    EnsureTargets(w, h);
    // Set before Collect, which takes the projection and the pixel height for the detail levels
    // from the camera.
    camera.SetPixelSize(w, h);
    const RenderSettings& settings = RenderSettings::Active();
    Collect(scene, camera);
    UploadDynamic();

    // Shadows.
    const QualitySettings& quality = settings.Quality;
    shadowsOn = hasKey && quality.ShadowsEnabled && shadowStrength > 0.0f && !casters.empty();
    if (shadowsOn) RenderShadows(camera);

    FindMovingShadowReach();

    // Colour passes.
    glBindFramebuffer(GL_FRAMEBUFFER, samples > 1 ? msaaFbo : resolveFbo);
    glViewport(0, 0, w, h);
    // Clearing obeys the write masks, so both are opened first; a closed depth mask would leave
    // the last frame's depth in place.
    glDepthMask(GL_TRUE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDisable(GL_BLEND);
    glDisable(GL_POLYGON_OFFSET_FILL);
    glClearColor(camera.ClearColor.r, camera.ClearColor.g, camera.ClearColor.b, camera.ClearColor.a);
    glClearDepthf(1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    // Clockwise triangles are front faces in every pass, so all geometry must be wound that way to
    // survive culling.
    glFrontFace(GL_CW);
    glCullFace(GL_BACK);

    DrawItems(opaque, camera);
    glEnable(GL_BLEND);
    // Transparent draws are tested against the opaque depth but do not write their own, so they do
    // not hide one another.
    glDepthMask(GL_FALSE);
    // Colours add up while the target's alpha stays as it was.
    glBlendFuncSeparate(GL_ONE, GL_ONE, GL_ZERO, GL_ONE);
    DrawItems(additive, camera, true);
    // Ordinary blending. Alpha accumulates as coverage: 0.5 drawn over 0.5 gives 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    DrawItems(blended, camera);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glBindVertexArray(0);

    // Drawn into the same framebuffer as the scene and before the resolve, so it is part of what
    // gets presented and read back. It finds blending off and depth writes on.
    if (overlay) {
        glViewport(0, 0, w, h);
        overlay(w, h);
    }
    // Time the CPU spent on the frame up to here; the GPU may still be working on it.
    stats.SubmitMilliseconds =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();

    // With one sample the frame already lies in the resolve target and nothing is pending.
    resolvePending = samples > 1;
    // Presented at its own size, the frame is resolved onto the window by PresentToWindow.
    if (!options.ResolveOnPresent || directPresentRefused) Resolve();
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void GlRenderer::Resolve() const {
    // Render, PresentToWindow and ReadPixels all call this, and whichever needs the plain picture
    // first pays for it; further calls in the frame return here.
    if (!resolvePending) return;
    resolvePending = false;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, msaaFbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolveFbo);
    glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// Makes the depth texture that keeps the static casters between frames. It copies the shadow map's
// size, so EnsureShadowMap must have run. After any failure cacheSupported stays false for this
// renderer, even over a rebuilt context, and RenderShadows draws every caster each frame.
bool GlRenderer::EnsureShadowCache() {
    if (!cacheSupported) return false;
    if (cacheMap != 0) return true;
    auto unsupported = [this](const char* why) {
        cacheSupported = false;
        cacheValid = false;
        if (cacheFbo) glDeleteFramebuffers(1, &cacheFbo);
        if (cacheMap) glDeleteTextures(1, &cacheMap);
        cacheFbo = cacheMap = 0;
        Log::Warning(std::string("Static shadow cache unavailable (") + why +
                     "): every shadow caster is drawn every frame");
        return false;
    };
    if (options.AssumeNoDepthCopy) return unsupported("no depth copy between framebuffers");
    // Empties GL's error queue, so that the check at the end speaks only of the setup in between.
    while (glGetError() != GL_NO_ERROR) {
    }
    std::string error;
    if (!depthCopy.Pending() && !depthCopy.Valid()) {
        std::shared_ptr<Shader> source = Shader::Load(DepthCopyPath);
        if (!source) return unsupported("the depth copy shader is missing");
        depthCopy.Start(source->VertexSource(), source->FragmentSource());
    }
    if (!depthCopy.Finish(error)) return unsupported(("the depth copy shader failed: " + error).c_str());
    depthCopySource = glGetUniformLocation(depthCopy.Handle(), "uDepth");
    if (copyVao == 0) glGenVertexArrays(1, &copyVao);
    GlResources::SelectUploadUnit();
    glGenTextures(1, &cacheMap);
    glBindTexture(GL_TEXTURE_2D, cacheMap);
    glTexStorage2D(GL_TEXTURE_2D, 1, GL_DEPTH_COMPONENT24, shadowTile * shadowCascades, shadowTile);
    // Read texel by texel as plain depth, so unlike the shadow map it gets neither filtering nor a
    // comparison mode.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glGenFramebuffers(1, &cacheFbo);
    glBindFramebuffer(GL_FRAMEBUFFER, cacheFbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, cacheMap, 0);
    GLenum none = GL_NONE;
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        return unsupported("depth-only framebuffer incomplete");
    if (glGetError() != GL_NO_ERROR) return unsupported("depth texture setup failed");
    // The rectangles kept from before do not describe this new cache, so the next copy takes the
    // whole map.
    dirtyValid = false;
    return true;
}

void GlRenderer::CopyFromCache(const glm::ivec4& rect) {
    // The rectangle holds its lowest corner in x and y and its highest in z and w. Reversed
    // corners mean that no moving caster drew there, so nothing has to be restored.
    if (rect.z <= rect.x || rect.w <= rect.y) return;
    glScissor(rect.x, rect.y, rect.z - rect.x, rect.w - rect.y);
    // A single triangle, drawn with a vertex array that has no attributes set up; the scissor cuts
    // it to the rectangle.
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++stats.DrawCalls;
    ++stats.ShadowCacheCopies;
    stats.Triangles += 1;
}

bool GlRenderer::CastsInto(int cascade, const DrawItem& item) const {
    // Unknown extents, a single cascade and light close to the horizon cannot be narrowed down, so
    // the caster counts for every cascade.
    if (item.Sphere.w < 0.0f || cascadeCount < 2 || keyDir.y > -0.05f) return true;
    // The shadow's reach: the sphere swept along the light down to the lowest receiver, widened by what the
    // receivers' lookup adds (normal offset and filter taps).
    const glm::vec3 top = glm::vec3(item.Sphere);
    const float margin = item.Sphere.w + 0.3f;
    const float drop = std::max(top.y + item.Sphere.w - receiverFloor, 0.0f) / -keyDir.y;
    const glm::vec3 bottom = top + keyDir * drop;
    const float a = glm::dot(top - cameraEye, cameraForward), b = glm::dot(bottom - cameraEye, cameraForward);
    const float nearest = std::min(a, b) - margin, farthest = std::max(a, b) + margin;
    // With a split of 10 metres, a shadow spanning depths 9 to 12 and a margin of 0.8 reaches from
    // 8.2 to 12.8 and is drawn into both cascades, so no gap opens where one takes over from the
    // other.
    if (cascade == 0) return nearest <= cascadeSplit;
    return farthest > cascadeSplit && nearest <= shadowDistance;
}

// Draws the static casters, the moving ones or both into cascade c's tile of the bound
// framebuffer. Moving casters also widen nextDirty, which tells the next frame what to restore
// from the cache.
void GlRenderer::DrawCasters(int c, bool statics, bool moving) {
    const CascadePlacement& place = cascadePlacement[c];
    glViewport(c * shadowTile, 0, shadowTile, shadowTile);
    glUniformMatrix4fv(shadow.U.ViewProj, 1, GL_FALSE, glm::value_ptr(place.ViewProj));
    for (std::uint32_t index : casters) {
        const DrawItem& item = items[index];
        if (item.Static ? !statics : !moving) continue;
        if (item.OnlyCascade >= 0 && item.OnlyCascade != c) continue;
        // A caster beside this cascade's box, or beyond it from the light, darkens nothing in it.
        if (item.Sphere.w >= 0.0f) {
            // In the light's view the box is centred on the axis, so x and y compare with its
            // radius directly. A caster nearer to the light is kept, because its shadow falls into
            // the box.
            const glm::vec3 p = glm::vec3(place.LightView * glm::vec4(glm::vec3(item.Sphere), 1.0f));
            const float r = item.Sphere.w;
            if (std::abs(p.x) > place.Radius + r || std::abs(p.y) > place.Radius + r ||
                p.z - r > place.Back + place.Radius)
                continue;
        }
        // Static casters skip this test. It depends on where the camera stands, while the cached
        // depth has to stay right as the camera moves within a step.
        if (!reference && !item.Static && item.OnlyCascade < 0 && !CastsInto(c, item)) continue;
        if (!item.Static) {
            // The texels it may cover (its whole tile when its extent is unknown).
            glm::ivec4 covers{c * shadowTile, 0, (c + 1) * shadowTile, shadowTile};
            if (item.Sphere.w >= 0.0f) {
                const glm::vec4 clip = place.ViewProj * glm::vec4(glm::vec3(item.Sphere), 1.0f);
                const float half = static_cast<float>(shadowTile) * 0.5f;
                // With tiles of 1024, a caster in the middle of the second cascade lands at x =
                // 1024 + 512 = 1536. A sphere of 1 metre in a box of radius 16 covers 32 texels to
                // each side, plus 2 for rounding.
                const float x = static_cast<float>(c * shadowTile) + (clip.x + 1.0f) * half;
                const float y = (clip.y + 1.0f) * half;
                const float r = item.Sphere.w / place.Radius * half + 2.0f;
                covers = glm::clamp(glm::ivec4(static_cast<int>(std::floor(x - r)), static_cast<int>(std::floor(y - r)),
                                               static_cast<int>(std::ceil(x + r)), static_cast<int>(std::ceil(y + r))),
                                    glm::ivec4(c * shadowTile, 0, c * shadowTile, 0),
                                    glm::ivec4((c + 1) * shadowTile, shadowTile, (c + 1) * shadowTile, shadowTile));
            }
            glm::ivec4& d = nextDirty[c];
            // Grows the cascade's rectangle to take in this caster as well.
            d = {std::min(d.x, covers.x), std::min(d.y, covers.y), std::max(d.z, covers.z), std::max(d.w, covers.w)};
        }
        glUniformMatrix4fv(shadow.U.Model, 1, GL_FALSE, glm::value_ptr(*item.Model));
        glUniform1i(shadow.U.Skinned, item.BoneRow >= 0 ? 1 : 0);
        glUniform1i(shadow.U.BoneRow, std::max(item.BoneRow, 0));
        glBindVertexArray(item.Gpu->Vao);
        DrawElements(static_cast<GLsizei>(item.IndexCount), item.IndexStart, item.Gpu->IndexType);
        ++stats.ShadowDrawCalls;
    }
}

namespace {

// FNV-1a over raw bytes: names what the static shadow cache was drawn with.
void HashBytes(std::uint64_t& hash, const void* data, std::size_t bytes) {
    // Bytes are folded in one after another, so the same values in another order give another
    // hash. The data must be free of padding, or equal values could hash differently.
    const auto* p = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < bytes; ++i) {
        hash ^= p[i];
        hash *= 1099511628211ull;
    }
}

} // namespace

// Places the cascades, then fills the shadow map. With the cache, the static casters are drawn
// only when something about them changed, and each frame copies their depth back and adds the
// moving casters on top. Without it, everything is drawn into a cleared map.
void GlRenderer::RenderShadows(const Camera& camera) {
    const RenderSettings& settings = RenderSettings::Active();
    const QualitySettings& quality = settings.Quality;
    const int cascades = std::clamp(quality.ShadowCascades, 1, 2);
    const int tile = TileFor(quality.Shadows);
    if (tile != shadowTile || cascades != shadowCascades) {
        // The cache follows the shadow map's layout.
        if (cacheFbo) glDeleteFramebuffers(1, &cacheFbo);
        if (cacheMap) glDeleteTextures(1, &cacheMap);
        cacheFbo = cacheMap = 0;
        cacheValid = false;
    }
    EnsureShadowMap(tile, cascades);
    PlaceCascadeSlices(camera);
    const bool cached = !reference && EnsureShadowCache();

    const float tanHalf = std::tan(camera.FieldOfView * 3.14159265f / 360.0f);
    const float aspect = camera.Aspect();
    const glm::vec3 eye = camera.Position(), fwd = camera.Forward(), right = camera.Right(), up = camera.Up();
    // The up vector must not run parallel to the light, or the view matrix collapses; for nearly
    // vertical light the z axis takes over.
    const glm::vec3 lightUp = std::abs(keyDir.y) > 0.99f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
    for (int c = 0; c < cascades; ++c) {
        const float nearZ = c == 0 ? camera.NearClip : cascadeSplit;
        const float farZ = c == 0 ? cascadeSplit : shadowDistance;
        // Bounding sphere of the frustum slice.
        glm::vec3 center(0.0f);
        glm::vec3 corners[8];
        // The bits of k pick the corner: bit 0 right or left, bit 1 up or down, bit 2 the far or
        // near end of the slice.
        for (int k = 0; k < 8; ++k) {
            const float z = (k & 4) ? farZ : nearZ;
            const float sx = (k & 1) ? 1.0f : -1.0f, sy = (k & 2) ? 1.0f : -1.0f;
            corners[k] = eye + fwd * z + right * (sx * z * tanHalf * aspect) + up * (sy * z * tanHalf);
            center += corners[k] / 8.0f;
        }
        float radius = 0.0f;
        for (const glm::vec3& corner : corners)
            radius = std::max(radius, glm::distance(corner, center));
        // The sphere's size does not depend on where the camera looks, so the texels keep their
        // size as it turns. Rounding up to sixteenths absorbs small floating-point differences
        // that would otherwise change it from frame to frame.
        radius = std::ceil(radius * 16.0f) / 16.0f;
        // With the cache, the box gets a margin of a sixteenth of its size and its centre snaps to steps of that
        // margin (whole texels), so the camera can move that far before the cached depth must be drawn again;
        // without it, the centre snaps to single texels. Either way the shadows do not shimmer as the camera moves.
        float step = 2.0f * radius / static_cast<float>(tile);
        if (cached) {
            // A radius of 16 metres on 1024 texels gives a margin of 31 texels, a radius of about
            // 17.03 and a step of about 1.03 metres.
            const float texelWithMargin = 2.0f * radius * (1.0f + 1.0f / 16.0f) / static_cast<float>(tile);
            const float marginTexels = std::ceil(radius / 16.0f / texelWithMargin);
            radius = radius + marginTexels * texelWithMargin;
            step = marginTexels * (2.0f * radius / static_cast<float>(tile));
        }
        const float texel = 2.0f * radius / static_cast<float>(tile);
        const glm::mat4 lightRot = glm::lookAtLH(glm::vec3(0.0f), keyDir, lightUp);
        glm::vec3 lc = glm::vec3(lightRot * glm::vec4(center, 1.0f));
        // Rounding is done in the light's own axes, where the texels lie. With a step of 1, a
        // centre at 7.4 stays at 7 until it reaches 8.
        lc.x = std::floor(lc.x / step) * step;
        lc.y = std::floor(lc.y / step) * step;
        // Depth snaps too when cached, since any movement along the light would change the matrix
        // and with it the cache's key.
        if (cached) lc.z = std::floor(lc.z / step) * step;
        center = glm::vec3(glm::inverse(lightRot) * glm::vec4(lc, 1.0f));
        const float back = radius + 60.0f + (cached ? step : 0.0f); // casters behind the slice toward the light
        const glm::mat4 lightView = glm::lookAtLH(center - keyDir * back, center, lightUp);
        const glm::mat4 lightProj = glm::orthoLH_NO(-radius, radius, -radius, radius, 0.0f, back + radius);
        const glm::mat4 viewProj = lightProj * lightView;
        // Clip space -> this cascade's tile of the atlas, depth to [0, 1].
        const glm::mat4 toAtlas = glm::translate(glm::mat4(1.0f), glm::vec3((c + 0.5f) / cascades, 0.5f, 0.5f)) *
                                  glm::scale(glm::mat4(1.0f), glm::vec3(0.5f / cascades, 0.5f, 0.5f));
        // With two cascades, clip space from -1 to 1 lands at 0 to 0.5 across the atlas for the
        // first and at 0.5 to 1 for the second.
        shadowMatrix[c] = toAtlas * viewProj;
        const float range = back + radius;
        // The bias grows with the texel, so the coarser cascade gets more of it. Dividing by the
        // range turns metres into the 0 to 1 of stored depth, while the normal bias below stays in
        // metres.
        cascadeBias[c] = (keyBias * texel * 4.0f + texel * 0.5f) / range;
        cascadeNormalBias[c] = keyNormalBias * texel * 2.0f + texel;
        cascadePlacement[c] = {lightView, viewProj, radius, back};
    }

    // The state every depth pass starts from. Culling is off, so both sides of a surface cast, and
    // the polygon offset pushes the stored depth away from the light to keep surfaces from
    // shadowing themselves.
    auto begin = [&](GLuint fbo) {
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glViewport(0, 0, tile * cascades, tile);
        glDepthMask(GL_TRUE);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glDisable(GL_CULL_FACE);
        glDisable(GL_BLEND);
        glEnable(GL_POLYGON_OFFSET_FILL);
        glPolygonOffset(1.5f, 3.0f);
        glUseProgram(shadow.Handle());
        BindTexture(shadow.U.Bones, 3, GL_TEXTURE_2D, boneTexture);
    };
    glClearDepthf(1.0f);
    glDisable(GL_SCISSOR_TEST); // scissors clip clears and copies alike
    if (cached) {
        // What the cache holds: the light, the cascades' placement and every static caster where it is now.
        std::uint64_t key = 1469598103934665603ull;
        HashBytes(key, &keyDir, sizeof keyDir);
        HashBytes(key, &tile, sizeof tile);
        HashBytes(key, &cascades, sizeof cascades);
        for (int c = 0; c < cascades; ++c)
            HashBytes(key, &cascadePlacement[c].ViewProj, sizeof(glm::mat4));
        // Mesh, version, index range and matrix of each static caster go in, so moving, changing,
        // adding or removing one gives a new key. Static casters are listed whether in view or
        // not, which keeps the key steady as the camera turns.
        for (std::uint32_t index : casters) {
            const DrawItem& item = items[index];
            if (!item.Static) continue;
            HashBytes(key, &item.Gpu->Vao, sizeof item.Gpu->Vao);
            HashBytes(key, &item.Gpu->Version, sizeof item.Gpu->Version);
            HashBytes(key, &item.IndexStart, sizeof item.IndexStart);
            HashBytes(key, &item.IndexCount, sizeof item.IndexCount);
            HashBytes(key, item.Model, sizeof(glm::mat4));
        }
        if (!cacheValid || key != cacheKey) {
            begin(cacheFbo);
            glClear(GL_DEPTH_BUFFER_BIT);
            for (int c = 0; c < cascades; ++c)
                DrawCasters(c, true, false);
            cacheKey = key;
            cacheValid = true;
            stats.ShadowCacheRebuilt = true;
        }
        // Back to the cache's depth: everywhere after a rebuild, else only where last frame's moving casters drew.
        glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
        glViewport(0, 0, tile * cascades, tile);
        glDisable(GL_POLYGON_OFFSET_FILL);
        glDisable(GL_CULL_FACE);
        glDisable(GL_BLEND);
        glEnable(GL_DEPTH_TEST); // depth writes need the test on
        glDepthMask(GL_TRUE);
        // The copy must overwrite unconditionally: a caster that has moved away left nearer depths
        // behind, and an ordinary depth test would keep them as a shadow without an owner.
        glDepthFunc(GL_ALWAYS);
        glUseProgram(depthCopy.Handle());
        BindTexture(depthCopySource, 2, GL_TEXTURE_2D, cacheMap);
        glBindVertexArray(copyVao);
        glEnable(GL_SCISSOR_TEST);
        // Without valid rectangles, or after a rebuild, the whole map may differ from the cache.
        if (!dirtyValid || stats.ShadowCacheRebuilt) {
            CopyFromCache({0, 0, tile * cascades, tile});
        } else {
            for (int c = 0; c < cascades; ++c)
                CopyFromCache(dirty[c]);
        }
        glDisable(GL_SCISSOR_TEST);
        // Leaves unit 2 free of the cache texture, which a later rebuild uses as its render
        // target.
        BindTexture(depthCopySource, 2, GL_TEXTURE_2D, 0);
        stats.ShadowCacheUsed = true;
        begin(shadowFbo);
        for (int c = 0; c < cascades; ++c) {
            // Lowest and highest corner start out swapped: for the second tile of 1024 that is
            // 2048, 1024 and 1024, 0. The first caster's rectangle replaces them through the
            // minimum and maximum, and if none comes the copy skips the tile.
            nextDirty[c] = {c * tile + tile, tile, c * tile, 0}; // empty until a caster widens it
            DrawCasters(c, false, true);
            // Kept for the next frame, which restores exactly this area before drawing the casters
            // at their new places.
            dirty[c] = nextDirty[c];
        }
        dirtyValid = true;
    } else {
        begin(shadowFbo);
        glClear(GL_DEPTH_BUFFER_BIT);
        for (int c = 0; c < cascades; ++c)
            DrawCasters(c, true, true);
        dirtyValid = false; // the map holds every caster now, not the cache
    }
    glDisable(GL_POLYGON_OFFSET_FILL);
}

void GlRenderer::FindMovingShadowReach() {
    // Lists the paths that the moving casters' shadows take, for ProgramFor to test static
    // receivers against. Runs after RenderShadows, which sets the floor used here.
    movingReach.clear();
    anyReachUnknown = false;
    if (!shadowsOn || keyDir.y > -0.05f) {
        // Grazing light: a shadow may run anywhere.
        anyReachUnknown = shadowsOn;
        return;
    }
    auto add = [this](const glm::vec4& sphere) {
        // The shadow runs along the light from the caster down to the lowest receiver.
        const glm::vec3 top = glm::vec3(sphere);
        // A sphere of radius 0.5 centred 1.5 metres above the floor, under light with a y of -0.8,
        // gives (1.5 + 0.5) / 0.8 = 2.5 metres along the light.
        const float drop = std::max(top.y + sphere.w - receiverFloor, 0.0f) / -keyDir.y;
        movingReach.push_back({top, top + keyDir * drop, sphere.w});
    };
    bool figures = false;
    for (std::uint32_t index : casters) {
        const DrawItem& item = items[index];
        if (item.Static) continue;
        if (item.Figures) {
            // One draw for all figures: each figure's own sphere, not the box around them all.
            figures = true;
            continue;
        }
        // One caster of unknown extent might shade anything, so the search stops and every
        // receiver counts as reached.
        if (item.Sphere.w < 0.0f) {
            anyReachUnknown = true;
            return;
        }
        add(item.Sphere);
    }
    if (figures)
        for (const FigureCaster& figure : figureCasters) {
            if (figure.Posed.w < 0.0f) {
                anyReachUnknown = true;
                return;
            }
            add(figure.Posed);
        }
}

// Errs towards true: a wrong yes costs only the dearer program, while a wrong no would leave a
// moving shadow missing on the receiver.
bool GlRenderer::MovingShadowReaches(const DrawItem& receiver) const {
    const glm::vec4& sphere = receiver.Sphere;
    if (anyReachUnknown || sphere.w < 0.0f) return true;
    // Beyond the caster and the receiver's bounds: the receivers' lookup widens what they read (normal offset,
    // filter taps), by far less than this margin.
    constexpr float MarginMetres = 0.5f;
    const glm::vec3 centre = glm::vec3(sphere);
    if (receiver.Boxed) {
        // A box hugs a row of seats far better than its sphere: the shadow's path checked against it at points
        // a quarter metre apart, the gap widened by half that step.
        constexpr float StepMetres = 0.25f;
        for (const ShadowReach& reach : movingReach) {
            const glm::vec3 along = reach.Bottom - reach.Top;
            // A path of 1 metre gives four steps and five points, both ends included. A path of no
            // length is tested at its single point.
            const int steps = static_cast<int>(std::ceil(glm::length(along) / StepMetres));
            const float gap = reach.Radius + MarginMetres + StepMetres * 0.5f;
            for (int k = 0; k <= steps; ++k) {
                const glm::vec3 point = reach.Top + along * (steps > 0 ? static_cast<float>(k) / steps : 0.0f);
                const glm::vec3 outside =
                    glm::max(glm::max(receiver.BoxLow - point, point - receiver.BoxHigh), glm::vec3(0.0f));
                if (glm::dot(outside, outside) <= gap * gap) return true;
            }
        }
        return false;
    }
    for (const ShadowReach& reach : movingReach) {
        const glm::vec3 along = reach.Bottom - reach.Top;
        const float length2 = glm::dot(along, along);
        // The place on the path nearest to the receiver's centre, from 0 at the caster to 1 at the
        // floor. A path without length would divide by zero, so it uses its start.
        const float t = length2 > 0.0f ? std::clamp(glm::dot(centre - reach.Top, along) / length2, 0.0f, 1.0f) : 0.0f;
        const float gap = reach.Radius + sphere.w + MarginMetres;
        const glm::vec3 offset = centre - (reach.Top + along * t);
        if (glm::dot(offset, offset) <= gap * gap) return true;
    }
    return false;
}

bool GlRenderer::RoughDielectric(const Material& material, const DrawItem& item) const {
    // Rougher and less metallic than these, the reflection is a blur weighted by a few per cent of Fresnel: its
    // change across a triangle is well under a level. Seen from behind, the fragment shader turns the normal, which
    // the vertices cannot: one-sided draws only.
    constexpr float MaxSmoothness = 0.65f, MaxMetallic = 0.2f;
    if (material.DoubleSided || item.TwoSided) return false;
    auto rough = [&](glm::vec2 surface) { return surface.x <= MaxSmoothness && surface.y <= MaxMetallic; };
    // A slotted draw uses one program for all its slots, so a single smooth or metallic slot keeps
    // the reflection per pixel for the whole draw.
    if (item.SlotCount > 0) {
        for (std::uint32_t k = 0; k < item.SlotCount; ++k)
            if (!rough(slotSurfaces[item.SlotBase + k])) return false;
        return true;
    }
    // Per-vertex surfaces are not known here.
    return !item.Gpu->HasSurface && rough({material.Smoothness, material.Metallic});
}

// Picks the program for one draw, starting or finishing it where needed. Null means that the draw
// is left out of this frame, either because its custom program is still compiling or because it
// failed.
GlProgram* GlRenderer::ProgramFor(const Material& material, const DrawItem& item) {
    switch (material.Kind) {
    case ShaderKind::Lit: {
        if (reference) return &litReference;
        unsigned switches = 0;
        if (item.BoneRow >= 0) switches |= LitSkinned;
        if (item.SlotCount > 0) switches |= LitSlotted;
        if (item.GlyphTexture != 0 || material.MainTexture) switches |= LitTextured;
        if (RenderSettings::Active().Quality.PerVertexFillLight) switches |= LitFillPerVertex;
        if (shadowsOn) switches |= LitShadows;
        if (RoughDielectric(material, item)) switches |= LitEnvPerVertex;
        // A receiver that never moves and that no moving caster's shadow can reach shows only what the static
        // shadow cache holds: the cheaper program (see Lit.frag).
        if (shadowsOn && item.Static && item.BoneRow < 0 && !MovingShadowReaches(item)) {
            switches |= LitStaticReceiver;
            ++stats.StaticReceiverDraws;
        }
        return &LitVariant(switches);
    }
    case ShaderKind::Sprite:
        return &sprite;
    case ShaderKind::Custom:
        break;
    }
    Shader& source = *material.CustomShader;
    auto found = custom.find(source.Id());
    if (found == custom.end()) {
        // The program sits behind a pointer of its own, so its address stays the same while the
        // map grows and DrawItems can compare it between draws.
        CustomProgram entry{std::make_unique<GlProgram>(), frameNumber};
        entry.Program->Start(source.VertexSource(), source.FragmentSource());
        found = custom.emplace(source.Id(), std::move(entry)).first;
    }
    GlProgram& program = *found->second.Program;
    if (!program.Pending()) return &program;
    // Where the driver compiles in the background, what uses the program waits for a later frame rather than the
    // frame waiting for the program.
    if (options.DrawWhileCompiling && frameNumber < found->second.StartedFrame + MaxFramesWithoutCustomProgram &&
        !program.Ready())
        return nullptr;
    // From here the frame waits. With DrawWhileCompiling, a program started in frame 100 that
    // never reports ready is skipped up to frame 129 and waited for in frame 130.
    std::string error;
    if (!program.Finish(error)) {
        // Set before the entry is erased: the flag makes Collect drop the material from now on, so
        // the failing program is not compiled again in every frame.
        source.Unsupported = true;
        custom.erase(found);
        Log::Warning("Shader " + source.Path() + " is not supported here, skipping what uses it: " + error);
        return nullptr;
    }
    return &program;
}

// Uniforms belong to the program, so DrawItems calls this each time it switches, with the program
// already in use. Locations a program lacks are -1, which GL ignores.
void GlRenderer::SetFrameUniforms(GlProgram& p, const Camera& camera) {
    const RenderSettings& settings = RenderSettings::Active();
    const glm::mat4 viewProj = camera.ViewProjection();
    const glm::vec3 eye = camera.Position();
    glUniformMatrix4fv(p.U.ViewProj, 1, GL_FALSE, glm::value_ptr(viewProj));
    glUniform3fv(p.U.CameraPos, 1, glm::value_ptr(eye));
    const glm::vec3 fwd = camera.Forward();
    glUniform3fv(p.U.CameraForward, 1, glm::value_ptr(fwd));
    glUniform3fv(p.U.KeyDir, 1, glm::value_ptr(keyDir));
    // The colours are sent as black when a light is absent, because keyColor and fillColor still
    // hold values from an earlier frame.
    const glm::vec3 key = hasKey ? keyColor : glm::vec3(0.0f);
    glUniform3fv(p.U.KeyColor, 1, glm::value_ptr(key));
    glUniform3fv(p.U.FillDir, 1, glm::value_ptr(fillDir));
    const glm::vec3 fill = hasFill ? fillColor : glm::vec3(0.0f);
    glUniform3fv(p.U.FillColor, 1, glm::value_ptr(fill));
    glUniform1i(p.U.FillPerVertex, settings.Quality.PerVertexFillLight ? 1 : 0);
    const glm::vec3 sky = SrgbToLinear(settings.AmbientSky), equator = SrgbToLinear(settings.AmbientEquator),
                    ground = SrgbToLinear(settings.AmbientGround);
    glUniform3fv(p.U.AmbientSky, 1, glm::value_ptr(sky));
    glUniform3fv(p.U.AmbientEquator, 1, glm::value_ptr(equator));
    glUniform3fv(p.U.AmbientGround, 1, glm::value_ptr(ground));
    GLuint cube = blackCube;
    float intensity = 0.0f, maxLod = 0.0f;
    if (settings.Reflection) {
        cube = resources.Get(std::static_pointer_cast<const Cubemap>(settings.Reflection)).Texture;
        intensity = settings.ReflectionIntensity;
        // The number of the smallest mip level: a cube of 256 texels a side has levels up to 8.
        // Without mipmaps only level 0 may be read.
        maxLod = settings.Reflection->Sampling.Mipmaps ? std::log2(static_cast<float>(settings.Reflection->Size())) : 0;
    }
    BindTexture(p.U.Reflection, 1, GL_TEXTURE_CUBE_MAP, cube);
    glUniform1f(p.U.ReflectionIntensity, intensity);
    glUniform1f(p.U.ReflectionMaxLod, maxLod);
    glUniform1i(p.U.Shadows, shadowsOn ? 1 : 0);
    BindTexture(p.U.ShadowMap, 2, GL_TEXTURE_2D, shadowsOn ? shadowMap : 0);
    glUniformMatrix4fv(p.U.ShadowMatrix, 2, GL_FALSE, glm::value_ptr(shadowMatrix[0]));
    glUniform1i(p.U.CascadeCount, shadowCascades);
    glUniform1f(p.U.CascadeSplit, cascadeSplit);
    glUniform1f(p.U.ShadowStrength, shadowsOn ? shadowStrength : 0.0f);
    glUniform1fv(p.U.ShadowBias, 2, cascadeBias);
    glUniform1fv(p.U.ShadowNormalBias, 2, cascadeNormalBias);
    glUniform1f(p.U.ShadowDistance, shadowDistance);
    // The tile size is zero until the first shadow map is made, and dividing by it must be
    // avoided.
    if (shadowTile > 0)
        glUniform2f(p.U.ShadowTexel, 1.0f / static_cast<float>(shadowTile * shadowCascades),
                    1.0f / static_cast<float>(shadowTile));
    BindTexture(p.U.Bones, 3, GL_TEXTURE_2D, boneTexture);
}

// Draws the items in the order given and remembers what is already set, so that GL calls are made
// only on a change. What it remembers starts fresh in every pass, because other code changes the
// state in between.
void GlRenderer::DrawItems(const std::vector<std::uint32_t>& order, const Camera& camera, bool additivePass) {
    GlProgram* current = nullptr;
    const Material* currentMaterial = nullptr;
    bool colorDirty = true; // uColor no longer holds the current material's colour
    GLuint materialTexture = whiteTexture, boundTexture = 0;
    bool materialSrgb = false;
    int cullState = -1, decalState = 0;
    for (std::uint32_t index : order) {
        const DrawItem& item = items[index];
        const Material& m = *item.Mat;
        GlProgram* program = ProgramFor(m, item);
        if (program == nullptr) continue;
        if (program != current) {
            current = program;
            // The new program's uniforms hold nothing of the current material, so forgetting it
            // makes the block below set everything again, even if the next item has the same one.
            currentMaterial = nullptr;
            glUseProgram(program->Handle());
            SetFrameUniforms(*program, camera);
            // A fading additive sprite (a glint) adds less as its alpha falls.
            if (additivePass) glBlendFuncSeparate(program == &sprite ? GL_SRC_ALPHA : GL_ONE, GL_ONE, GL_ZERO, GL_ONE);
        }
        if (&m != currentMaterial) {
            currentMaterial = &m;
            colorDirty = true;
            // No item uses texture 0, so the comparison further down fails and the texture is
            // bound together with its two flags.
            boundTexture = 0;
            if (m.Kind == ShaderKind::Lit) {
                const glm::vec3 emission =
                    m.EmissionEnabled ? SrgbToLinear(glm::vec3(m.EmissionColor)) : glm::vec3(0.0f);
                glUniform3fv(program->U.Emission, 1, glm::value_ptr(emission));
                glVertexAttrib2f(4, m.Smoothness, m.Metallic);
            }
            materialTexture = whiteTexture;
            materialSrgb = false;
            if (m.MainTexture) {
                // Released pixels come back from their generator for a GPU that does not hold them yet.
                if (m.MainTexture->PixelsReleased() && !resources.Holds(*m.MainTexture)) m.MainTexture->RestorePixels();
                const GlResources::GpuTexture& gpu =
                    resources.Get(std::static_pointer_cast<const Texture2D>(m.MainTexture));
                materialTexture = gpu.Texture;
                materialSrgb = gpu.Srgb;
                // Nothing reads an unreadable texture's pixels on the CPU: the GPU holds them now.
                if (!m.MainTexture->Readable && !m.MainTexture->PixelsReleased()) m.MainTexture->ReleasePixels();
            }
        }
        if (item.SlotCount > 0) {
            // The slots carry the colours; uColor stays white for this draw only.
            glUniform4f(program->U.Color, 1.0f, 1.0f, 1.0f, 1.0f);
            colorDirty = true;
            glUniform4fv(program->U.SlotColor, static_cast<GLsizei>(item.SlotCount),
                         glm::value_ptr(slotColors[item.SlotBase]));
            glUniform2fv(program->U.SlotSurface, static_cast<GLsizei>(item.SlotCount),
                         glm::value_ptr(slotSurfaces[item.SlotBase]));
        } else if (item.ColorOverride != nullptr || colorDirty) {
            const glm::vec4& authored = item.ColorOverride != nullptr ? *item.ColorOverride : m.Color;
            // Lit materials are computed in linear light, so their authored colours are converted;
            // sprites and custom shaders get them unchanged.
            const glm::vec4 color =
                m.Kind == ShaderKind::Lit ? glm::vec4(SrgbToLinear(glm::vec3(authored)), authored.a) : authored;
            glUniform4fv(program->U.Color, 1, glm::value_ptr(color));
            // A per-renderer colour leaves uColor dirty for the next draw of the same material.
            colorDirty = item.ColorOverride != nullptr;
        }
        const GLuint texture = item.GlyphTexture != 0 ? item.GlyphTexture : materialTexture;
        // Glyph texts and ordinary draws may share a material, which is why the texture is tracked
        // apart from it.
        if (texture != boundTexture) {
            boundTexture = texture;
            glUniform1i(program->U.HasTexture, item.GlyphTexture != 0 || m.MainTexture ? 1 : 0);
            glUniform1i(program->U.TexSrgb, item.GlyphTexture == 0 && materialSrgb ? 1 : 0);
            BindTexture(program->U.MainTex, 0, GL_TEXTURE_2D, texture);
        }
        const int cull = m.DoubleSided || item.TwoSided ? 0 : 1;
        if (cull != cullState) {
            cullState = cull;
            if (cull)
                glEnable(GL_CULL_FACE);
            else
                glDisable(GL_CULL_FACE);
        }
        const int decal = item.Decal ? 1 : 0;
        if (decal != decalState) {
            decalState = decal;
            if (decal) {
                glEnable(GL_POLYGON_OFFSET_FILL);
                // A negative offset draws the text slightly nearer than its depth, so that it wins
                // over the surface it lies on instead of flickering with it.
                glPolygonOffset(-1.0f, -2.0f);
            } else {
                glDisable(GL_POLYGON_OFFSET_FILL);
            }
        }
        const glm::mat4& model = *item.Model;
        glUniformMatrix4fv(program->U.Model, 1, GL_FALSE, glm::value_ptr(model));
        // Programs that have no normal matrix are spared the matrix inversion.
        if (program->U.NormalMatrix >= 0) {
            const glm::mat3 normal = glm::transpose(glm::inverse(glm::mat3(model)));
            glUniformMatrix3fv(program->U.NormalMatrix, 1, GL_FALSE, glm::value_ptr(normal));
        }
        glUniform1i(program->U.Skinned, item.BoneRow >= 0 ? 1 : 0);
        glUniform1i(program->U.BoneRow, std::max(item.BoneRow, 0));
        glUniform1i(program->U.Slotted, item.SlotCount > 0 ? 1 : 0);
        glBindVertexArray(item.Gpu->Vao);
        // Attributes a mesh lacks take their constant value.
        if (!item.Gpu->HasColors) glVertexAttrib4f(3, 1.0f, 1.0f, 1.0f, 1.0f);
        // Constant attribute values belong to the context and not to the vertex array, so they are
        // set for each draw that relies on them.
        if (!item.Gpu->HasSurface) glVertexAttrib2f(4, m.Smoothness, m.Metallic);
        DrawElements(static_cast<GLsizei>(item.IndexCount), item.IndexStart, item.Gpu->IndexType);
    }
    // Left on, the offset would carry over into whatever is drawn next.
    if (decalState) glDisable(GL_POLYGON_OFFSET_FILL);
}

void GlRenderer::PresentToWindow(int windowWidth, int windowHeight) {
    presentedDirectly = false;
    if (!contextAlive || resolveFbo == 0) return;
    // The short way resolves straight onto the window. GLES does not scale while resolving, so it
    // is open only when the sizes match; a single-sample frame is never pending and takes the way
    // below.
    if (resolvePending && windowWidth == width && windowHeight == height) {
        // Asked once: an answer costs a round trip to the GPU on some platforms (a browser's GPU process).
        const bool check = !directPresentChecked;
        // Clears older errors, so that the one read after the blit can only come from it.
        if (check)
            while (glGetError() != GL_NO_ERROR) {
            }
        glBindFramebuffer(GL_READ_FRAMEBUFFER, msaaFbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        glViewport(0, 0, windowWidth, windowHeight);
        glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        if (check) {
            directPresentChecked = true;
            if (glGetError() != GL_NO_ERROR) {
                // Final for this renderer: Render now resolves each frame itself and the copy
                // below presents it.
                directPresentRefused = true;
                Log::Warning("The multisampled frame cannot be resolved onto the window here (its format differs): "
                             "presenting through a copy");
            }
        }
        if (!directPresentRefused) {
            // resolvePending stays set, as the resolve target has not received this frame. A later
            // ReadPixels still resolves it from the multisampled buffer.
            presentedDirectly = true;
            return;
        }
    }
    Resolve();
    glBindFramebuffer(GL_READ_FRAMEBUFFER, resolveFbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glViewport(0, 0, windowWidth, windowHeight);
    // Equal sizes are copied texel for texel; otherwise the picture is stretched to the window
    // with linear filtering.
    glBlitFramebuffer(0, 0, width, height, 0, 0, windowWidth, windowHeight, GL_COLOR_BUFFER_BIT,
                      width == windowWidth && height == windowHeight ? GL_NEAREST : GL_LINEAR);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void GlRenderer::ReadPixels(std::vector<std::uint8_t>& out) const {
    const std::size_t row = static_cast<std::size_t>(width) * 4;
    // Sized for four bytes a pixel even when the context is gone, so callers get a buffer of the
    // expected length either way.
    out.resize(row * height);
    if (!contextAlive || resolveFbo == 0) return;
    // A frame that went straight to the window has not reached the resolve target yet.
    Resolve();
    glBindFramebuffer(GL_READ_FRAMEBUFFER, resolveFbo);
    // Rows are packed without padding, which the row size computed above and the swapping below
    // count on.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    // GL rows run bottom up; pictures run top down.
    for (int y = 0; y < height / 2; ++y)
        std::swap_ranges(out.begin() + static_cast<std::ptrdiff_t>(y * row),
                         out.begin() + static_cast<std::ptrdiff_t>((y + 1) * row),
                         out.begin() + static_cast<std::ptrdiff_t>((height - 1 - y) * row));
}

} // namespace Dodgeball
