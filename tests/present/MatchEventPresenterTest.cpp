// The presentation side of the step's events: trails follow the trail events, the feedback hears the moments
// of play it has sounds for.
#include "present/MatchEventPresenter.h"

#include "feedback/MatchFeedback.h"
#include "platform/device/Preferences.h"
#include "platform/render/Trail.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneObject.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace Dodgeball;

namespace {

// Each test builds its own presenter on these balls, so what one test starts or stops cannot show
// in another.
class MatchEventPresenterTest : public ::testing::Test {
protected:
    // Every slot is filled here, before a test body hands the array to a presenter. The array
    // holds bare pointers to objects made by the scene.
    void SetUp() override {
        for (int i = 0; i < MatchEventPresenter::BallCount; ++i)
            balls[static_cast<std::size_t>(i)] = &scene.CreateObject("Ball " + std::to_string(i));
    }
    // Inside the fixture this helper's name hides the Trail component type, which is why the tests
    // write Dodgeball::Trail when they fetch the component.
    static MatchEvent Trail(MatchEvent::Kind kind, int ball, bool clear) {
        MatchEvent e = MatchEvent::Of(kind);
        // The id is narrowed to a signed byte, so the out-of-range ids -1 and 6 used below reach
        // the presenter unchanged.
        e.Ball = static_cast<std::int8_t>(ball);
        e.Clear = clear;
        return e;
    }

    Scene scene;
    std::array<SceneObject*, MatchEventPresenter::BallCount> balls{};
};

TEST_F(MatchEventPresenterTest, TrailsStartAndStopWithTheirBallsEvents) {
    MatchEventPresenter presenter(nullptr, balls);
    for (int i = 0; i < MatchEventPresenter::BallCount; ++i) {
        ASSERT_NE(presenter.BallTrail(i), nullptr);
        // The presenter has put the component on the ball's own object, and BallTrail returns that
        // same component.
        EXPECT_EQ(balls[static_cast<std::size_t>(i)]->GetComponent<Dodgeball::Trail>(), presenter.BallTrail(i));
        EXPECT_FALSE(presenter.BallTrail(i)->Emitting);
    }
    const MatchEvent start[] = {Trail(MatchEvent::Kind::TrailStarted, 2, true)};
    presenter.Present(start);
    EXPECT_TRUE(presenter.BallTrail(2)->Emitting);
    EXPECT_FALSE(presenter.BallTrail(1)->Emitting);

    // Points the trail recorded in flight stay until a stop asks for them to be cleared.
    auto* trail = balls[2]->GetComponent<Dodgeball::Trail>();
    // Sampled by hand, since no frame loop runs here. The ball moves between the two calls, so the
    // trail holds two separate points.
    trail->Sample(0.0f);
    balls[2]->SetPosition({1.0f, 1.0f, 1.0f});
    trail->Sample(0.01f);
    ASSERT_EQ(trail->Count(), 2);
    const MatchEvent stop[] = {Trail(MatchEvent::Kind::TrailStopped, 2, false)};
    presenter.Present(stop);
    EXPECT_FALSE(trail->Emitting);
    EXPECT_EQ(trail->Count(), 2);
    // Both events travel in one list. The trail ends up stopped only if they are handled in list
    // order, and the start does not ask for clearing, so the stop's flag accounts for the empty
    // trail.
    const MatchEvent stopAndClear[] = {Trail(MatchEvent::Kind::TrailStarted, 2, false),
                                       Trail(MatchEvent::Kind::TrailStopped, 2, true)};
    presenter.Present(stopAndClear);
    EXPECT_FALSE(trail->Emitting);
    EXPECT_EQ(trail->Count(), 0);
}

// The ids -1 and 6 lie just outside 0 to 5 on either side. Neither may touch a trail or be mapped
// onto a neighbouring ball.
TEST_F(MatchEventPresenterTest, BallOutsideTheRosterIsIgnored) {
    MatchEventPresenter presenter(nullptr, balls);
    const MatchEvent odd[] = {Trail(MatchEvent::Kind::TrailStarted, -1, true),
                              Trail(MatchEvent::Kind::TrailStarted, 6, true)};
    presenter.Present(odd);
    for (int i = 0; i < MatchEventPresenter::BallCount; ++i)
        EXPECT_FALSE(presenter.BallTrail(i)->Emitting);
}

TEST_F(MatchEventPresenterTest, FeedbackHearsTheMomentsOfPlay) {
    const auto folder = std::filesystem::temp_directory_path() / "dodgeball-presenter-prefs";
    // The folder's name is fixed, so whatever an earlier run left is removed first and the
    // preferences start empty.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    Preferences store(folder / "prefs.json");
    MatchFeedback& feedback = MatchFeedback::Create(scene, nullptr, {nullptr, nullptr, &store, std::nullopt});
    MatchEventPresenter presenter(&feedback, balls);

    MatchEvent tick = MatchEvent::Of(MatchEvent::Kind::BurdenTick);
    tick.Count = 4;
    MatchEvent throwReleased = MatchEvent::Of(MatchEvent::Kind::ThrowReleased, {1.0f, 1.2f, -3.0f});
    throwReleased.Controlled = true;
    const MatchEvent events[] = {tick, throwReleased};
    // The cursor is read before the events go in; the test asks only that it moves, not by how
    // many glints.
    const int cursor = feedback.Cursor();
    presenter.Present(events);
    EXPECT_EQ(feedback.LastBurdenCount(), 4);
    EXPECT_NE(feedback.Cursor(), cursor) << "the throw's glints were not shown";

    // Events with no sound of their own leave the feedback alone.
    MatchEvent message = MatchEvent::Of(MatchEvent::Kind::Message);
    message.Text = "PLAY";
    MatchEvent whistle = MatchEvent::Of(MatchEvent::Kind::Whistle);
    const MatchEvent quiet[] = {message, whistle};
    const int after = feedback.Cursor();
    presenter.Present(quiet);
    EXPECT_EQ(feedback.Cursor(), after);
    EXPECT_EQ(feedback.LastBurdenCount(), 4);
    std::filesystem::remove_all(folder);
}

} // namespace
