// Replays: the tick stream reads back exactly what was written and stays small; a match recorded from the HUD's
// events, as a player gives them, plays back in another game to the same state hash at every tick; damaged
// replays and replays of another version or simulation are refused with a clear reason.
#include "SessionFixture.h"

#include "hud/MobileHud.h"
#include "platform/ui/UiCanvas.h"
#include "present/MatchPresentation.h"
#include "present/MobileGameHud.h"
#include "session/MatchKeeper.h"
#include "session/ReplayPlayer.h"
#include "session/SimulationBuild.h"
#include "simulation/MatchState.h"

#include <cmath>

namespace Dodgeball {
namespace {

using Kind = ReplayCommand::Kind;

// Taken from a real match, because decoding a replay also checks its starting state and would
// refuse invented bytes.
std::vector<std::uint8_t> SomeState() {
    HeadlessGame g(3);
    g->StartMatch();
    return g->Capture().Write();
}

// ---- The stream -------------------------------------------------------------------------------------------------

TEST(ReplayStreamTest, ReadsBackEveryTickAndCommand) {
    // One tick as given to the writer: its commands go in first, then Tick closes it with the
    // stick.
    struct Written {
        glm::ivec2 Stick;
        std::vector<ReplayCommand> Commands;
    };
    std::vector<Written> ticks;
    constexpr int S = Replay::StickSteps;
    // Still, long still, small moves, big jumps, the rim, and commands of every kind in between.
    for (int i = 0; i < 70; ++i)
        ticks.push_back({{0, 0}, {}});
    // One jump from the centre to a corner, then 4999 ticks without a move, which the stream has
    // to hold as a run.
    for (int i = 0; i < 5000; ++i)
        ticks.push_back({{S, -S}, {}});
    // x swings slowly within 0.6 of the range, while y climbs from -4 to 4 and drops back by 8
    // every ninth tick.
    for (int i = 0; i < 200; ++i)
        ticks.push_back({{static_cast<int>(std::lround(0.6 * S * std::sin(i * 0.05))), (i % 9) - 4}, {}});
    ticks.push_back({{-S, S}, {{Kind::ThrowAt, {1.5f, 0.9f, 4.25f}}, {Kind::Catch}}});
    // The stick stays where it was, so this tick differs from the last in its commands alone; the
    // next one repeats Pause, and both must come back, in order.
    ticks.push_back({{-S, S}, {{Kind::Dodge, {-1, 0, 0}}, {Kind::Switch}, {Kind::ThrowAtTarget}}});
    ticks.push_back(
        {{-S + 4, S - 3}, {{Kind::ThrowSwipe}, {Kind::Pause}, {Kind::Pause}, {Kind::Continue}, {Kind::Timeout}}});
    ticks.push_back({{-S + 4, S - 3}, {}});
    // A middling move of 16 and -27 from the tick before, between the small moves above and the
    // jump across the whole range below.
    ticks.push_back({{-S + 20, S - 30}, {}});
    ticks.push_back({{S, -S}, {}});

    ReplayWriter writer;
    writer.Begin(42, SomeState());
    for (const Written& t : ticks) {
        for (const ReplayCommand& c : t.Commands)
            writer.Command(c);
        writer.Tick(t.Stick);
    }
    const Replay replay = writer.Snapshot();
    // 70 + 5000 + 200 + 6 = 5276 ticks, which must fit in fewer than 320 bytes: about 200 for the
    // small moves and 120 for everything else.
    ASSERT_EQ(replay.Ticks, static_cast<std::int64_t>(ticks.size()));
    // Runs cost a byte or two, however long; a small move one byte.
    EXPECT_LT(replay.Stream.size(), 200u + 3u * 40u);

    Replay back;
    // Goes through the full encoded form, so the reader below works on unpacked bytes and not on
    // the writer's own.
    const Replay::Decoded decoded = Replay::Decode(replay.Encode(SimulationBuildId()), SimulationBuildId(), back);
    ASSERT_TRUE(decoded.Ok) << decoded.Error;
    EXPECT_EQ(back.Seed, 42u);
    ReplayReader reader(back);
    // Reused for each tick; CommandCount says how many of its Commands belong to the current one.
    ReplayReader::Tick tick;
    for (std::size_t i = 0; i < ticks.size(); ++i) {
        ASSERT_TRUE(reader.Next(tick)) << "tick " << i << ": " << reader.Error();
        EXPECT_EQ(tick.Stick, ticks[i].Stick) << "tick " << i;
        ASSERT_EQ(tick.CommandCount, static_cast<int>(ticks[i].Commands.size())) << "tick " << i;
        for (int c = 0; c < tick.CommandCount; ++c)
            EXPECT_EQ(tick.Commands[static_cast<std::size_t>(c)], ticks[i].Commands[static_cast<std::size_t>(c)]);
    }
    // Next returns false both at the end and on damage, and the empty Error is what tells the two
    // apart.
    EXPECT_FALSE(reader.Next(tick));
    EXPECT_TRUE(reader.Error().empty());
}

// The keeper saves every few seconds through the writer's packing as it goes: at any point (a run still open, a
// command waiting for its tick, a resumed recording, the finished match) it is the whole replay's packing.
TEST(ReplayStreamTest, PackingAsTheMatchGoesGivesTheWholeReplaysBytes) {
    const std::uint64_t build = SimulationBuildId();
    ReplayWriter writer;
    writer.Begin(7, SomeState());
    // Holds the writer by reference, so each call looks at it as it stands then. Recording goes on
    // afterwards, so Encode must leave the writer undisturbed: anything it spoiled would show in a
    // later comparison with the bytes packed in one go.
    const auto same = [&](const char* when) {
        SCOPED_TRACE(when);
        const std::vector<std::uint8_t> bytes = writer.Encode(build);
        EXPECT_EQ(bytes, writer.Snapshot().Encode(build));
        Replay back;
        EXPECT_TRUE(Replay::Decode(bytes, build, back).Ok);
    };
    same("nothing recorded");
    // The same stick for 300 ticks, so the run is still growing when it is packed.
    for (int i = 0; i < 300; ++i)
        writer.Tick({3, -2});
    same("a run open");
    for (int i = 0; i < 200; ++i)
        writer.Tick({static_cast<int>(std::lround(20 * std::sin(i * 0.1))), (i % 7) - 3});
    same("moving");
    // No Tick follows before packing, yet the result must still decode.
    writer.Command({Kind::ThrowAt, {1.5f, 1.1f, 6.0f}});
    same("a command before its tick");
    writer.Tick({0, 0});
    writer.Command({Kind::Dodge, {1, 0, 0}});
    for (int i = 0; i < 90; ++i)
        writer.Tick({0, 0});
    same("a run after a command");
    ReplayWriter resumed;
    // Takes over what the first writer has recorded so far; its later ticks must pack as if a
    // single writer had recorded them all.
    resumed.Continue(writer.Snapshot());
    for (int i = 0; i < 50; ++i)
        resumed.Tick({i % 5, 1});
    const std::vector<std::uint8_t> resumedBytes = resumed.Encode(build);
    EXPECT_EQ(resumedBytes, resumed.Snapshot().Encode(build));
    // Comes after the resumed writer took its snapshot, so that one continues a match that was
    // still open.
    writer.Finish({0x1234, 3, 4});
    same("finished");
}

TEST(ReplayStreamTest, StickIsOnTheReplaysGrid) {
    constexpr int S = Replay::StickSteps;
    EXPECT_EQ(Replay::QuantizeStick({1.0f, -1.0f}), glm::ivec2(S, -S));
    // Input beyond the range is held at the rim, and a value that is not a number counts as
    // centred.
    EXPECT_EQ(Replay::QuantizeStick({3.0f, NAN}), glm::ivec2(S, 0));
    const glm::ivec2 q = Replay::QuantizeStick({0.3f, -0.71f});
    // A value from the grid must return to the same grid point, or a stick played back would
    // differ from the one recorded.
    EXPECT_EQ(Replay::QuantizeStick(Replay::StickValue(q)), q);
}

TEST(ReplayStreamTest, DamagedOrForeignReplaysAreRefused) {
    ReplayWriter writer;
    writer.Begin(1, SomeState());
    writer.Tick({1, 1});
    writer.Command({Kind::Catch});
    writer.Tick({1, 1});
    const Replay good = writer.Snapshot();
    const std::vector<std::uint8_t> bytes = good.Encode(SimulationBuildId());
    struct Case {
        const char* name;
        std::function<std::vector<std::uint8_t>()> make;
        const char* error;
    };
    const Case cases[] = {
        {"empty", [] { return std::vector<std::uint8_t>{}; }, "empty"},
        {"truncated", [&] { return std::vector<std::uint8_t>(bytes.begin(), bytes.end() - 9); }, "truncated"},
        {"flipped byte",
         [&] {
             auto b = bytes;
             // This byte lies eight before the four checksum bytes, so the checksum covers it and
             // is not renewed.
             b[b.size() - 12] ^= 4;
             return b;
         },
         "checksum"},
        {"other simulation", [&] { return good.Encode(SimulationBuildId() + 1); }, "different simulation"},
        {"newer version",
         [&] {
             auto b = bytes;
             b[4] = static_cast<std::uint8_t>(Replay::FormatVersion + 1);
             // The checksum is made anew over all but the last four bytes and stored low byte
             // first, so that the version is what gets refused.
             const std::uint32_t crc = SaveFile::Crc32(std::span<const std::uint8_t>(b).first(b.size() - 4));
             for (int i = 0; i < 4; ++i)
                 b[b.size() - 4 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(crc >> (8 * i));
             return b;
         },
         "newer version"},
        {"unknown op",
         [&] {
             Replay odd = good;
             // The tick count is raised along with the added byte, so that the replay claims one
             // more tick where that byte stands.
             odd.Stream.push_back(0xD0);
             odd.Ticks += 1;
             return odd.Encode(SimulationBuildId());
         },
         "unknown kind"},
        {"fewer ticks than said",
         [&] {
             Replay odd = good;
             // The stream holds 2 ticks while the replay claims 7.
             odd.Ticks += 5;
             return odd.Encode(SimulationBuildId());
         },
         "fewer ticks"},
        {"bad starting state",
         [&] {
             Replay odd = good;
             // Encode does not mind half a state and gives it a valid checksum, so the refusal
             // must come from reading the state itself.
             odd.StartState.resize(odd.StartState.size() / 2);
             return odd.Encode(SimulationBuildId());
         },
         "starting state"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Replay out;
        // A marker that differs from the good replay's seed of 1: a decoder that filled its target
        // before finishing its checks would overwrite it.
        out.Seed = 99;
        const Replay::Decoded d = Replay::Decode(c.make(), SimulationBuildId(), out);
        EXPECT_FALSE(d.Ok);
        EXPECT_NE(d.Error.find(c.error), std::string::npos) << d.Error;
        EXPECT_EQ(out.Seed, 99u) << "the target was touched";
    }
}

// ---- A match recorded from the HUD plays back the same -----------------------------------------------------------

class RecordedMatchTest : public SessionFixture {};

TEST_F(RecordedMatchTest, PlaysBackToTheSameStateAtEveryTick) {
    UiCanvas canvas;
    canvas.SetScreen(720, 1280);
    MobileHud& hud = MobileHud::Create(canvas);
    auto scene = std::make_unique<Scene>();
    DodgeballGame::Setup setup{false, 31};
    DodgeballGame& game = DodgeballGame::Create(*scene, setup);
    // The swipes are aimed through the camera, as on the phone.
    MatchPresentation presentation(*scene, game, MatchPresentation::CameraOnly());
    game.Initialize();
    MatchControllers controllers;
    controllers.InstallOn(game);
    MatchKeeper keeper(game, hud, {folder, 0, 5.0f, 31});
    MobileGameHud binding(hud, game);
    // Called once the binding is on the HUD and before the first event is invoked, so the press
    // that starts the match is already recorded.
    keeper.WrapHud();

    hud.MatchPressed.Invoke();
    // One hash for each tick, taken after the update; the playback below compares at the same
    // point.
    std::vector<std::uint64_t> hashes;
    constexpr int Ticks = 60 * 90;
    for (int t = 0; t < Ticks; ++t) {
        // A player: the thumb circles on the stick, with swipes, catches, dodges and switches now and then.
        const float a = static_cast<float>(t) * 0.013f;
        // Stick and events are given before BeforeTick, so they belong to the tick about to run.
        hud.SetKeyStick({0.8f * std::sin(a), 0.6f * std::cos(a * 0.7f)});
        // The periods 97, 131, 173 and 401 are primes, so the inputs keep meeting in new
        // combinations instead of repeating one pattern.
        if (t % 97 == 40) hud.ThrowSwiped.Invoke({0.15f * std::sin(a), 1.0f});
        if (t % 131 == 7) hud.CatchPressed.Invoke();
        // Falls on ticks 11, 184, 357 and so on; as 173 is odd, the side changes each time.
        if (t % 173 == 11) hud.DodgeSwiped.Invoke(t % 2 ? 1.0f : -1.0f);
        if (t % 401 == 200) hud.SwitchPressed.Invoke();
        // Pause is pressed a second time 400 ticks after the first. The ticks in between are
        // recorded like the others, as the count below requires.
        if (t == 3000 || t == 3400) hud.PausePressed.Invoke();
        keeper.BeforeTick();
        scene->Update(DodgeballGame::StepSeconds);
        keeper.AfterTick();
        hashes.push_back(game.StateHash());
    }
    // The match must still be running at the end, and throws must have happened, or equal hashes
    // would prove little.
    ASSERT_EQ(game.Session, SessionPhase::Match);
    EXPECT_GT(game.SessionThrows(), 0);
    const Replay recorded = keeper.CurrentReplay();
    EXPECT_EQ(recorded.Ticks, Ticks);

    // Another game, seeded otherwise and with no camera at all, plays it back from the file's bytes.
    Replay replay;
    ASSERT_TRUE(Replay::Decode(recorded.Encode(SimulationBuildId()), SimulationBuildId(), replay).Ok);
    HeadlessGame other(777, false);
    // Made before the first update, since the other game has to take on the replay's start in
    // place of its own seed.
    ReplayPlayer player(*other.game, replay);
    for (int t = 0; t < Ticks; ++t) {
        // Gives the game this tick's input, so it must come before the update. It returns false on
        // an error as well as at the end, hence the message.
        ASSERT_TRUE(player.BeforeTick()) << player.Error();
        other.scene->Update(DodgeballGame::StepSeconds);
        // Stops at the first tick that differs, which is where to look for input or state the
        // replay did not carry.
        ASSERT_EQ(other->StateHash(), hashes[static_cast<std::size_t>(t)]) << "tick " << t;
    }
    // The replay ends exactly with the last recorded tick.
    EXPECT_FALSE(player.BeforeTick());
    EXPECT_EQ(other->Rules().Score(TeamSide::Blue), game.Rules().Score(TeamSide::Blue));
    EXPECT_EQ(other->Rules().Score(TeamSide::Coral), game.Rules().Score(TeamSide::Coral));
}

} // namespace
} // namespace Dodgeball
