// dodgeball-sim's option table, case by case.
#include "SimArguments.h"

#include <gtest/gtest.h>

namespace Dodgeball {
namespace {

// The core count is passed in rather than asked of the machine, so the upper limit for --jobs is
// the same wherever the tests run. With 4 cores that limit is 16.
constexpr int Cores = 4;

// One row is one command line. The views refer to string literals and stay valid for the whole
// run.
struct Case {
    std::vector<std::string_view> Arguments;
    // Empty: the arguments are accepted; otherwise the one error line.
    const char* Error;
};

TEST(SimArgumentsTest, EveryNumberIsReadWholeAndRangeChecked) {
    // Rows sit on both sides of each limit: 1 and 1000000 matches pass, 0 does not. 2147483647
    // fits an int, so it is the range check and not an overflow that refuses it. 16 jobs pass and
    // 17 do not.
    const Case cases[] = {
        {{}, ""},
        {{"--matches", "1"}, ""},
        {{"--matches", "1000000"}, ""},
        {{"--jobs", "16"}, ""},
        {{"--max-seconds", "0.5"}, ""},
        {{"--seed", "18446744073709551615"}, ""},
        {{"--matches", "abc"}, "dodgeball-sim: --matches wants a whole number from 1 to 1000000, not \"abc\""},
        {{"--matches", "0"}, "dodgeball-sim: --matches wants a whole number from 1 to 1000000, not \"0\""},
        {{"--matches", "2147483647"},
         "dodgeball-sim: --matches wants a whole number from 1 to 1000000, not \"2147483647\""},
        {{"--jobs", "-3"}, "dodgeball-sim: --jobs wants a whole number from 1 to 16, not \"-3\""},
        {{"--jobs", "17"}, "dodgeball-sim: --jobs wants a whole number from 1 to 16, not \"17\""},
        {{"--seed", "12abc"},
         "dodgeball-sim: --seed wants a whole number from 0 to 18446744073709551615, not \"12abc\""},
        {{"--max-seconds", "nan"}, "dodgeball-sim: --max-seconds wants a finite number above 0, not \"nan\""},
        {{"--max-seconds", "0"}, "dodgeball-sim: --max-seconds wants a finite number above 0, not \"0\""},
        {{"--max-seconds", "inf"}, "dodgeball-sim: --max-seconds wants a finite number above 0, not \"inf\""},
        {{"--difficulty", "insane"}, "dodgeball-sim: --difficulty wants easy, normal or hard, not \"insane\""},
        {{"--blue"}, "dodgeball-sim: --blue wants easy, normal or hard, and no value followed"},
        {{"--length", "long"}, "dodgeball-sim: --length wants regulation or short, not \"long\""},
        {{"--threads", "2"}, "dodgeball-sim: unknown option \"--threads\" (--help lists the options)"},
    };
    for (const Case& c : cases) {
        // A new object for every row, so no row depends on what an earlier one stored.
        SimArguments args;
        const CommandLine::Outcome outcome = SimArguments::Parse(c.Arguments, Cores, args);
        // Wrapped in a string_view because comparing two const char pointers would compare
        // addresses, not text.
        if (std::string_view(c.Error).empty()) {
            EXPECT_EQ(outcome.Result, CommandLine::Status::Run) << outcome.Message;
        } else {
            EXPECT_EQ(outcome.Result, CommandLine::Status::Error);
            EXPECT_EQ(outcome.Message, c.Error);
            // Every refused command line exits with 2, whether the value was bad, missing or the
            // option unknown.
            EXPECT_EQ(outcome.ExitCode(), 2);
        }
    }
}

// Every value differs from its neighbours, so two options writing to each other's field would be
// noticed.
TEST(SimArgumentsTest, GoodValuesLandWhereTheyBelong) {
    SimArguments args;
    const auto outcome =
        SimArguments::Parse({"--matches", "40", "--seed", "7", "--difficulty", "easy", "--blue", "hard", "--alternate",
                             "--jobs", "3", "--max-seconds", "120.5", "--length", "short"},
                            Cores, args);
    // Stops here if the line was refused, because the fields would then not reflect it.
    ASSERT_EQ(outcome.Result, CommandLine::Status::Run) << outcome.Message;
    EXPECT_EQ(args.Matches, 40);
    EXPECT_EQ(args.Seed, 7u);
    EXPECT_EQ(args.Difficulty, GameDifficulty::Easy);
    EXPECT_EQ(args.Blue, GameDifficulty::Hard);
    // --blue was given and --coral was not. The field for the other side must stay empty instead
    // of copying Blue or the general difficulty.
    EXPECT_FALSE(args.Coral.has_value());
    EXPECT_TRUE(args.Alternate);
    EXPECT_EQ(args.Jobs, 3);
    EXPECT_DOUBLE_EQ(args.MaxSeconds, 120.5);
    EXPECT_EQ(args.Length, MatchLength::Short);
    // A default-constructed object has the regulation length, which proves that the Short above
    // came from the command line.
    EXPECT_EQ(SimArguments{}.Length, MatchLength::Regulation);
}

// The limits seen here fit four jobs per core, with at least one core counted: 16 for 4 cores, 4
// for one core and still 4 when the count is 0.
TEST(SimArgumentsTest, JobsAreBoundedByTheCoreCountAndHelpListsEverything) {
    SimArguments args;
    // Only the status matters in these calls, so they can share one object.
    EXPECT_EQ(SimArguments::Parse({"--jobs", "4"}, 1, args).Result, CommandLine::Status::Run);
    EXPECT_EQ(SimArguments::Parse({"--jobs", "5"}, 1, args).Result, CommandLine::Status::Error);
    // A machine that reports no cores still allows a few threads.
    EXPECT_EQ(SimArguments::Parse({"--jobs", "4"}, 0, args).Result, CommandLine::Status::Run);
    const auto help = SimArguments::Parse({"--help"}, Cores, args);
    ASSERT_EQ(help.Result, CommandLine::Status::Help);
    // The names carry their value markers, such as N or S, so a lost marker fails as surely as a
    // missing option. A new option needs a new entry here; the loop cannot find one that was left
    // out.
    for (const char* name : {"--matches N", "--seed N", "--difficulty", "--blue", "--coral", "--alternate", "--length",
                             "--jobs N", "--max-seconds S", "--help"})
        EXPECT_NE(help.Message.find(name), std::string::npos) << name;
}

} // namespace
} // namespace Dodgeball
