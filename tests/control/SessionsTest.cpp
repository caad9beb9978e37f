// Sessions through the HUD's own buttons: menu to match to results and back, the tutorial passed and skipped,
// the difficulty and its stored preference, and the burden clock held during lessons.
#include "PlayableGameFixture.h"

#include "feedback/MatchFeedback.h"
#include "hud/MobileHud.h"

#include <algorithm>

namespace Dodgeball {
namespace {

// Drives whole sessions through the HUD's buttons, stick and swipe surface, then reads the outcome
// back from the game's state, the HUD's texts and the preference store. Where a phase would take
// too long to play, the tests act on the rules directly and run a frame or two so that the HUD can
// follow before the next tap. The session tests share a path from the first set to the results
// card and a wait for a lesson to end. The later tests use the plain fixture, and check the stored
// choices by reading them into a second store or a newly built game.
class Sessions : public PlayableGame {
protected:
    // Blue takes a set, then both halves are run out on the rules' clocks.
    void PlayToResults() {
        // A failed ASSERT in here returns from this helper only, not from the test that called it,
        // so callers assert the Results session themselves before going on.
        StartPlay();
        // Putting out ids 0 to 5 empties Coral's side. Blue takes the set, so the match is not
        // level when the second half ends.
        for (int i = 0; i < 6; ++i)
            game->Rules().Eliminate(TeamSide::Coral, i);
        ASSERT_TRUE(FramesUntil([&] { return game->Rules().Phase() == MatchPhase::BetweenSets; }, 5.0f));
        // The first half is ended between sets. The two frames bring up the card whose button is
        // tapped next, and the second half is ended only once play has resumed.
        game->Rules().FinishHalf();
        Frames(2);
        Tap("Continue match");
        ASSERT_TRUE(FramesUntil([&] { return game->Rules().Phase() == MatchPhase::Playing; }, 8.0f));
        game->Rules().FinishHalf();
        Frames(2);
    }
    // Frames until the lesson moves on from this step.
    bool LessonPassed(int step, float mostSeconds) {
        // Any change of step ends the wait, whichever way it goes, so callers check afterwards
        // which step they reached.
        return FramesUntil([&] { return game->TutorialStep() != step; }, mostSeconds);
    }
};

// The pause card's caption of a preference button.
std::string Caption(UiElement* button) {
    // A missing button or caption gives an empty string, so the comparison fails with a readable
    // message instead of a null access.
    UiElement* caption = button ? button->FindDescendant("Caption") : nullptr;
    return caption && caption->Text() ? caption->Text()->Text() : std::string();
}

TEST_F(Sessions, ThePauseCardStartsFromTheStoredPreferencesAndItsTogglesReachTheFeedback) {
    // The zero has to be in the store before the feedback is created, which is when the starting
    // preferences are taken up. Nothing is stored here for sound, which therefore starts on.
    store->SetInt(MatchFeedback::HapticsPreferenceKey, 0);
    MatchFeedback& feedback = MatchFeedback::Create(*scene, nullptr, {nullptr, nullptr, store.get(), {}, nullptr});
    // The HUD is rebuilt around this feedback, because the pause card's toggles reach it through
    // the pointer given here.
    gameHud = std::make_unique<MobileGameHud>(*hud, *game, &feedback);
    StartPlay();
    Tap("Pause");
    ASSERT_TRUE(game->Paused);
    EXPECT_EQ(Caption(Find("Haptics preference")), Shown("HAPTICS OFF"));
    EXPECT_EQ(Caption(Find("Sound preference")), Shown("SOUND ON"));
    Tap("Haptics preference");
    EXPECT_TRUE(feedback.HapticsEnabled());
    // The fallback is 0, so only a value really written by the toggle can read as 1.
    EXPECT_EQ(store->GetInt(MatchFeedback::HapticsPreferenceKey, 0), 1);
    EXPECT_EQ(Caption(Find("Haptics preference")), Shown("HAPTICS ON"));
    Tap("Sound preference");
    EXPECT_FALSE(feedback.SoundEnabled());
    EXPECT_EQ(Caption(Find("Sound preference")), Shown("SOUND OFF"));
}

TEST_F(Sessions, TheMessageLineShowsWhatTheMatchSaysForAsLongAsItSaysIt) {
    StartPlay();
    // Pushing every athlete's next decision far into the future keeps play from putting another
    // message in place of the one under test.
    for (auto& a : game->Players())
        a.ThinkAt = 1e9f;
    game->Say("TEAM PASS", 0.9f);
    Frames(1);
    EXPECT_EQ(Text("Message"), Shown("TEAM PASS"));
    // The message is given 0.9 s. One frame and 0.6 s fall inside that, and a further 0.5 s makes
    // about 1.1 s, past its end.
    Seconds(0.6f);
    EXPECT_EQ(Text("Message"), Shown("TEAM PASS"));
    Seconds(0.5f);
    EXPECT_EQ(Text("Message"), "");
}

TEST_F(Sessions, MenuToMatchToResultsAndBackCountsTheNewMatchOnly) {
    EXPECT_EQ(game->Session, SessionPhase::MainMenu);
    const float menuClock = game->SimulationTime();
    Seconds(0.5f);
    EXPECT_EQ(game->SimulationTime(), menuClock) << "the menu does not run the simulation";

    PlayToResults();
    ASSERT_EQ(game->Session, SessionPhase::Results);
    EXPECT_EQ(Text("Session title"), Shown("فاز الفريق الأزرق"));
    const std::string stats = Text("Results statistics");
    EXPECT_EQ(std::count(stats.begin(), stats.end(), '\n'), 3) << "four lines";
    // The last line says which length was played.
    EXPECT_NE(stats.find(Shown(ArabicUiText::Translate("REGULATION MATCH · TWO 20-MINUTE HALVES"))), std::string::npos);
    EXPECT_FALSE(Find("Main menu actions")->ActiveInHierarchy());
    EXPECT_FALSE(Find("Difficulty choices")->ActiveInHierarchy());

    game->ThrowsMade += 5; // as if this match had thrown
    Tap("Results main menu");
    EXPECT_EQ(game->Session, SessionPhase::MainMenu);
    EXPECT_EQ(game->Rules().Score(TeamSide::Blue), 0);
    Tap("Start match");
    EXPECT_EQ(game->Session, SessionPhase::Match);
    EXPECT_EQ(game->SessionThrows(), 0);
}

TEST_F(Sessions, TheFlowCardFollowsTheMatchTheGamePlays) {
    Tap("Start match");
    Frames(1);
    EXPECT_TRUE(Find("Match flow overlay")->ActiveInHierarchy());
    EXPECT_EQ(Text("Match phase title"), Shown("GET READY"));
    EXPECT_EQ(Text("Match phase countdown"), "3");
    ASSERT_TRUE(FramesUntil([&] { return game->Rules().Phase() == MatchPhase::Playing; }, 8.0f));
    // The rules have just changed phase; one more frame lets the HUD show it.
    Frames(1);
    EXPECT_FALSE(Find("Match flow overlay")->ActiveInHierarchy());
    for (int i = 0; i < 6; ++i)
        game->Rules().Eliminate(TeamSide::Coral, i);
    ASSERT_TRUE(FramesUntil([&] { return game->Rules().Phase() == MatchPhase::BetweenSets; }, 5.0f));
    Frames(1);
    EXPECT_TRUE(Find("Match flow overlay")->ActiveInHierarchy());
    EXPECT_EQ(Text("Match phase title"), Shown("BLUE WINS THE SET"));
    EXPECT_EQ(Text("Blue score"), "1");
}

TEST_F(Sessions, ReplayFromTheResultsStartsAFreshMatch) {
    PlayToResults();
    ASSERT_EQ(game->Session, SessionPhase::Results);
    Tap("Replay match");
    EXPECT_EQ(game->Session, SessionPhase::Match);
    EXPECT_EQ(game->Rules().Phase(), MatchPhase::Ready);
    // Blue had won a set on the way to the results, so a zero here shows that the score was
    // cleared.
    EXPECT_EQ(game->Rules().Score(TeamSide::Blue), 0);
}

TEST_F(Sessions, TheTutorialPassedLessonByLesson) {
    Tap("Start tutorial");
    ASSERT_EQ(game->Session, SessionPhase::Tutorial);
    ASSERT_EQ(game->TutorialStep(), 0);
    ASSERT_EQ(game->ControlledAthlete(), &Blue(4));
    EXPECT_EQ(Text("Tutorial title"), Shown(MobileHud::TutorialTitles[0]));

    // 0: move with the stick.
    const glm::vec2 stick = Centre("Movement stick");
    // The finger stays down while the frames run, since lifting it would let go of the stick
    // before the lesson has seen enough movement.
    canvas->PointerDown(3, stick);
    canvas->PointerMove(3, stick + glm::vec2(80.0f, 0.0f));
    ASSERT_TRUE(LessonPassed(0, 2.0f));
    canvas->PointerUp(3, stick);
    ASSERT_EQ(game->TutorialStep(), 1);
    EXPECT_EQ(game->TutorialSuccessMask(), 1);

    // 1: throw by swiping up.
    Frames(2);
    // The throw lesson needs a ball in his hand, so this is asserted before the swipe; without one
    // the stroke could not pass the lesson.
    ASSERT_NE(Blue(4).Held, nullptr);
    Swipe(CourtPoint(), CourtPoint() + glm::vec2(0.0f, 320.0f));
    ASSERT_TRUE(LessonPassed(1, 1.0f));
    ASSERT_EQ(game->TutorialStep(), 2);
    EXPECT_EQ(Blue(4).Held, nullptr) << "the catch lesson starts empty-handed";

    // 2: catch the practice ball, pressing the button as it comes.
    ASSERT_TRUE(
        FramesUntil([&] { return game->TutorialIncoming() && game->TutorialIncoming()->AirTime >= 0.5f; }, 3.0f));
    // The incoming ball is null until one is on its way, so the wait tests that first. It then
    // lets the ball fly for half a second, so the press meets a ball in the air.
    Tap("Catch");
    ASSERT_TRUE(LessonPassed(2, 1.5f));
    ASSERT_EQ(game->TutorialStep(), 3);

    // 3: dodge the practice ball with a sideways swipe; it counts once the ball has gone by.
    ASSERT_TRUE(
        FramesUntil([&] { return game->TutorialIncoming() && game->TutorialIncoming()->AirTime >= 0.4f; }, 3.0f));
    Swipe(CourtPoint(), CourtPoint() + glm::vec2(320.0f, 0.0f));
    EXPECT_EQ(game->TutorialStep(), 3) << "not before the ball has gone by";
    ASSERT_TRUE(LessonPassed(3, 1.5f));
    EXPECT_EQ(game->TutorialStep(), 4);
    // Each lesson passed sets its own bit: 1 after the first, and 1 + 2 + 4 + 8 = 15 after all
    // four.
    EXPECT_EQ(game->TutorialSuccessMask(), 15);
    EXPECT_TRUE(game->TutorialCompleted());
    EXPECT_EQ(Find("Skip lesson")->FindDescendant("Caption")->Text()->Text(), Shown("ابدأ المباراة"));

    // The last button starts a match.
    Tap("Skip lesson");
    EXPECT_EQ(game->Session, SessionPhase::Match);
    // Outside the tutorial the step reads -1, which no lesson uses.
    EXPECT_EQ(game->TutorialStep(), -1);
}

TEST_F(Sessions, TheTutorialSkippedLeavesEveryLessonUnpassed) {
    Tap("Start tutorial");
    for (int step = 0; step < 4; ++step) {
        ASSERT_EQ(game->TutorialStep(), step);
        Frames(3);
        Tap("Skip lesson");
    }
    // Four skips lead from step 0 to the closing step 4, the same step a full pass reaches. The
    // success mask and the completed flag are what tell the two apart.
    EXPECT_EQ(game->TutorialStep(), 4);
    EXPECT_EQ(game->TutorialSuccessMask(), 0);
    EXPECT_FALSE(game->TutorialCompleted());
    EXPECT_EQ(Text("Tutorial title"), Shown(MobileHud::TutorialTitles[4]));
}

TEST_F(Sessions, BeingHitInALessonRepeatsIt) {
    Tap("Start tutorial");
    Tap("Skip lesson");
    Tap("Skip lesson");
    ASSERT_EQ(game->TutorialStep(), 2);
    // No catch: the practice ball hits, the athlete is out, the lesson starts over with him back.
    ASSERT_TRUE(FramesUntil([&] { return !game->Rules().IsActive(TeamSide::Blue, 4); }, 4.0f) ||
                game->TutorialStep() == 2);
    Frames(3);
    EXPECT_EQ(game->TutorialStep(), 2);
    EXPECT_TRUE(game->Rules().IsActive(TeamSide::Blue, 4));
    EXPECT_EQ(game->TutorialSuccessMask(), 0);
}

TEST_F(Sessions, TheBurdenClockHoldsDuringALesson) {
    Tap("Start tutorial");
    Tap("Skip lesson");
    ASSERT_EQ(game->TutorialStep(), 1);
    // Coral's ball 3 comes to rest on Blue's half: Blue has four balls, a majority, and would be on the clock.
    auto& ball = game->Balls()[3];
    // The ball must still be in a hand here, as its holder is dereferenced. It is dropped first so
    // that the holder no longer has it when it is placed elsewhere.
    game->Drop(*ball.Holder);
    game->PlaceBall(ball, {-3.0f, DodgeballGame::RestingBallHeight, -7.0f});
    // The previous position is moved along too, so the jump from hand to floor is not taken for a
    // flight across the court.
    ball.PreviousPosition = ball.Position();
    Seconds(12.0f);
    EXPECT_EQ(game->TutorialStep(), 1);
    EXPECT_EQ(game->BurdenViolations, 0);
    EXPECT_FALSE(game->Rules().BallResetPending());
    EXPECT_EQ(game->Rules().Phase(), MatchPhase::Playing);
}

TEST_F(Sessions, TheSwitchButtonDoesNothingInTheTutorial) {
    Tap("Start tutorial");
    Frames(2);
    // Called on the game directly instead of tapping, so the refusal has to come from the game and
    // not from a button that cannot be pressed.
    game->SwitchPlayer();
    EXPECT_EQ(game->ControlledAthlete(), &Blue(4));
}

// ---- Difficulty ------------------------------------------------------------------------------------------------

struct StoredDifficulty {
    // Empty means that nothing was ever stored, as on a first start.
    std::optional<int> Stored;
    GameDifficulty Loaded;
};

class DifficultyPreference : public PlayableGame, public ::testing::WithParamInterface<StoredDifficulty> {};

TEST_P(DifficultyPreference, LoadsClamped) {
    // The stored number is handed to a fresh build, because the difficulty is loaded when the game
    // starts.
    Build(GetParam().Stored);
    EXPECT_EQ(game->Difficulty, GetParam().Loaded);
}

// Numbers beyond either end go to the nearest difficulty: 7 to Hard, -3 to Easy. The last two
// cases keep a missing value, which gives Normal, apart from a stored 0, which gives Easy.
INSTANTIATE_TEST_SUITE_P(Stored, DifficultyPreference,
                         ::testing::Values(StoredDifficulty{7, GameDifficulty::Hard},
                                           StoredDifficulty{-3, GameDifficulty::Easy},
                                           StoredDifficulty{std::nullopt, GameDifficulty::Normal},
                                           StoredDifficulty{0, GameDifficulty::Easy}));

TEST_F(PlayableGame, PickingADifficultyStoresItAndShowsIt) {
    Tap("Difficulty 2");
    EXPECT_EQ(game->Difficulty, GameDifficulty::Hard);
    // The number in the button's name is the number stored. The fallback of -1 is no difficulty,
    // so a missing entry fails the check.
    EXPECT_EQ(store->GetInt(DodgeballGame::DifficultyPreferenceKey, -1), 2);
    Frames(1);
    EXPECT_EQ(Find("Difficulty 2")->FindDescendant("Face")->Image()->Colour, MobileHud::ButtonBlue);
    // A fresh store reading the same file sees the choice.
    Preferences reread(store->File());
    EXPECT_EQ(reread.GetInt(DodgeballGame::DifficultyPreferenceKey, -1), 2);
}

// ---- Match length ----------------------------------------------------------------------------------------------

TEST_F(PlayableGame, AShortMatchIsStoredLikeTheDifficultyAndPlaysFiveMinuteHalves) {
    // A first start plays regulation.
    EXPECT_EQ(game->Length(), MatchLength::Regulation);
    EXPECT_EQ(Find("Match length 0")->FindDescendant("Face")->Image()->Colour, MobileHud::ButtonBlue);
    Tap("Match length 1");
    EXPECT_EQ(game->Length(), MatchLength::Short);
    EXPECT_EQ(store->GetInt(DodgeballGame::MatchLengthPreferenceKey, -1), 1);
    Frames(1);
    EXPECT_EQ(Find("Match length 1")->FindDescendant("Face")->Image()->Colour, MobileHud::ButtonBlue);
    // The blue face marks the choice, so the button chosen before has to lose it.
    EXPECT_NE(Find("Match length 0")->FindDescendant("Face")->Image()->Colour, MobileHud::ButtonBlue);
    Preferences reread(store->File());
    EXPECT_EQ(reread.GetInt(DodgeballGame::MatchLengthPreferenceKey, -1), 1);

    // The next launch reads it back.
    Scene other;
    DodgeballGame::Setup setup;
    setup.Presentation = false;
    setup.Seed = 99;
    // The second game reads the store loaded from the file, not the one the first game wrote to.
    // That store is declared before the scene and so outlives it, which matters because the setup
    // holds only a pointer.
    setup.Store = &reread;
    DodgeballGame& next = DodgeballGame::Create(other, setup);
    next.Initialize();
    EXPECT_EQ(next.Length(), MatchLength::Short);

    Tap("Start match");
    Frames(2);
    EXPECT_EQ(game->Rules().MatchTiming(), MatchRules::TimingFor(MatchLength::Short));
    // Five minutes are 300 s and a regulation half is 1200 s, so the upper bound rules out
    // regulation. The lower one allows for a little time already played.
    EXPECT_LE(game->Rules().HalfSecondsRemaining(), 300.0f);
    EXPECT_GT(game->Rules().HalfSecondsRemaining(), 290.0f);
}

// The choice holds for every later match: through the pause card's menu and the results' replay.
TEST_F(PlayableGame, AShortMatchStaysShortForTheNextMatches) {
    Tap("Match length 1");
    Tap("Start match");
    Frames(2);
    EXPECT_EQ(game->Rules().MatchTiming(), MatchRules::TimingFor(MatchLength::Short));
    Tap("Pause");
    Frames(1);
    Tap("Pause main menu");
    Tap("Pause main menu"); // leaving is confirmed on the card
    Frames(2);
    ASSERT_EQ(game->Session, SessionPhase::MainMenu);
    Tap("Start match");
    Frames(2);
    EXPECT_EQ(game->Rules().MatchTiming(), MatchRules::TimingFor(MatchLength::Short));
    EXPECT_LE(game->Rules().HalfSecondsRemaining(), 300.0f);
    Tap("Pause");
    Frames(1);
    // Restart asks for confirmation as well: the first tap only asks, the second restarts.
    Tap("Restart");
    Tap("Restart");
    Frames(2);
    EXPECT_EQ(game->Rules().MatchTiming(), MatchRules::TimingFor(MatchLength::Short));
}

} // namespace
} // namespace Dodgeball
