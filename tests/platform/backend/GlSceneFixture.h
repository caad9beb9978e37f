#pragma once
// A small scene drawn through the GLES renderer into a Width x Height picture and read back, for tests that check
// where things land on screen. The camera sits at the origin looking along +z and clears to black.
#include "GlTestContext.h"

#include "platform/backend/gles3/GlRenderer.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderSettings.h"
#include "platform/scene/Scene.h"

#include <glm/glm.hpp>
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace Dodgeball::Testing {

template <int Width, int Height> struct GlSceneFixture : ::testing::Test {
    Scene scene;
    Camera* camera = nullptr;
    std::unique_ptr<GlRenderer> renderer;
    std::vector<std::uint8_t> pixels;

    GlSceneFixture() {
        GlContext();
        RenderSettings::Active() = RenderSettings{};
        renderer = std::make_unique<GlRenderer>();
        SceneObject& c = scene.CreateObject("camera");
        camera = &c.AddComponent<Camera>();
        camera->FieldOfView = 60;
        camera->ClearColor = {0, 0, 0, 1};
    }
    void Draw() {
        renderer->Render(scene, *camera, Width, Height);
        renderer->ReadPixels(pixels);
    }
    // x from the left, y from the top.
    glm::ivec4 Pixel(int x, int y) const {
        const std::size_t i = (static_cast<std::size_t>(y) * Width + x) * 4;
        return {pixels[i], pixels[i + 1], pixels[i + 2], pixels[i + 3]};
    }
};

} // namespace Dodgeball::Testing
