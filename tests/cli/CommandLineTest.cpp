// The whole-text readers behind every numeric option.
#include "CommandLine.h"

#include <gtest/gtest.h>

#include <limits>

namespace Dodgeball {
namespace {

// The widest range a caller can ask for, so the table below tests the reading of the text and not
// a narrower limit.
constexpr std::uint64_t U64Max = std::numeric_limits<std::uint64_t>::max();

// An empty Expected means the text must be refused, which keeps a refusal distinct from a valid 0.
struct UnsignedCase {
    const char* Text;
    std::optional<std::uint64_t> Expected;
};

// The whole text has to be digits. Signs, spaces, a hexadecimal prefix and trailing characters are
// refused instead of being skipped or cut off, as a C library reader such as strtoull would do.
TEST(CommandLineTest, UnsignedNumbersAreReadWholeAndInRange) {
    const UnsignedCase cases[] = {
        {"0", 0},
        {"42", 42},
        {"18446744073709551615", U64Max},
        {"18446744073709551616", std::nullopt}, // one past the top
        {"-5", std::nullopt},                   // no wrap-around of a negative
        {"+5", std::nullopt},
        {"12abc", std::nullopt},
        {" 12", std::nullopt},
        {"12 ", std::nullopt},
        {"0x10", std::nullopt},
        {"", std::nullopt},
        {"1.5", std::nullopt},
    };
    for (const UnsignedCase& c : cases)
        EXPECT_EQ(CommandLine::ReadUnsigned(c.Text, 0, U64Max), c.Expected) << c.Text;
    // Both limits belong to the range: 3 and 10 lie just outside 4 to 9, while 9 itself is
    // accepted.
    EXPECT_EQ(CommandLine::ReadUnsigned("3", 4, 9), std::nullopt);
    EXPECT_EQ(CommandLine::ReadUnsigned("10", 4, 9), std::nullopt);
    EXPECT_EQ(CommandLine::ReadUnsigned("9", 4, 9), 9u);
}

struct RealCase {
    const char* Text;
    std::optional<double> Expected;
};

// Zero is refused along with negatives. 1e999 is well-formed but too large for a double, and 0x1p3
// is a hexadecimal float that strtod would read as 8; both must be refused as well.
TEST(CommandLineTest, RealsAreFiniteAndAboveZero) {
    const RealCase cases[] = {
        {"1", 1.0},
        {"2.5", 2.5},
        {"1e3", 1000.0},
        {"0", std::nullopt},
        {"-1", std::nullopt},
        {"nan", std::nullopt},
        {"inf", std::nullopt},
        {"-inf", std::nullopt},
        {"1e999", std::nullopt},
        {"3s", std::nullopt},
        {"", std::nullopt},
        {"0x1p3", std::nullopt},
    };
    for (const RealCase& c : cases)
        EXPECT_EQ(CommandLine::ReadPositiveReal(c.Text), c.Expected) << c.Text;
}

struct SizeCase {
    const char* Text;
    std::optional<std::pair<int, int>> Expected;
};

// The separator may be x or X, and each side runs from 1 to the limit. "0x100" is no hexadecimal
// number here: it reads as a width of 0 and a height of 100, and the width is out of range.
TEST(CommandLineTest, SizesAreTwoWholeSidesInRange) {
    const SizeCase cases[] = {
        {"720x1280", std::pair{720, 1280}},
        {"1X1", std::pair{1, 1}},
        {"8192x8192", std::pair{8192, 8192}},
        {"8193x100", std::nullopt},
        {"0x100", std::nullopt},
        {"720x1280junk", std::nullopt},
        {"720x-1280", std::nullopt},
        {"720", std::nullopt},
        {"x1280", std::nullopt},
        {"720x", std::nullopt},
        {"720x1280x3", std::nullopt},
    };
    // The largest side is the caller's choice; 8192 passes and 8193 does not.
    for (const SizeCase& c : cases)
        EXPECT_EQ(CommandLine::ReadSize(c.Text, 8192), c.Expected) << c.Text;
}

// One parser object is used for four parses in a row, so a help request or an error must leave it
// fit for the next call.
TEST(CommandLineTest, HelpListsEveryOptionAndErrorsAreOneLine) {
    bool flag = false;
    int count = 0;
    CommandLine line("tool", "Does one thing.");
    // Options are bound to the caller's variables, which must outlive the parser's use; Parse
    // writes the values there and returns only the outcome.
    line.AddFlag("--loud", "speak up", flag);
    line.AddInteger("--count", "how many", count, 1, 9);
    // Help wins over running even when a valid option stands before it, and it exits with 0 where
    // errors exit with 2.
    const CommandLine::Outcome help = line.Parse({"--loud", "--help"});
    EXPECT_EQ(help.Result, CommandLine::Status::Help);
    EXPECT_EQ(help.ExitCode(), 0);
    // --help was never added above, so the parser supplies it itself. The N after --count marks an
    // option that takes a value.
    for (const char* name : {"--loud", "--count N", "--help"})
        EXPECT_NE(help.Message.find(name), std::string::npos) << name;

    const CommandLine::Outcome missing = line.Parse({"--count"});
    EXPECT_EQ(missing.Result, CommandLine::Status::Error);
    EXPECT_EQ(missing.ExitCode(), 2);
    // The range in the message comes from the limits given to AddInteger, so changing them changes
    // this text. The tool's name leads the line.
    EXPECT_EQ(missing.Message, "tool: --count wants a whole number from 1 to 9, and no value followed");
    const CommandLine::Outcome unknown = line.Parse({"--quiet"});
    EXPECT_EQ(unknown.Message, "tool: unknown option \"--quiet\" (--help lists the options)");
    EXPECT_EQ(unknown.ExitCode(), 2);

    // The flag follows the number's value, which shows that --count consumed exactly one argument.
    const CommandLine::Outcome good = line.Parse({"--count", "7", "--loud"});
    EXPECT_EQ(good.Result, CommandLine::Status::Run);
    EXPECT_EQ(count, 7);
    EXPECT_TRUE(flag);
}

} // namespace
} // namespace Dodgeball
