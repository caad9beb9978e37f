/*
 * Turns a pair of GLSL sources into one linked GL program and stores the uniform locations drawing
 * code needs. Build compiles each stage through Compile, links the two, and publishes the program
 * handle only once the link has succeeded. Each failure path deletes the GL objects made so far
 * and hands the driver's log back through the error string. A GL context must be current for all
 * of it, the destructor included.
 */
#include "platform/backend/gles3/GlProgram.h"

#include <vector>

namespace Dodgeball {

namespace {
// Returns a shader the caller has to delete, or 0 after filling error. GL never hands out 0 as a
// shader name, so it can serve as the failure mark.
GLuint Compile(GLenum type, const std::string& source, std::string& error) {
    GLuint shader = glCreateShader(type);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        GLint length = 0;
        glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
        // At least one zeroed byte, so log.data() is a terminated string even when the driver
        // reports a length of 0.
        std::vector<char> log(static_cast<std::size_t>(length > 1 ? length : 1));
        glGetShaderInfoLog(shader, static_cast<GLsizei>(log.size()), nullptr, log.data());
        error = std::string(type == GL_VERTEX_SHADER ? "vertex shader: " : "fragment shader: ") + log.data();
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}
} // namespace

GlProgram::~GlProgram() {
    if (program != 0) glDeleteProgram(program);
}

bool GlProgram::Build(const std::string& vertexSource, const std::string& fragmentSource, std::string& error) {
    GLuint vs = Compile(GL_VERTEX_SHADER, vertexSource, error);
    if (vs == 0) return false;
    GLuint fs = Compile(GL_FRAGMENT_SHADER, fragmentSource, error);
    if (fs == 0) {
        glDeleteShader(vs);
        return false;
    }
    GLuint p = glCreateProgram();
    glAttachShader(p, vs);
    glAttachShader(p, fs);
    glLinkProgram(p);
    // While attached, the shaders are only flagged here; GL frees them together with the program,
    // so neither the failure path nor the destructor has to know them.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        GLint length = 0;
        glGetProgramiv(p, GL_INFO_LOG_LENGTH, &length);
        std::vector<char> log(static_cast<std::size_t>(length > 1 ? length : 1));
        glGetProgramInfoLog(p, static_cast<GLsizei>(log.size()), nullptr, log.data());
        error = std::string("link: ") + log.data();
        glDeleteProgram(p);
        return false;
    }
    // Set only after the link check, so a failed first Build leaves Valid() false.
    program = p;
    auto at = [p](const char* name) { return glGetUniformLocation(p, name); };
    U.Model = at("uModel");
    U.NormalMatrix = at("uNormalMatrix");
    U.ViewProj = at("uViewProj");
    U.Skinned = at("uSkinned");
    U.Bones = at("uBones");
    U.BoneRow = at("uBoneRow");
    U.Color = at("uColor");
    U.Emission = at("uEmission");
    U.HasTexture = at("uHasTexture");
    U.MainTex = at("uMainTex");
    U.TexSrgb = at("uTexSrgb");
    U.CameraPos = at("uCameraPos");
    U.KeyDir = at("uKeyDir");
    U.KeyColor = at("uKeyColor");
    U.FillDir = at("uFillDir");
    U.FillColor = at("uFillColor");
    U.FillPerVertex = at("uFillPerVertex");
    U.AmbientSky = at("uAmbientSky");
    U.AmbientEquator = at("uAmbientEquator");
    U.AmbientGround = at("uAmbientGround");
    U.Reflection = at("uReflection");
    U.ReflectionIntensity = at("uReflectionIntensity");
    U.ReflectionMaxLod = at("uReflectionMaxLod");
    U.Shadows = at("uShadows");
    U.ShadowMap = at("uShadowMap");
    U.ShadowMatrix = at("uShadowMatrix");
    U.CascadeCount = at("uCascadeCount");
    U.CascadeSplit = at("uCascadeSplit");
    U.CameraForward = at("uCameraForward");
    U.ShadowStrength = at("uShadowStrength");
    U.ShadowBias = at("uShadowBias");
    U.ShadowNormalBias = at("uShadowNormalBias");
    U.ShadowDistance = at("uShadowDistance");
    U.ShadowTexel = at("uShadowTexel");
    U.Time = at("uTime");
    U.Slotted = at("uSlotted");
    U.SlotColor = at("uSlotColor");
    U.SlotSurface = at("uSlotSurface");
    return true;
}

} // namespace Dodgeball
