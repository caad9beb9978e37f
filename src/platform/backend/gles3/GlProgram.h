#pragma once
#include <GLES3/gl3.h>

#include <string>

namespace Dodgeball {

// One linked GLSL ES 3.00 program with the uniform locations the renderer sets. Missing uniforms are -1 and
// setting them is a no-op in GL, so every program can share one table.
class GlProgram {
public:
    GlProgram() = default;
    ~GlProgram();
    GlProgram(const GlProgram&) = delete;
    GlProgram& operator=(const GlProgram&) = delete;

    // Compiles and links; on failure returns false and fills error, leaving the program unusable.
    bool Build(const std::string& vertexSource, const std::string& fragmentSource, std::string& error);
    bool Valid() const { return program != 0; }
    // The context is gone: drop the handle without a GL call; the program is unusable until built again.
    void Forget() { program = 0; }
    GLuint Handle() const { return program; }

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
    GLuint program = 0;
};

} // namespace Dodgeball
