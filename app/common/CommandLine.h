#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Dodgeball {

// The command-line parser both tools share. Options are declared with the place their value goes; every number
// is read whole (no sign where none is allowed, no trailing text) and checked against its range, so a typo is an
// error rather than a silently different run. A bad or missing value gives one line naming the option and what
// it wants; --help lists every option.
class CommandLine {
public:
    enum class Status { Run, Help, Error };
    struct Outcome {
        Status Result = Status::Run;
        // The error line (Error) or the help text (Help).
        std::string Message;
        // What the process should exit with when it stops here: 0 after help, 2 after an error.
        int ExitCode() const { return Result == Status::Error ? 2 : 0; }
    };

    CommandLine(std::string program, std::string summary);

    void AddFlag(std::string name, std::string help, bool& target);
    void AddText(std::string name, std::string valueName, std::string help, std::string& target);
    // One of a fixed list of words; the help and the error list them.
    void AddChoice(std::string name, std::string help, std::vector<std::string> choices, std::string& target);
    void AddUnsigned(std::string name, std::string help, std::uint64_t& target, std::uint64_t min, std::uint64_t max);
    void AddInteger(std::string name, std::string help, int& target, int min, int max);
    // A finite number above zero.
    void AddPositiveReal(std::string name, std::string help, double& target);
    // WIDTHxHEIGHT, each side from 1 to maxSide.
    void AddSize(std::string name, std::string help, int& width, int& height, int maxSide);
    // Any other value: the reader gives false for text it refuses; wants says what it accepts.
    void AddValue(std::string name, std::string valueName, std::string help, std::string wants,
                  std::function<bool(std::string_view)> read);

    // The arguments after the program's name.
    Outcome Parse(const std::vector<std::string_view>& arguments) const;
    Outcome Parse(int argc, char** argv) const;
    std::string Help() const;

    // ---- Whole-text readers, public for tests ----------------------------------------------------------------
    static std::optional<std::uint64_t> ReadUnsigned(std::string_view text, std::uint64_t min, std::uint64_t max);
    static std::optional<int> ReadInteger(std::string_view text, int min, int max);
    static std::optional<double> ReadPositiveReal(std::string_view text);
    static std::optional<std::pair<int, int>> ReadSize(std::string_view text, int maxSide);

private:
    struct Option {
        std::string Name;
        std::string ValueName; // empty for a flag
        std::string Help;
        std::string Wants;
        std::function<bool(std::string_view)> Read;
    };
    const Option* Find(std::string_view name) const;
    Outcome Fail(const std::string& line) const;

    std::string program;
    std::string summary;
    std::vector<Option> options;
};

} // namespace Dodgeball
