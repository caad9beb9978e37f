#pragma once
#include "platform/ui/UiSprite.h"

#include <cstdint>
#include <glm/vec2.hpp>
#include <glm/vec4.hpp>
#include <memory>
#include <string>
#include <vector>

namespace Dodgeball {

// The HUD ships no image files: every sprite is rasterised here on first request and shared afterwards. All are
// white or grey with an alpha mask; the on-screen colour is the tint of the image showing them. The rasterisers
// are pure functions of the texel; pixel arrays are 8-bit RGBA, row 0 at the bottom.
class UIGraphics {
public:
    enum class Icon { Throw = 0, Catch = 1, Dodge = 2, Switch = 3, Pause = 4 };

    static constexpr int DiscSizeTexels = 192;
    static constexpr int PanelSizeTexels = 96;
    static constexpr int PanelBorderTexels = 24;
    static constexpr int IconSizeTexels = 192;

    static std::shared_ptr<UiSprite> Circle();
    static std::shared_ptr<UiSprite> GradientDisc();
    static std::shared_ptr<UiSprite> Rim();
    static std::shared_ptr<UiSprite> SoftShadow();
    static std::shared_ptr<UiSprite> Rounded();
    static std::shared_ptr<UiSprite> RoundedGradient();
    static std::shared_ptr<UiSprite> GetIcon(Icon icon);

    // mode 0 = circle, 1 = shaded disc, 2 = rim, 3 = soft shadow; ArgumentOutOfRange ("mode") otherwise.
    static std::shared_ptr<UiSprite> Disc(const std::string& name, int mode);
    static std::shared_ptr<UiSprite> RoundedSprite(bool gradient);
    static std::vector<std::uint8_t> DiscPixels(int mode);
    static std::vector<std::uint8_t> RoundedPixels(bool gradient);
    static std::vector<std::uint8_t> IconPixels(Icon icon);

    // Signed distance (negative inside) from a point in normalised coordinates to the icon; values outside the
    // enumeration draw the pause bars.
    static float IconDistance(Icon icon, glm::vec2 point);
    // Signed distance to the segment (x1, y1)-(x2, y2) thickened by radius.
    static float Line(glm::vec2 point, float x1, float y1, float x2, float y2, float radius);
    // "Throw", "Catch", ...; the number for a value outside the enumeration.
    static std::string IconName(Icon icon);

    // Wraps a size x size RGBA pixel array as a sprite over the whole texture (pivot at the centre, 100 texels
    // per unit, bilinear) with the nine-slice border (left, bottom, right, top).
    static std::shared_ptr<UiSprite> MakeSprite(const std::string& name, std::vector<std::uint8_t> pixels, int size,
                                                glm::vec4 border = {0, 0, 0, 0});

    // How many sprites have been rasterised so far in this process.
    static int RasteriseCount();
};

} // namespace Dodgeball
