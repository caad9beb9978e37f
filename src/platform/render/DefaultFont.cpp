/*
 * Loads the font stack lazily and pairs it with one process-wide glyph atlas. The stack and its
 * load flag sit in a single function-local state, so a stack put in by SetStack is the one later
 * requests resolve against. The raw pointer handed out is borrowed from that state; fetch it again
 * after SetStack instead of keeping it.
 */
#include "platform/render/DefaultFont.h"

#include "platform/device/Log.h"
#include "platform/text/FontAssets.h"
#include "platform/text/Utf8.h"

#include <string>

namespace Dodgeball {

namespace {
struct State {
    std::shared_ptr<const FontStack> Stack;
    bool Tried = false;
};
State& Slot() {
    static State state;
    return state;
}
} // namespace

const FontStack* DefaultFont::Stack() {
    State& s = Slot();
    if (!s.Stack && !s.Tried) {
        // Set before the load, so a failure is neither retried nor logged again until
        // SetStack(nullptr) clears the flag.
        s.Tried = true;
        std::shared_ptr<const Font> regular = FontAssets::Load(FontAssets::LatinRegularPath);
        if (regular) {
            s.Stack = std::make_shared<const FontStack>(
                std::vector<FontStack::Face>{{regular, FontAssets::Load(FontAssets::LatinBoldPath)}});
        } else {
            Log::Warning("The default font " + std::string(FontAssets::LatinRegularPath) +
                         " is missing; 3D text is not drawn.");
        }
    }
    return s.Stack.get();
}

void DefaultFont::SetStack(std::shared_ptr<const FontStack> stack) {
    State& s = Slot();
    s.Tried = stack != nullptr;
    s.Stack = std::move(stack);
}

GlyphAtlas& DefaultFont::Atlas() {
    static GlyphAtlas atlas;
    return atlas;
}

void DefaultFont::RequestCharacters(std::string_view text, int fontSize, bool bold) {
    const FontStack* stack = Stack();
    if (!stack || fontSize <= 0) return;
    std::u32string codePoints;
    Utf8::DecodeInto(text, codePoints);
    GlyphAtlas& atlas = Atlas();
    for (char32_t c : codePoints) {
        const FontStack::Resolved r = stack->Resolve(c, bold);
        // The returned glyph is ignored; the call is made for its effect on the atlas.
        atlas.Get(*r.Source, r.Glyph, static_cast<float>(fontSize), r.SyntheticBold);
    }
}

} // namespace Dodgeball
