#pragma once
#include "platform/backend/gles3/GlProgram.h"
#include "platform/backend/gles3/GlResources.h"
#include "platform/render/Material.h"

#include <GLES3/gl3.h>
#include <glm/glm.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace Dodgeball {

class Camera;
class Scene;
class LineLoop;
class Trail;
class Text3D;
class GlyphAtlas;
class SkinnedMeshRenderer;
class MeshRenderer;

// The OpenGL ES 3.0 renderer: walks the scene graph and draws it from a camera into an offscreen target of a
// chosen size (multisampled, then resolved), which can be scaled onto the window and read back as pixels.
// Passes: key-light shadow cascades, opaque, additive (depth-tested, no depth writes), alpha-blended sorted back
// to front, then the overlay hook (the UI canvas draws there). Line loops, trails and 3D text are built each frame
// into one dynamic vertex buffer and drawn in the pass of their material (alpha-blended by default), sorted with
// the other draws; a mesh whose sub-meshes all carry flat-colour lit materials (a figure's jersey, skin, hair, ...)
// is one draw whose vertices name their sub-mesh, and sub-meshes that follow one another cast in one shadow draw;
// 3D text samples the built-in font's glyph atlas, whose pages are uploaded when they change. One
// shader dialect, GLSL ES 3.00, loaded from the asset folder. The game's left-handed frame goes straight to clip space
// with w = depth (no mirroring); front faces are clockwise on screen. After the first frames a steady scene allocates
// nothing.
class GlRenderer {
public:
    struct Options {
        int MsaaSamples = 4; // clamped to what the device offers; 1 = off
        // Behave as a GPU that cannot copy depth between framebuffers (the static shadow cache needs it): every
        // caster is drawn every frame, after one warning. For tests of that path.
        bool AssumeNoDepthCopy = false;
        // A custom shader's program still compiling in the driver (KHR_parallel_shader_compile) is left out of the
        // frames until it is ready, for up to 30 frames, instead of the frame waiting for it: the first frames of
        // a browser come sooner, without what uses that shader. Off: every frame draws everything.
        bool DrawWhileCompiling = false;
        // The window's framebuffer has no alpha channel (a WebGL canvas made without alpha): the colour targets
        // are RGB too, which the direct presentation below needs (a multisampled resolve keeps the format). The
        // picture is the same; a read-back reports opaque alpha.
        bool OpaqueTargets = false;
        // PresentToWindow at the frame's own size resolves the multisampled frame straight onto the window instead
        // of into the renderer's picture first and copying that: one full-screen pass fewer. The picture is
        // resolved only for a read-back or a scaled presentation. Should the driver refuse the direct resolve
        // (another format), presentation goes the long way after one warning.
        bool ResolveOnPresent = false;
    };
    // Needs a current GLES 3.0 context. Throws std::runtime_error when a built-in shader is missing; one that does
    // not compile or link throws from the first Render (the driver compiles it meanwhile), and from every one after.
    explicit GlRenderer(const Options& options);
    GlRenderer() : GlRenderer(Options{}) {}
    ~GlRenderer();
    GlRenderer(const GlRenderer&) = delete;
    GlRenderer& operator=(const GlRenderer&) = delete;

    // Draws one frame of the scene from the camera at width x height pixels (also sets the camera's pixel size).
    void Render(const Scene& scene, Camera& camera, int width, int height);
    // Scales the last frame onto the default framebuffer of the given size (the window).
    void PresentToWindow(int windowWidth, int windowHeight);
    // Whether the last presentation resolved the multisampled frame straight onto the window.
    bool PresentedDirectly() const { return presentedDirectly; }
    // The last frame as RGBA bytes, top row first. out is resized to width x height x 4.
    void ReadPixels(std::vector<std::uint8_t>& out) const;
    int Width() const { return width; }
    int Height() const { return height; }
    int MsaaSamples() const { return samples; }

    // Drawn after the 3D scene into the same target, with the viewport set to the whole picture.
    using OverlayPass = std::function<void(int width, int height)>;
    void SetOverlay(OverlayPass pass) { overlay = std::move(pass); }

    struct FrameStats {
        int DrawCalls = 0;       // every draw of the frame: shadow and colour passes
        int ShadowDrawCalls = 0; // of which in the shadow cascades
        std::int64_t Triangles = 0;
        double SubmitMilliseconds = 0.0; // CPU time from the start of Render to the last draw call
        int GlyphPageUploads = 0;        // glyph-atlas pages sent to the GPU this frame
        // The casters that never move were drawn into the static shadow cache this frame (the first frame, or
        // the light, the cascades' placement or a static caster changed).
        bool ShadowCacheRebuilt = false;
        bool ShadowCacheUsed = false; // this frame's shadows started from the cache
        int ShadowCacheCopies = 0;    // draws that copied the cache back into the shadow map (in DrawCalls only)
        // Lit draws of receivers that never move and that no moving caster's shadow could reach, drawn with the
        // cheaper program that reads only what the static shadow cache holds.
        int StaticReceiverDraws = 0;
    };
    // Whether the static shadow cache works here (false after the one warning that it does not).
    bool ShadowCacheSupported() const { return cacheSupported; }
    const FrameStats& Stats() const { return stats; }

    struct MemoryReport {
        std::size_t MeshBytes = 0;
        std::size_t TextureBytes = 0;
        std::size_t TargetBytes = 0; // colour, depth and shadow targets
        std::size_t Meshes = 0;
        std::size_t Textures = 0;
        std::size_t Total() const { return MeshBytes + TextureBytes + TargetBytes; }
    };
    MemoryReport GpuMemory() const;

    // Releases GPU copies of meshes and textures that no longer exist on the CPU.
    void ReleaseUnused() {
        PruneShadowProxies();
        resources.Sweep();
    }

    // A lost GL context (a browser dropping WebGL, a driver reset, a context destroyed to make a new one):
    // ForgetContext forgets every GPU object without a GL call, after which Render, PresentToWindow and ReadPixels
    // do nothing. RebuildContext, with a new context current, makes the programs and built-in objects again at
    // once; targets, meshes, textures and glyph pages follow from their CPU side on the next Render (data dropped
    // after upload is regenerated). Throws like the constructor.
    void ForgetContext();
    void RebuildContext();
    bool HasContext() const { return contextAlive; }

private:
    // The programs, white and black textures, bone texture and dynamic buffers of a fresh context.
    void CreateContextObjects();
    struct DrawItem {
        const GlResources::GpuMesh* Gpu;
        const Material* Mat;
        const glm::mat4* Model;
        std::uint32_t IndexStart;
        std::uint32_t IndexCount;
        float Depth;
        bool CastShadows;
        bool ReceiveShadows;
        int BoneRow;                    // -1 when not skinned
        const glm::vec4* ColorOverride; // null: the material's colour
        GLuint GlyphTexture;            // 0: the material's texture
        bool TwoSided;                  // drawn without culling whatever the material says
        bool Decal;                     // pulled toward the camera so it wins over the surface it lies on
        // A slotted draw: SlotCount sub-meshes in one range, their linear colours and surfaces at SlotBase of
        // slotColors and slotSurfaces. 0: an ordinary draw.
        std::uint32_t SlotBase;
        std::uint32_t SlotCount;
        glm::vec4 Sphere;     // world bounding sphere (centre, radius) for shadow culling; radius < 0: never culled
        bool Static;          // a caster that never moves (MeshRenderer::Static): drawn into the static shadow cache
        float Bottom;         // lowest world height it reaches (-inf: unknown)
        int OnlyCascade = -1; // a caster drawn into this shadow cascade only (-1: any it reaches)
        bool Figures = false; // the figures' shadow copies of one cascade, each figure's sphere in figureCasters
        bool Boxed = false;   // its world box is known (BoxLow to BoxHigh), tighter than the sphere
        glm::vec3 BoxLow{0.0f}, BoxHigh{0.0f};
    };
    struct BoneReach {
        std::uint32_t Version = 0;
        // Per bone: how far from the bone's origin the vertices it moves lie, in bone space; -1 for a bone that
        // moves none. Empty when some vertex follows no bone (it stays where it was bound), so nothing is culled.
        std::vector<float> Reach;
    };
    struct TextDraw {
        Text3D* Text;
        const glm::mat4* Model;
    };
    struct GlyphPageTexture {
        GLuint Texture = 0;
        std::uint32_t Version = 0;
        std::uint32_t Generation = 0;
        bool Uploaded = false;
    };

    void Collect(const Scene& scene, const Camera& camera);
    // visible: in the camera's view (an item outside it still casts when casts is set).
    void Enqueue(const DrawItem& item, RenderQueue queue, bool casts, bool visible = true);
    // Whether a world sphere (radius < 0: unknown) may show in the camera's view this frame.
    bool InView(const glm::vec4& sphere) const;
    // A mesh with levels of detail by part: each part in view at the level its projected size allows, parts that
    // follow one another at one level merged into one draw.
    void AddDetailParts(const Mesh& mesh, const DrawItem& item, const glm::mat4& view);
    // One renderer's mesh: flat-colour lit sub-meshes as one slotted draw, otherwise one draw per sub-mesh (and one
    // shadow draw for all of them when they follow one another).
    template <typename Renderer>
    void AddMesh(const Renderer& renderer, const glm::mat4* model, int boneRow, const glm::mat4& view,
                 const glm::vec4& sphere);
    // A conservative world bounding sphere of a skinned mesh as posed now (radius -1 when none is known).
    glm::vec4 SkinnedSphere(const SkinnedMeshRenderer& skin);
    // Whether every sub-mesh's material is the plain lit kind one slotted draw can stand for.
    template <typename Renderer> bool Slottable(const Renderer& renderer, std::size_t subMeshes) const;
    // depth: the view depth the draw sorts by.
    void AddDynamic(const Material* material, const glm::mat4* model, std::uint32_t indexStart, float depth,
                    GLuint glyphTexture, bool twoSided, bool decal);
    void AddRibbonLoop(const LineLoop& line, const Camera& camera, const glm::mat4& view);
    void AddRibbonTrail(const Trail& trail, const Camera& camera, const glm::mat4& view);
    void AddRibbonSegment(glm::vec3 a, glm::vec3 b, float widthA, float widthB, glm::vec4 colorA, glm::vec4 colorB,
                          glm::vec3 cameraPos);
    // Texts in world space; consecutive glyphs of one material and atlas page (several texts' worth, unless in the
    // reference render) close as one draw when flushed.
    void AddTexts(const glm::mat4& view);
    bool AddText(Text3D& text, const glm::mat4* model, const glm::mat4& view);
    void FlushTextRun();
    // Small meshes whose material allows instancing (a ball, a contact shadow) that move: drawn many at a time.
    // Batchable says whether a renderer qualifies; AddBatches moves the frame's qualifying renderers into the
    // dynamic buffer in world space, one draw per material and shadow setting.
    bool Batchable(const MeshRenderer& renderer) const;
    void AddBatches(const glm::mat4& view);
    // The texture of an atlas page (made on first use); UploadGlyphPages sends the pages that changed.
    GLuint GlyphPage(const GlyphAtlas& atlas, int page);
    void UploadGlyphPages(const GlyphAtlas& atlas);
    void UploadDynamic();
    void EnsureTargets(int w, int h);
    void EnsureShadowMap(int tile, int cascades);
    void RenderShadows(const Camera& camera);
    // One cascade's casters (static ones, moving ones or both) through the shadow program.
    void DrawCasters(int cascade, bool statics, bool moving);
    // Whether a moving caster can darken a receiver that uses this cascade (receivers pick a cascade by their view
    // depth; a caster's shadow falls along the light from it down to the lowest receiver).
    bool CastsInto(int cascade, const DrawItem& item) const;
    bool EnsureShadowCache();
    // additive: the additive pass, where the built-in sprite shader (straight alpha) adds colour times alpha and
    // custom shaders add what they output.
    void DrawItems(const std::vector<std::uint32_t>& order, const Camera& camera, bool additive = false);
    // Waits for the built-in programs started with the context (and the reference variant when the frame wants
    // it); throws when one failed.
    void FinishPrograms();
    // The program a draw of this material uses (null: skip the draw).
    GlProgram* ProgramFor(const Material& material, const DrawItem& item);
    // Whether a lit draw's surfaces are all rough and barely metallic, so its reflection can be read per vertex.
    bool RoughDielectric(const Material& material, const DrawItem& item) const;
    // The lit program built for these switches (LitSkinned, ...), started and finished on first use.
    GlProgram& LitVariant(unsigned switches);
    // Where the frame's moving casters can throw their shadows: FindMovingShadowReach gathers it after the
    // shadow pass; MovingShadowReaches says whether a receiver's bounds may fall in one of them.
    void FindMovingShadowReach();
    bool MovingShadowReaches(const DrawItem& receiver) const;
    struct ShadowReach {
        glm::vec3 Top, Bottom; // the caster's centre and where the light carries it to the lowest receiver
        float Radius;
    };
    std::vector<ShadowReach> movingReach;
    bool anyReachUnknown = false;
    // The defines naming those switches, one a line.
    static std::string LitDefines(unsigned switches);
    // Starts the lit programs a frame with the current settings is likely to use, without waiting for them.
    void StartLikelyLitVariants();
    void SetFrameUniforms(GlProgram& program, const Camera& camera);
    void DrawElements(GLsizei count, std::uint32_t start, GLenum indexType);
    void BindTexture(GLint location, int unit, GLenum target, GLuint texture);

    Options options;
    bool contextAlive = true;
    // The lit shader's programs by the switches they were built with: a software rasteriser runs every branch
    // of a shader, so each combination in use is its own program with only the work it needs.
    static constexpr unsigned LitSkinned = 1, LitSlotted = 2, LitTextured = 4, LitFillPerVertex = 8, LitShadows = 16,
                              LitStaticReceiver = 32, LitEnvPerVertex = 64, LitVariantCount = 128;
    GlProgram lit[LitVariantCount];
    GlProgram sprite, shadow;
    GlProgram litReference;   // the lit shader as the reference render draws it
    std::string programError; // why the built-in programs failed, once they have
    struct CustomProgram {
        std::unique_ptr<GlProgram> Program;
        std::uint64_t StartedFrame = 0;
    };
    std::unordered_map<std::uint64_t, CustomProgram> custom; // by shader Id
    std::uint64_t frameNumber = 0;
    GlResources resources;
    OverlayPass overlay;
    FrameStats stats;

    // Targets.
    int width = 0, height = 0, samples = 1;
    // The multisampled target holds a frame the picture (resolveColor) does not have yet (ResolveOnPresent).
    mutable bool resolvePending = false;
    bool directPresentChecked = false, directPresentRefused = false, presentedDirectly = false;
    // Resolves the multisampled frame into the picture if it waits for that.
    void Resolve() const;
    GLuint msaaFbo = 0, msaaColor = 0, msaaDepth = 0;
    GLuint resolveFbo = 0, resolveColor = 0, resolveDepth = 0;
    GLuint shadowFbo = 0, shadowMap = 0;
    int shadowTile = 0, shadowCascades = 0;
    // The static shadow cache: the casters that never move, drawn once into a depth map of the same layout, copied
    // into the shadow map each frame before the moving casters. cacheKey names what it was drawn with.
    GLuint cacheFbo = 0, cacheMap = 0, copyVao = 0;
    bool cacheSupported = true, cacheValid = false;
    GlProgram depthCopy; // draws the cache's depth into the shadow map
    GLint depthCopySource = -1;
    // Per cascade, the atlas texels (x0, y0, x1, y1) the moving casters covered in the shadow map: all that must
    // be copied back from the cache before the next frame's moving casters (valid: the rest holds the cache).
    glm::ivec4 dirty[2]{}, nextDirty[2]{};
    bool dirtyValid = false;
    // Copies the cache's texels within the rectangle into the shadow map.
    void CopyFromCache(const glm::ivec4& rect);
    std::uint64_t cacheKey = 0;
    struct CascadePlacement {
        glm::mat4 LightView{1.0f}, ViewProj{1.0f};
        float Radius = 0.0f, Back = 0.0f;
    } cascadePlacement[2];
    float receiverFloor = 0.0f, cameraNear = 0.1f;
    glm::vec3 cameraEye{0.0f}, cameraForward{0.0f, 0.0f, 1.0f};
    GLuint whiteTexture = 0, blackCube = 0, boneTexture = 0;
    // What ribbons and 3D text draw with when they name no material: unlit vertex colours, alpha-blended.
    Material ribbonMaterial, textMaterial;
    std::vector<GlyphPageTexture> glyphPages; // of the built-in font's atlas, by page
    std::vector<std::uint8_t> glyphUpload;    // luminance-alpha expansion of a page being uploaded
    static constexpr int MaxBones = 256;
    static constexpr int MaxSkinnedDraws = 64;

    // Per-frame scratch, reused so a steady frame does not allocate.
    std::vector<DrawItem> items;
    std::unordered_map<std::uint64_t, BoneReach> boneReach; // by mesh Id
    // A coarser copy of each figure for the shadow pass, by mesh Id (null when there is none to make).
    struct ShadowProxy {
        std::uint32_t Version = 0;
        std::weak_ptr<const Mesh> Source;
        std::shared_ptr<Mesh> Proxy;
    };
    std::unordered_map<std::uint64_t, ShadowProxy> shadowProxies;
    // The proxy of a skinned mesh as it is now, made on first use; null: cast the mesh itself.
    const std::shared_ptr<Mesh>& ShadowProxyFor(const std::shared_ptr<Mesh>& mesh);
    // Forgets the proxies of meshes that are gone.
    void PruneShadowProxies();
    // The figures' shadow copies of the frame, posed on the CPU into the dynamic buffer so that all of them cast
    // in one draw a cascade: their triangles in figureIndices, each figure's range and world sphere.
    struct FigureCaster {
        std::uint32_t First, Count;
        glm::vec4 Sphere; // the skinned mesh's conservative sphere (radius < 0: unknown)
        glm::vec4 Posed;  // the sphere around the posed copy's vertices
        const Material* Mat;
    };
    std::vector<FigureCaster> figureCasters;
    std::vector<std::uint32_t> figureIndices;
    void AddFigureCaster(const Mesh& proxy, const glm::vec4& sphere, const Material* material);
    // One caster a cascade for the figures that can darken something in it.
    void AddFigureCasters(const Camera& camera);
    // The shadow cascades' count and depth slices for this frame, and the lowest receiver.
    void PlaceCascadeSlices(const Camera& camera);
    int cascadeCount = 1;
    std::vector<glm::vec4> slotColors;
    std::vector<glm::vec2> slotSurfaces;
    std::vector<std::uint32_t> opaque, additive, blended, casters;
    std::vector<glm::mat4> models;
    std::vector<glm::mat4> boneScratch;
    std::vector<glm::vec4> bonePixels;
    int skinnedRows = 0;
    std::vector<TextDraw> texts;
    struct BatchMember {
        const MeshRenderer* Renderer;
        const glm::mat4* Model;
        glm::vec4 Sphere; // world bounding sphere
    };
    std::vector<BatchMember> batchMembers;
    // The open run of text glyphs: its material, page texture, first index and world box.
    struct TextRun {
        const Material* Mat = nullptr;
        GLuint Page = 0;
        std::uint32_t Start = 0;
        glm::vec3 Low{0.0f}, High{0.0f};
        float FarthestDepth = 0.0f;
    } textRun;
    // Ribbons (world space) and text (object space) of the frame, drawn from one buffer through dynamicGpu.
    std::vector<glm::vec3> dynamicPositions;
    std::vector<glm::vec3> dynamicNormals; // zero for ribbons and text
    std::vector<glm::vec2> dynamicUv;
    std::vector<glm::vec4> dynamicColors;
    std::vector<std::uint32_t> dynamicIndices;
    GlResources::GpuMesh dynamicGpu;
    std::size_t dynamicVboBytes = 0, dynamicIboBytes = 0;

    // View of the frame: the side planes and the near plane of the camera's frustum (inside: dot >= 0), the eye
    // and the pixels a metre covers one metre in front of the camera. reference: RenderSettings::ReferenceRender.
    glm::vec4 frustumPlanes[5]{};
    glm::vec3 eyePosition{0.0f};
    float pixelsPerMetreAtOne = 1.0f;
    float nearClip = 0.1f;
    bool reference = false;

    // Lighting of the frame.
    bool hasKey = false, hasFill = false, shadowsOn = false;
    glm::vec3 keyDir{0, -1, 0}, keyColor{0}, fillDir{0, -1, 0}, fillColor{0};
    float shadowStrength = 1.0f, keyBias = 0.05f, keyNormalBias = 0.4f;
    glm::mat4 shadowMatrix[2]{glm::mat4(1.0f), glm::mat4(1.0f)};
    float cascadeSplit = 0.0f, shadowDistance = 0.0f;
    float cascadeBias[2]{0, 0}, cascadeNormalBias[2]{0, 0};
    float reflectionMaxLod = 0.0f;
};

} // namespace Dodgeball
