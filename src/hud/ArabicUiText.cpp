/*
 * Turns a raw UI string into text a left-to-right renderer can draw as Arabic. Display looks the
 * string up in a cache, translates it on a miss, and shapes each line separately: lam-alef pairs
 * merge, letters take joined forms, cluster order is reversed, and number or Latin runs are turned
 * back. Two sorted tables drive this by binary search, so their order is part of the contract. The
 * cache, the scratch buffers and the font pointer are function-local statics without locks. The
 * rest classifies messages as instructions and loads the font on first use.
 */
#include "hud/ArabicUiText.h"

#include "platform/text/FontAssets.h"
#include "platform/text/FontStack.h"
#include "platform/text/Utf8.h"

#include <algorithm>
#include <array>
#include <stdexcept>
#include <unordered_map>
#include <vector>

namespace Dodgeball {
namespace {

using Forms = ArabicUiText::Forms;

// Rows must stay sorted by the first value, because FindForms bisects them. Shapes run isolated,
// final, initial, medial, and zero marks a shape the letter lacks: beh (0x0628) has all four, alef
// (0x0627) only the first two. The last four rows are lam-alef ligatures keyed by their own
// isolated form, so a merged pair can be looked up like a letter.
constexpr std::array<ArabicUiText::LetterForms, 40> FormsTable{{
    {0x0621, {0xFE80, 0, 0, 0}},
    {0x0622, {0xFE81, 0xFE82, 0, 0}},
    {0x0623, {0xFE83, 0xFE84, 0, 0}},
    {0x0624, {0xFE85, 0xFE86, 0, 0}},
    {0x0625, {0xFE87, 0xFE88, 0, 0}},
    {0x0626, {0xFE89, 0xFE8A, 0xFE8B, 0xFE8C}},
    {0x0627, {0xFE8D, 0xFE8E, 0, 0}},
    {0x0628, {0xFE8F, 0xFE90, 0xFE91, 0xFE92}},
    {0x0629, {0xFE93, 0xFE94, 0, 0}},
    {0x062A, {0xFE95, 0xFE96, 0xFE97, 0xFE98}},
    {0x062B, {0xFE99, 0xFE9A, 0xFE9B, 0xFE9C}},
    {0x062C, {0xFE9D, 0xFE9E, 0xFE9F, 0xFEA0}},
    {0x062D, {0xFEA1, 0xFEA2, 0xFEA3, 0xFEA4}},
    {0x062E, {0xFEA5, 0xFEA6, 0xFEA7, 0xFEA8}},
    {0x062F, {0xFEA9, 0xFEAA, 0, 0}},
    {0x0630, {0xFEAB, 0xFEAC, 0, 0}},
    {0x0631, {0xFEAD, 0xFEAE, 0, 0}},
    {0x0632, {0xFEAF, 0xFEB0, 0, 0}},
    {0x0633, {0xFEB1, 0xFEB2, 0xFEB3, 0xFEB4}},
    {0x0634, {0xFEB5, 0xFEB6, 0xFEB7, 0xFEB8}},
    {0x0635, {0xFEB9, 0xFEBA, 0xFEBB, 0xFEBC}},
    {0x0636, {0xFEBD, 0xFEBE, 0xFEBF, 0xFEC0}},
    {0x0637, {0xFEC1, 0xFEC2, 0xFEC3, 0xFEC4}},
    {0x0638, {0xFEC5, 0xFEC6, 0xFEC7, 0xFEC8}},
    {0x0639, {0xFEC9, 0xFECA, 0xFECB, 0xFECC}},
    {0x063A, {0xFECD, 0xFECE, 0xFECF, 0xFED0}},
    {0x0641, {0xFED1, 0xFED2, 0xFED3, 0xFED4}},
    {0x0642, {0xFED5, 0xFED6, 0xFED7, 0xFED8}},
    {0x0643, {0xFED9, 0xFEDA, 0xFEDB, 0xFEDC}},
    {0x0644, {0xFEDD, 0xFEDE, 0xFEDF, 0xFEE0}},
    {0x0645, {0xFEE1, 0xFEE2, 0xFEE3, 0xFEE4}},
    {0x0646, {0xFEE5, 0xFEE6, 0xFEE7, 0xFEE8}},
    {0x0647, {0xFEE9, 0xFEEA, 0xFEEB, 0xFEEC}},
    {0x0648, {0xFEED, 0xFEEE, 0, 0}},
    {0x0649, {0xFEEF, 0xFEF0, 0, 0}},
    {0x064A, {0xFEF1, 0xFEF2, 0xFEF3, 0xFEF4}},
    {0xFEF5, {0xFEF5, 0xFEF6, 0, 0}},
    {0xFEF7, {0xFEF7, 0xFEF8, 0, 0}},
    {0xFEF9, {0xFEF9, 0xFEFA, 0, 0}},
    {0xFEFB, {0xFEFB, 0xFEFC, 0, 0}},
}};

// Sorted by key (ordinal), so lookups can bisect.
constexpr std::array<ArabicUiText::Translation, 88> TranslationTable{{
    {"BALL ACTIVATED", "الكرة مفعّلة"},
    {"BLUE", "الأزرق"},
    {"BLUE BURDEN VIOLATION — BALLS FORFEITED", "تأخر الأزرق في الرمي · نُقلت الكرات"},
    {"BLUE TIMEOUT", "مستقطع الفريق الأزرق"},
    {"BLUE WINS", "فاز الفريق الأزرق"},
    {"BLUE WINS THE SET", "الأزرق يفوز بالجولة"},
    {"CATCH READY", "نافذة المسك مفتوحة"},
    {"CATCH SUCCESS", "مسكة ناجحة"},
    {"CATCH! NO TEAMMATE QUEUED", "مسكة ناجحة · لا زميل في طابور العودة"},
    {"CATCH! TEAMMATE RETURNS", "مسكة ناجحة · يعود زميلك"},
    {"CAUGHT THROW — OUT", "خروج · أمسك الخصم رميتك"},
    {"CONFIRM MAIN MENU", "نعم، إلى القائمة الرئيسية"},
    {"CONFIRM RESTART", "نعم، أعد المباراة من البداية"},
    {"CONTINUE", "متابعة"},
    {"CONTINUE THE REPLAY", "تابع الإعادة"},
    {"CORAL", "المرجاني"},
    {"CORAL BURDEN VIOLATION — BALLS FORFEITED", "تأخر المرجاني في الرمي · نُقلت الكرات"},
    {"CORAL CATCH", "مسكة ناجحة للمرجاني"},
    {"CORAL WINS", "فاز الفريق المرجاني"},
    {"CORAL WINS THE SET", "المرجاني يفوز بالجولة"},
    {"DISARM SAVED", "إنقاذ الكرة المنتزعة"},
    {"DODGE THE INCOMING BALL", "اسحب جانبًا لتفادي الكرة"},
    {"FINAL SCORE  ·  BLUE / CORAL", "النتيجة النهائية · الأزرق / المرجاني"},
    {"FOUR TIMES FASTER", "أسرع أربع مرات"},
    {"FULL TIME", "نهاية الوقت"},
    {"GET READY", "الاستعداد"},
    {"H2  ·  20-MINUTE HALF", "الشوط 2 · 20 دقيقة"},
    {"H2  ·  5-MINUTE HALF", "الشوط 2 · 5 دقائق"},
    {"HALF CLOCK ENDED — FINISH SET, NO BLOCKING", "انتهى الشوط · أكمل الجولة دون صد"},
    {"HALFTIME", "بين الشوطين"},
    {"HAPTICS OFF", "الاهتزاز مغلق"},
    {"HAPTICS ON", "الاهتزاز يعمل"},
    {"HIT BY LIVE BALL — OUT", "خروج · إصابة بكرة حية"},
    {"INCOMING BALL", "كرة قادمة"},
    {"LEAVE THE REPLAY", "اخرج من الإعادة"},
    {"LINE CONTACT — OUT", "خروج · ملامسة خط الملعب"},
    {"MATCH COMPLETE", "انتهت المباراة"},
    {"MOVE TO A YELLOW BALL TO PICK IT UP", "اقترب من كرة صفراء لالتقاطها"},
    {"NEXT SET", "الجولة التالية"},
    {"NEXT SET STARTS WITHIN 30 SECONDS", "تبدأ الجولة خلال 30 ثانية"},
    {"NO BLOCKING — HELD BALLS COUNT AS BODY", "منع الصد · الكرة الممسوكة تُحسب إصابة"},
    {"ONE TIMEOUT PER TEAM EACH HALF", "مستقطع واحد لكل فريق في الشوط"},
    {"OUT — BALL HIT", "خروج · إصابة بالكرة"},
    {"OUT — DISARMED BALL", "خروج · سقوط الكرة المنتزعة"},
    {"OUT — NO BLOCKING", "خروج · الصد ممنوع"},
    {"OUT — THROW CAUGHT", "خروج · أمسك الخصم رميتك"},
    {"PASS RECEIVED", "وصلت التمريرة"},
    {"PAUSE THE REPLAY", "أوقف الإعادة"},
    {"PAUSED", "استراحة"},
    {"PLAY", "العب"},
    {"PLAY AGAIN", "العب مجددًا"},
    {"REAL TIME", "السرعة العادية"},
    {"REGULATION FOAM MATCH", "مباراة دودج بول"},
    {"REGULATION MATCH", "مباراة كاملة"},
    {"REGULATION MATCH · TWO 20-MINUTE HALVES", "مباراة كاملة · شوطان من 20 دقيقة"},
    {"RESTART MATCH", "إعادة المباراة"},
    {"RESUME", "متابعة اللعب"},
    {"RESUME PLAY", "متابعة اللعب"},
    {"RESUME THE MATCH", "استأنف المباراة"},
    {"RUSH! RIGHT THREE BALLS", "اندفع نحو الكرات الثلاث اليمنى"},
    {"SHORT MATCH", "مباراة قصيرة"},
    {"SHORT MATCH · TWO 5-MINUTE HALVES", "مباراة قصيرة · شوطان من 5 دقائق"},
    {"SOUND OFF", "الصوت مغلق"},
    {"SOUND ON", "الصوت يعمل"},
    {"START NEXT SET", "ابدأ الجولة التالية"},
    {"START SECOND HALF", "ابدأ الشوط الثاني"},
    {"STARTING ON THE WHISTLE", "البداية مع الصافرة"},
    {"SWIPE SIDEWAYS TO DODGE", "اسحب جانبًا للمراوغة"},
    {"SWIPE UP TO THROW", "اسحب لأعلى باتجاه رميتك"},
    {"SWIPE UP TO THROW · SIDEWAYS TO DODGE", "اسحب لأعلى للرمي · جانبًا للمراوغة"},
    {"Stay behind your baseline.\nThe opening rush starts on the whistle.",
     "ابق خلف خط النهاية\nابدأ الاندفاع عند الصافرة"},
    {"Switch ends.\nThe second half begins with a fresh set.", "بدّل جهة الملعب\nيبدأ الشوط الثاني بجولة جديدة"},
    {"TAP AN OPPONENT TO AIM", "اسحب لأعلى باتجاه رميتك"},
    {"TEAM PASS", "تمريرة للفريق"},
    {"TEAM TIMEOUT", "وقت مستقطع"},
    {"TEAM TIMEOUT  ·  1:00", "وقت مستقطع · 1:00"},
    {"THIS MATCH WILL BE LOST · TAP AGAIN TO CONFIRM", "ستضيع هذه المباراة · اضغط مرة أخرى للتأكيد"},
    {"TIEBREAK", "جولة فاصلة"},
    {"TIEBREAK SET", "جولة فاصلة"},
    {"TIEBREAK — RUSH!", "جولة فاصلة · اندفع"},
    {"TIMEOUT REQUESTED — FINISH THE PLAY", "طُلب المستقطع · أكمل الكرة الحية"},
    {"TIMEOUT UNAVAILABLE", "المستقطع غير متاح"},
    {"TIMEOUT USED THIS HALF", "استُخدم المستقطع لهذا الشوط"},
    {"TRAINING", "تدريب"},
    {"TRAINING COMPLETE", "انتهى التدريب"},
    {"Take a breather.\nPlay resumes from your baseline.", "خذ استراحة قصيرة\nاستأنف من خط النهاية"},
    {"WASH — SAME SET CONTINUES", "إقصاء متزامن · تستمر الجولة"},
    {"WATCH THE REPLAY", "شاهد إعادة المباراة"},
}};

// Matched whole and case-sensitively by a linear search, so order is free here, unlike in the
// translation table. An entry must equal the raw key byte for byte, including its em dash.
constexpr std::array<std::string_view, 11> InstructionMessages{
    "TAP AN OPPONENT TO AIM",
    "MOVE TO A YELLOW BALL TO PICK IT UP",
    "CATCH READY",
    "RUSH! RIGHT THREE BALLS",
    "TIEBREAK — RUSH!",
    "DODGE THE INCOMING BALL",
    "TIMEOUT REQUESTED — FINISH THE PLAY",
    "NO BLOCKING — HELD BALLS COUNT AS BODY",
    "HALF CLOCK ENDED — FINISH SET, NO BLOCKING",
    "PLAY",
    "TRAINING COMPLETE",
};

// Searched for anywhere inside a message, which catches text that arrives already in Arabic
// instead of as an English key.
constexpr std::array<std::string_view, 5> InstructionFragments{"اسحب", "اقترب من", "اضغط", "ارجع خلف", "ارفع إصبعك"};

// The zero of every run of ten decimal digits in the Unicode character database (general category Nd).
constexpr std::array<char32_t, 68> DecimalDigitZeros{
    0x0030,  0x0660,  0x06F0,  0x07C0,  0x0966,  0x09E6,  0x0A66,  0x0AE6,  0x0B66,  0x0BE6,  0x0C66,  0x0CE6,
    0x0D66,  0x0DE6,  0x0E50,  0x0ED0,  0x0F20,  0x1040,  0x1090,  0x17E0,  0x1810,  0x1946,  0x19D0,  0x1A80,
    0x1A90,  0x1B50,  0x1BB0,  0x1C40,  0x1C50,  0xA620,  0xA8D0,  0xA900,  0xA9D0,  0xA9F0,  0xAA50,  0xABF0,
    0xFF10,  0x104A0, 0x10D30, 0x11066, 0x110F0, 0x11136, 0x111D0, 0x112F0, 0x11450, 0x114D0, 0x11650, 0x116C0,
    0x11730, 0x118E0, 0x11950, 0x11C50, 0x11D50, 0x11DA0, 0x11F50, 0x16A60, 0x16AC0, 0x16B50, 0x1D7CE, 0x1D7D8,
    0x1D7E2, 0x1D7EC, 0x1D7F6, 0x1E140, 0x1E2F0, 0x1E4F0, 0x1E950, 0x1FBF0,
};

// Ordinal keys with lookups by view, so a cache hit builds no temporary string.
struct TextHash {
    using is_transparent = void;
    // The standard guarantees that a string and a view of the same characters hash alike, which
    // lets a view find a stored std::string key.
    std::size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
};
using TextCache = std::unordered_map<std::string, std::string, TextHash, std::equal_to<>>;

// Maps the raw, untranslated string to its finished display text in UTF-8. It is built on first
// use and shared by Display, CacheCount and ClearCache.
TextCache& Cache() {
    static TextCache cache = [] {
        TextCache c;
        // Buckets for the full limit are set aside at once, so filling the cache up to that limit
        // causes no rehash.
        c.reserve(ArabicUiText::CacheLimit);
        return c;
    }();
    return cache;
}

// Scratch buffers reused across calls; main thread only.
struct Scratch {
    // Display keeps the whole decoded text here while ShapeLine reads views into it, so ShapeLine
    // must not write to this buffer.
    std::u32string Decoded;
    std::u32string Line;
    // Receives one shaped line at a time from ShapeLine; Display appends it to the result before
    // the next line overwrites it.
    std::u32string Shaped;
    std::u32string Ligated;
    std::u32string Clusters;
    // Start and length of each cluster within Clusters. Reordering moves these pairs and leaves
    // the characters where they are.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> Ranges;
};
Scratch& Buffers() {
    static Scratch s;
    return s;
}

// Continuation bytes lie in 0x80..0xBF, so they cannot be mistaken for these lead bytes. Beh,
// U+0628, is encoded D8 A8 and matches. Presentation forms start with 0xEF and do not match, so
// text holding only already shaped letters is not shaped again.
bool ContainsArabicUtf8(std::string_view text) {
    // U+0600..U+06FF are exactly the two-byte sequences led by 0xD8..0xDB.
    return std::any_of(text.begin(), text.end(), [](char c) {
        // Where char is signed, 0xD8 would be negative and fail both comparisons.
        const auto b = static_cast<unsigned char>(c);
        return b >= 0xD8 && b <= 0xDB;
    });
}

// Gives the isolated ligature for lam followed by this alef, or 0 when the pair does not merge.
// The final form is chosen later, when the ligature goes through the joining step.
char32_t LamAlefLigature(char32_t alef) {
    switch (alef) {
    case 0x0622:
        return 0xFEF5;
    case 0x0623:
        return 0xFEF7;
    case 0x0625:
        return 0xFEF9;
    case 0x0627:
        return 0xFEFB;
    default:
        return 0;
    }
}

// Only ASCII letters in the input are folded, and only the prefix is tested, so "Swipe left"
// matches as well as "SWIPE UP TO THROW".
bool StartsWithSwipeIgnoringCase(std::string_view raw) {
    constexpr std::string_view Swipe = "SWIPE";
    if (raw.size() < Swipe.size()) return false;
    for (std::size_t i = 0; i < Swipe.size(); ++i) {
        char c = raw[i];
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if (c != Swipe[i]) return false;
    }
    return true;
}

// Returns a reference so that Font can fill the pointer in place.
std::shared_ptr<const FontStack>& CachedFont() {
    static std::shared_ptr<const FontStack> font;
    return font;
}

} // namespace

std::span<const ArabicUiText::LetterForms> ArabicUiText::FormsByLetter() {
    return FormsTable;
}

const ArabicUiText::Forms* ArabicUiText::FindForms(char32_t c) {
    // Rejects Latin text, digits and marks without a search. Codes inside the two ranges that have
    // no row still reach the search and miss there.
    if (c < 0x0621 || (c > 0x064A && c < 0xFEF5) || c > 0xFEFB) return nullptr;
    auto it = std::lower_bound(FormsTable.begin(), FormsTable.end(), c,
                               [](const LetterForms& e, char32_t v) { return e.Letter < v; });
    // lower_bound gives the first row not below c, which may be a different letter, so equality
    // has to be checked.
    return it != FormsTable.end() && it->Letter == c ? &it->Shapes : nullptr;
}

std::span<const ArabicUiText::Translation> ArabicUiText::Translations() {
    return TranslationTable;
}

// The result views either the static table or the caller's own characters, so it must not outlive
// raw. An unknown string comes back unchanged.
std::string_view ArabicUiText::Translate(std::string_view raw) {
    if (raw.empty()) return {};
    // Keys compare as unsigned bytes, and a new row must follow that order. "TIEBREAK SET" comes
    // before "TIEBREAK — RUSH!" because S is 0x53 while the em dash starts with 0xE2.
    auto it = std::lower_bound(TranslationTable.begin(), TranslationTable.end(), raw,
                               [](const Translation& t, std::string_view key) { return t.Key < key; });
    return it != TranslationTable.end() && it->Key == raw ? it->Arabic : raw;
}

bool ArabicUiText::IsMark(char32_t c) {
    return (c >= 0x064B && c <= 0x065F) || c == 0x0670;
}

bool ArabicUiText::IsLtrCore(char32_t c) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) return true;
    // Finds the first zero above c, so the entry before it is the nearest zero at or below c. For
    // 0x0665 that is 0x0660, and the difference of 5 makes it a digit; for a colon, 0x3A minus
    // 0x30 is 10, so it is not.
    auto it = std::upper_bound(DecimalDigitZeros.begin(), DecimalDigitZeros.end(), c);
    // Below the first zero there is no previous entry to step back to.
    if (it == DecimalDigitZeros.begin()) return false;
    return c - *(it - 1) < 10;
}

// These characters have no direction of their own here: they stay with a number or Latin run only
// when enclosed by it, as the colon in 1:00 is.
bool ArabicUiText::IsLtrSeparator(char32_t c) {
    switch (c) {
    case U' ':
    case U'%':
    case U'+':
    case U'.':
    case U'/':
    case U':':
    case 0x066B:
        return true;
    default:
        return false;
    }
}

// Expects a single line, since a line feed would be reversed along with everything else. Neither
// argument may refer to Ligated or Clusters, which are overwritten on the way.
void ArabicUiText::ShapeLine(std::u32string_view line, std::u32string& out) {
    Scratch& s = Buffers();

    // 1. Lam-alef ligatures; a mark between the two letters keeps them apart.
    std::u32string& ligated = s.Ligated;
    ligated.clear();
    for (std::size_t i = 0; i < line.size(); ++i) {
        // Lam U+0644 followed by alef U+0627 becomes the single code U+FEFB. This must come before
        // joining, because the pair then counts as one letter for its neighbours.
        const char32_t ligature = line[i] == 0x0644 && i + 1 < line.size() ? LamAlefLigature(line[i + 1]) : 0;
        if (ligature != 0) {
            ligated.push_back(ligature);
            ++i;
        } else {
            ligated.push_back(line[i]);
        }
    }

    // 2. Clusters in logical order. Each cluster is a base code unit followed by its marks; since a mark always
    // joins the cluster built just before it, every cluster is a contiguous range of one buffer.
    std::u32string& clusters = s.Clusters;
    auto& ranges = s.Ranges;
    clusters.clear();
    ranges.clear();
    const std::size_t n = ligated.size();
    for (std::size_t i = 0; i < n; ++i) {
        const char32_t c = ligated[i];
        if (IsMark(c)) {
            // A mark with no base before it on the line is dropped.
            if (!ranges.empty()) {
                clusters.push_back(c);
                ++ranges.back().second;
            }
            continue;
        }
        char32_t shaped = c;
        if (const Forms* forms = FindForms(c)) {
            // Marks are transparent to joining, so p and q step over them to the real neighbours.
            // They read the ligated text, not clusters, because letters there already hold shaped
            // codes that FindForms does not know.
            std::size_t p = i;
            while (p > 0 && IsMark(ligated[p - 1]))
                --p;
            std::size_t q = i + 1;
            while (q < n && IsMark(ligated[q]))
                ++q;
            const Forms* previous = p > 0 ? FindForms(ligated[p - 1]) : nullptr;
            const Forms* next = q < n ? FindForms(ligated[q]) : nullptr;
            // A join needs both letters to allow it. In beh, alef, teh the beh turns initial
            // (FE91) and the alef final (FE8E), but alef does not join onward, so teh stays
            // isolated (FE95).
            const bool joinsPrevious = forms->JoinsPrevious() && previous && previous->JoinsNext();
            const bool joinsNext = forms->JoinsNext() && next && next->JoinsPrevious();
            shaped = joinsPrevious && joinsNext ? forms->Medial
                     : joinsPrevious            ? forms->Final
                     : joinsNext                ? forms->Initial
                                                : forms->Isolated;
        }
        // The range is recorded before the push, while the buffer's size is still the index the
        // base will get.
        ranges.emplace_back(static_cast<std::uint32_t>(clusters.size()), 1u);
        clusters.push_back(shaped);
    }

    // 3. Right to left: reverse the cluster order.
    std::reverse(ranges.begin(), ranges.end());

    // 4. Give runs of digits and Latin letters back their own order. Separators join a run only between two
    // core clusters.
    const auto first = [&](std::size_t k) { return clusters[ranges[k].first]; };
    const std::size_t count = ranges.size();
    // After the reversal 1:00 reads 00:1. The run found here covers all four clusters, and
    // reversing it again restores 1:00.
    for (std::size_t i = 0; i < count;) {
        if (!IsLtrCore(first(i))) {
            ++i;
            continue;
        }
        std::size_t end = i + 1;
        while (end < count) {
            if (IsLtrCore(first(end))) {
                ++end;
                continue;
            }
            std::size_t k = end;
            while (k < count && IsLtrSeparator(first(k)))
                ++k;
            // Separators are taken in only when another core cluster follows them. The space
            // between a number and an Arabic word therefore stays outside the run and keeps its
            // reversed place.
            if (k > end && k < count && IsLtrCore(first(k)))
                end = k + 1;
            else
                break;
        }
        std::reverse(ranges.begin() + static_cast<std::ptrdiff_t>(i),
                     ranges.begin() + static_cast<std::ptrdiff_t>(end));
        i = end;
    }

    // 5. Concatenate.
    out.clear();
    // Each range copies its base first and then its marks, so marks still follow their letter
    // after the reversal.
    for (const auto& [start, length] : ranges)
        out.append(clusters, start, length);
}

std::string ArabicUiText::ShapeLine(std::string_view line) {
    std::u32string decoded = Utf8::Decode(line);
    std::u32string shaped;
    ShapeLine(decoded, shaped);
    return Utf8::Encode(shaped);
}

// Writes into a caller-owned string so its capacity can be reused. Since out is cleared first, raw
// must not be a view of it.
void ArabicUiText::Display(std::string_view raw, std::string& out) {
    out.clear();
    if (raw.empty()) return;
    TextCache& cache = Cache();
    // Keyed by the raw text, so a hit skips translation as well as shaping.
    if (auto it = cache.find(raw); it != cache.end()) {
        out.assign(it->second);
        return;
    }
    const std::string_view text = Translate(raw);
    // Text without Arabic is copied as it is and not cached, so it takes no room from shaped
    // entries.
    if (!ContainsArabicUtf8(text)) {
        out.assign(text);
        return;
    }

    Scratch& s = Buffers();
    Utf8::DecodeInto(text, s.Decoded);
    std::u32string result;
    result.reserve(s.Decoded.size());
    std::size_t start = 0;
    // Lines are shaped one by one, because reversing the whole text would put the last line on
    // top. The end test follows the append, so the final line is included even without a line
    // feed.
    while (true) {
        const std::size_t feed = s.Decoded.find(U'\n', start);
        const std::size_t end = feed == std::u32string::npos ? s.Decoded.size() : feed;
        ShapeLine(std::u32string_view(s.Decoded).substr(start, end - start), s.Shaped);
        result += s.Shaped;
        if (feed == std::u32string::npos) break;
        result.push_back(U'\n');
        start = feed + 1;
    }

    // A full cache is emptied in one go rather than entry by entry. This has to happen before the
    // insertion, since the new entry is read right after it.
    if (cache.size() >= CacheLimit) cache.clear();
    auto [it, inserted] = cache.emplace(std::string(raw), Utf8::Encode(result));
    out.assign(it->second);
}

std::string ArabicUiText::Display(std::string_view raw) {
    std::string out;
    Display(raw, out);
    return out;
}

// Accepts either an English key or Arabic text: exact messages first, then the swipe prefix, then
// the Arabic fragments.
bool ArabicUiText::IsInstructionalMessage(std::string_view raw) {
    if (raw.empty()) return false;
    if (std::find(InstructionMessages.begin(), InstructionMessages.end(), raw) != InstructionMessages.end())
        return true;
    if (StartsWithSwipeIgnoringCase(raw)) return true;
    return std::any_of(InstructionFragments.begin(), InstructionFragments.end(),
                       [&](std::string_view f) { return raw.find(f) != std::string_view::npos; });
}

std::shared_ptr<const FontStack> ArabicUiText::Font() {
    auto& font = CachedFont();
    // A null result is not remembered as a failure, so the next call tries to load again.
    if (!font) font = FontAssets::LoadUiStack(FontAssetPath);
    return font;
}

// For callers that cannot go on without a font: a null pointer becomes an exception here.
std::shared_ptr<const FontStack> ArabicUiText::RequireFont() {
    auto font = Font();
    if (!font) throw std::runtime_error(std::string(MissingFontMessage));
    return font;
}

std::size_t ArabicUiText::CacheCount() {
    return Cache().size();
}

// Strings already handed out by Display are copies, so clearing does not affect them.
void ArabicUiText::ClearCache() {
    Cache().clear();
}

} // namespace Dodgeball
