// Long seeded sequences of valid and invalid calls, with the rules' invariants checked after every call.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "RulesTestSupport.h"

namespace Dodgeball {
namespace {

using namespace Testing;

// Everything a caller can observe, gathered through the public interface only.
struct Observed {
    MatchPhase phase;
    int half, set;
    float halfClock, setClock, breakClock, interSetClock, burdenClock;
    bool noBlocking, tieBreak, rush, throwing, halfRunning, lull, audible;
    OptionalTeam matchWinner, burdenTeam, lastThrow, lastSetWinner, setWinner;
    BallResetReason reset;
    // Per-team arrays are indexed by the integer value of TeamSide, 0 or 1. In canRetrieve the
    // team comes first and the ball second.
    std::array<int, 2> score, activeMask, rushActivated, falseStarts;
    std::array<bool, 2> timeoutAvailable;
    std::array<std::vector<int>, 2> queue;
    std::array<bool, 6> ballActivated;
    std::array<std::array<bool, 6>, 2> canRetrieve;
    // Compares field by field, so a new field joins the comparison by itself but says nothing
    // until Observe fills it. A NaN clock is unequal even to itself, so two snapshots holding one
    // differ.
    bool operator==(const Observed&) const = default;
};

// Takes the snapshot that RunSequence makes before and after a call. The braces zero the struct
// first, so a field that is not copied below compares equal instead of holding garbage.
Observed Observe(const MatchRules& r) {
    Observed o{};
    o.phase = r.Phase();
    o.half = r.HalfNumber();
    o.set = r.SetNumber();
    o.halfClock = r.HalfSecondsRemaining();
    o.setClock = r.SetSecondsRemaining();
    o.breakClock = r.BreakSecondsRemaining();
    o.interSetClock = r.InterSetSecondsRemaining();
    o.burdenClock = r.BurdenSecondsRemaining();
    o.noBlocking = r.NoBlocking();
    o.tieBreak = r.IsTieBreak();
    o.rush = r.OpeningRush();
    o.throwing = r.ThrowingAllowed();
    o.halfRunning = r.HalfClockRunning();
    o.lull = r.AwaitingLull();
    o.audible = r.BurdenCountdownAudible();
    o.matchWinner = r.MatchWinner();
    o.burdenTeam = r.BurdenTeam();
    o.lastThrow = r.LastThrowTeam();
    o.lastSetWinner = r.LastSetWinner();
    o.setWinner = r.SetWinner();
    o.reset = r.PendingBallReset();
    for (int t = 0; t < 2; ++t) {
        const TeamSide team = static_cast<TeamSide>(t);
        o.score[t] = r.Score(team);
        o.activeMask[t] = r.ActiveMask(team);
        o.rushActivated[t] = r.RushBallsActivated(team);
        o.falseStarts[t] = r.FalseStartWarnings(team);
        o.timeoutAvailable[t] = r.TimeoutAvailable(team);
        o.queue[t] = r.Queue(team);
        for (int b = 0; b < 6; ++b)
            o.canRetrieve[t][b] = r.CanRetrieveRushBall(team, b);
    }
    for (int b = 0; b < 6; ++b)
        o.ballActivated[b] = r.GetBallActivation(b);
    return o;
}

// The order matches the numbers spelled out in RunSequence's failure message: 0 success, 1
// argument error, 2 invalid operation.
enum class Expect { Success, ArgumentError, InvalidOperation };

// Random arguments: mostly valid, sometimes out of range, so both paths are exercised.
class ArgumentSource {
public:
    // One seed repeats the same draws with the same standard library. The engine's output is
    // standardised but the distributions' results are not, so a failing seed may play out
    // differently on another platform.
    explicit ArgumentSource(unsigned seed) : rng(seed) {}

    bool Chance(double p) { return std::bernoulli_distribution(p)(rng); }
    int Uniform(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }
    float UniformFloat(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); }

    // The makers below set bad to true and never clear it, so a caller can pass one flag through
    // several draws and learn whether at least one was invalid. The flag must start as false.
    TeamSide Team(bool& bad) {
        if (Chance(0.05)) {
            bad = true;
            return BadTeam(Chance(0.5) ? 2 : -1);
        }
        return static_cast<TeamSide>(Uniform(0, 1));
    }
    int Player(bool& bad) {
        if (Chance(0.05)) {
            bad = true;
            // The first index past the end and the first below the start, where an off-by-one
            // range check would show.
            return Chance(0.5) ? 6 : -1;
        }
        return Uniform(0, 5);
    }
    int Ball(bool& bad) {
        if (Chance(0.05)) {
            bad = true;
            return Chance(0.5) ? 6 : -2;
        }
        return Uniform(0, 5);
    }
    // Mostly one or two players, now and then a whole team, rarely an invalid mask.
    int Mask(bool& bad) {
        if (Chance(0.04)) {
            bad = true;
            // 64 is bit 6, the first bit beyond the six players. -1 is negative and has all its
            // bits set.
            return Chance(0.5) ? 64 : -1;
        }
        // 63 is binary 111111, players 0 to 5 together.
        if (Chance(0.1)) return 63;
        int mask = 0;
        const int bits = Uniform(0, 2);
        // The same bit may be drawn twice, so two rounds can still give one player: 1 and 4 give 2
        // + 16 = 18, but 4 and 4 give 16. No rounds leave an empty mask, which counts as valid.
        for (int i = 0; i < bits; ++i)
            mask |= 1 << Uniform(0, 5);
        return mask;
    }
    float Seconds(bool& bad) {
        if (Chance(0.03)) {
            bad = true;
            const float bads[] = {-1.0f, -0.01f, std::numeric_limits<float>::quiet_NaN(),
                                  std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity()};
            return bads[Uniform(0, 4)];
        }
        // Each line sees only what the ones above let through. Of the valid draws 60% are a
        // 1/90-second step, 24% (0.6 of the remaining 40%) last up to 6 seconds, 1.6% are exactly
        // zero and 14.4% range up to 400 seconds, longer than a whole 180-second set.
        if (Chance(0.6)) return 1.0f / 90.0f;
        if (Chance(0.6)) return UniformFloat(0.0f, 6.0f);
        if (Chance(0.1)) return 0.0f;
        return UniformFloat(0.0f, 400.0f);
    }

private:
    // All argument draws share this engine, so one more or one fewer draw in an operation shifts
    // the arguments that follow it in the same sequence.
    std::mt19937 rng;
};

// Counts how often the sequences reached each kind of state. One object is passed through all the
// seeds and tested at the end, so a state needs to turn up in only one of them.
struct Coverage {
    // Indexed by the integer value of MatchPhase, which must therefore stay within 0 to 5.
    std::array<int, 6> phases{};
    int tieBreaks = 0, washes = 0, completes = 0, argumentErrors = 0, invalidOperations = 0, burdenViolations = 0;
    int noBlockingSets = 0, acceptedCatches = 0;
};

void CheckInvariants(const MatchRules& r, const Observed& before, const Observed& after, bool matchWasReset,
                     const std::string& where) {
    // Adds the seed, call number and call description to any failure below. A failed ASSERT leaves
    // only this function, so RunSequence has to ask afterwards whether one failed.
    SCOPED_TRACE(where);
    for (int t = 0; t < 2; ++t) {
        const int active = after.activeMask[t];
        int queuedMask = 0;
        for (int p : after.queue[t]) {
            // Must come before the shifts below: shifting by a negative index is undefined, and
            // one past 5 would corrupt the mask.
            ASSERT_TRUE(p >= 0 && p < 6) << "queued index " << p;
            ASSERT_FALSE(queuedMask & (1 << p)) << "player " << p << " queued twice";
            ASSERT_FALSE(active & (1 << p)) << "player " << p << " both active and queued";
            queuedMask |= 1 << p;
        }
        ASSERT_EQ(r.ActiveCount(static_cast<TeamSide>(t)) + static_cast<int>(after.queue[t].size()), 6);
        // With the overlap checks above, this puts each of the six players in exactly one place,
        // active or queued. Active 15 (players 0 to 3) with players 4 and 5 queued (16 + 32 = 48)
        // gives 63.
        ASSERT_EQ(active | queuedMask, 63);
        // ResetMatch may take the scores back, so the comparison with the earlier score is skipped
        // after it.
        if (!matchWasReset) {
            ASSERT_GE(after.score[t], before.score[t]) << "a score fell";
        }
    }
    // Masks of 63 for both teams can be drawn for the same call, so this also covers a batch that
    // names all twelve players at once.
    ASSERT_TRUE(after.activeMask[0] != 0 || after.activeMask[1] != 0) << "both teams emptied";

    for (float clock : {after.halfClock, after.setClock, after.breakClock, after.interSetClock, after.burdenClock}) {
        // A NaN would fail the next check too, but this one names the cause. Infinity is left to
        // the upper limits below.
        ASSERT_FALSE(std::isnan(clock));
        ASSERT_GE(clock, 0.0f);
    }
    // The class constants fit as limits because RunSequence default-constructs the rules and no
    // operation calls Configure. The break clock serves both halftime and timeouts, so it is held
    // to the longer of the two, halftime.
    ASSERT_LE(after.halfClock, MatchRules::HalfDurationSeconds);
    ASSERT_LE(after.setClock, MatchRules::SetDurationSeconds);
    ASSERT_LE(after.breakClock, MatchRules::HalftimeDurationSeconds);
    ASSERT_LE(after.interSetClock, MatchRules::InterSetDurationSeconds);
    ASSERT_LE(after.burdenClock, MatchRules::BurdenDurationSeconds);

    // Holds in one direction only: throwing implies Playing, but Playing with throwing not allowed
    // passes.
    if (after.throwing) {

        ASSERT_EQ(after.phase, MatchPhase::Playing);
    }
    // The burden belongs to play; a timeout keeps the assignment it interrupted until play resumes.
    if (after.burdenTeam) {
        ASSERT_TRUE(after.phase == MatchPhase::Playing || after.phase == MatchPhase::Timeout);
    }
    // A burden clock left at 0 in open play would cut every later step to nothing and freeze the match.
    if (after.throwing && after.burdenTeam) {
        ASSERT_GT(after.burdenClock, 0.0f);
    }
    // Both directions at once: a complete match has a winner, and a winner appears in no other
    // phase.
    ASSERT_EQ(after.matchWinner.has_value(), after.phase == MatchPhase::Complete);
    if (after.matchWinner) {
        // Strictly greater, so a match cannot be complete on level scores.
        ASSERT_GT(after.score[ToIndex(*after.matchWinner)], after.score[ToIndex(OtherTeam(*after.matchWinner))]);
    }
    ASSERT_TRUE(after.half == 1 || after.half == 2);
    if (after.tieBreak) {
        ASSERT_EQ(after.half, 2);
    }
    // These compare with the state before the call, which means nothing across a ResetMatch.
    // Otherwise the set number cannot go back and Complete is final, whatever is called.
    if (!matchWasReset) {
        ASSERT_GE(after.set, before.set);
        if (before.phase == MatchPhase::Complete) {
            ASSERT_EQ(after.phase, MatchPhase::Complete) << "a complete match came back to life";
            ASSERT_EQ(after.matchWinner, before.matchWinner);
            ASSERT_EQ(after.score, before.score);
        }
    }
}

// One random call: returns what the arguments lead us to expect, and a description for failure messages.
// The expectation is set before the call, so it is known even when the call raises.
using Operation = std::function<void(MatchRules&, ArgumentSource&, std::string&, Coverage&, Expect&)>;

// Pairs each operation with a relative weight. The weights add up to 135, so AdvanceMatch at 30 is
// picked in about 22% of draws and an operation of weight 1 in under 1%. Changing one weight
// changes the share of all the others and can starve the coverage checks at the end.
std::vector<std::pair<int, Operation>> Operations() {
    // Joins the parts with spaces and replaces the previous text, so each operation must call it
    // before the rules call that may raise. Otherwise a failure would carry the description of an
    // earlier call.
    auto describe = [](std::string& out, const auto&... parts) {
        std::ostringstream s;
        ((s << parts << ' '), ...);
        out = s.str();
    };
    // Looks at the arguments alone. Valid arguments in the wrong phase still expect Success,
    // because such a call has to be turned down by returning, not by raising.
    auto expectFrom = [](bool bad) { return bad ? Expect::ArgumentError : Expect::Success; };
    std::vector<std::pair<int, Operation>> ops;

    // The lambdas capture by copy because they outlive this function: describe and expectFrom are
    // locals that are gone by the time RunSequence calls them.
    ops.push_back({30, [=](MatchRules& r, ArgumentSource& a, std::string& d, Coverage&, Expect& exp) {
                       bool bad = false;
                       const float s = a.Seconds(bad);
                       const bool live = a.Chance(0.3);
                       describe(d, "AdvanceMatch", s, live);
                       exp = expectFrom(bad);
                       r.AdvanceMatch(s, live);
                   }});
    ops.push_back({2, [=](MatchRules& r, ArgumentSource& a, std::string& d, Coverage&, Expect& exp) {
                       bool bad = false;
                       const float s = a.Seconds(bad);
                       describe(d, "AdvanceSet", s);
                       exp = expectFrom(bad);
                       r.AdvanceSet(s);
                   }});
    // Operations that leave exp alone keep the Success that RunSequence set beforehand, so they
    // may not raise in any phase.
    ops.push_back({8, [=](MatchRules& r, ArgumentSource&, std::string& d, Coverage&, Expect& exp) {
                       describe(d, "StartSet");
                       r.StartSet();
                   }});
    ops.push_back({10, [=](MatchRules& r, ArgumentSource&, std::string& d, Coverage&, Expect& exp) {
                       describe(d, "AwardSet");
                       r.AwardSet();
                   }});
    ops.push_back({2, [=](MatchRules& r, ArgumentSource&, std::string& d, Coverage&, Expect& exp) {
                       describe(d, "ResolveLull");
                       r.ResolveLull();
                   }});
    ops.push_back({3, [=](MatchRules& r, ArgumentSource&, std::string& d, Coverage&, Expect& exp) {
                       describe(d, "ResetSet");
                       // Read before the call, since ResetSet may change the phase the expectation
                       // depends on. This is the one operation expected to raise InvalidOperation,
                       // so that coverage count rests on it.
                       const MatchPhase p = r.Phase();
                       const bool breakPhase =
                           p == MatchPhase::Halftime || p == MatchPhase::Timeout || p == MatchPhase::Complete;
                       exp = breakPhase ? Expect::InvalidOperation : Expect::Success;
                       r.ResetSet();
                   }});
    ops.push_back({3, [=](MatchRules& r, ArgumentSource&, std::string& d, Coverage&, Expect& exp) {
                       describe(d, "StartSecondHalf");
                       r.StartSecondHalf();
                   }});
    ops.push_back({2, [=](MatchRules& r, ArgumentSource& a, std::string& d, Coverage&, Expect& exp) {
                       bool bad = false;
                       const TeamSide t = a.Team(bad);
                       describe(d, "RequestTimeout", static_cast<int>(t));
                       exp = expectFrom(bad);
                       r.RequestTimeout(t);
                   }});
    ops.push_back({2, [=](MatchRules& r, ArgumentSource&, std::string& d, Coverage&, Expect& exp) {
                       describe(d, "ResumeTimeout");
                       r.ResumeTimeout();
                   }});
    ops.push_back({16, [=](MatchRules& r, ArgumentSource& a, std::string& d, Coverage& cov, Expect& exp) {
                       bool bad = false;
                       const int blue = a.Mask(bad);
                       const int coral = a.Mask(bad);
                       std::vector<CatchObservation> catches;
                       const bool withCatches = a.Chance(0.5);
                       int seen = 0;
                       // The count is drawn once, when the loop starts. With withCatches set it
                       // may be 0, which passes an empty list, a different input from the null
                       // pointer passed below.
                       for (int n = withCatches ? a.Uniform(0, 3) : 0; n > 0; --n) {
                           const int ball = a.Ball(bad);
                           const TeamSide ct = a.Team(bad);
                           // Four in five catches are made against the other team. The rest draw
                           // the thrower freely and may name the catcher's own team, which is not
                           // marked bad, so ResolvePlays must accept it without raising.
                           const TeamSide tt = a.Chance(0.8) ? OtherTeam(ct) : a.Team(bad);
                           const int ci = a.Player(bad);
                           const int ti = a.Player(bad);
                           // The range test keeps the shift defined, as a bad ball may be -2. A
                           // ball named by two catches in one batch makes the whole call an
                           // argument error, even if each catch is valid alone.
                           if (ball >= 0 && ball < 6) {
                               if (seen & (1 << ball)) bad = true;
                               seen |= 1 << ball;
                           }
                           catches.emplace_back(ball, ct, ci, tt, ti);
                       }
                       describe(d, "ResolvePlays", blue, coral, withCatches ? catches.size() : -1);
                       exp = expectFrom(bad);
                       const PlayResolution res = r.ResolvePlays(blue, coral, withCatches ? &catches : nullptr);
                       // Reached only when the call returned, so rejected batches do not count
                       // towards coverage.
                       if (res.IsWash()) cov.washes++;
                       if (res.AcceptedCatchBallMask() != 0) cov.acceptedCatches++;
                   }});
    ops.push_back({3, [=](MatchRules& r, ArgumentSource& a, std::string& d, Coverage&, Expect& exp) {
                       bool bad = false;
                       const TeamSide t = a.Team(bad);
                       const int p = a.Player(bad);
                       describe(d, "Eliminate", static_cast<int>(t), p);
                       exp = expectFrom(bad);
                       r.Eliminate(t, p);
                   }});
    ops.push_back({3, [=](MatchRules& r, ArgumentSource& a, std::string& d, Coverage&, Expect& exp) {
                       bool bad = false;
                       const TeamSide ct = a.Team(bad);
                       const int ci = a.Player(bad);
                       // Drawn independently of the catching team, so about half the pairs name
                       // the same team twice. These are expected to return without raising.
                       const TeamSide tt = a.Team(bad);
                       const int ti = a.Player(bad);
                       describe(d, "Catch", static_cast<int>(ct), ci, static_cast<int>(tt), ti);
                       exp = expectFrom(bad);
                       r.Catch(ct, ci, tt, ti);
                   }});
    ops.push_back({2, [=](MatchRules& r, ArgumentSource& a, std::string& d, Coverage&, Expect& exp) {
                       bool bad = false;
                       const int b = a.Mask(bad);
                       const int c = a.Mask(bad);
                       describe(d, "EliminateSimultaneously", b, c);
                       exp = expectFrom(bad);
                       r.EliminateSimultaneously(b, c);
                   }});
    ops.push_back({1, [=](MatchRules& r, ArgumentSource& a, std::string& d, Coverage&, Expect& exp) {
                       bool bad = false;
                       const TeamSide t = a.Team(bad);
                       // Counts below zero and above the team size are not marked bad:
                       // ReturnQueued must cope with them without raising, and CheckInvariants
                       // then confirms that each player is still in one place.
                       const int n = a.Uniform(-1, 7);
                       describe(d, "ReturnQueued", static_cast<int>(t), n);
                       exp = expectFrom(bad);
                       r.ReturnQueued(t, n);
                   }});
    ops.push_back({6, [=](MatchRules& r, ArgumentSource& a, std::string& d, Coverage&, Expect& exp) {
                       bool bad = false;
                       const TeamSide t = a.Team(bad);
                       const int b = a.Ball(bad);
                       describe(d, "RecordRushPickup", static_cast<int>(t), b);
                       exp = expectFrom(bad);
                       r.RecordRushPickup(t, b);
                   }});
    ops.push_back({6, [=](MatchRules& r, ArgumentSource& a, std::string& d, Coverage&, Expect& exp) {
                       bool bad = false;
                       const TeamSide t = a.Team(bad);
                       const int b = a.Ball(bad);
                       const bool behind = a.Chance(0.7);
                       describe(d, "TryActivateBall", static_cast<int>(t), b, behind);
                       exp = expectFrom(bad);
                       r.TryActivateBall(t, b, behind);
                   }});
    ops.push_back({5, [=](MatchRules& r, ArgumentSource& a, std::string& d, Coverage&, Expect& exp) {
                       bool bad = false;
                       const TeamSide t = a.Team(bad);
                       const bool valid = a.Chance(0.8);
                       describe(d, "RecordThrow", static_cast<int>(t), valid);
                       exp = expectFrom(bad);
                       r.RecordThrow(t, valid);
                   }});
    ops.push_back({10, [=](MatchRules& r, ArgumentSource& a, std::string& d, Coverage&, Expect& exp) {
                       const int b = a.Uniform(-1, 7);
                       // Mostly picks a total that fits: with b = 4, c is 0 to 2. For b = 7 the
                       // upper end would be -1, and max holds it at 0 because the distribution
                       // needs its lower bound no higher than its upper one.
                       const int c = a.Chance(0.8) ? a.Uniform(0, std::max(0, 6 - b)) : a.Uniform(-1, 7);
                       // Worked out from the values, as they are not drawn through Ball. The sum
                       // matters as well: 4 and 3 are each in range but make 7 balls out of 6.
                       const bool bad = b < 0 || c < 0 || b > 6 || c > 6 || b + c > 6;
                       describe(d, "SetBurdenPossession", b, c);
                       exp = expectFrom(bad);
                       r.SetBurdenPossession(b, c);
                   }});
    ops.push_back({2, [=](MatchRules& r, ArgumentSource& a, std::string& d, Coverage&, Expect& exp) {
                       bool bad = false;
                       const TeamSide t = a.Team(bad);
                       const int p = a.Player(bad);
                       describe(d, "RecordFalseStart", static_cast<int>(t), p);
                       exp = expectFrom(bad);
                       r.RecordFalseStart(t, p);
                   }});
    ops.push_back({3, [=](MatchRules& r, ArgumentSource& a, std::string& d, Coverage&, Expect& exp) {
                       bool bad = false;
                       const TeamSide t = a.Team(bad);
                       const int p = a.Player(bad);
                       const bool centre = a.Chance(0.5), rush = a.Chance(0.5);
                       describe(d, "RecordBoundaryContact", static_cast<int>(t), p, centre, rush);
                       exp = expectFrom(bad);
                       r.RecordBoundaryContact(t, p, centre, rush);
                   }});
    ops.push_back({1, [=](MatchRules& r, ArgumentSource& a, std::string& d, Coverage&, Expect& exp) {
                       const bool paused = a.Chance(0.3);
                       describe(d, "PauseBurden", paused);
                       r.PauseBurden(paused);
                   }});
    ops.push_back({1, [=](MatchRules& r, ArgumentSource&, std::string& d, Coverage& cov, Expect& exp) {
                       describe(d, "ConsumeBurdenViolation");
                       // A true return is the only sign of a violation the sequences count, so one
                       // that is never picked up here stays out of the coverage.
                       if (r.ConsumeBurdenViolation()) cov.burdenViolations++;
                   }});
    ops.push_back({8, [=](MatchRules& r, ArgumentSource&, std::string& d, Coverage&, Expect& exp) {
                       describe(d, "ConsumeBallReset");
                       r.ConsumeBallReset();
                   }});
    ops.push_back({1, [=](MatchRules& r, ArgumentSource&, std::string& d, Coverage&, Expect& exp) {
                       describe(d, "ResetBurden");
                       r.ResetBurden();
                   }});
    ops.push_back({1, [=](MatchRules& r, ArgumentSource&, std::string& d, Coverage&, Expect& exp) {
                       describe(d, "UpdateBurdenAssignment");
                       r.UpdateBurdenAssignment();
                   }});
    // Queries must never change anything, whatever their arguments.
    ops.push_back({4, [=](MatchRules& r, ArgumentSource& a, std::string& d, Coverage&, Expect& exp) {
                       bool bad = false;
                       const TeamSide t = a.Team(bad);
                       const int p = a.Player(bad);
                       const int b = a.Ball(bad);
                       const int m = a.Mask(bad);
                       describe(d, "Queries", static_cast<int>(t), p, b, m);
                       exp = expectFrom(bad);
                       // The snapshot the queries are checked against: const methods could still write mutable
                       // state. NOLINTNEXTLINE(performance-unnecessary-copy-initialization)
                       const MatchRules before = r;
                       // Between them the queries use all four arguments, so one bad value is
                       // enough for a raise. The first to raise skips the rest, and the exception
                       // is passed on after the comparison so that RunSequence still sees the
                       // argument error.
                       try {
                           r.IsActive(t, p);
                           r.ActiveMaskCount(t, m);
                           r.CanRetrieveRushBall(t, b);
                           r.IsBoundaryFault(t, p, a.Chance(0.5), a.Chance(0.5));
                           r.GetBallActivation(b);
                           r.TimeoutAvailable(t);
                       } catch (const ArgumentOutOfRange&) {
                           EXPECT_TRUE(r == before);
                           throw;
                       }
                       EXPECT_TRUE(r == before) << "a query changed the rules";
                   }});
    return ops;
}

// Makes one sequence of random calls on a single MatchRules, comparing the state before and after
// each. It stops at the first fatal failure, since later calls would only repeat it.
void RunSequence(unsigned seed, int calls, Coverage& cov) {
    ArgumentSource args(seed);
    const auto ops = Operations();
    std::vector<int> weights;
    for (const auto& op : ops)
        weights.push_back(op.first);
    std::discrete_distribution<int> pick(weights.begin(), weights.end());
    // Operations are picked from an engine of their own, seeded from the same seed (1 gives 7920).
    // The order of picks therefore does not depend on how many arguments each operation draws.
    std::mt19937 opRng(seed * 7919u + 1u);

    MatchRules rules;
    std::string description;
    for (int i = 0; i < calls; ++i) {
        // A full copy as well as the public snapshot: the copy is compared through the rules' own
        // equality, the snapshot through what callers can read.
        const MatchRules stateBefore = rules;
        const Observed before = Observe(rules);
        bool matchWasReset = false;
        Expect expected = Expect::Success;
        Expect actual = Expect::Success;

        // About 2.5 resets in 5000 calls. ResetMatch stays outside the weighted list because it
        // alone has to set matchWasReset, which lifts the checks against the earlier state.
        if (args.Chance(0.0005)) {
            description = "ResetMatch";
            rules.ResetMatch();
            matchWasReset = true;
        } else {
            const int which = pick(opRng);
            try {
                ops[which].second(rules, args, description, cov, expected);
            } catch (const ArgumentOutOfRange&) {
                actual = Expect::ArgumentError;
            } catch (const ArgumentError&) {
                // Both argument exceptions count as the same outcome, so the sequences do not tell
                // which was raised. An exception of any other type is not caught here and fails
                // the test.
                actual = Expect::ArgumentError;
            } catch (const InvalidOperation&) {
                actual = Expect::InvalidOperation;
            }
        }
        const Observed after = Observe(rules);
        const std::string where = "seed " + std::to_string(seed) + " call " + std::to_string(i) + ": " + description;

        ASSERT_EQ(actual, expected) << where << " (0 success, 1 argument error, 2 invalid operation)";
        // A raising call must be all or nothing: a partial update before the raise would show up
        // in one of these two comparisons.
        if (actual != Expect::Success) {
            if (actual == Expect::ArgumentError) cov.argumentErrors++;
            if (actual == Expect::InvalidOperation) cov.invalidOperations++;
            ASSERT_TRUE(rules == stateBefore) << where << " raised but changed the rules";
            ASSERT_TRUE(after == before) << where;
        }
        CheckInvariants(rules, before, after, matchWasReset, where);
        // The assertions in CheckInvariants return only to this point, so without this line the
        // sequence would run on from a broken state.
        if (::testing::Test::HasFatalFailure()) return;

        // Counts calls that end in a phase, while the counters below count entries into a state,
        // so a long tie break adds one to tieBreaks.
        cov.phases[static_cast<int>(after.phase)]++;
        if (after.tieBreak && !before.tieBreak) cov.tieBreaks++;
        if (after.phase == MatchPhase::Complete && before.phase != MatchPhase::Complete) cov.completes++;
        if (after.noBlocking && !before.noBlocking) cov.noBlockingSets++;
    }
}

TEST(MatchRulesSequence, InvariantsHoldThroughLongSeededSequences) {
    Coverage cov;
    // 20 sequences of 5000 calls, 100,000 in all, each on fresh rules but with the coverage
    // shared.
    for (unsigned seed = 1; seed <= 20; ++seed) {
        RunSequence(seed, 5000, cov);
        if (HasFatalFailure()) return;
    }
    // Puts the counts into the test report, where a drop can be noticed before a count reaches
    // zero and fails the checks below.
    RecordProperty("completes", cov.completes);
    RecordProperty("tieBreaks", cov.tieBreaks);
    RecordProperty("washes", cov.washes);
    RecordProperty("burdenViolations", cov.burdenViolations);
    // The sequences must actually reach the interesting states, or the invariants prove little.
    for (int p = 0; p < 6; ++p)
        EXPECT_GT(cov.phases[p], 0) << "phase " << p << " never reached";
    EXPECT_GT(cov.completes, 0);
    EXPECT_GT(cov.tieBreaks, 0);
    EXPECT_GT(cov.washes, 0);
    EXPECT_GT(cov.noBlockingSets, 0);
    EXPECT_GT(cov.burdenViolations, 0);
    EXPECT_GT(cov.acceptedCatches, 0);
    EXPECT_GT(cov.argumentErrors, 0);
    EXPECT_GT(cov.invalidOperations, 0);
}

} // namespace
} // namespace Dodgeball
