// One interface for every source of decisions: each step asks each team's controller to plan and the controller
// of each athlete on court to act; the player's athlete has its own (the HUD's stick unless another is given), a
// lesson's other athletes stand, and the simulation tool's set-up lets the computer play both sides.
#include "../simulation/GameFixture.h"

#include "control/HumanController.h"
#include "control/ReplayController.h"
#include "control/TacticalController.h"
#include "simulation/AthleteController.h"
#include "simulation/Commands.h"

#include <vector>

namespace Dodgeball {
namespace {

// Counts what it is asked, and does nothing.
class RecordingController : public AthleteController {
public:
    void PlanStep(const MatchView& match, TeamSide team, TeamPlanning& plan) override { plans.push_back(team); }
    void Act(const MatchView& match, const MatchState::Athlete& athlete, AthleteTurn& turn) override {
        acted.push_back(athlete.Slot());
    }
    std::vector<TeamSide> plans;
    std::vector<int> acted;
};

class StickHud : public GameHud {
public:
    glm::vec2 Movement() const override { return stick; }
    glm::vec2 stick{0.0f};
};

// Hands out ticks written in the test, one per call.
class ScriptedTicks : public ReplayController::Source {
public:
    struct Entry {
        glm::vec2 Stick{0.0f};
        std::vector<PlayerCommand> Commands;
    };
    bool Next(ReplayController::Tick& out) override {
        if (next >= ticks.size()) return false;
        const Entry& e = ticks[next++];
        out.Stick = e.Stick;
        out.Commands = e.Commands;
        return true;
    }
    std::vector<Entry> ticks;
    std::size_t next = 0;
};

class Controllers : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        StartPlay();
        for (auto& a : game->Players())
            a.ThinkAt = 1e9f;
    }
    int OnCourt(TeamSide team) const {
        int n = 0;
        for (const auto& a : game->Players())
            n += a.Team == team && game->Alive(a) ? 1 : 0;
        return n;
    }
};

TEST_F(Controllers, EachStepEveryTeamPlansOnceAndEveryAthleteOnCourtActsOnce) {
    RecordingController blue, coral;
    game->SetTeamController(TeamSide::Blue, &blue);
    game->SetTeamController(TeamSide::Coral, &coral);
    game->SetPlayerController(nullptr);
    game->StepSimulation(Dt);
    EXPECT_EQ(blue.plans, std::vector<TeamSide>{TeamSide::Blue});
    EXPECT_EQ(coral.plans, std::vector<TeamSide>{TeamSide::Coral});
    EXPECT_EQ(static_cast<int>(blue.acted.size()), OnCourt(TeamSide::Blue));
    EXPECT_EQ(static_cast<int>(coral.acted.size()), OnCourt(TeamSide::Coral));
    for (int slot : blue.acted)
        EXPECT_LT(slot, 6);
    for (int slot : coral.acted)
        EXPECT_GE(slot, 6);
    // With a controller of its own the player's athlete is no longer its team's to move.
    RecordingController player;
    game->SetPlayerController(&player);
    blue.acted.clear();
    game->StepSimulation(Dt);
    EXPECT_EQ(player.acted, std::vector<int>{game->ControlledAthlete()->Slot()});
    EXPECT_EQ(static_cast<int>(blue.acted.size()), OnCourt(TeamSide::Blue) - 1);
    // A team without a controller stands: its athletes keep their places.
    game->SetTeamController(TeamSide::Blue, nullptr);
    game->SetPlayerController(nullptr);
    EXPECT_EQ(game->TeamController(TeamSide::Blue), nullptr);
    std::vector<glm::vec3> before;
    for (const auto& a : game->Players())
        if (a.Team == TeamSide::Blue) before.push_back(a.Position());
    game->StepSimulation(Dt);
    std::size_t k = 0;
    for (const auto& a : game->Players())
        if (a.Team == TeamSide::Blue && game->Alive(a))
            EXPECT_EQ(a.Position(), before[k++]) << a.Slot();
        else if (a.Team == TeamSide::Blue)
            ++k;
}

TEST_F(Controllers, AStepIsDecidedByTheCommandsItIsHandedNotByTheInstalledControllers) {
    RecordingController installed, blue, coral, player;
    game->SetTeamController(TeamSide::Blue, &installed);
    game->SetTeamController(TeamSide::Coral, &installed);
    game->SetPlayerController(nullptr);
    game->SetDifficulty(GameDifficulty::Hard);
    Commands decisions;
    decisions.Teams = {&blue, &coral};
    decisions.Player = &player;
    game->Step(decisions, Dt);
    EXPECT_TRUE(installed.plans.empty());
    EXPECT_TRUE(installed.acted.empty());
    EXPECT_EQ(player.acted, std::vector<int>{game->ControlledAthlete()->Slot()});
    EXPECT_EQ(static_cast<int>(blue.acted.size()), OnCourt(TeamSide::Blue) - 1);
    EXPECT_EQ(static_cast<int>(coral.acted.size()), OnCourt(TeamSide::Coral));
    // What the computer reads follows the same commands: with a person on Blue, Blue's computer plays at Normal.
    EXPECT_EQ(MatchView(*game, decisions).DifficultyOf(TeamSide::Blue), GameDifficulty::Normal);
    EXPECT_EQ(MatchView(*game).DifficultyOf(TeamSide::Blue), GameDifficulty::Hard);
    EXPECT_EQ(MatchView(*game, decisions).DifficultyOf(TeamSide::Coral), GameDifficulty::Hard);
}

TEST_F(Controllers, EachAthleteIsDecidedByTheSourceItsSituationNames) {
    RecordingController blue, coral, player, lesson;
    Commands decisions;
    decisions.Teams = {&blue, &coral};
    decisions.Lesson = &lesson;
    const MatchState& state = game->State();
    const auto& me = *game->ControlledAthlete();
    const auto& mate = Player(TeamSide::Blue, (me.Index + 1) % 6);
    const auto& opponent = Player(TeamSide::Coral, 2);
    // The computer on both sides: the controlled athlete is his team's.
    EXPECT_EQ(decisions.Of(state, me), &blue);
    EXPECT_EQ(decisions.Of(state, opponent), &coral);
    decisions.Player = &player;
    EXPECT_EQ(decisions.Of(state, me), &player);
    EXPECT_EQ(decisions.Of(state, mate), &blue);
    game->StartTutorial();
    ASSERT_EQ(game->Session, SessionPhase::Tutorial);
    EXPECT_EQ(decisions.Of(state, *game->ControlledAthlete()), &player);
    EXPECT_EQ(decisions.Of(state, opponent), &lesson);
}

TEST_F(Controllers, TheHumanControllerWalksThePlayersAthleteWithTheStick) {
    StickHud hud;
    game->SetHud(&hud);
    game->SetPlayerController(&controllers.Human);
    auto& me = *game->ControlledAthlete();
    Place(me, {0.0f, 0.0f, -5.0f * game->Direction(TeamSide::Blue)});
    hud.stick = {1.0f, 0.0f};
    game->StepSimulation(Dt);
    EXPECT_NEAR(me.Position().x, 3.4f * Dt * game->Direction(TeamSide::Blue), 1e-4f);
    // A still stick leaves the athlete where it is (the computer would walk it home).
    hud.stick = {0.0f, 0.0f};
    const glm::vec3 p = me.Position();
    game->StepSimulation(Dt);
    EXPECT_EQ(me.Position(), p);
    game->SetHud(nullptr);
}

TEST_F(Controllers, TheReplayControllerGivesTheRecordedCommandsAndWalksByTheRecordedStick) {
    using Kind = PlayerCommand::Kind;
    ScriptedTicks source;
    source.ticks = {{{1.0f, 0.0f}, {}}, {{0.0f, 0.0f}, {{Kind::Catch}}}, {{0.0f, 0.0f}, {{Kind::Switch}}}};
    ReplayController replay(source);
    game->SetPlayerController(&replay);
    auto* me = game->ControlledAthlete();
    ASSERT_NE(me, nullptr);
    Place(*me, {0.0f, 0.0f, -5.0f * game->Direction(TeamSide::Blue)});
    me->CatchReadyAt = 0.0f;

    // The stick walks the athlete exactly as the HUD's stick does.
    ASSERT_TRUE(replay.BeforeTick(*game));
    game->StepSimulation(Dt);
    EXPECT_NEAR(me->Position().x, 3.4f * Dt * game->Direction(TeamSide::Blue), 1e-4f);

    // Commands reach the game before the tick, as the buttons' did.
    const glm::vec3 p = me->Position();
    ASSERT_TRUE(replay.BeforeTick(*game));
    EXPECT_GT(me->CatchUntil, game->SimulationTime()) << "the recorded catch press";
    game->StepSimulation(Dt);
    EXPECT_EQ(me->Position(), p) << "a still recorded stick leaves the athlete where it is";
    ASSERT_TRUE(replay.BeforeTick(*game));
    EXPECT_NE(game->ControlledAthlete(), me) << "the recorded switch";

    // At the end of the recording nothing more is given and the last stick stays.
    const DodgeballGame::Athlete* now = game->ControlledAthlete();
    EXPECT_FALSE(replay.BeforeTick(*game));
    EXPECT_EQ(game->ControlledAthlete(), now);
    EXPECT_EQ(replay.Stick(), glm::vec2(0.0f));
}

TEST_F(Controllers, ALessonsOtherAthletesStandWhileThePlayersActs) {
    RecordingController blue, coral, player;
    game->StartTutorial();
    game->SetTeamController(TeamSide::Blue, &blue);
    game->SetTeamController(TeamSide::Coral, &coral);
    game->SetPlayerController(&player);
    ASSERT_EQ(game->Session, SessionPhase::Tutorial);
    game->StepSimulation(Dt);
    EXPECT_TRUE(blue.acted.empty());
    EXPECT_TRUE(coral.acted.empty());
    EXPECT_EQ(player.acted.size(), 1u);
    EXPECT_EQ(blue.plans.size(), 1u) << "teams still plan in a lesson";
}

} // namespace
} // namespace Dodgeball
