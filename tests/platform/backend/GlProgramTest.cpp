// Programs built in two halves (started without waiting, finished later): faults named by stage, programs
// finished in any order after others were started, and the renderer's built-in programs checked on the first frame.
#include "GlSceneFixture.h"
#include "GlTestContext.h"

#include "platform/backend/gles3/GlProgram.h"
#include "platform/backend/gles3/GlRenderer.h"
#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Primitives.h"
#include "platform/render/Shader.h"
#include "platform/scene/Scene.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>

using namespace Dodgeball;

namespace {

// uModel feeds gl_Position and vWorld, so it stays an active uniform; the uniform test further
// down needs a location for it, and a linker may drop a uniform that affects nothing.
constexpr const char* GoodVertex = R"(#version 300 es
layout(location = 0) in vec3 aPosition;
uniform mat4 uModel;
out vec3 vWorld;
void main() {
    vWorld = (uModel * vec4(aPosition, 1.0)).xyz;
    gl_Position = vec4(vWorld, 1.0);
}
)";

// Reads vWorld so the two halves are joined by a varying, yet multiplies it by zero so the colour
// is uColor alone.
constexpr const char* GoodFragment = R"(#version 300 es
precision mediump float;
uniform vec4 uColor;
in vec3 vWorld;
out vec4 fragColour;
void main() { fragColour = uColor + vec4(vWorld * 0.0, 0.0); }
)";

struct FaultCase {
    const char* Name;
    const char* Vertex;
    const char* Fragment;
    const char* Stage; // the error's opening words
};

// Each row spoils one place and keeps the rest sound, so the error can only come from the stage
// named in its last column.
const FaultCase Faults[] = {
    {"vertex", "#version 300 es\nvoid main() { nope; }\n", GoodFragment, "vertex shader: "},
    {"fragment", GoodVertex, "#version 300 es\nprecision mediump float;\nvoid main() { nope; }\n", "fragment shader: "},
    // Each half compiles; the fragment shader reads what the vertex shader never writes.
    {"link", GoodVertex,
     "#version 300 es\nprecision mediump float;\nin vec3 vMissing;\nout vec4 c;\nvoid main() { c = vec4(vMissing, "
     "1.0); }\n",
     "link: "},
};

class ProgramFaults : public ::testing::TestWithParam<FaultCase> {};

TEST_P(ProgramFaults, FinishNamesTheStageThatFailedAndLeavesTheProgramUnusable) {
    Testing::GlContext();
    const FaultCase& c = GetParam();
    GlProgram program;
    program.Start(c.Vertex, c.Fragment);
    // Start reports nothing, even for sources that cannot compile. The program counts as pending
    // until Finish collects the outcome.
    EXPECT_TRUE(program.Pending());
    std::string error;
    EXPECT_FALSE(program.Finish(error));
    // rfind with position 0 can match only at the very start: it gives 0 when the error opens with
    // the stage's words and npos otherwise.
    EXPECT_EQ(error.rfind(c.Stage, 0), 0u) << error;
    EXPECT_FALSE(program.Pending());
    EXPECT_FALSE(program.Valid());
    EXPECT_EQ(program.Handle(), 0u);
    // The same object builds again once given sound sources.
    EXPECT_TRUE(program.Build(GoodVertex, GoodFragment, error)) << error;
    EXPECT_TRUE(program.Valid());
}

// The row's name becomes the end of the test's name, so it must be unique and hold only letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Stages, ProgramFaults, ::testing::ValuesIn(Faults),
                         [](const ::testing::TestParamInfo<FaultCase>& test) { return std::string(test.param.Name); });

TEST(GlProgram, ProgramsStartedTogetherFinishInAnyOrderWithTheirUniforms) {
    Testing::GlContext();
    GlProgram first, broken, last;
    first.Start(GoodVertex, GoodFragment);
    broken.Start("#version 300 es\nvoid main() { nope; }\n", GoodFragment);
    last.Start(GoodVertex, GoodFragment);
    EXPECT_FALSE(last.Valid()); // not usable before it is finished
    std::string error;
    // The last one started is finished first and the broken one in between, so a failure that
    // leaked into shared state would show when first is finished afterwards.
    ASSERT_TRUE(last.Finish(error)) << error;
    EXPECT_FALSE(broken.Finish(error));
    ASSERT_TRUE(first.Finish(error)) << error;
    for (const GlProgram* p : {&first, &last}) {
        EXPECT_TRUE(p->Valid());
        EXPECT_TRUE(p->Ready());
        // Zero is a valid uniform location, hence at least 0 rather than above it; GL answers -1
        // for a name the program does not use.
        EXPECT_GE(p->U.Model, 0);
        EXPECT_GE(p->U.Color, 0);
        EXPECT_EQ(p->U.Bones, -1); // not in these sources
    }
    EXPECT_NE(first.Handle(), last.Handle());
    // Finishing again changes nothing.
    EXPECT_TRUE(first.Finish(error));
    EXPECT_FALSE(broken.Finish(error));
}

// An asset folder holding the built-in shaders, one of them replaced.
struct ShaderFolder {
    std::filesystem::path Root;
    // The asset root is shared by all shaders, so the folder must exist before the renderer that
    // reads from it is built. An empty name leaves every copy intact.
    explicit ShaderFolder(const std::string& brokenName) {
        // current_test_info() is null outside a running test, so this can only be constructed
        // within one. The test's name gives each test its own folder.
        Root = std::filesystem::temp_directory_path() /
               ("dodgeball-shaders-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(Root / "Shaders");
        // Files left by an interrupted run under the same name are replaced; without the overwrite
        // option copy_file would throw on them.
        for (const auto& entry : std::filesystem::directory_iterator(DODGEBALL_SOURCE_DIR "/assets/Shaders"))
            std::filesystem::copy_file(entry.path(), Root / "Shaders" / entry.path().filename(),
                                       std::filesystem::copy_options::overwrite_existing);
        if (!brokenName.empty())
            std::ofstream(Root / "Shaders" / brokenName) << "#version 300 es\nvoid main() { nope; }\n";
        Shader::SetAssetRoot(Root.string());
    }
    ~ShaderFolder() {
        // Put back before the folder goes, or later tests in this process would look for shaders
        // in a deleted place.
        Shader::SetAssetRoot(DODGEBALL_SOURCE_DIR "/assets");
        std::filesystem::remove_all(Root);
    }
};

TEST(GlRendererPrograms, ABrokenBuiltInShaderFailsEveryFrameFromTheFirst) {
    Testing::GlContext();
    ShaderFolder folder("Lit.frag");
    Scene scene;
    Camera& camera = scene.CreateObject("camera").AddComponent<Camera>();
    GlRenderer renderer; // the compile is still under way here
    // Two frames, because the failure has to come back on the second one and not be reported once
    // and then forgotten.
    for (int frame = 0; frame < 2; ++frame) {
        try {
            renderer.Render(scene, camera, 16, 16);
            ADD_FAILURE() << "frame " << frame << " drew with a broken lit shader";
        } catch (const std::runtime_error& error) {
            EXPECT_EQ(std::string(error.what()).rfind("Shader Shaders/Lit failed: fragment shader: ", 0), 0u)
                << error.what();
        }
    }
}

TEST(GlRendererPrograms, AMissingBuiltInShaderFailsTheConstruction) {
    Testing::GlContext();
    ShaderFolder folder("");
    // Taken away after the copy and before the renderer starts. A file that cannot be read fails
    // in the constructor, whereas one that reads but does not compile fails in Render, as in the
    // test above.
    std::filesystem::remove(folder.Root / "Shaders" / "Sprite.vert");
    EXPECT_THROW(GlRenderer{}, std::runtime_error);
}

// A custom shader that paints yellow.
std::shared_ptr<Material> Yellow() {
    auto m = std::make_shared<Material>("yellow", ShaderKind::Custom);
    m->CustomShader = std::make_shared<Shader>(
        "Shaders/TestYellow",
        "#version 300 es\nlayout(location = 0) in vec3 aPosition;\nuniform mat4 uModel;\nuniform mat4 uViewProj;\n"
        "void main() { gl_Position = uViewProj * uModel * vec4(aPosition, 1.0); }\n",
        "#version 300 es\nprecision mediump float;\nout vec4 c;\nvoid main() { c = vec4(1.0, 1.0, 0.0, 1.0); }\n");
    return m;
}

struct CustomScene : Testing::GlSceneFixture<32, 32> {
    void Show(const std::shared_ptr<Material>& m) {
        SceneObject& q = Primitives::CreateQuad(scene, "quad");
        q.SetPosition({0, 0, 3});
        q.GetComponent<MeshRenderer>()->Materials[0] = m;
    }
    bool CentreYellow() const {
        const glm::ivec4 c = Pixel(16, 16);
        // Pure yellow is (255, 255, 0). The margins leave room for rounding, while a black pixel
        // fails on red and a white one on blue.
        return c.r > 240 && c.g > 240 && c.b < 30;
    }
};

TEST_F(CustomScene, WithoutDrawingWhileCompilingTheFirstFrameHasTheCustomShader) {
    Show(Yellow());
    Draw();
    EXPECT_TRUE(CentreYellow());
}

TEST_F(CustomScene, DrawingWhileCompilingShowsTheCustomShaderWithinThirtyFrames) {
    // Replaces the fixture's renderer before anything is drawn, so the custom shader is first met
    // by a renderer that does not wait for it.
    renderer = std::make_unique<GlRenderer>(GlRenderer::Options{.DrawWhileCompiling = true});
    Show(Yellow());
    int frames = 0;
    // Counts frames up to and including the first yellow one. The cap of 40 ends the loop if
    // yellow never comes, and lies above the limit of 31 so that a late shader still fails the
    // count.
    do {
        Draw();
        ++frames;
    } while (!CentreYellow() && frames < 40);
    EXPECT_TRUE(CentreYellow());
    // Thirty frames may pass without the shader; the thirty-first must show it.
    EXPECT_LE(frames, 31);
    // Once shown it stays.
    Draw();
    EXPECT_TRUE(CentreYellow());
}

} // namespace
