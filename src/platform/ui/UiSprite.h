#pragma once
#include "platform/ui/UiTexture.h"

#include <glm/vec4.hpp>
#include <memory>
#include <string>

namespace Dodgeball {

// A region of a texture shown by UI images, with its nine-slice border.
struct UiSprite {
    std::string Name;
    std::shared_ptr<UiTexture> Texture;
    // Region of the texture in texels (x, y, width, height; y from the bottom row). Zero size = whole texture.
    glm::vec4 Region{0, 0, 0, 0};
    // Nine-slice border in texels: left, bottom, right, top.
    glm::vec4 Border{0, 0, 0, 0};
    float PixelsPerUnit = 100;

    float RegionWidth() const { return Region.z > 0 ? Region.z : (Texture ? float(Texture->Width) : 0.0f); }
    float RegionHeight() const { return Region.w > 0 ? Region.w : (Texture ? float(Texture->Height) : 0.0f); }

    // A sprite over a whole texture of the given size, pivot at its centre, 100 texels per unit.
    static std::shared_ptr<UiSprite> FromPixels(const std::string& name, int width, int height,
                                                std::vector<uint8_t> rgba, glm::vec4 border = {0, 0, 0, 0}) {
        auto texture = std::make_shared<UiTexture>(name, width, height);
        texture->Pixels = std::move(rgba);
        texture->Pixels.resize(static_cast<size_t>(width) * height * 4);
        auto sprite = std::make_shared<UiSprite>();
        sprite->Name = name;
        sprite->Texture = std::move(texture);
        sprite->Border = border;
        return sprite;
    }
};

} // namespace Dodgeball
