// The match as a value: captured from a game in play it copies, compares and hashes as a value, survives its
// binary form unchanged, refuses damaged or inconsistent bytes without touching its target, and puts another
// game into the same state.
#include "GameFixture.h"

#include "simulation/MatchState.h"

#include <functional>
#include <vector>

namespace Dodgeball {
namespace {

// Captures one state from a running match and tests it in memory, through Write and Read, and
// through Restore into a second game. After SetUp the game and the captured state describe the
// same moment, so a test compares the two before it steps the game. Tests that need a changed or
// damaged state work on a copy and leave the shared one as it was.
class MatchStateTest : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        game->StartMatch();
        // Into open play: the rush is over, balls are held and flying, the computer has plans.
        for (int i = 0; i < 30 * 90; ++i)
            game->StepSimulation(Dt);
        state = game->Capture();
    }

    MatchState state;
};

TEST_F(MatchStateTest, CapturedStateIsAValue) {
    const MatchState copy = state;
    EXPECT_EQ(copy, state);
    EXPECT_EQ(StateHash(copy), StateHash(state));
    MatchState moved = copy;
    // A change of 0.001 in one coordinate has to show in both, so equality and hash take values
    // exactly, with no tolerance.
    moved.Athletes[3].Root.x += 0.001f;
    EXPECT_NE(moved, state);
    EXPECT_NE(StateHash(moved), StateHash(state));
    // Capturing again without a step changes nothing.
    EXPECT_EQ(game->Capture(), state);
    // The step count and the clock belong to the state, so even a step in which nobody moved makes
    // a different one.
    game->StepSimulation(Dt);
    EXPECT_NE(game->Capture(), state);
}

TEST_F(MatchStateTest, CaptureRefersByIndexToWhatThePlayIsDoing) {
    EXPECT_EQ(state.Step, game->SimulationStepCount());
    EXPECT_FLOAT_EQ(state.Now, game->SimulationTime());
    EXPECT_EQ(state.Rules, game->Rules());
    EXPECT_EQ(state.Session, SessionPhase::Match);
    EXPECT_EQ(state.Controlled, game->ControlledAthlete()->Slot());
    int held = 0;
    for (const auto& b : game->Balls()) {
        const auto& r = state.Balls[static_cast<std::size_t>(b.Id)];
        EXPECT_EQ(r.Centre, b.Position());
        EXPECT_EQ(r.Holder, b.Holder);
        if (b.Holder) {
            ++held;
            // The link is kept at both ends, the ball naming its holder and the athlete his ball's
            // id. Code that changes one has to change the other, as Read refuses a state in which
            // they disagree.
            EXPECT_EQ(state.Athletes[b.Holder.At()].Held, b.Id);
        }
    }
    EXPECT_GT(held, 0) << "open play with no ball in hand: the capture checks too little";
    EXPECT_EQ(state.RetrieverCountInPlay, 4);
}

TEST_F(MatchStateTest, BinaryFormRoundTrips) {
    const std::vector<std::uint8_t> bytes = state.Write();
    MatchState back;
    const MatchState::ReadResult r = MatchState::Read(bytes, back);
    ASSERT_TRUE(r.Ok) << r.Error;
    EXPECT_EQ(back, state);
    EXPECT_EQ(StateHash(back), StateHash(state));
    // Writing the state that was read gives the same bytes again, so one state has one binary
    // form.
    EXPECT_EQ(back.Write(), bytes);
}

TEST_F(MatchStateTest, DamagedBytesAreRefusedAndLeaveTheTargetAlone) {
    const std::vector<std::uint8_t> good = state.Write();
    struct Case {
        const char* name;
        std::function<void(std::vector<std::uint8_t>&)> damage;
        const char* error;
    };
    // The cases follow the layout: magic from byte 0, format number at 4, payload size at 8,
    // payload from 12 and eight check bytes at the end. A wrong length is reported as a size error
    // and not as damage, so the size is tested before the check value.
    const Case cases[] = {
        {"empty", [](auto& b) { b.clear(); }, "too short"},
        {"header only", [](auto& b) { b.resize(12); }, "too short"},
        {"wrong magic", [](auto& b) { b[0] = 'X'; }, "magic"},
        {"newer version", [](auto& b) { b[4] = 2; }, "format 2"},
        {"cut short", [](auto& b) { b.resize(b.size() / 2); }, "size"},
        {"one byte more", [](auto& b) { b.push_back(0); }, "size"},
        {"a flipped payload bit", [](auto& b) { b[200] ^= 0x10; }, "damaged"},
        {"a flipped check bit", [](auto& b) { b.back() ^= 0x01; }, "damaged"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::uint8_t> bytes = good;
        c.damage(bytes);
        MatchState target;
        // Marks the target, so that a read which fails halfway but has already written the clock
        // is noticed.
        target.Now = 123.0f;
        const MatchState::ReadResult r = MatchState::Read(bytes, target);
        EXPECT_FALSE(r.Ok);
        EXPECT_NE(r.Error.find(c.error), std::string::npos) << r.Error;
        EXPECT_EQ(target.Now, 123.0f) << "a refused read changed its target";
    }
    // Every truncation of a valid state whose size field is made to agree is still refused, never overrun.
    for (std::size_t n = 20; n + 8 < good.size(); n += 97) {
        std::vector<std::uint8_t> bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(n));
        const std::uint32_t size = static_cast<std::uint32_t>(n - 12);
        // The size is stored lowest byte first: n = 311 leaves a payload of 299, written as 43, 1,
        // 0, 0.
        for (int i = 0; i < 4; ++i)
            bytes[8 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(size >> (8 * i));
        // Fills the place of the check bytes. The length now agrees with the size field, so the
        // refusal has to come from a later test.
        bytes.insert(bytes.end(), 8, 0);
        MatchState target;
        EXPECT_FALSE(MatchState::Read(bytes, target).Ok) << n << " bytes";
    }
}

TEST_F(MatchStateTest, WellFormedButImpossibleStatesAreRefused) {
    struct Case {
        const char* name;
        std::function<void(MatchState&)> spoil;
        const char* error;
    };
    // Balls are numbered 0 to 5 and athletes 0 to 11, so 6 and 12 are the first numbers past the
    // end. The message filled with letters has no closing zero.
    const Case cases[] = {
        {"a ball id past the last ball", [](MatchState& s) { s.Athletes[2].QueuedBall = 6; }, "ball"},
        {"a holder who does not hold", [](MatchState& s) { s.Balls[0].Holder = 11, s.Athletes[11].Held = -1; }, "held"},
        {"an athlete in another's slot", [](MatchState& s) { s.Athletes[4].Index = 5; }, "roster slot"},
        {"an unknown session", [](MatchState& s) { s.Session = static_cast<SessionPhase>(9); }, "enumerator"},
        {"a target past the roster", [](MatchState& s) { s.Intents[1].Target = 12; }, "athlete"},
        {"too many catches", [](MatchState& s) { s.CatchCount = 7; }, "catches"},
        {"an open message", [](MatchState& s) { s.Message.fill('A'); }, "message"},
        {"a pass from nobody",
         [](MatchState& s) {
             // The passer is -1, the number that stands for nobody, while the order still names a
             // receiver.
             s.PassOrders[0] = MatchState::PassOrder{-1, 3, 0, {}};
         },
         "pass"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MatchState spoilt = state;
        c.spoil(spoilt);
        MatchState target;
        // Write does not judge the state and gives it a correct size and check value, so only
        // Read's tests of the content can refuse it.
        const MatchState::ReadResult r = MatchState::Read(spoilt.Write(), target);
        EXPECT_FALSE(r.Ok);
        EXPECT_NE(r.Error.find(c.error), std::string::npos) << r.Error;
        // The target still equals a fresh state, so nothing of the refused one was copied before
        // the fault was found.
        EXPECT_EQ(target, MatchState{});
    }
}

TEST_F(MatchStateTest, RestoreGivesAnotherGameTheSameState) {
    Scene otherScene;
    // Another seed makes the second game start differently, so the equality below has to come from
    // Restore.
    DodgeballGame& other = DodgeballGame::Create(otherScene, DodgeballGame::Setup{false, 99});
    other.Initialize();
    other.Restore(state);
    EXPECT_EQ(other.Capture(), state);
    EXPECT_EQ(other.Rules(), game->Rules());
    EXPECT_EQ(other.ControlledAthlete()->Slot(), game->ControlledAthlete()->Slot());
    EXPECT_EQ(other.Message(), game->Message());
    // The records alone are not enough: position and visibility have to reach the figures that are
    // drawn as well.
    for (std::size_t i = 0; i < game->Players().size(); ++i) {
        EXPECT_EQ(other.Figure(other.Players()[i]).RootPosition(), game->Players()[i].Position()) << "figure " << i;
        EXPECT_EQ(other.Figure(other.Players()[i]).Alive(), game->Players()[i].Visible) << "figure " << i;
    }
    // The retrievers stand where their records say, and their figures with them.
    ASSERT_EQ(other.Retrievers().size(), static_cast<std::size_t>(state.RetrieverCountInPlay));
    for (std::size_t i = 0; i < other.Retrievers().size(); ++i) {
        EXPECT_EQ(other.Retrievers()[i]->Position(), state.Retrievers[i].Position) << "retriever " << i;
        EXPECT_EQ(other.Retrievers()[i]->Avatar->RootPosition(), state.Retrievers[i].Position) << "retriever " << i;
        EXPECT_EQ(other.Retrievers()[i]->Holding(), state.Retrievers[i].Holding) << "retriever " << i;
    }
}

// A copy of the state, put into a game of another seed (the random source travels with the state), steps in step
// with the original: poses, hits, catches, plans and all.
TEST_F(MatchStateTest, ACopySteppedWithTheSameCommandsStaysEqualStepForStep) {
    Scene otherScene;
    DodgeballGame& other = DodgeballGame::Create(otherScene, DodgeballGame::Setup{false, 99});
    other.Initialize();
    // The state carries no controllers, so the copy needs a set of its own to be given the same
    // commands as the original.
    MatchControllers otherControllers(MatchControllers::Player::Computer);
    otherControllers.InstallOn(other);
    const MatchState copy = state;
    other.Restore(copy);
    ASSERT_EQ(other.Capture(), state);
    const int throwsBefore = game->ThrowsMade;
    for (int i = 0; i < 20 * 90; ++i) {
        game->StepSimulation(Dt);
        other.StepSimulation(Dt);
        // Comparing after every step names the first one at which the games part, which a single
        // comparison at the end could not tell.
        ASSERT_EQ(other.StateHash(), game->StateHash()) << "the copy parted at step " << i;
    }
    EXPECT_EQ(other.Capture(), game->Capture());
    EXPECT_GT(game->ThrowsMade, throwsBefore) << "twenty seconds without a throw: the run checks too little";
}

TEST_F(MatchStateTest, APoseFromAnotherRigIsRefused) {
    AthletePose pose;
    game->Figure(game->Players()[0]).SavePose(pose);
    // Removing the last element of an empty list is undefined, so the pose must have rotations
    // before one is taken away below.
    ASSERT_FALSE(pose.Rig.LocalRotations.empty());
    AthletePose other = pose;
    // One rotation fewer is enough to make the pose belong to another skeleton.
    other.Rig.LocalRotations.pop_back();
    AthletePose before;
    game->Figure(game->Players()[1]).SavePose(before);
    EXPECT_FALSE(game->Figure(game->Players()[1]).LoadPose(other));
    AthletePose after;
    game->Figure(game->Players()[1]).SavePose(after);
    // A refused pose has to leave the figure wholly as it was, so the count must be checked before
    // any joint is written.
    EXPECT_EQ(after, before);
    // The pose was saved from player 0 and is loaded into player 1: figures that share a rig can
    // exchange poses.
    EXPECT_TRUE(game->Figure(game->Players()[1]).LoadPose(pose));
    game->Figure(game->Players()[1]).SavePose(after);
    EXPECT_EQ(after, pose);
}

TEST_F(MatchStateTest, MessagesAreCutOnACharacterBoundary) {
    MatchState s;
    const std::string dash = "\xE2\x80\x94"; // a three-byte character
    // With the dash the text is exactly MessageCapacity bytes, one too many beside the closing
    // zero. With a capacity of 48, a cut at 47 bytes would keep two of the dash's three, so the
    // whole character goes and 45 letters remain.
    std::string text(MatchState::MessageCapacity - 3, 'A');
    text += dash;
    s.SetMessageText(text);
    EXPECT_EQ(s.MessageText(), std::string(MatchState::MessageCapacity - 3, 'A'));
    // A dash inside a text that fits is kept, and nothing of the longer text set before shows
    // through.
    s.SetMessageText("WASH — SAME SET CONTINUES");
    EXPECT_EQ(s.MessageText(), "WASH — SAME SET CONTINUES");
}

} // namespace
} // namespace Dodgeball
