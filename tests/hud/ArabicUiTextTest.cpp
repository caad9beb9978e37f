#include "hud/ArabicUiText.h"
#include "platform/text/FontStack.h"
#include "platform/text/Utf8.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <unistd.h>

namespace Dodgeball {
namespace {

// Decodes to whole code points, so that Hex prints one number per character rather than per UTF-8
// byte.
std::u32string Units(std::string_view utf8) {
    return Utf8::Decode(utf8);
}

// Prints code points as spaced hex of at least four digits. Failures then show exact forms, where
// raw Arabic would be reordered by the terminal or editor showing it.
std::string Hex(std::u32string_view text) {
    std::string out;
    char buffer[16];
    for (char32_t c : text) {
        // The longest piece is a space, eight hex digits and the terminator, ten bytes in all, so
        // sixteen are enough.
        std::snprintf(buffer, sizeof buffer, "%s%04X", out.empty() ? "" : " ", static_cast<unsigned>(c));
        out += buffer;
    }
    return out;
}

// Shapes one line without translation or cache, so a test can feed it any sequence of code points.
std::u32string Shape(std::u32string_view line) {
    std::u32string out;
    ArabicUiText::ShapeLine(line, out);
    return out;
}

class ArabicUiTextTest : public ::testing::Test {
protected:
    // Cleared before as well as after, because several tests check the exact number of cached
    // texts.
    void SetUp() override { ArabicUiText::ClearCache(); }
    void TearDown() override { ArabicUiText::ClearCache(); }
};

// ---- Worked examples ---------------------------------------------------------------------------------------

TEST_F(ArabicUiTextTest, BlueIsReversedWithTheLamAlefHamzaLigature) {
    // The logical order is alef, lam, alef with hamza, zain, reh, qaf. Lam and the second alef
    // merge into FEF7; none of the letters before the others joins forward, so all stay isolated.
    // Reversed, the qaf FED5 comes first and the alef FE8D last.
    EXPECT_EQ(Hex(Units(ArabicUiText::Display("BLUE"))), "FED5 FEAD FEAF FEF7 FE8D");
}

TEST_F(ArabicUiTextTest, LamAlefBecomesOneCodeUnit) {
    EXPECT_EQ(Hex(Shape(U"\u0644\u0627")), "FEFB");
}

TEST_F(ArabicUiTextTest, TimeKeepsItsOrderAtTheLeftEnd) {
    // The time closes the Arabic sentence, so it stands at the far left, but its own characters
    // still run 1, colon, 0, 0. The key has two spaces on each side of the dot while the
    // translation has one.
    EXPECT_EQ(Hex(Units(ArabicUiText::Display("TEAM TIMEOUT  ·  1:00"))),
              "0031 003A 0030 0030 0020 00B7 0020 FECA FEC4 FED8 FE98 FEB4 FEE3 0020 FE96 FED7 FEED");
}

TEST_F(ArabicUiTextTest, EnglishTextThatIsNoKeyIsUnchangedAndNotCached) {
    // Text without a key and without Arabic comes back as it went in. Reversing it would spoil
    // scores and clock times.
    EXPECT_EQ(ArabicUiText::Display("GOAL 3:2 (SCORE)"), "GOAL 3:2 (SCORE)");
    EXPECT_EQ(ArabicUiText::Display("03:00"), "03:00");
    EXPECT_EQ(ArabicUiText::CacheCount(), 0u);
    EXPECT_EQ(ArabicUiText::Display(""), "");
    EXPECT_EQ(ArabicUiText::Translate(""), "");
}

TEST_F(ArabicUiTextTest, TwoLineTextKeepsLineOrderAndReversesEachLine) {
    const std::string raw = "Take a breather.\nPlay resumes from your baseline.";
    const std::string shown = ArabicUiText::Display(raw);
    // Lines are shaped separately and keep their order. If the whole text were reversed at once,
    // the second line would appear above the first.
    const auto feed = shown.find('\n');
    ASSERT_NE(feed, std::string::npos);
    EXPECT_EQ(shown.substr(0, feed), ArabicUiText::ShapeLine("خذ استراحة قصيرة"));
    EXPECT_EQ(shown.substr(feed + 1), ArabicUiText::ShapeLine("استأنف من خط النهاية"));
    // Empty lines survive.
    EXPECT_EQ(ArabicUiText::Display("ب\n\nت"), "\uFE8F\n\n\uFE95");
}

TEST_F(ArabicUiTextTest, MarkAtTheStartOfALineIsDropped) {
    // A mark belongs to the letter before it. At the start of a line there is none, so the fatha
    // goes and only the isolated beh FE8F remains.
    EXPECT_EQ(Hex(Shape(U"\u064E\u0628")), "FE8F");
    // The line feed starts a new line for this rule too, so the second mark is not attached to the
    // beh above it.
    EXPECT_EQ(Hex(Units(ArabicUiText::Display("\u0651ب\n\u064Bت"))), "FE8F 000A FE95");
}

TEST_F(ArabicUiTextTest, SwipeInAnyCaseIsAnInstructionAndPausedIsNot) {
    // The Latin word counts in any case but only at the very start, as the leading space below
    // shows. The Arabic phrase is also recognised after another word, while PLAY has to match in
    // case.
    EXPECT_TRUE(ArabicUiText::IsInstructionalMessage("SWIPE UP TO THROW"));
    EXPECT_TRUE(ArabicUiText::IsInstructionalMessage("swipe anywhere"));
    EXPECT_TRUE(ArabicUiText::IsInstructionalMessage("SwIpE"));
    EXPECT_TRUE(ArabicUiText::IsInstructionalMessage("PLAY"));
    EXPECT_TRUE(ArabicUiText::IsInstructionalMessage("TIEBREAK — RUSH!"));
    EXPECT_TRUE(ArabicUiText::IsInstructionalMessage("رجاءً اسحب الكرة"));
    EXPECT_TRUE(ArabicUiText::IsInstructionalMessage("ارفع إصبعك الآن"));
    EXPECT_FALSE(ArabicUiText::IsInstructionalMessage("PAUSED"));
    EXPECT_FALSE(ArabicUiText::IsInstructionalMessage("play"));
    EXPECT_FALSE(ArabicUiText::IsInstructionalMessage("SWIP"));
    EXPECT_FALSE(ArabicUiText::IsInstructionalMessage(" SWIPE"));
    EXPECT_FALSE(ArabicUiText::IsInstructionalMessage(""));
}

// ---- Shaping -----------------------------------------------------------------------------------------------

struct ShapeCase {
    const char* Name;
    // Code points in typing order, so the first one is read first, at the right end of the line.
    std::u32string Logical;
    std::string Visual; // code units in hex, left to right
};

TEST_F(ArabicUiTextTest, ShapingTable) {
    // The visual column is the logical text with its clusters reversed, a cluster being a letter
    // and its marks. For three behs the forms are initial FE91, medial FE92 and final FE90,
    // written as FE90 FE92 FE91. In "lam fatha alef" the alef moves to the front, but 064E stays
    // behind its lam. A run such as 12.5%3 moves as one block and is not reversed inside.
    const std::vector<ShapeCase> cases = {
        // Ligatures for each alef, with the lam joined to the letter before it or not.
        {"lam alef madda", U"\u0644\u0622", "FEF5"},
        {"lam alef hamza above", U"\u0644\u0623", "FEF7"},
        {"lam alef hamza below", U"\u0644\u0625", "FEF9"},
        {"beh then lam alef takes the final ligature", U"\u0628\u0644\u0627", "FEFC FE91"},
        {"lam alef then beh: the ligature does not join forward", U"\u0644\u0627\u0628", "FE8F FEFB"},
        // A mark between lam and alef keeps them two letters, joined, and the mark stays on the lam.
        {"lam fatha alef", U"\u0644\u064E\u0627", "FE8E FEDF 064E"},
        {"beh lam shadda alef", U"\u0628\u0644\u0651\u0627", "FE8E FEE0 0651 FE91"},
        // A mark after the alef does not break the ligature.
        {"lam alef fathatan", U"\u0644\u0627\u064B", "FEFB 064B"},
        // Marks are transparent for joining and stay after their letter.
        {"beh shadda teh", U"\u0628\u0651\u062A", "FE96 FE91 0651"},
        {"beh two marks teh", U"\u0628\u064E\u0651\u062A", "FE96 FE91 064E 0651"},
        {"superscript alef is a mark", U"\u0647\u0670\u0630\u0627", "FE8D FEAC FEEB 0670"},
        // Joining forms.
        {"medial", U"\u0628\u0628\u0628", "FE90 FE92 FE91"},
        {"right-joining letter breaks the word", U"\u0628\u062F\u0628", "FE8F FEAA FE91"},
        {"hamza joins nothing", U"\u0628\u0621\u0628", "FE8F FE80 FE8F"},
        {"non-letter neighbour counts as none", U"\u0628\u0640\u0628", "FE8F 0640 FE8F"},
        {"persian letter is not shaped", U"\u0628\u067E\u0628", "FE8F 067E FE8F"},
        {"isolated alef", U"\u0627", "FE8D"},
        // Numbers and Latin runs keep their order inside Arabic lines.
        {"number after word", U"\u062C\u0648\u0644\u0629 12", "0031 0032 0020 FE94 FEDF FEEE FE9F"},
        {"arabic-indic digits", U"\u0628 \u0661\u0662\u0663", "0661 0662 0663 0020 FE8F"},
        {"decimal and percent inside a number", U"\u0628 12.5%3", "0031 0032 002E 0035 0025 0033 0020 FE8F"},
        {"time", U"\u0628 10:30", "0031 0030 003A 0033 0030 0020 FE8F"},
        {"latin words with a space", U"\u0628 AB cd \u062A", "FE95 0020 0041 0042 0020 0063 0064 0020 FE8F"},
        {"digits and latin form one run", U"\u0628 12 AB", "0031 0032 0020 0041 0042 0020 FE8F"},
        {"trailing separator stays outside the run", U"\u0628 50%", "0025 0035 0030 0020 FE8F"},
        {"leading separator stays outside the run", U"\u0628 +5", "0035 002B 0020 FE8F"},
        {"two separators between cores", U"\u0628 1 / 2", "0031 0020 002F 0020 0032 0020 FE8F"},
        {"middle dot is not a separator", U"1\u00B72", "0032 00B7 0031"},
        {"arabic decimal separator", U"\u0628 1\u066B5", "0031 066B 0035 0020 FE8F"},
        {"plain latin is still reversed by word order only", U"AB", "0041 0042"},
        {"empty", U"", ""},
    };
    for (const ShapeCase& c : cases)
        EXPECT_EQ(Hex(Shape(c.Logical)), c.Visual) << c.Name;
}

TEST_F(ArabicUiTextTest, CharacterClasses) {
    // The marks are 064B to 065F plus 0670. The neighbours tested as false are a letter, 064A, and
    // the first Arabic-Indic digit, 0660.
    EXPECT_TRUE(ArabicUiText::IsMark(0x064B));
    EXPECT_TRUE(ArabicUiText::IsMark(0x065F));
    EXPECT_TRUE(ArabicUiText::IsMark(0x0670));
    EXPECT_FALSE(ArabicUiText::IsMark(0x064A));
    EXPECT_FALSE(ArabicUiText::IsMark(0x0660));
    // The space is a separator too, which is what lets "AB cd" stay one left-to-right run.
    for (char32_t c : {U' ', U'%', U'+', U'.', U'/', U':', char32_t{0x066B}})
        EXPECT_TRUE(ArabicUiText::IsLtrSeparator(c)) << static_cast<unsigned>(c);
    for (char32_t c : {U',', U'-', char32_t{0x00B7}, char32_t{0x066C}, U'A'})
        EXPECT_FALSE(ArabicUiText::IsLtrSeparator(c)) << static_cast<unsigned>(c);
    // Core characters start and end a run; a separator joins it only between two of them.
    EXPECT_TRUE(ArabicUiText::IsLtrCore(U'Z'));
    EXPECT_FALSE(ArabicUiText::IsLtrCore(U'@'));
    EXPECT_FALSE(ArabicUiText::IsLtrCore(0x00C9)); // accented Latin is outside the core
}

// The decimal digits are exactly the Unicode database's category Nd.
TEST_F(ArabicUiTextTest, DecimalDigitsMatchTheUnicodeDatabase) {
    std::ifstream data("/usr/share/unicode/UnicodeData.txt");
    ASSERT_TRUE(data) << "UnicodeData.txt is missing: install unicode-data (scripts/install-deps)";
    // One flag for each possible code point, so the loop below can also catch characters wrongly
    // accepted as digits.
    std::vector<bool> digit(0x110000, false);
    std::string line;
    while (std::getline(data, line)) {
        // The fields are code, name and category, so the two letters after the second semicolon
        // are the category. For 0660 that is "Nd".
        const auto a = line.find(';');
        const auto b = line.find(';', a + 1);
        const auto cat = line.substr(b + 1, 2);
        if (cat == "Nd") digit[std::stoul(line.substr(0, a), nullptr, 16)] = true;
    }
    for (char32_t c = 0; c < 0x110000; ++c) {
        const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
        // An ASSERT rather than an EXPECT, so a wrong range stops at its first code point instead
        // of reporting more than a million comparisons.
        ASSERT_EQ(ArabicUiText::IsLtrCore(c), digit[c] || letter) << std::hex << static_cast<unsigned>(c);
    }
}

// Every form in the table is the presentation form the Unicode database decomposes to its letter, and a letter
// has an initial form exactly when it is dual-joining.
TEST_F(ArabicUiTextTest, FormsMatchTheUnicodeDatabase) {
    std::ifstream data("/usr/share/unicode/UnicodeData.txt");
    ASSERT_TRUE(data);
    std::map<unsigned, std::string> decomposition;
    std::string line;
    while (std::getline(data, line)) {
        std::vector<std::string> f;
        std::stringstream ss(line);
        std::string field;
        while (std::getline(ss, field, ';'))
            f.push_back(field);
        const unsigned cp = std::stoul(f[0], nullptr, 16);
        // Field 5 is the decomposition, for example "<initial> 0628" for FE91. Only the block
        // holding the Arabic presentation forms is kept.
        if (cp >= 0xFE70 && cp <= 0xFEFF) decomposition[cp] = f[5];
    }
    std::ifstream shaping("/usr/share/unicode/ArabicShaping.txt");
    ASSERT_TRUE(shaping);
    std::map<unsigned, char> joining;
    while (std::getline(shaping, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::vector<std::string> f;
        std::stringstream ss(line);
        std::string field;
        while (std::getline(ss, field, ';'))
            f.push_back(field);
        // The third field is the joining type and follows a space, as in " D", so the letter is at
        // index 1.
        joining[std::stoul(f[0], nullptr, 16)] = f[2].at(1);
    }

    ASSERT_EQ(ArabicUiText::FormsByLetter().size(), 40u);
    for (const auto& entry : ArabicUiText::FormsByLetter()) {
        const unsigned letter = entry.Letter;
        char expectedBase[32];
        // From FEF5 upwards an entry is a lam-alef ligature, filed under its own isolated form
        // because no single letter stands for it.
        if (letter >= 0xFEF5) {
            // A ligature's forms decompose to lam and its alef.
            const unsigned alef = letter == 0xFEF5   ? 0x0622
                                  : letter == 0xFEF7 ? 0x0623
                                  : letter == 0xFEF9 ? 0x0625
                                                     : 0x0627;
            // The database lists both parts, so the final form of plain lam-alef, FEFC, must read
            // "<final> 0644 0627".
            std::snprintf(expectedBase, sizeof expectedBase, "0644 %04X", alef);
        } else {
            std::snprintf(expectedBase, sizeof expectedBase, "%04X", letter);
        }
        // Zero means that the letter has no such form and is skipped. A form outside the loaded
        // block finds an empty decomposition and fails.
        const auto check = [&](char16_t form, const char* tag) {
            if (form == 0) return;
            EXPECT_EQ(decomposition[form], std::string(tag) + " " + expectedBase) << std::hex << letter;
        };
        check(entry.Shapes.Isolated, "<isolated>");
        check(entry.Shapes.Final, "<final>");
        check(entry.Shapes.Initial, "<initial>");
        check(entry.Shapes.Medial, "<medial>");
        EXPECT_NE(entry.Shapes.Isolated, 0) << std::hex << letter;
        // A letter that can join forward needs both forms: initial when nothing joins it from
        // before, medial when something does. One without the other would leave a hole in the
        // middle of a word.
        EXPECT_EQ(entry.Shapes.Initial != 0, entry.Shapes.Medial != 0) << std::hex << letter;
        if (letter < 0xFEF5) {
            const char type = joining[letter];
            // Deliberate difference: alef maksura is dual-joining in Unicode, but its initial and medial forms
            // live outside Presentation Forms-B, so it only ever joins on the right here.
            const bool dual = type == 'D' && letter != 0x0649;
            EXPECT_EQ(entry.Shapes.JoinsNext(), dual) << std::hex << letter;
            // Types D and R accept a join from the letter before. Hamza has neither type, so both
            // questions must answer no.
            EXPECT_EQ(entry.Shapes.JoinsPrevious(), type == 'D' || type == 'R') << std::hex << letter;
        }
    }
    // Tatweel has no entry, which is why the shaping table shows it breaking the joins around it.
    // FEF6 is the final form of a ligature and not a key of its own.
    EXPECT_EQ(ArabicUiText::FindForms(0x0640), nullptr);
    EXPECT_EQ(ArabicUiText::FindForms(0xFEF6), nullptr);
    ASSERT_NE(ArabicUiText::FindForms(0x0644), nullptr);
    EXPECT_EQ(ArabicUiText::FindForms(0x0644)->Medial, 0xFEE0);
}

// ---- Translation -------------------------------------------------------------------------------------------

TEST_F(ArabicUiTextTest, TranslationTable) {
    const auto table = ArabicUiText::Translations();
    ASSERT_EQ(table.size(), 88u);
    EXPECT_TRUE(std::is_sorted(table.begin(), table.end(), [](const auto& a, const auto& b) { return a.Key < b.Key; }));
    for (const auto& t : table)
        EXPECT_EQ(ArabicUiText::Translate(t.Key), t.Arabic) << t.Key;
    EXPECT_EQ(ArabicUiText::Translate("BLUE"), "الأزرق");
    EXPECT_EQ(ArabicUiText::Translate("FINAL SCORE  ·  BLUE / CORAL"), "النتيجة النهائية · الأزرق / المرجاني");
    EXPECT_EQ(ArabicUiText::Translate("Switch ends.\nThe second half begins with a fresh set."),
              "بدّل جهة الملعب\nيبدأ الشوط الثاني بجولة جديدة");
    EXPECT_EQ(ArabicUiText::Translate("WASH — SAME SET CONTINUES"), "إقصاء متزامن · تستمر الجولة");
    const std::pair<const char*, const char*> shared[] = {{"SWIPE UP TO THROW", "TAP AN OPPONENT TO AIM"},
                                                          {"TIEBREAK", "TIEBREAK SET"},
                                                          {"RESUME", "RESUME PLAY"},
                                                          {"CAUGHT THROW — OUT", "OUT — THROW CAUGHT"}};
    for (const auto& [a, b] : shared)
        EXPECT_EQ(ArabicUiText::Translate(a), ArabicUiText::Translate(b)) << a;
    // Exact and case-sensitive.
    EXPECT_EQ(ArabicUiText::Translate("blue"), "blue");
    EXPECT_EQ(ArabicUiText::Translate("BLUE "), "BLUE ");
    EXPECT_EQ(ArabicUiText::Translate("TEAM TIMEOUT · 1:00"), "TEAM TIMEOUT · 1:00");
    // Already Arabic text passes through and is then shaped.
    EXPECT_EQ(ArabicUiText::Display("الأزرق"), ArabicUiText::Display("BLUE"));
}

// ---- Cache -------------------------------------------------------------------------------------------------

TEST_F(ArabicUiTextTest, CacheIsEmptiedWhenThe513thTextArrives) {
    // Each number makes a new text, and the Arabic letter makes sure it is cached, as plain
    // English without a key is not.
    for (int i = 0; i < 512; ++i)
        ArabicUiText::Display("ب " + std::to_string(i));
    EXPECT_EQ(ArabicUiText::CacheCount(), 512u);
    ArabicUiText::Display("ب 0"); // a hit adds nothing
    // The cache is full and this text is new, so all 512 entries are dropped and only this one is
    // left.
    ArabicUiText::Display("BLUE WINS");
    EXPECT_EQ(ArabicUiText::CacheCount(), 1u);
    // This text went with the others, so it is built again to the same result and becomes the
    // second entry.
    EXPECT_EQ(Hex(Units(ArabicUiText::Display("ب 7"))), "0037 0020 FE8F");
    EXPECT_EQ(ArabicUiText::CacheCount(), 2u);
}

TEST_F(ArabicUiTextTest, CachedResultIsServedThroughAReusedBuffer) {
    // The overload with an output argument must replace what the buffer held, both on a first call
    // and on a cached one. The empty text clears it and leaves no entry, so the count ends at 1.
    std::string out = "stale";
    ArabicUiText::Display("BLUE", out);
    const std::string first = out;
    ArabicUiText::Display("", out);
    EXPECT_EQ(out, "");
    ArabicUiText::Display("BLUE", out);
    EXPECT_EQ(out, first);
    EXPECT_EQ(ArabicUiText::CacheCount(), 1u);
}

// ---- Independent oracle ------------------------------------------------------------------------------------

// Runs the system's bidi tool over the lines, one per line, and returns its visual lines.
std::vector<std::u32string> Fribidi(const std::vector<std::u32string>& lines) {
    // Returns nothing if the tool cannot be started or exits with an error, which the caller
    // notices by the number of lines.
    const auto dir = std::filesystem::temp_directory_path();
    // The process id keeps test programs running side by side from overwriting each other's input.
    const std::string input = (dir / ("dodgeball-bidi-" + std::to_string(::getpid()) + ".txt")).string();
    {
        // The inner block closes the file before the command starts; otherwise the last lines
        // could still sit in the stream's buffer.
        std::ofstream file(input, std::ios::binary);
        for (const auto& line : lines)
            file << Utf8::Encode(line) << '\n';
    }
    // UTF-8 in and out; no padding or line breaking; marks after their base as our clusters keep them.
    const std::string command = "fribidi --charset UTF-8 --nopad --nobreak --reordernsm '" + input + "'";
    std::vector<std::u32string> result;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        std::string text;
        char buffer[4096];
        std::size_t n;
        // Output is read to its end before the pipe is closed, in pieces, because one read may
        // return only part of it.
        while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
            text.append(buffer, n);
        const int status = ::pclose(pipe);
        if (status == 0) {
            std::stringstream ss(text);
            std::string line;
            while (std::getline(ss, line)) {
                std::u32string visual = Utf8::Decode(line);
                // The tool leaves a zero-width no-break space where a lam-alef ligature consumed the alef.
                std::erase(visual, char32_t{0xFEFF});
                // Deliberate difference: the tool leaves hamza, which never joins, at its nominal code point;
                // our table gives it its isolated presentation form.
                std::replace(visual.begin(), visual.end(), char32_t{0x0621}, char32_t{0xFE80});
                result.push_back(std::move(visual));
            }
        }
    }
    std::filesystem::remove(input);
    return result;
}

TEST_F(ArabicUiTextTest, EveryTranslationMatchesTheBidiOracle) {
    std::vector<std::u32string> lines;
    // Runs parallel to lines up to agreeingEnd, so a failure can name the key a line came from.
    std::vector<std::string> names;
    for (const auto& t : ArabicUiText::Translations()) {
        const std::u32string text = Utf8::Decode(t.Arabic);
        std::size_t start = 0;
        // The tool reads one line at a time, so translations are split at their line feeds. A text
        // with one feed gives two entries under the same key, and empty lines are kept.
        while (true) {
            const auto feed = text.find(U'\n', start);
            lines.push_back(text.substr(start, feed == std::u32string::npos ? std::u32string::npos : feed - start));
            names.push_back(std::string(t.Key));
            if (feed == std::u32string::npos) break;
            start = feed + 1;
        }
    }
    // Mixed lines beyond the table that must agree with the bidi algorithm too.
    const std::vector<std::u32string> agreeing = {
        U"\u0628 50%",
        U"\u0628 +5",
        U"\u0628 10:30",
        U"\u0628 12.5",
        U"\u0628 AB cd \u062A",
        U"\u0628 \u0661\u0662\u0663",
        U"\u0628\u0651\u062A \u0644\u0627",
        U"\u0644\u064E\u0627", // a mark between lam and alef: no ligature there either
    };
    // Mixed lines where our rule knowingly differs from the bidi algorithm.
    struct Difference {
        std::u32string Logical;
        const char* Why;
    };
    const std::vector<Difference> differences = {
        // Digits and Latin letters separated by a space become one left-to-right run here; the bidi algorithm
        // keeps them as two runs laid right to left ("AB 12 ...").
        {U"\u0628 12 AB", "digits and Latin share one run"},
        // Separators with spaces around them join a number run here ("1 / 2" stays in order); the bidi
        // algorithm only binds a lone separator between two digits, so it shows "2 / 1".
        {U"\u0628 1 / 2 \u062A", "spaced separator between numbers"},
    };
    for (const auto& line : agreeing) {
        lines.push_back(line);
        names.push_back("extra line");
    }
    // Everything before this index must equal the tool's output, everything from here on must
    // differ.
    const std::size_t agreeingEnd = lines.size();
    for (const auto& d : differences)
        lines.push_back(d.Logical);

    const auto oracle = Fribidi(lines);
    // Lines are compared by position, so a missing or extra one would pair the wrong texts from
    // there on.
    ASSERT_EQ(oracle.size(), lines.size())
        << "the fribidi command failed; install libfribidi-bin (scripts/install-deps)";
    for (std::size_t i = 0; i < agreeingEnd; ++i)
        EXPECT_EQ(Hex(Shape(lines[i])), Hex(oracle[i])) << names[i] << " line: " << Utf8::Encode(lines[i]);
    // Pins the deliberate differences: if a change to the run rule makes one of these agree with
    // the tool, the test fails and the rule has to be looked at again.
    for (std::size_t i = agreeingEnd; i < lines.size(); ++i)
        EXPECT_NE(Hex(Shape(lines[i])), Hex(oracle[i])) << differences[i - agreeingEnd].Why;
}

// ---- Font ----------------------------------------------------------------------------------------------------

TEST_F(ArabicUiTextTest, FontCoversEveryDisplayedCodePointAndIsKept) {
    const auto font = ArabicUiText::Font();
    ASSERT_NE(font, nullptr) << "the build copies the fonts into assets/Fonts";
    // Repeated calls must hand back the same font object, and RequireFont must give that one as
    // well.
    EXPECT_EQ(font, ArabicUiText::Font());
    EXPECT_EQ(font, ArabicUiText::RequireFont());
    // Goes through the displayed text, not the stored Arabic, because the font has to contain the
    // presentation forms and ligatures that shaping puts in.
    for (const auto& t : ArabicUiText::Translations())
        for (char32_t c : Utf8::Decode(ArabicUiText::Display(t.Key))) {
            // A line feed breaks the line and needs no glyph.
            if (c != U'\n') {
                EXPECT_FALSE(font->Resolve(c, false).Missing) << t.Key << " U+" << std::hex << static_cast<unsigned>(c);
            }
        }
}

// The shipped fonts are cut to the characters the game draws; composed texts can put any letter in any form, so
// every form the shaper can emit (and the lam-alef ligatures) must still have a glyph.
TEST_F(ArabicUiTextTest, FontHasEveryFormTheShaperCanEmit) {
    const auto font = ArabicUiText::Font();
    ASSERT_NE(font, nullptr) << "the build subsets the fonts into assets/Fonts";
    std::vector<char32_t> forms;
    for (const auto& letter : ArabicUiText::FormsByLetter())
        for (char16_t form : {letter.Shapes.Isolated, letter.Shapes.Final, letter.Shapes.Initial, letter.Shapes.Medial})
            if (form) forms.push_back(form);
    for (char32_t ligature = 0xFEF5; ligature <= 0xFEFC; ++ligature)
        forms.push_back(ligature);
    for (const char32_t c : U"0123456789٠١٢٣٤٥٦٧٨٩·:/—-")
        if (c) forms.push_back(c);
    for (const char32_t c : forms)
        EXPECT_FALSE(font->Resolve(c, false).Missing) << "U+" << std::hex << static_cast<unsigned>(c);
}

} // namespace
} // namespace Dodgeball
