#pragma once
#include "platform/scene/Component.h"

#include <glm/glm.hpp>
#include <string>

namespace Dodgeball {

enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};

// Text placed in the world on its object's x-y plane, read from the object's -z side (facing a camera that looks
// along +z). Drawn after the 3D scene from the default font's glyph atlas.
class Text3D : public Component {
public:
    std::string Text;           // UTF-8
    float CharacterSize = 0.1f; // metres per em at FontSize
    int FontSize = 48;          // pixels per em in the glyph atlas
    glm::vec4 Color{1.0f};
    TextAnchor Anchor = TextAnchor::MiddleCenter;
    bool Enabled = true;
};

} // namespace Dodgeball
