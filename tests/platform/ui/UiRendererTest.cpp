#include "platform/backend/gles3/UiRenderer.h"

#include "platform/backend/GlTestContext.h"
#include "platform/ui/UiCanvas.h"

#include <GLES3/gl3.h>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

using namespace Dodgeball;

namespace {
std::vector<uint8_t> Pixel(int x, int y) {
    std::vector<uint8_t> p(4);
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p.data());
    return p;
}
} // namespace

// Draws a plain panel, a half-transparent sprite and a radial quarter over a cleared screen and reads them back.
TEST(UiRendererTest, DrawsTheCanvasOverTheFramebuffer) {
    SdlWindow& window = Testing::GlContext(); // shared for the run: drivers leak on context teardown
    int w = 0, h = 0;
    window.DrawableSize(w, h);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    UiCanvas canvas;
    canvas.SetScreen(w, h);
    const float s = canvas.ScaleFactor();
    UiElement& red = canvas.Root().AddChild("red");
    red.AnchorMin = {0, 0};
    red.AnchorMax = {0.5f, 1};
    red.SizeDelta = {0, 0};
    red.AddImage().Colour = {1, 0, 0, 1};
    UiElement& blue = canvas.Root().AddChild("blue");
    blue.AnchorMin = blue.AnchorMax = {1, 0};
    blue.Pivot = {1, 0};
    blue.SizeDelta = {w / s / 2, w / s / 2};
    UiImage& image = blue.AddImage();
    image.Sprite = UiSprite::FromPixels(
        "blue", 2, 2, std::vector<uint8_t>{0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255});
    image.Colour = {1, 1, 1, 0.5f};
    UiRenderer renderer;
    glViewport(0, 0, w, h);
    glClearColor(0, 1, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    renderer.Draw(canvas.BuildDrawList(), w, h);
    glFinish();
    EXPECT_EQ(renderer.DrawCalls(), 2); // white runs, then the sprite
    const auto left = Pixel(w / 4, h / 2);
    EXPECT_EQ(left[0], 255);
    EXPECT_EQ(left[1], 0);
    const auto corner = Pixel(w - 3, 3); // half blue over green
    EXPECT_NEAR(corner[1], 128, 2);
    EXPECT_NEAR(corner[2], 128, 2);
    const auto rightTop = Pixel(w - 3, h - 3); // untouched
    EXPECT_EQ(rightTop[1], 255);
    EXPECT_EQ(rightTop[0], 0);
}
