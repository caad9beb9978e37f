#include "session/GameSession.h"

#include "platform/scene/Scene.h"

namespace Dodgeball {

GameSession::GameSession(Scene& scene, const DodgeballGame::Setup& setup) : game(&DodgeballGame::Create(scene, setup)) {
    controllers.InstallOn(*game);
    game->Initialize();
}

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
