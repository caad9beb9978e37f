/*
 * Picks the font and glyph that draw a code point by asking each face in order. The constructor
 * rejects empty stacks and null regular fonts, so Resolve can dereference both unchecked.
 */
#include "platform/text/FontStack.h"

#include "common/Errors.h"

namespace Dodgeball {

FontStack::FontStack(std::vector<Face> fontFaces) : faces(std::move(fontFaces)) {
    if (faces.empty()) throw ArgumentError("A font stack needs at least one font.", "faces");
    for (const Face& face : faces)
        if (!face.Regular) throw ArgumentError("Every face of a font stack needs a regular font.", "faces");
}

FontStack::Resolved FontStack::Resolve(char32_t codePoint, bool bold) const {
    for (std::size_t i = 0; i < faces.size(); ++i) {
        const Face& face = faces[i];
        const int regular = face.Regular->GlyphIndex(codePoint);
        if (regular == 0) continue;
        // The regular font has already chosen the face; a bold font lacking the glyph falls back
        // to that regular glyph, emboldened.
        if (bold && face.Bold) {
            const int boldGlyph = face.Bold->GlyphIndex(codePoint);
            if (boldGlyph != 0) return {face.Bold.get(), boldGlyph, static_cast<int>(i), false, false};
        }
        return {face.Regular.get(), regular, static_cast<int>(i), bold, false};
    }
    return {faces.front().Regular.get(), 0, 0, bold, true};
}

} // namespace Dodgeball
