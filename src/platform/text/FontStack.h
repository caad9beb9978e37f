#pragma once
#include "platform/text/Font.h"

#include <memory>
#include <vector>

namespace Dodgeball {

// An ordered list of faces; a code point is drawn with the first face whose regular font has a glyph for it.
// A face may carry a bold font; without one, bold text is emboldened synthetically.
class FontStack {
public:
    struct Face {
        std::shared_ptr<const Font> Regular;
        std::shared_ptr<const Font> Bold;
    };
    struct Resolved {
        const Font* Source = nullptr;
        int Glyph = 0;
        int FaceIndex = 0;
        bool SyntheticBold = false;
        bool Missing = false; // no face has the glyph: the first face's missing-glyph box is used
    };

    // Throws ArgumentError ("faces") when empty or a face has no regular font.
    explicit FontStack(std::vector<Face> faces);

    Resolved Resolve(char32_t codePoint, bool bold) const;
    // Line metrics come from the first face: the whole line shares one baseline and height.
    Font::LineMetrics Metrics(float pixelsPerEm) const { return faces.front().Regular->Metrics(pixelsPerEm); }
    const Font& Primary() const { return *faces.front().Regular; }
    const std::vector<Face>& Faces() const { return faces; }

private:
    std::vector<Face> faces;
};

} // namespace Dodgeball
