// The shared command-line parser: option table, whole-text number readers, help and error lines.
#include "CommandLine.h"

#include <charconv>
#include <cmath>
#include <system_error>

namespace Dodgeball {

// ---- Readers -----------------------------------------------------------------------------------------------------

std::optional<std::uint64_t> CommandLine::ReadUnsigned(std::string_view text, std::uint64_t min, std::uint64_t max) {
    // Starts at 0 only to be initialised; from_chars leaves it untouched when the text holds no
    // number, and the check below then returns nothing.
    std::uint64_t value = 0;
    // from_chars takes no sign, no blanks and no base prefix; the whole text must be the number.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, 10);
    // The parse stops at the first character that does not fit, so "12x" leaves end on the x and
    // is refused. 18446744073709551616, one past the largest 64-bit value, gives an out-of-range
    // error rather than wrapping round.
    if (text.empty() || error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    // Both bounds are inclusive.
    if (value < min || value > max) return std::nullopt;
    return value;
}

// Works like ReadUnsigned, except that from_chars takes a leading minus for a signed type: "-5"
// parses and is then judged by the range, while "+5" is refused.
std::optional<int> CommandLine::ReadInteger(std::string_view text, int min, int max) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, 10);
    if (text.empty() || error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    if (value < min || value > max) return std::nullopt;
    return value;
}

// The general format takes both plain and exponent forms, so "2.5" and "1e3" (1000) are read.
std::optional<double> CommandLine::ReadPositiveReal(std::string_view text) {
    double value = 0.0;
    const auto [end, error] =
        std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
    if (text.empty() || error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    // from_chars also accepts the words "inf" and "nan", which parse without an error, so they
    // have to be refused here along with zero and negative numbers.
    if (!std::isfinite(value) || !(value > 0.0)) return std::nullopt;
    return value;
}

// Splits at the first x of either case and leaves the rest to ReadInteger. "720x1280" splits at
// index 3 into 720 and 1280; "720x1280x2" fails because "1280x2" is not wholly a number, and
// "x1280" fails on its empty first side.
std::optional<std::pair<int, int>> CommandLine::ReadSize(std::string_view text, int maxSide) {
    const std::size_t x = text.find_first_of("xX");
    if (x == std::string_view::npos) return std::nullopt;
    const auto w = ReadInteger(text.substr(0, x), 1, maxSide);
    const auto h = ReadInteger(text.substr(x + 1), 1, maxSide);
    if (!w || !h) return std::nullopt;
    return std::pair{*w, *h};
}

// ---- Declaring options -------------------------------------------------------------------------------------------

CommandLine::CommandLine(std::string programName, std::string summaryText)
    : program(std::move(programName)), summary(std::move(summaryText)) {}

// The empty value name is what marks a flag for Parse and Help. The lambda keeps a reference to
// target, here and in the other Add methods, so the variable must outlive every Parse call.
void CommandLine::AddFlag(std::string name, std::string help, bool& target) {
    options.push_back({std::move(name), "", std::move(help), "", [&target](std::string_view) {
                           target = true;
                           return true;
                       }});
}

void CommandLine::AddText(std::string name, std::string valueName, std::string help, std::string& target) {
    // Built before the call below, which moves valueName away.
    std::string wants = "a " + valueName;
    AddValue(std::move(name), std::move(valueName), std::move(help), std::move(wants), [&target](std::string_view t) {
        // Refusing empty text lets a caller whose target starts empty read a non-empty one as "the
        // option was given".
        if (t.empty()) return false;
        target = std::string(t);
        return true;
    });
}

void CommandLine::AddChoice(std::string name, std::string help, std::vector<std::string> choices, std::string& target) {
    // The list goes into error lines and the value name into the help: easy, normal, hard become
    // "easy, normal or hard" and "easy|normal|hard". Both must be finished before choices is moved
    // into the reader.
    std::string list;
    for (std::size_t i = 0; i < choices.size(); ++i)
        list += (i == 0 ? "" : (i + 1 == choices.size() ? " or " : ", ")) + choices[i];
    std::string valueName;
    for (std::size_t i = 0; i < choices.size(); ++i)
        valueName += (i == 0 ? "" : "|") + choices[i];
    AddValue(std::move(name), std::move(valueName), std::move(help), list,
             [&target, choices = std::move(choices)](std::string_view t) {
                 // The match is exact and case-sensitive, so target can only ever receive one of
                 // the declared words.
                 for (const std::string& c : choices)
                     if (t == c) {
                         target = c;
                         return true;
                     }
                 return false;
             });
}

// The range is captured by value and also spelled out in the error text, so the two cannot drift
// apart.
void CommandLine::AddUnsigned(std::string name, std::string help, std::uint64_t& target, std::uint64_t min,
                              std::uint64_t max) {
    AddValue(std::move(name), "N", std::move(help),
             "a whole number from " + std::to_string(min) + " to " + std::to_string(max),
             [&target, min, max](std::string_view t) {
                 const auto v = ReadUnsigned(t, min, max);
                 // A refused value leaves target as it was, so a default set by the caller
                 // survives.
                 if (v) target = *v;
                 return v.has_value();
             });
}

void CommandLine::AddInteger(std::string name, std::string help, int& target, int min, int max) {
    AddValue(std::move(name), "N", std::move(help),
             "a whole number from " + std::to_string(min) + " to " + std::to_string(max),
             [&target, min, max](std::string_view t) {
                 const auto v = ReadInteger(t, min, max);
                 if (v) target = *v;
                 return v.has_value();
             });
}

void CommandLine::AddPositiveReal(std::string name, std::string help, double& target) {
    AddValue(std::move(name), "S", std::move(help), "a finite number above 0", [&target](std::string_view t) {
        const auto v = ReadPositiveReal(t);
        if (v) target = *v;
        return v.has_value();
    });
}

void CommandLine::AddSize(std::string name, std::string help, int& width, int& height, int maxSide) {
    AddValue(std::move(name), "WxH", std::move(help),
             "WIDTHxHEIGHT with each side from 1 to " + std::to_string(maxSide) + ", for example 720x1280",
             [&width, &height, maxSide](std::string_view t) {
                 // Both sides are written together or not at all.
                 const auto v = ReadSize(t, maxSide);
                 if (v) {
                     width = v->first;
                     height = v->second;
                 }
                 return v.has_value();
             });
}

void CommandLine::AddValue(std::string name, std::string valueName, std::string help, std::string wants,
                           std::function<bool(std::string_view)> read) {
    // Declaration order is the order of the help list. The other typed Add methods end here, while
    // AddFlag appends its own entry.
    options.push_back({std::move(name), std::move(valueName), std::move(help), std::move(wants), std::move(read)});
}

// ---- Parsing -----------------------------------------------------------------------------------------------------

const CommandLine::Option* CommandLine::Find(std::string_view name) const {
    // A linear search for the exact name; if a name were declared twice, the first declaration
    // would win. The pointer is into the options vector, so it holds only until another option is
    // added.
    for (const Option& o : options)
        if (o.Name == name) return &o;
    return nullptr;
}

CommandLine::Outcome CommandLine::Fail(const std::string& line) const {
    return {Status::Error, program + ": " + line};
}

// Works from left to right and stops at the first help request or error. Options read before that
// point have already written their targets, so a caller must check the outcome before using them.
CommandLine::Outcome CommandLine::Parse(const std::vector<std::string_view>& arguments) const {
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string_view a = arguments[i];
        if (a == "--help" || a == "-h") return {Status::Help, Help()};
        const Option* o = Find(a);
        if (!o) return Fail("unknown option \"" + std::string(a) + "\" (--help lists the options)");
        if (o->ValueName.empty()) {
            // A flag takes no text and its reader always succeeds, so the result is not looked at
            // and the next argument is treated as an option.
            o->Read({});
            continue;
        }
        // Checked before the index moves, so the read below stays inside the list.
        if (i + 1 >= arguments.size()) return Fail(o->Name + " wants " + o->Wants + ", and no value followed");
        // Stepping the index here keeps the value from being taken for an option on the next pass.
        // The value is not compared with option names, so in "--replay --help" the second word is
        // the file name.
        const std::string_view value = arguments[++i];
        if (!o->Read(value)) return Fail(o->Name + " wants " + o->Wants + ", not \"" + std::string(value) + "\"");
    }
    // A default Outcome means Run with no message; an empty argument list ends here too.
    return {};
}

CommandLine::Outcome CommandLine::Parse(int argc, char** argv) const {
    std::vector<std::string_view> arguments;
    // Starts at 1 to skip the program's name. The views point into argv and copy nothing.
    for (int i = 1; i < argc; ++i)
        arguments.emplace_back(argv[i]);
    return Parse(arguments);
}

std::string CommandLine::Help() const {
    std::string text = "usage: " + program + " [options]\n" + summary + "\n\noptions:\n";
    std::vector<std::string> heads;
    // The first pass finds the widest head so that the second can line up the help texts.
    std::size_t widest = 0;
    for (const Option& o : options) {
        heads.push_back(o.Name + (o.ValueName.empty() ? "" : " " + o.ValueName));
        widest = std::max(widest, heads.back().size());
    }
    // Help is not in the option table because Parse handles it directly, so its head is added by
    // hand as the last one.
    heads.push_back("--help, -h");
    widest = std::max(widest, heads.back().size());
    for (std::size_t i = 0; i < heads.size(); ++i) {
        // There is one more head than there are options, and the last index takes the fixed text.
        // The reference keeps the temporary string alive for the pass.
        const std::string& help = i < options.size() ? options[i].Help : std::string("print this list and exit");
        // The widest head gets two spaces and shorter ones more: with a widest of 20, "--seed N"
        // (8) gets 14.
        text += "  " + heads[i] + std::string(widest - heads[i].size() + 2, ' ') + help + "\n";
    }
    return text;
}

} // namespace Dodgeball
