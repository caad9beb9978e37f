#pragma once
// A headless game with the game camera and the real phone HUD behind it, driven by pointers on the HUD's own
// rectangles and by frames of an injected real-time clock, with its own preference store.
#include "athlete/AthleteBody.h"
#include "control/MatchControllers.h"
#include "hud/ArabicUiText.h"
#include "hud/MobileHud.h"
#include "platform/device/Assets.h"
#include "platform/device/Preferences.h"
#include "platform/render/Shader.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneObject.h"
#include "platform/text/FontAssets.h"
#include "platform/ui/UiCanvas.h"
#include "platform/ui/UiElement.h"
#include "present/MatchPresentation.h"
#include "present/MobileGameHud.h"
#include "simulation/DodgeballGame.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace Dodgeball {

class PlayableGame : public ::testing::Test {
protected:
    static constexpr float FrameSeconds = 1.0f / 60.0f;

    static void SetUpTestSuite() {
        Assets::SetRoot(DODGEBALL_BINARY_DIR "/assets");
        Shader::SetAssetRoot(DODGEBALL_BINARY_DIR "/assets");
        FontAssets::SetRoot(DODGEBALL_BINARY_DIR "/assets");
        AthleteBody::SetModelInstantiator({});
    }

    void SetUp() override { Build(std::nullopt); }

    // A fresh game whose store holds the given difficulty (none: no stored value).
    void Build(std::optional<int> storedDifficulty) {
        gameHud.reset();
        presentation.reset();
        scene.reset();
        canvas.reset();
        const auto file =
            std::filesystem::path(DODGEBALL_BINARY_DIR) / "test-data" /
            (std::string("control-prefs-") + ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".json");
        std::filesystem::create_directories(file.parent_path());
        std::filesystem::remove(file);
        store = std::make_unique<Preferences>(file);
        if (storedDifficulty) store->SetInt(DodgeballGame::DifficultyPreferenceKey, *storedDifficulty);

        canvas = std::make_unique<UiCanvas>();
        canvas->SetScreen(1080, 1920);
        canvas->RealtimeSource = [this] { return realtime; };
        hud = &MobileHud::Create(*canvas);
        scene = std::make_unique<Scene>();
        DodgeballGame::Setup setup;
        setup.Presentation = false;
        setup.Seed = 1234;
        setup.Store = store.get();
        game = &DodgeballGame::Create(*scene, setup);
        presentation = std::make_unique<MatchPresentation>(*scene, *game, MatchPresentation::CameraOnly());
        controllers.InstallOn(*game);
        gameHud = std::make_unique<MobileGameHud>(*hud, *game);
        game->Initialize();
        Frames(1);
    }

    void TearDown() override {
        gameHud.reset();
        presentation.reset();
        scene.reset();
        canvas.reset();
    }

    // Rendered frames: the HUD's frame hooks, then the game's frame.
    void Frames(int count) {
        for (int i = 0; i < count; ++i) {
            realtime += FrameSeconds;
            canvas->Update(FrameSeconds);
            game->FrameTick(FrameSeconds);
        }
    }
    void Seconds(float seconds) { Frames(static_cast<int>(std::lround(seconds / FrameSeconds))); }
    // Frames until done() holds; false when it never did.
    bool FramesUntil(const std::function<bool()>& done, float mostSeconds) {
        for (int i = 0; i < static_cast<int>(mostSeconds / FrameSeconds); ++i) {
            if (done()) return true;
            Frames(1);
        }
        return done();
    }

    UiElement* Find(const char* name) {
        canvas->Layout();
        return canvas->Root().FindDescendant(name);
    }
    glm::vec2 Centre(const char* name) {
        UiElement* e = Find(name);
        EXPECT_NE(e, nullptr) << name;
        return e ? e->ScreenRect().Centre() : glm::vec2(0.0f);
    }
    // A finger pressed and lifted on the centre of a shown control.
    void Tap(const char* name) {
        UiElement* e = Find(name);
        ASSERT_NE(e, nullptr) << name;
        ASSERT_TRUE(e->ActiveInHierarchy()) << name;
        const glm::vec2 c = e->ScreenRect().Centre();
        canvas->PointerDown(1, c);
        canvas->PointerUp(1, c);
    }
    // A quick stroke on the swipe court (screen pixels, y upward).
    void Swipe(glm::vec2 from, glm::vec2 to) {
        canvas->PointerDown(2, from);
        realtime += 0.05;
        canvas->PointerMove(2, (from + to) * 0.5f);
        realtime += 0.05;
        canvas->PointerMove(2, to);
        canvas->PointerUp(2, to);
    }
    static glm::vec2 CourtPoint() { return {540.0f, 1000.0f}; }

    // A match in play, past the whistle and the entry walk.
    void StartPlay() {
        Tap("Start match");
        ASSERT_EQ(game->Session, SessionPhase::Match);
        ASSERT_TRUE(FramesUntil([&] { return game->Rules().Phase() == MatchPhase::Playing; }, 8.0f));
        Frames(40);
    }
    // Nobody but the player decides anything, and the player holds an activated ball.
    void QuietCourtWithBall() {
        for (auto& a : game->Players())
            a.ThinkAt = 1e9f;
        auto& me = *game->ControlledAthlete();
        for (auto& a : game->Players())
            if (a.Held && &a == &me) return;
        game->Drop(me);
        auto& ball = game->Balls()[0];
        if (ball.Holder) game->Drop(*game->AthleteAt(ball.Holder));
        game->ClearBall(ball);
        game->PlaceBall(ball, game->Hand(me));
        ball.PreviousPosition = ball.Position();
        ASSERT_TRUE(game->Give(me, ball));
        ASSERT_TRUE(game->Rules().GetBallActivation(ball.Id));
        Frames(1);
    }

    DodgeballGame::Athlete& Blue(int index) { return game->Players()[index]; }
    DodgeballGame::Athlete& Coral(int index) { return game->Players()[6 + index]; }
    std::string Text(const char* name) {
        UiElement* e = Find(name);
        return e && e->Text() ? e->Text()->Text() : std::string();
    }
    static std::string Shown(std::string_view key) { return ArabicUiText::Display(key); }

    double realtime = 50.0;
    std::unique_ptr<Preferences> store;
    std::unique_ptr<UiCanvas> canvas;
    std::unique_ptr<Scene> scene;
    MobileHud* hud = nullptr;
    MatchControllers controllers;
    DodgeballGame* game = nullptr;
    std::unique_ptr<MatchPresentation> presentation;
    std::unique_ptr<MobileGameHud> gameHud;
};

} // namespace Dodgeball
