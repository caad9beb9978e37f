/*
 * Takes a ball from claimed to held: Claim puts it at stage 0 under this retriever, and Fetch
 * walks one step per call until arrival sets stage 1. Check Present first, since Team, Fetch and
 * ReturnHome use the agent directly.
 */
#include "simulation/RetrieverTurn.h"

#include "simulation/BallRetrieverAgent.h"
#include "simulation/DodgeballGame.h"

namespace Dodgeball {

RetrieverTurn::RetrieverTurn(DodgeballGame& gameValue, int retriever, float deltaSeconds)
    : game(gameValue), agent(gameValue.RetrieverAt(retriever)), self(retriever), delta(deltaSeconds) {}

TeamSide RetrieverTurn::Team() const {
    return agent->Team;
}

void RetrieverTurn::Claim(MatchState::Ref ball) {
    DodgeballGame::Ball& b = *game.BallAt(ball);
    b.Retriever = self;
    b.RetrievalStage = 0;
}

bool RetrieverTurn::Fetch(MatchState::Ref ball) {
    DodgeballGame::Ball& b = *game.BallAt(ball);
    if (!agent->MoveTo(b.Position(), delta)) return false;
    b.RetrievalStage = 1;
    // Half a second past match time: a ball reached at 12.0 gets 12.5.
    b.RetrievalAt = game.SimulationTime() + 0.5f;
    b.Velocity = glm::vec3(0.0f);
    agent->SetHolding(true);
    return true;
}

void RetrieverTurn::ReturnHome() {
    agent->ReturnHome(delta);
}

} // namespace Dodgeball
