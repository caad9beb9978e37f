/*
 * Builds a game on a scene with its controllers and whatever presentation the set-up asks for,
 * then reports on it and turns it to and from bytes. Controllers go on first, and the game is
 * initialized once any presentation exists. Resuming reads the bytes into a separate state, so the
 * running game is touched only after a good read.
 */
#include "session/GameSession.h"

#include "platform/scene/Scene.h"

namespace Dodgeball {

GameSession::GameSession(Scene& scene, const DodgeballGame::Setup& setup) : game(&DodgeballGame::Create(scene, setup)) {
    controllers.InstallOn(*game);
    if (setup.Presentation || setup.HeadlessCamera || setup.Mixer) {
        MatchPresentation::Options options;
        options.Arena = setup.Presentation;
        options.Camera = setup.HeadlessCamera;
        options.Mixer = setup.Mixer;
        options.RealTime = setup.RealTime;
        options.Store = setup.Store;
        options.Seed = setup.Seed;
        options.Haptics = setup.Haptics;
        presentation = std::make_unique<MatchPresentation>(scene, *game, options);
    }
    // The presentation is constructed before this call but attached after it, so Attach meets a
    // game that is already initialized.
    game->Initialize();
    if (presentation) presentation->Attach();
}

// The game is a scene component and may outlive the session; it stops presenting to what goes with the session.
GameSession::~GameSession() = default;

GameSession::Counters GameSession::SessionCounters() const {
    Counters c;
    c.Throws = game->SessionThrows();
    c.Catches = game->SessionCatches();
    c.Dodges = game->SessionDodges();
    c.Passes = game->SessionPasses();
    c.BlueScore = game->Rules().Score(TeamSide::Blue);
    c.CoralScore = game->Rules().Score(TeamSide::Coral);
    return c;
}

std::vector<std::uint8_t> GameSession::Save() const {
    return game->Capture().Write();
}

MatchState::ReadResult GameSession::Resume(std::span<const std::uint8_t> bytes) {
    MatchState state;
    MatchState::ReadResult result = MatchState::Read(bytes, state);
    if (result.Ok) game->Restore(state);
    return result;
}

} // namespace Dodgeball
