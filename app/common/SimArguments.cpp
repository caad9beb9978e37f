// dodgeball-sim's options.
#include "SimArguments.h"

#include <algorithm>
#include <limits>
#include <string>

namespace Dodgeball {

namespace {

// The options that feed this accept only easy, normal and hard, so the last line is reached by
// "normal" alone.
GameDifficulty Level(const std::string& name) {
    if (name == "easy") return GameDifficulty::Easy;
    if (name == "hard") return GameDifficulty::Hard;
    return GameDifficulty::Normal;
}

} // namespace

CommandLine::Outcome SimArguments::Parse(const std::vector<std::string_view>& arguments, int cores,
                                         SimArguments& args) {
    const std::vector<std::string> levels{"easy", "normal", "hard"};
    // Choices arrive as words and are turned into enums after the parse. AddChoice stores only its
    // own non-empty words, so an empty string here means the option was not given.
    std::string difficulty, blue, coral, length;
    CommandLine line("dodgeball-sim",
                     "Runs whole matches headless with the computer on both sides: one JSON line per match, then a\n"
                     "summary. The exit status is 1 when a match did not finish within --max-seconds.");
    // The bounds are inclusive: 1 to 1,000,000 matches, so a run of none is refused.
    line.AddInteger("--matches", "how many matches to run (default 10)", args.Matches, 1, MaxMatches);
    line.AddUnsigned("--seed", "the first match's seed; match i uses seed + i (default 1)", args.Seed, 0,
                     std::numeric_limits<std::uint64_t>::max());
    line.AddChoice("--difficulty", "both teams' level (default normal)", levels, difficulty);
    line.AddChoice("--blue", "Blue's level, overriding --difficulty", levels, blue);
    line.AddChoice("--coral", "Coral's level, overriding --difficulty", levels, coral);
    line.AddChoice("--length", "two 20-minute halves (regulation, the default) or two 5-minute ones (short)",
                   {"regulation", "short"}, length);
    line.AddFlag("--alternate", "exchange the two teams' levels every other match", args.Alternate);
    // A core count of 0 or less counts as one. With 8 cores the limit is 32 jobs; with 0 it is 4.
    line.AddInteger("--jobs", "matches run at once, on that many threads (default 1)", args.Jobs, 1,
                    std::max(cores, 1) * JobsPerCore);
    // Takes fractions and exponents as well, so "1e4" means 10000 seconds.
    line.AddPositiveReal("--max-seconds", "simulated seconds after which a match is given up (default 10800)",
                         args.MaxSeconds);
    line.AddChoice("--blue-player",
                   "a scripted player on Blue's controlled athlete through the touch controls, at --difficulty",
                   {"idle", "novice", "skilled"}, args.BluePlayerName);
    line.AddFlag("--ladder", "play every level against every scripted player and print the table", args.Ladder);
    // Shares its upper limit with --matches.
    line.AddInteger("--ladder-sets", "sets each ladder cell plays at least (default 2000)", args.LadderSets, 1,
                    MaxMatches);
    line.AddText("--replay", "FILE",
                 "play a recorded match headless and print its final state hash and score (exit 1 when they differ "
                 "from the recording's)",
                 args.Replay);
    // Options stored directly, such as Matches and Seed, are set during this call. The conversions
    // below run whatever the outcome, so after an error args can hold the part that was read
    // before the bad option.
    CommandLine::Outcome outcome = line.Parse(arguments);
    // All three levels are converted after parsing, so the order of the options on the command
    // line makes no difference.
    if (!difficulty.empty()) args.Difficulty = Level(difficulty);
    // Blue and Coral stay unset without their own option, which keeps "not given" distinct from an
    // explicit normal.
    if (!blue.empty()) args.Blue = Level(blue);
    if (!coral.empty()) args.Coral = Level(coral);
    // Only two words can get here, so anything other than short is regulation.
    if (!length.empty()) args.Length = length == "short" ? MatchLength::Short : MatchLength::Regulation;
    return outcome;
}

} // namespace Dodgeball
