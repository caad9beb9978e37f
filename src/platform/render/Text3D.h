#pragma once
#include "platform/render/Material.h"
#include "platform/scene/Component.h"
#include "platform/text/TextLayout.h"

#include <glm/glm.hpp>
#include <memory>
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

// Text placed in the world on its object's x-y plane, read from the object's -z side (by a camera that looks
// along +z): lines run along +x, and +y is up. Glyphs come from the built-in font's shared atlas (DefaultFont) at
// FontSize pixels per em; each atlas pixel is CharacterSize / 10 metres, so an em is FontSize x CharacterSize / 10
// metres and a bigger FontSize with a proportionally smaller CharacterSize gives the same size, only sharper.
// Drawn in the alpha-blended pass (additive when its material asks for it), depth-tested without depth writes,
// sorted with the other transparent draws; it never casts shadows.
class Text3D : public Component {
public:
    std::string Text; // UTF-8, in visual order; line feeds start new lines
    float CharacterSize = 0.1f;
    int FontSize = 48;
    bool Bold = false;
    glm::vec4 Color{1.0f}; // multiplies the material's colour, per vertex
    // Which point of the text's block sits at the object's origin.
    TextAnchor Anchor = TextAnchor::MiddleCenter;
    // How lines of different widths line up within the block.
    TextAlign Alignment = TextAlign::Center;
    float LineSpacing = 1.0f;
    // Null: the built-in unlit text material. A custom material's shader receives uModel, uViewProj, uColor (the
    // material colour) and uMainTex (the glyph page, coverage in alpha, rgb white), with position at location 0,
    // uv at 2 and the text colour at 3. The material's own texture is not used. Single-sided materials show the
    // text only from its reading side.
    std::shared_ptr<Material> MaterialOverride;
    bool Enabled = true;

    // Lays the text out (or returns the kept layout when the text, its settings and the atlas generation are
    // unchanged). Quads are in layout pixels; ToLocal turns them into the object's space.
    const TextLayoutResult& Layout(const FontStack& fonts, GlyphAtlas& atlas);
    // A point of the last layout (pixels, y down) in the object's local space.
    glm::vec3 ToLocal(glm::vec2 layoutPixel) const;
    float MetresPerPixel() const { return CharacterSize * 0.1f; }
    // Forgets the kept layout so the next Layout runs again.
    void Invalidate() { laidOut = false; }

private:
    TextLayoutResult layout;
    std::string laidText;
    int laidSize = 0;
    bool laidBold = false;
    TextAnchor laidAnchor = TextAnchor::MiddleCenter;
    TextAlign laidAlignment = TextAlign::Center;
    float laidSpacing = 1.0f;
    const GlyphAtlas* laidAtlas = nullptr;
    const FontStack* laidFonts = nullptr;
    bool laidOut = false;
    glm::vec2 origin{0.0f}; // layout pixel at the object's origin
};

} // namespace Dodgeball
