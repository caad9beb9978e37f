#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace Dodgeball {

class FontStack;

// The HUD speaks Arabic while the game speaks English message keys, and the text renderer draws code points
// left to right one glyph each. This class translates known keys, picks each Arabic letter's presentation form
// (with lam-alef ligatures) and reverses every line so that a plain left-to-right renderer shows it right to
// left, while runs of digits and Latin letters keep their own order. All texts are UTF-8.
class ArabicUiText {
public:
    // The four contextual forms of one letter (Arabic Presentation Forms-B); 0 = the form does not exist.
    struct Forms {
        char16_t Isolated = 0;
        char16_t Final = 0;
        char16_t Initial = 0;
        char16_t Medial = 0;
        constexpr bool JoinsPrevious() const { return Final != 0; }
        constexpr bool JoinsNext() const { return Initial != 0; }
    };
    struct LetterForms {
        char16_t Letter;
        Forms Shapes;
    };
    struct Translation {
        std::string_view Key;
        std::string_view Arabic;
    };

    static constexpr std::size_t CacheLimit = 512;
    static constexpr std::string_view FontAssetPath = "Fonts/NotoSansArabic-Regular";
    static constexpr std::string_view MissingFontMessage = "Bundled Arabic UI font is missing.";

    // The 40 shaped letters, in code order.
    static std::span<const LetterForms> FormsByLetter();
    // The forms of a letter, or nullptr for anything that is not shaped.
    static const Forms* FindForms(char32_t c);
    // The 72 translations, in key order.
    static std::span<const Translation> Translations();

    // The Arabic text for a known key (exact, case-sensitive), the empty text for an empty input and the input
    // itself otherwise. The view points into static storage or into raw.
    static std::string_view Translate(std::string_view raw);
    // The text to hand to the renderer. The second form reuses out's storage, so a cached text costs no heap
    // allocation once out has grown to fit it.
    static std::string Display(std::string_view raw);
    static void Display(std::string_view raw, std::string& out);
    // Shapes and orders one line (no line feeds).
    static std::string ShapeLine(std::string_view line);
    static void ShapeLine(std::u32string_view line, std::u32string& out);

    static bool IsMark(char32_t c);
    static bool IsLtrCore(char32_t c);
    static bool IsLtrSeparator(char32_t c);
    static bool IsArabic(char32_t c) { return c >= 0x0600 && c <= 0x06FF; }
    static bool IsInstructionalMessage(std::string_view raw);

    // The UI font stack: the Arabic font first, then the Latin fallback (regular and bold) for the letters and
    // punctuation the Arabic file lacks. Loaded on first request and kept; empty when the Arabic font asset is
    // missing, in which case a later request tries again.
    static std::shared_ptr<const FontStack> Font();
    // Font(), or a std::runtime_error carrying MissingFontMessage.
    static std::shared_ptr<const FontStack> RequireFont();

    static std::size_t CacheCount();
    static void ClearCache();
};

} // namespace Dodgeball
