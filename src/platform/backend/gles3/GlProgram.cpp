/*
 * Compiles a vertex and a fragment shader, links them and looks up the uniform locations the
 * renderer sets. Start releases what was there, queues both compiles and the link, and keeps the
 * handles; Finish asks for the link status, which waits for the driver, and then either reads the
 * locations or collects the failing stage's log. The pending handle tells the states apart:
 * non-zero between the two calls, zero before, after and on failure. In between, Ready lets a
 * caller poll without waiting where the driver allows it.
 */
#include "platform/backend/gles3/GlProgram.h"

#include <cstring>
#include <vector>

namespace Dodgeball {

namespace {

// KHR_parallel_shader_compile: asking for this is answered at once, true when the compile or link is done.
constexpr GLenum CompletionStatus = 0x91B1;

// -1: not asked yet. The answer is the driver's, the same for every context it makes.
int parallelCompile = -1;

// The length GL reports includes the closing zero, so 0 or 1 means an empty log. The buffer is at
// least one byte and starts out zero-filled, which makes the result an empty string in that case.
std::string ShaderLog(GLuint shader) {
    GLint length = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    std::vector<char> log(static_cast<std::size_t>(length > 1 ? length : 1));
    glGetShaderInfoLog(shader, static_cast<GLsizei>(log.size()), nullptr, log.data());
    return log.data();
}

// glShaderSource copies the text, so the string may go once this returns. No status is asked for,
// since the question would wait for the compiler.
GLuint CompileWithoutWaiting(GLenum type, const std::string& source) {
    GLuint shader = glCreateShader(type);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    return shader;
}

} // namespace

GlProgram::~GlProgram() {
    Release();
}

// From Start until Finish, program and pending hold the same handle, and the comparison keeps it
// from being deleted twice. After a successful Finish only program is left to delete. Zeroing all
// four makes a second call do nothing.
void GlProgram::Release() {
    if (vertex != 0) glDeleteShader(vertex);
    if (fragment != 0) glDeleteShader(fragment);
    if (pending != 0) glDeleteProgram(pending);
    if (program != 0 && program != pending) glDeleteProgram(program);
    program = vertex = fragment = pending = 0;
}

bool GlProgram::ParallelCompile() {
    if (parallelCompile < 0) {
        const char* ext = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
        parallelCompile = ext != nullptr && std::strstr(ext, "GL_KHR_parallel_shader_compile") != nullptr ? 1 : 0;
    }
    return parallelCompile == 1;
}

void GlProgram::Start(const std::string& vertexSource, const std::string& fragmentSource) {
    Release();
    vertex = CompileWithoutWaiting(GL_VERTEX_SHADER, vertexSource);
    fragment = CompileWithoutWaiting(GL_FRAGMENT_SHADER, fragmentSource);
    pending = glCreateProgram();
    glAttachShader(pending, vertex);
    glAttachShader(pending, fragment);
    // A shader that failed to compile fails the link too; its own log says why (read in Finish).
    glLinkProgram(pending);
    program = pending;
}

bool GlProgram::Ready() const {
    if (pending == 0) return true;
    if (!ParallelCompile()) return false;
    GLint done = GL_FALSE;
    glGetProgramiv(pending, CompletionStatus, &done);
    return done == GL_TRUE;
}

bool GlProgram::Finish(std::string& error) {
    if (pending == 0) return program != 0;
    GLint linked = GL_FALSE;
    glGetProgramiv(pending, GL_LINK_STATUS, &linked);
    // The cause is looked for in the order vertex, fragment, link, and the first stage found
    // failing fills error; the program's own log is used only when both shaders compiled. The logs
    // must be read before Release deletes the handles they belong to.
    if (linked != GL_TRUE) {
        GLint compiled = GL_FALSE;
        glGetShaderiv(vertex, GL_COMPILE_STATUS, &compiled);
        if (compiled != GL_TRUE) {
            error = "vertex shader: " + ShaderLog(vertex);
        } else {
            glGetShaderiv(fragment, GL_COMPILE_STATUS, &compiled);
            if (compiled != GL_TRUE) {
                error = "fragment shader: " + ShaderLog(fragment);
            } else {
                GLint length = 0;
                glGetProgramiv(pending, GL_INFO_LOG_LENGTH, &length);
                std::vector<char> log(static_cast<std::size_t>(length > 1 ? length : 1));
                glGetProgramInfoLog(pending, static_cast<GLsizei>(log.size()), nullptr, log.data());
                error = std::string("link: ") + log.data();
            }
        }
        Release();
        return false;
    }
    // Linked: the shaders are no longer needed.
    glDetachShader(pending, vertex);
    glDetachShader(pending, fragment);
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    vertex = fragment = 0;
    // Clearing pending marks the program as built: Valid turns true, while program keeps the
    // handle that ReadLocations queries next.
    pending = 0;
    ReadLocations();
    return true;
}

bool GlProgram::Build(const std::string& vertexSource, const std::string& fragmentSource, std::string& error) {
    Start(vertexSource, fragmentSource);
    return Finish(error);
}

void GlProgram::ReadLocations() {
    const GLuint p = program;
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
}

} // namespace Dodgeball
