/*
 * Draws the HUD's sprites in code and keeps them for reuse. A getter asks for its cache slot; if
 * that is empty or its sprite has lost its texture, the pixels are computed, counted and wrapped
 * by MakeSprite, and the slot is refilled. Apart from the soft shadow, shapes turn a distance to
 * their outline into alpha over a ramp about one texel wide, which smooths the edges. Cache and
 * counter are function-local statics changed without a lock, so calls must not overlap between
 * threads.
 */
#include "hud/UIGraphics.h"

#include "common/Errors.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace Dodgeball {
namespace {

// Goes up in Disc, RoundedSprite and GetIcon, not in MakeSprite or the pixel functions, so a cache
// hit leaves it unchanged.
int& RasterisedSprites() {
    static int count = 0;
    return count;
}

float Clamp01(float v) {
    return std::clamp(v, 0.0f, 1.0f);
}

// Truncates instead of rounding: 0.5 gives 127.5 and is stored as 127. The clamp comes first
// because converting an out-of-range float to a byte is undefined.
std::uint8_t Byte(float v) {
    return static_cast<std::uint8_t>(std::trunc(Clamp01(v) * 255.0f));
}

void Store(std::vector<std::uint8_t>& pixels, std::size_t texel, float grey, float alpha) {
    const std::uint8_t g = Byte(grey);
    pixels[texel * 4 + 0] = g;
    pixels[texel * 4 + 1] = g;
    pixels[texel * 4 + 2] = g;
    pixels[texel * 4 + 3] = Byte(alpha);
}

// Normalised texel centre in (-1, 1), y up.
glm::vec2 TexelCentre(int row, int column, int size) {
    return {((column + 0.5f) / size) * 2.0f - 1.0f, ((row + 0.5f) / size) * 2.0f - 1.0f};
}

float CircleDistance(glm::vec2 p, float cx, float cy, float radius) {
    return std::hypot(p.x - cx, p.y - cy) - radius;
}

// A sprite counts as destroyed once its texture has been released.
bool Alive(const std::shared_ptr<UiSprite>& sprite) {
    return sprite && sprite->Texture;
}

// Slots 0 to 3 hold the discs, 4 and 5 the plain and shaded panels. The index is not checked, so
// another getter needs a larger array.
std::shared_ptr<UiSprite>& Slot(int which) {
    static std::shared_ptr<UiSprite> slots[6];
    return slots[which];
}

std::map<int, std::shared_ptr<UiSprite>>& Icons() {
    static std::map<int, std::shared_ptr<UiSprite>> icons;
    return icons;
}

std::shared_ptr<UiSprite> CachedDisc(int slot, const char* name, int mode) {
    auto& sprite = Slot(slot);
    if (!Alive(sprite)) sprite = UIGraphics::Disc(name, mode);
    return sprite;
}

std::shared_ptr<UiSprite> CachedPanel(int slot, bool gradient) {
    auto& sprite = Slot(slot);
    if (!Alive(sprite)) sprite = UIGraphics::RoundedSprite(gradient);
    return sprite;
}

} // namespace

int UIGraphics::RasteriseCount() {
    return RasterisedSprites();
}

std::shared_ptr<UiSprite> UIGraphics::Circle() {
    return CachedDisc(0, "HUD circle", 0);
}
std::shared_ptr<UiSprite> UIGraphics::GradientDisc() {
    return CachedDisc(1, "HUD shaded disc", 1);
}
std::shared_ptr<UiSprite> UIGraphics::Rim() {
    return CachedDisc(2, "HUD rim", 2);
}
std::shared_ptr<UiSprite> UIGraphics::SoftShadow() {
    return CachedDisc(3, "HUD soft shadow", 3);
}
std::shared_ptr<UiSprite> UIGraphics::Rounded() {
    return CachedPanel(4, false);
}
std::shared_ptr<UiSprite> UIGraphics::RoundedGradient() {
    return CachedPanel(5, true);
}

std::shared_ptr<UiSprite> UIGraphics::GetIcon(Icon icon) {
    // operator[] adds a null entry for an icon not seen before, which Alive reports as dead, so
    // first use and a released texture take the same path.
    auto& sprite = Icons()[static_cast<int>(icon)];
    if (!Alive(sprite)) {
        ++RasterisedSprites();
        sprite = MakeSprite("HUD " + IconName(icon) + " icon", IconPixels(icon), IconSizeTexels);
    }
    return sprite;
}

std::string UIGraphics::IconName(Icon icon) {
    switch (icon) {
    case Icon::Throw:
        return "Throw";
    case Icon::Catch:
        return "Catch";
    case Icon::Dodge:
        return "Dodge";
    case Icon::Switch:
        return "Switch";
    case Icon::Pause:
        return "Pause";
    }
    return std::to_string(static_cast<int>(icon));
}

std::vector<std::uint8_t> UIGraphics::DiscPixels(int mode) {
    if (mode < 0 || mode > 3) throw ArgumentOutOfRange("mode");
    constexpr int N = DiscSizeTexels;
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(N) * N * 4);
    for (int row = 0; row < N; ++row)
        for (int column = 0; column < N; ++column) {
            const glm::vec2 p = TexelCentre(row, column, N);
            const float r = std::sqrt(p.x * p.x + p.y * p.y);
            const float t = p.y * 0.5f + 0.5f;
            // One texel is 2/192 = 1/96 wide here, so multiplying by 96 measures in texels. Alpha
            // climbs from 0 at r = 1 to full one texel further in; r = 0.995 gives 0.48.
            const float edge = Clamp01((1.0f - r) * 96.0f);
            float grey = 1, alpha = edge;
            switch (mode) {
            case 1:
                grey =
                    Clamp01(0.72f + 0.28f * t + 0.08f * std::exp(-7.0f * ((p.y - 0.46f) * (p.y - 0.46f) + p.x * p.x)));
                break;
            case 2:
                // The second ramp cuts out the middle: alpha is 0 up to r = 0.89 and full from
                // about 0.90, leaving a ring roughly ten texels wide.
                alpha = edge * Clamp01((r - 0.89f) * 96.0f);
                grey = 0.6f + 0.4f * t;
                break;
            case 3: {
                const float f = Clamp01((r - 0.72f) / 0.28f);
                const float s = f * f * (3.0f - 2.0f * f);
                // The exponential alone is still about 0.02 at r = 1 and would leave a faint
                // outline. The smoothstep s rises from 0 at r = 0.72 to 1 at r = 1 and brings
                // alpha down to 0 there.
                alpha = std::exp(-3.8f * r * r) * (1.0f - s);
                break;
            }
            default:
                break;
            }
            Store(pixels, static_cast<std::size_t>(row) * N + column, grey, alpha);
        }
    return pixels;
}

std::shared_ptr<UiSprite> UIGraphics::Disc(const std::string& name, int mode) {
    // Pixels come first so that a bad mode throws before the sprite is counted.
    auto pixels = DiscPixels(mode);
    ++RasterisedSprites();
    return MakeSprite(name, std::move(pixels), DiscSizeTexels);
}

std::vector<std::uint8_t> UIGraphics::RoundedPixels(bool gradient) {
    constexpr int N = PanelSizeTexels;
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(N) * N * 4);
    for (int row = 0; row < N; ++row)
        for (int column = 0; column < N; ++column) {
            const float px = column + 0.5f, py = row + 0.5f;
            // Half the side is 26 + 22 = 48 texels, so the shape fills the image, and its corners
            // of radius 22 fit inside the 24-texel nine-slice border.
            const float qx = std::abs(px - 48.0f) - 26.0f;
            const float qy = std::abs(py - 48.0f) - 26.0f;
            const float d =
                std::min(std::max(qx, qy), 0.0f) + std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f)) - 22.0f;
            // At the middle of the left edge qx = 21.5 and d = -0.5, so alpha is 1 right up to the
            // border. In a corner texel qx and qy are both 21.5, d is about 8.4 and alpha is 0.
            const float alpha = Clamp01(0.5f - d);
            const float grey = gradient ? 0.73f + 0.27f * Clamp01(py / 96.0f) : 1.0f;
            Store(pixels, static_cast<std::size_t>(row) * N + column, grey, alpha);
        }
    return pixels;
}

std::shared_ptr<UiSprite> UIGraphics::RoundedSprite(bool gradient) {
    auto pixels = RoundedPixels(gradient);
    ++RasterisedSprites();
    const float b = PanelBorderTexels;
    return MakeSprite(gradient ? "HUD shaded rounded panel" : "HUD rounded panel", std::move(pixels), PanelSizeTexels,
                      {b, b, b, b});
}

float UIGraphics::Line(glm::vec2 p, float x1, float y1, float x2, float y2, float radius) {
    const glm::vec2 a{x1, y1}, b{x2, y2};
    const glm::vec2 ab = b - a, ap = p - a;
    // h places the nearest point along the segment, 0 at the start and 1 at the end; clamping it
    // gives round caps. The 0.0001 floor avoids dividing by zero when both ends coincide. For p =
    // (0, 0) and the left pause bar, h = 0.4418 / 0.8836 = 0.5 and the result is 0.23 - 0.09 =
    // 0.14.
    const float h = Clamp01((ap.x * ab.x + ap.y * ab.y) / std::max(ab.x * ab.x + ab.y * ab.y, 0.0001f));
    const glm::vec2 offset = ap - ab * h;
    return std::sqrt(offset.x * offset.x + offset.y * offset.y) - radius;
}

// Taking the minimum joins the parts: a point is inside the icon if it is inside at least one of
// them.
float UIGraphics::IconDistance(Icon icon, glm::vec2 p) {
    switch (icon) {
    case Icon::Throw: {
        float d = CircleDistance(p, 0.28f, 0.04f, 0.30f);
        d = std::min(d, Line(p, -0.72f, 0.32f, -0.12f, 0.39f, 0.043f));
        d = std::min(d, Line(p, -0.82f, 0.06f, -0.18f, 0.13f, 0.043f));
        d = std::min(d, Line(p, -0.66f, -0.20f, -0.13f, -0.13f, 0.043f));
        return d;
    }
    case Icon::Catch: {
        float d = 10.0f;
        for (float s : {-1.0f, 1.0f}) {
            // Only the half with positive x is described; flipping p.x tests the same strokes for
            // the other half.
            const glm::vec2 q{s * p.x, p.y};
            d = std::min(d, Line(q, 0.28f, -0.42f, 0.37f, -0.10f, 0.16f));
            d = std::min(d, Line(q, 0.23f, -0.06f, 0.16f, 0.22f, 0.06f));
            d = std::min(d, Line(q, 0.27f, 0.05f, 0.24f, 0.57f, 0.056f));
            d = std::min(d, Line(q, 0.40f, 0.06f, 0.43f, 0.66f, 0.056f));
            d = std::min(d, Line(q, 0.53f, 0.03f, 0.62f, 0.54f, 0.052f));
            d = std::min(d, Line(q, 0.61f, -0.07f, 0.75f, 0.34f, 0.046f));
        }
        return d;
    }
    case Icon::Dodge: {
        float d = CircleDistance(p, 0.14f, 0.57f, 0.13f);
        d = std::min(d, Line(p, 0.04f, 0.30f, -0.16f, -0.10f, 0.095f));
        d = std::min(d, Line(p, 0.03f, 0.25f, -0.27f, 0.39f, 0.055f));
        d = std::min(d, Line(p, -0.27f, 0.39f, -0.51f, 0.18f, 0.055f));
        d = std::min(d, Line(p, -0.01f, 0.22f, 0.25f, -0.01f, 0.055f));
        d = std::min(d, Line(p, 0.25f, -0.01f, 0.46f, 0.17f, 0.055f));
        d = std::min(d, Line(p, -0.15f, -0.08f, 0.10f, -0.34f, 0.075f));
        d = std::min(d, Line(p, 0.10f, -0.34f, 0.48f, -0.38f, 0.065f));
        d = std::min(d, Line(p, -0.16f, -0.09f, -0.36f, -0.47f, 0.075f));
        d = std::min(d, Line(p, -0.36f, -0.47f, -0.65f, -0.65f, 0.065f));
        d = std::min(d, Line(p, -0.81f, 0.15f, -0.59f, 0.15f, 0.025f));
        d = std::min(d, Line(p, -0.86f, -0.03f, -0.48f, -0.03f, 0.025f));
        return d;
    }
    case Icon::Switch: {
        constexpr float Width = 0.075f;
        float d = Line(p, -0.66f, 0.27f, 0.58f, 0.27f, Width);
        d = std::min(d, Line(p, 0.58f, 0.27f, 0.29f, 0.55f, Width));
        d = std::min(d, Line(p, 0.58f, 0.27f, 0.29f, -0.01f, Width));
        // These three strokes are the first three with each coordinate negated, a half turn;
        // change both sets together to keep the symmetry.
        d = std::min(d, Line(p, 0.66f, -0.27f, -0.58f, -0.27f, Width));
        d = std::min(d, Line(p, -0.58f, -0.27f, -0.29f, -0.55f, Width));
        d = std::min(d, Line(p, -0.58f, -0.27f, -0.29f, 0.01f, Width));
        return d;
    }
    case Icon::Pause:
    default:
        return std::min(Line(p, -0.23f, -0.47f, -0.23f, 0.47f, 0.09f), Line(p, 0.23f, -0.47f, 0.23f, 0.47f, 0.09f));
    }
}

std::vector<std::uint8_t> UIGraphics::IconPixels(Icon icon) {
    constexpr int N = IconSizeTexels;
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(N) * N * 4);
    for (int row = 0; row < N; ++row)
        for (int column = 0; column < N; ++column) {
            const float d = IconDistance(icon, TexelCentre(row, column, N));
            // d = 0 gives alpha 0.5, so the one-texel ramp is centred on the outline, unlike the
            // disc edge, whose ramp lies inside it.
            Store(pixels, static_cast<std::size_t>(row) * N + column, 1.0f, Clamp01(0.5f - 96.0f * d));
        }
    return pixels;
}

std::shared_ptr<UiSprite> UIGraphics::MakeSprite(const std::string& name, std::vector<std::uint8_t> pixels, int size,
                                                 glm::vec4 border) {
    // Checked first because a negative size would pass the length test: converted to unsigned,
    // -192 times -192 wraps round to the same product as 192 times 192.
    if (size <= 0) throw ArgumentOutOfRange("size");
    if (pixels.size() != static_cast<std::size_t>(size) * size * 4)
        throw ArgumentError("The pixel array does not match the sprite size.", "pixels");
    auto sprite = UiSprite::FromPixels(name, size, size, std::move(pixels), border);
    sprite->Texture->Bilinear = true;
    sprite->PixelsPerUnit = 100;
    return sprite;
}

} // namespace Dodgeball
