#pragma once
#include <GLES3/gl3.h>

#include <string>

namespace Dodgeball {

// One linked GLSL ES 3.00 program with the uniform locations the renderer sets. Missing uniforms are -1 and
// setting them is a no-op in GL, so every program can share one table.
//
// Building is cut in two: Start hands the sources to the driver and asks for the link without waiting, Finish
// waits for the result. Asking for a compile or link status makes the caller wait until the driver has done
// everything queued before it (in a browser, a round trip to the GPU process behind every upload so far), so
// the renderer starts its programs early and finishes them when it first draws, and the compiles overlap the
// game's own start-up work.
class GlProgram {
public:
    GlProgram() = default;
    ~GlProgram();
    GlProgram(const GlProgram&) = delete;
    GlProgram& operator=(const GlProgram&) = delete;

    // Compiles and links without waiting for the result. A program already started or built is released first.
    void Start(const std::string& vertexSource, const std::string& fragmentSource);
    // Started and not yet finished.
    bool Pending() const { return pending != 0; }
    // Whether Finish would return without waiting for the driver: true once finished, and while pending only
    // where the driver says it has completed (KHR_parallel_shader_compile); without that extension a pending
    // program never reports ready, since any question about it would wait.
    bool Ready() const;
    // Waits for the link, reads the uniform locations and returns true; on a failed compile or link returns
    // false and fills error (naming the stage: "vertex shader: ", "fragment shader: " or "link: "), leaving the
    // program unusable. Finishing a program that is not pending returns whether it is usable.
    bool Finish(std::string& error);
    // Start and Finish at once.
    bool Build(const std::string& vertexSource, const std::string& fragmentSource, std::string& error);
    bool Valid() const { return program != 0 && pending == 0; }
    // The context is gone: drop the handles without a GL call; the program is unusable until built again.
    void Forget() { program = vertex = fragment = pending = 0; }
    GLuint Handle() const { return program; }

    // Whether the driver reports compile completion without waiting (KHR_parallel_shader_compile); read once.
    static bool ParallelCompile();

    struct Locations {
        GLint Model = -1, NormalMatrix = -1, ViewProj = -1, Skinned = -1, Bones = -1, BoneRow = -1;
        GLint Color = -1, Emission = -1, HasTexture = -1, MainTex = -1, TexSrgb = -1, CameraPos = -1;
        GLint KeyDir = -1, KeyColor = -1, FillDir = -1, FillColor = -1, FillPerVertex = -1;
        GLint AmbientSky = -1, AmbientEquator = -1, AmbientGround = -1;
        GLint Reflection = -1, ReflectionIntensity = -1, ReflectionMaxLod = -1;
        GLint Shadows = -1, ShadowMap = -1, ShadowMatrix = -1, CascadeCount = -1, CascadeSplit = -1;
        GLint CameraForward = -1, ShadowStrength = -1, ShadowBias = -1, ShadowNormalBias = -1;
        GLint ShadowDistance = -1, ShadowTexel = -1, Time = -1;
        GLint Slotted = -1, SlotColor = -1, SlotSurface = -1;
    };
    Locations U;

private:
    void Release();
    void ReadLocations();

    GLuint program = 0;
    // While pending: the shaders (kept for their logs should the link fail) and the program being linked.
    GLuint vertex = 0, fragment = 0, pending = 0;
};

} // namespace Dodgeball
