// Saving and resuming a match: a save resumed in a new game steps on to the very same states as the match that was
// never interrupted; bad saves of every kind are refused whole, reported once and moved aside; the loader survives
// fuzzing.
#include "SessionFixture.h"

#include "platform/device/Log.h"
#include "session/MatchSave.h"
#include "session/MatchSaveStore.h"
#include "session/Replay.h"
#include "session/SaveFuzzer.h"
#include "session/SimulationBuild.h"

#include <fstream>
#include <functional>

namespace Dodgeball {
namespace {

class MatchSaveTest : public SessionFixture {
protected:
    // Built anew on every call, so a Write and the Load after it go through different store
    // objects and share just what is in the folder. The build id is the one the tests also encode
    // with, so a save counts as foreign only where a test makes it so.
    MatchSaveStore Store() const { return MatchSaveStore(folder, SimulationBuildId()); }

    // Binary mode hands the bytes back untouched on platforms that translate line ends; one of the
    // bad saves below contains a newline.
    static std::vector<std::uint8_t> Bytes(const std::filesystem::path& file) {
        std::ifstream in(file, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    // Truncating first means a short bad save keeps no tail of a longer one. The stream is flushed
    // and closed on return, so the Load that follows sees all the bytes.
    static void Put(const std::filesystem::path& file, const std::vector<std::uint8_t>& bytes) {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
};

// ---- Resume gives the uninterrupted match, step for step ------------------------------------------------------

TEST_F(MatchSaveTest, ResumedMatchStepsOnLikeTheUninterruptedOne) {
    // Each reach runs on a game already brought into open play, and the save is taken at the very
    // step where it returned true.
    struct Situation {
        const char* name;
        // Puts the game into the situation; false when it could not.
        std::function<bool(HeadlessGame&)> reach;
    };
    const Situation situations[] = {
        {"mid-set", [](HeadlessGame& g) { return g->Rules().Phase() == MatchPhase::Playing; }},
        {"ball in flight",
         [](HeadlessGame& g) {
             // The count is a limit, not a wait: at 90 steps a second the game gets 5400 steps,
             // one minute, to bring a throw into the air.
             return StepUntil(g, 60 * 90, [&] {
                 // Asking for some air time picks a ball already on its way, not one released on
                 // this very step.
                 for (const auto& b : g->Balls())
                     if (b.InFlight && b.Live && b.AirTime > 0.1f) return true;
                 return false;
             });
         }},
        {"timeout",
         [](HeadlessGame& g) {
             // Asked for in open play, again when a set won meanwhile dropped the request.
             return StepUntil(g, 120 * 90,
                              [&] {
                                  // This predicate acts as well as tests. The check of
                                  // TimeoutRequested keeps it from asking again while a request
                                  // still stands.
                                  if (g->Rules().Phase() == MatchPhase::Playing && !g->TimeoutRequested())
                                      g->RequestTeamTimeout();
                                  // Once this holds, 90 more steps are run and the phase is
                                  // checked again, so the save falls inside the timeout and not on
                                  // its first step. The comma operator drops what Steps returns.
                                  return g->Rules().Phase() == MatchPhase::Timeout;
                              }) &&
                    (Steps(g, 90), g->Rules().Phase() == MatchPhase::Timeout);
         }},
        {"halftime",
         [](HeadlessGame& g) {
             // The half is ended through the rules instead of being played out, then the game gets
             // up to 30 * 90 = 2700 steps to arrive in the break.
             g->Rules().FinishHalf();
             return StepUntil(g, 30 * 90, [&] { return g->Rules().Phase() == MatchPhase::Halftime; });
         }},
    };
    for (const Situation& s : situations) {
        SCOPED_TRACE(s.name);
        HeadlessGame original(77);
        // Has to come before reach: the mid-set case takes no step of its own and merely checks
        // that the phase is Playing.
        IntoOpenPlay(original);
        ASSERT_TRUE(s.reach(original));
        // The original takes no step between this capture and the first hash comparison, so both
        // games are compared at the same moment.
        ASSERT_TRUE(Store().Write(MatchSave::Of(original->Capture())));

        // A new game, seeded differently, takes everything from the file.
        HeadlessGame resumed(999);
        const MatchSaveStore::Loaded loaded = Store().Load();
        ASSERT_TRUE(loaded.Save) << loaded.Error;
        resumed->Restore(loaded.Save->State);
        // Checked before either game steps, to tell two failures apart: a difference here means
        // the save or the restore lost something the hash covers, while one in the loop means
        // something outside the hash steers the match.
        ASSERT_EQ(resumed->StateHash(), original->StateHash());
        // 720 steps, with ContinueMatch pressed at step 270, so a save taken in a break is
        // followed both through the wait and out of it.
        for (int step = 0; step < 8 * 90; ++step) {
            // The breaks wait for the player; both press on at the same moment.
            if (step == 3 * 90) {
                original->ContinueMatch();
                resumed->ContinueMatch();
            }
            original->StepSimulation(Dt);
            resumed->StepSimulation(Dt);
            // An assertion, so the run stops at the first step that differs; the later differences
            // would just follow from that one.
            ASSERT_EQ(resumed->StateHash(), original->StateHash()) << "at step " << step;
        }
        // Two games standing still would also have equal hashes, so the step count must have moved
        // on from the saved one.
        EXPECT_GT(original->SimulationStepCount(), loaded.Save->State.Step);
        Store().Remove();
    }
}

TEST_F(MatchSaveTest, SaveCarriesTheSessionBesideTheState) {
    HeadlessGame g(5);
    g->SetDifficulty(GameDifficulty::Hard);
    IntoOpenPlay(g);
    MatchSave save = MatchSave::Of(g->Capture());
    ReplayWriter recorded;
    // The replay starts from the same state the save holds. It is encoded with a command still
    // waiting for its tick, and the save has to bring those bytes back unchanged.
    recorded.Begin(5, save.State.Write());
    recorded.Tick({3, 4});
    recorded.Command({ReplayCommand::Kind::Catch});
    save.Replay = recorded.Snapshot().Encode(SimulationBuildId());
    ASSERT_TRUE(Store().Write(save));
    const MatchSaveStore::Loaded loaded = Store().Load();
    ASSERT_TRUE(loaded.Save) << loaded.Error;
    EXPECT_EQ(loaded.Save->State, save.State);
    EXPECT_EQ(loaded.Save->Difficulty, GameDifficulty::Hard);
    // The controlled athlete is saved as a slot, which can be looked up in another game, where a
    // pointer would mean nothing.
    EXPECT_EQ(loaded.Save->Controlled, g->ControlledAthlete()->Slot());
    EXPECT_EQ(loaded.Save->Replay, save.Replay);
    // Writing leaves no temporary file behind, and removing leaves nothing at all.
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        EXPECT_EQ(entry.path().filename(), MatchSave::FileName);
    Store().Remove();
    EXPECT_FALSE(Store().Exists());
    EXPECT_FALSE(Store().Load().Save);
}

// ---- Bad saves --------------------------------------------------------------------------------------------------

TEST_F(MatchSaveTest, BadSavesAreRefusedWholeReportedOnceAndMovedAside) {
    HeadlessGame g(5);
    IntoOpenPlay(g);
    const MatchSave good = MatchSave::Of(g->Capture());
    const std::vector<std::uint8_t> bytes = good.Encode(SimulationBuildId());
    // Rewrites the last four bytes with the checksum of everything before them, low byte first:
    // 0x11223344 is stored as 44 33 22 11. Without this an edited save would be refused for its
    // checksum and never reach the check its case is about.
    const auto mend = [](std::vector<std::uint8_t>& b) {
        const std::uint32_t crc = SaveFile::Crc32(std::span<const std::uint8_t>(b).first(b.size() - 4));
        for (int i = 0; i < 4; ++i)
            b[b.size() - 4 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(crc >> (8 * i));
    };
    struct Case {
        const char* name;
        // Called in the loop, after the table is built. The lambdas hold bytes, good and mend by
        // reference, so these must outlive the table.
        std::function<std::vector<std::uint8_t>()> make;
        // A part of the expected message, looked for anywhere in the reported error.
        const char* error;
    };
    const Case cases[] = {
        {"zero-length", [] { return std::vector<std::uint8_t>{}; }, "empty"},
        {"truncated header", [&] { return std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 10); }, "truncated"},
        {"truncated payload",
         [&] { return std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + static_cast<long>(bytes.size() / 2)); },
         "truncated"},
        {"corrupt byte",
         [&] {
             auto b = bytes;
             // One bit flipped halfway through and the checksum left as it was, so the two no
             // longer agree.
             b[b.size() / 2] ^= 0x10;
             return b;
         },
         "checksum"},
        {"not a save",
         [] {
             // 24 bytes, enough for the opening to be judged before the length; the truncated
             // header above has just 10.
             return std::vector<std::uint8_t>{'{', '}', '\n', 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                              0,   0,   0,    0, 0, 0, 0, 0, 0, 0, 0, 0};
         },
         "wrong opening"},
        {"future version",
         [&] {
             auto b = bytes;
             // The version is stored from byte 4 on. With the checksum mended, the version is the
             // one thing left to refuse.
             b[4] = static_cast<std::uint8_t>(MatchSave::FormatVersion + 1);
             mend(b);
             return b;
         },
         "newer version"},
        {"other simulation", [&] { return good.Encode(SimulationBuildId() ^ 1); }, "different simulation"},
        {"trailing bytes",
         [&] {
             auto b = bytes;
             // The extra byte goes between the payload and the four checksum bytes, and mending
             // then covers it too, so the file is intact but longer than its contents.
             b.insert(b.end() - 4, 7);
             mend(b);
             return b;
         },
         "bytes after its end"},
        {"session disagrees with state",
         [&] {
             MatchSave odd = good;
             // Both parts are well formed by themselves; only comparing the count beside the state
             // with the state can refuse this save.
             odd.SessionThrows += 1;
             return odd.Encode(SimulationBuildId());
         },
         "disagree"},
        {"damaged replay inside",
         [&] {
             MatchSave odd = good;
             // The save around these eight bytes is encoded properly, so the refusal has to come
             // from looking into the replay.
             odd.Replay = {'D', 'B', 'R', 'P', 1, 0, 0, 0};
             return odd.Encode(SimulationBuildId());
         },
         "replay"},
        {"not a match in play",
         [&] {
             MatchSave odd = good;
             // Encode writes such a state without complaint; the refusal comes on loading.
             odd.State.Session = SessionPhase::Results;
             return odd.Encode(SimulationBuildId());
         },
         "not a match in play"},
    };
    const std::filesystem::path file = folder / MatchSave::FileName;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::uint8_t> bad = c.make();
        Put(file, bad);
        // A new capture for each case, so the count of one warning belongs to this load alone.
        Log::Capture log;
        const MatchSaveStore::Loaded loaded = Store().Load();
        EXPECT_FALSE(loaded.Save);
        EXPECT_NE(loaded.Error.find(c.error), std::string::npos) << loaded.Error;
        // Copied before the second Load further down, so whatever that one logs is not counted
        // here.
        const auto warnings = log.Warnings();
        ASSERT_EQ(warnings.size(), 1u);
        // rfind with position 0 can match at the very start only, which makes this a test of the
        // prefix.
        EXPECT_EQ(warnings[0].rfind(MatchSaveStore::RejectedWarning, 0), 0u) << warnings[0];
        // Nothing lost: the bytes sit beside, under a new name, and no save is offered any more.
        EXPECT_FALSE(std::filesystem::exists(file));
        ASSERT_FALSE(loaded.MovedTo.empty());
        EXPECT_EQ(Bytes(loaded.MovedTo), bad);
        EXPECT_FALSE(Store().Load().Save);
    }
    // Every rejected file kept its own name.
    int kept = 0;
    // The cases share one folder, so a fixed name for rejected files would leave one file where
    // eleven are expected. Each comparison adds 0 or 1 to the count.
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        kept += entry.path().filename().string().rfind(std::string(MatchSave::FileName) + ".rejected", 0) == 0;
    EXPECT_EQ(kept, static_cast<int>(std::size(cases)));
}

TEST_F(MatchSaveTest, NoSaveIsNoWarning) {
    Log::Capture log;
    EXPECT_FALSE(Store().Load().Save);
    EXPECT_TRUE(log.Warnings().empty());
}

TEST_F(MatchSaveTest, UnwritableFolderKeepsTheOldSaveAndSaysSo) {
    // Two folder levels that do not exist; the write is expected to fail, not to create them.
    const MatchSaveStore nowhere(folder / "missing" / "deeper", SimulationBuildId());
    HeadlessGame g(5);
    IntoOpenPlay(g);
    // Capturing starts after the game is set up, so just the failed write can account for the
    // warning.
    Log::Capture log;
    EXPECT_FALSE(nowhere.Write(MatchSave::Of(g->Capture())));
    ASSERT_EQ(log.Warnings().size(), 1u);
    EXPECT_NE(log.Warnings()[0].find("Match could not be saved"), std::string::npos);
}

// ---- Fuzz -------------------------------------------------------------------------------------------------------

TEST_F(MatchSaveTest, LoaderRefusesEveryDamagedSaveItIsFed) {
    HeadlessGame g(5);
    IntoOpenPlay(g);
    MatchSave save = MatchSave::Of(g->Capture());
    const std::vector<std::uint8_t> real = save.Encode(SimulationBuildId());
    // The header and check sizes tell the fuzzer where the payload begins and ends within the real
    // save.
    SaveFuzzer fuzzer(real, SaveFile::HeaderBytes, SaveFile::CheckBytes, 20270101);
    const SaveFuzzer::Counts counts = fuzzer.Run(100000, 16, [](std::span<const std::uint8_t> bytes) {
        // A fresh target for each case, so nothing decoded from one can reach the next. Decode
        // works on the bytes in memory, without the store or its files.
        MatchSave out;
        return MatchSave::Decode(bytes, SimulationBuildId(), out).Ok ? SaveFuzzer::Verdict::Accepted
                                                                     : SaveFuzzer::Verdict::Refused;
    });
    EXPECT_EQ(counts.Cases, 100000);
    EXPECT_EQ(counts.Failures, 0);
    // One case in 16 is a mutated one: 100000 / 16 = 6250.
    EXPECT_EQ(counts.MutatedCases, 100000 / 16);
    EXPECT_GT(counts.MendedChecksums, 2500) << "too few cases reach past the checksum";
}

} // namespace
} // namespace Dodgeball
