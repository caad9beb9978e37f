// The desktop game's option table, case by case.
#include "DesktopArguments.h"

#include <gtest/gtest.h>

namespace Dodgeball {
namespace {

// The views point at string literals, which live as long as the program, so a case can be copied
// or stored freely.
struct Case {
    std::vector<std::string_view> Arguments;
    CommandLine::Status Result;
    // For an error: the line it must be; for a run: nothing.
    const char* Message = "";
};

// Each message is compared in full, because it is what the player sees: program name, option,
// accepted values and the rejected text in quotes. Rewording the parser means rewording these
// rows.
TEST(DesktopArgumentsTest, BadValuesStopWithOneLineNamingTheOption) {
    using S = CommandLine::Status;
    // A seed of 0 is valid, and so is the largest 64-bit value; one more than that is refused and
    // quoted back unchanged. "0x5" is a size with a width of 0, not a hexadecimal number.
    const Case cases[] = {
        {{}, S::Run},
        {{"--seed", "0"}, S::Run},
        {{"--seed", "18446744073709551615"}, S::Run},
        {{"--seed", "-5"},
         S::Error,
         "dodgeball: --seed wants a whole number from 0 to 18446744073709551615, not \"-5\""},
        {{"--seed", "12abc"},
         S::Error,
         "dodgeball: --seed wants a whole number from 0 to 18446744073709551615, not \"12abc\""},
        {{"--seed", "18446744073709551616"},
         S::Error,
         "dodgeball: --seed wants a whole number from 0 to 18446744073709551615, not \"18446744073709551616\""},
        {{"--size", "720x1280junk"},
         S::Error,
         "dodgeball: --size wants WIDTHxHEIGHT with each side from 1 to 8192, for example 720x1280, not "
         "\"720x1280junk\""},
        {{"--size", "0x5"},
         S::Error,
         "dodgeball: --size wants WIDTHxHEIGHT with each side from 1 to 8192, for example 720x1280, not \"0x5\""},
        {{"--screenshot-state", "paused"},
         S::Error,
         "dodgeball: --screenshot-state wants menu, match, pause, results, tutorial or second-half, not \"paused\""},
        {{"--screenshot"}, S::Error, "dodgeball: --screenshot wants a FILE.png, and no value followed"},
        {{"--fullscreen"}, S::Error, "dodgeball: unknown option \"--fullscreen\" (--help lists the options)"},
        {{"--help"}, S::Help},
    };
    for (const Case& c : cases) {
        // Fresh for every case, so a value accepted in one row cannot hide a failure in the next.
        DesktopArguments args;
        const CommandLine::Outcome outcome = DesktopArguments::Parse(c.Arguments, args);
        EXPECT_EQ(outcome.Result, c.Result) << outcome.Message;
        // Only errors have an exact text to match. The help row checks just its status here; its
        // contents are tested further down.
        if (c.Result == S::Error) {
            EXPECT_EQ(outcome.Message, c.Message);
            EXPECT_EQ(outcome.ExitCode(), 2);
            EXPECT_EQ(outcome.Message.find('\n'), std::string::npos);
        }
    }
}

// Options with values and the bare --capture flag are mixed in one command line, so an option that
// took too many or too few arguments would shift everything after it.
TEST(DesktopArgumentsTest, GoodValuesLandWhereTheyBelong) {
    DesktopArguments args;
    const auto outcome = DesktopArguments::Parse({"--screenshot", "a.png", "--size", "390x844", "--screenshot-state",
                                                  "results", "--seed", "18446744073709551615", "--capture"},
                                                 args);
    // Stops the test at once, since the fields say nothing useful after a failed parse. The
    // parser's own message explains the failure.
    ASSERT_EQ(outcome.Result, CommandLine::Status::Run) << outcome.Message;
    EXPECT_EQ(args.Screenshot, "a.png");
    EXPECT_EQ(args.Width, 390);
    EXPECT_EQ(args.Height, 844);
    EXPECT_EQ(args.State, "results");
    // The largest 64-bit value survives only if it is never passed through a signed integer or a
    // double on the way.
    EXPECT_EQ(args.Seed, std::numeric_limits<std::uint64_t>::max());
    EXPECT_TRUE(args.Capture);

    DesktopArguments plain;
    ASSERT_EQ(DesktopArguments::Parse({}, plain).Result, CommandLine::Status::Run);
    // Without --seed the field stays empty. That differs from a seed of 0, which is a value the
    // player may choose.
    EXPECT_FALSE(plain.Seed.has_value());
    EXPECT_FALSE(plain.Capture);
}

// Uses the short form -h, which has to give the same status as the --help row in the table above.
TEST(DesktopArgumentsTest, HelpListsEveryOption) {
    DesktopArguments args;
    const auto outcome = DesktopArguments::Parse({"-h"}, args);
    ASSERT_EQ(outcome.Result, CommandLine::Status::Help);
    // The names include their value markers. Help writes the size as WxH while the error line
    // spells out WIDTHxHEIGHT, so the two texts have to be kept in step separately.
    for (const char* name :
         {"--screenshot FILE.png", "--size WxH", "--screenshot-state", "--pose-sheet", "--seed N", "--capture"})
        EXPECT_NE(outcome.Message.find(name), std::string::npos) << name;
}

} // namespace
} // namespace Dodgeball
