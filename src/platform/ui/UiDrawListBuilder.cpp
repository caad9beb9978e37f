// Image geometry (plain, nine-sliced, radial fill from the top) and text runs with drop shadows.
#include "platform/ui/UiDrawListBuilder.h"

#include <algorithm>
#include <cmath>

namespace Dodgeball {

namespace {

// The sprite's region of its texture as texture coordinates (u0, v0, u1, v1).
glm::vec4 SpriteUv(const UiSprite* sprite) {
    if (!sprite || !sprite->Texture || sprite->Texture->Width <= 0 || sprite->Texture->Height <= 0) return {0, 0, 1, 1};
    const float w = float(sprite->Texture->Width), h = float(sprite->Texture->Height);
    const float x = sprite->Region.x, y = sprite->Region.y;
    return {x / w, y / h, (x + sprite->RegionWidth()) / w, (y + sprite->RegionHeight()) / h};
}

const UiTexture* TextureOf(const UiImage& image) {
    return image.Sprite ? image.Sprite->Texture.get() : nullptr;
}

void PushVertex(UiDrawList& list, const UiAffine& toScreen, glm::vec2 local, glm::vec2 uv, glm::vec4 colour) {
    list.Vertices.push_back({toScreen.Apply(local), uv, colour});
}

} // namespace

void UiDrawListBuilder::AppendImage(UiDrawList& list, const UiImage& image, const UiRectangle& rect,
                                    const UiAffine& toScreen, float alpha) {
    glm::vec4 colour = image.Colour;
    colour.a *= alpha;
    if (!(colour.a > 0) || !(rect.Width > 0) || !(rect.Height > 0)) return;
    switch (image.Type) {
    case UiImage::Kind::Simple:
        AppendSimple(list, image, rect, toScreen, colour);
        break;
    case UiImage::Kind::Sliced:
        if (image.Sprite && (image.Sprite->Border != glm::vec4(0)))
            AppendSliced(list, image, rect, toScreen, colour);
        else
            AppendSimple(list, image, rect, toScreen, colour);
        break;
    case UiImage::Kind::Filled:
        AppendRadial(list, image, rect, toScreen, colour);
        break;
    }
}

void UiDrawListBuilder::AppendSimple(UiDrawList& list, const UiImage& image, const UiRectangle& rect,
                                     const UiAffine& toScreen, glm::vec4 colour) {
    const glm::vec4 uv = SpriteUv(image.Sprite.get());
    const uint32_t first = list.Begin(TextureOf(image));
    PushVertex(list, toScreen, {rect.X, rect.Y}, {uv.x, uv.y}, colour);
    PushVertex(list, toScreen, {rect.XMax(), rect.Y}, {uv.z, uv.y}, colour);
    PushVertex(list, toScreen, {rect.XMax(), rect.YMax()}, {uv.z, uv.w}, colour);
    PushVertex(list, toScreen, {rect.X, rect.YMax()}, {uv.x, uv.w}, colour);
    list.Quad(first);
}

void UiDrawListBuilder::AppendSliced(UiDrawList& list, const UiImage& image, const UiRectangle& rect,
                                     const UiAffine& toScreen, glm::vec4 colour) {
    const UiSprite& sprite = *image.Sprite;
    // Texels per local unit: a sprite of 100 texels per unit on the reference canvas shows one texel per unit.
    const float texelsPerUnit = std::max(sprite.PixelsPerUnit / 100.0f * image.PixelsPerUnitMultiplier, 1e-4f);
    glm::vec4 border = sprite.Border / texelsPerUnit; // left, bottom, right, top in local units
    // A rectangle smaller than its borders shrinks them in proportion instead of folding over.
    const float bx = border.x + border.z, by = border.y + border.w;
    if (bx > rect.Width && bx > 0) {
        const float k = rect.Width / bx;
        border.x *= k;
        border.z *= k;
    }
    if (by > rect.Height && by > 0) {
        const float k = rect.Height / by;
        border.y *= k;
        border.w *= k;
    }
    const glm::vec4 uv = SpriteUv(&sprite);
    const float tw = float(sprite.Texture->Width), th = float(sprite.Texture->Height);
    const float xs[4] = {rect.X, rect.X + border.x, rect.XMax() - border.z, rect.XMax()};
    const float ys[4] = {rect.Y, rect.Y + border.y, rect.YMax() - border.w, rect.YMax()};
    const float us[4] = {uv.x, uv.x + sprite.Border.x / tw, uv.z - sprite.Border.z / tw, uv.z};
    const float vs[4] = {uv.y, uv.y + sprite.Border.y / th, uv.w - sprite.Border.w / th, uv.w};
    const uint32_t first = list.Begin(sprite.Texture.get());
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 4; ++i)
            PushVertex(list, toScreen, {xs[i], ys[j]}, {us[i], vs[j]}, colour);
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i) {
            const uint32_t a = first + j * 4 + i;
            list.Triangle(a, a + 1, a + 5);
            list.Triangle(a, a + 5, a + 4);
        }
}

void UiDrawListBuilder::AppendRadial(UiDrawList& list, const UiImage& image, const UiRectangle& rect,
                                     const UiAffine& toScreen, glm::vec4 colour) {
    const float amount = std::isfinite(image.FillAmount) ? std::clamp(image.FillAmount, 0.0f, 1.0f) : 0.0f;
    if (amount <= 0) return;
    const glm::vec4 uv = SpriteUv(image.Sprite.get());
    // A point of the unit square [-1, 1]² (x right, y up) to local units and texture coordinates.
    auto emit = [&](glm::vec2 n) {
        const glm::vec2 f = n * 0.5f + 0.5f;
        PushVertex(list, toScreen, {rect.X + f.x * rect.Width, rect.Y + f.y * rect.Height},
                   {uv.x + f.x * (uv.z - uv.x), uv.y + f.y * (uv.w - uv.y)}, colour);
    };
    // The square's edge in the direction `turn` (fraction of a full turn from the top, in the fill's sense).
    const float sense = image.FillClockwise ? -1.0f : 1.0f;
    auto edge = [&](float turn) {
        const float a = 1.5707963f + sense * turn * 6.2831853f;
        const glm::vec2 d{std::cos(a), std::sin(a)};
        return d / std::max(std::fabs(d.x), std::fabs(d.y));
    };
    const uint32_t first = list.Begin(TextureOf(image));
    emit({0, 0});
    emit(edge(0));
    uint32_t count = 1;
    // The corners sit at 1/8, 3/8, 5/8 and 7/8 of a turn from the top.
    for (float corner = 0.125f; corner < amount; corner += 0.25f) {
        emit(edge(corner));
        ++count;
        list.Triangle(first, first + count - 1, first + count);
    }
    emit(edge(amount));
    ++count;
    list.Triangle(first, first + count - 1, first + count);
}

void UiDrawListBuilder::AppendText(UiDrawList& list, UiText& text, GlyphAtlas& atlas, const UiRectangle& rect,
                                   const UiAffine& toScreen, float alpha, float pixelScale) {
    if (!(pixelScale > 0)) return;
    const auto& laid = text.Layout(atlas, rect.Size() * pixelScale, text.FontSize * pixelScale);
    if (laid.Quads.empty()) return;
    // Box pixels (top-left origin, y down) to the element's own units.
    const float toLocal = 1.0f / pixelScale;
    auto local = [&](float x, float y) { return glm::vec2{rect.X + x * toLocal, rect.YMax() - y * toLocal}; };
    auto run = [&](glm::vec2 offset, glm::vec4 colour) {
        if (!(colour.a > 0)) return;
        for (const auto& q : laid.Quads) {
            const uint32_t first = list.BeginGlyphs(&atlas, q.Page);
            PushVertex(list, toScreen, local(q.X0, q.Y1) + offset, {q.U0, q.V1}, colour);
            PushVertex(list, toScreen, local(q.X1, q.Y1) + offset, {q.U1, q.V1}, colour);
            PushVertex(list, toScreen, local(q.X1, q.Y0) + offset, {q.U1, q.V0}, colour);
            PushVertex(list, toScreen, local(q.X0, q.Y0) + offset, {q.U0, q.V0}, colour);
            list.Quad(first);
        }
    };
    if (text.Shadow) {
        glm::vec4 shadow = text.ShadowColour;
        shadow.a *= text.Colour.a * alpha; // the shadow fades with its text
        run(text.ShadowOffset, shadow);
    }
    glm::vec4 colour = text.Colour;
    colour.a *= alpha;
    run({0, 0}, colour);
}

} // namespace Dodgeball
