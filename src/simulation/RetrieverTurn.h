#pragma once
// RetrieverTurn: one court-side retriever's turn in a step, after the athletes have moved. Its controller picks
// the job and the turn carries it out at once with the retriever's own walkways and reach.
#include "common/TeamSide.h"
#include "simulation/MatchState.h"

namespace Dodgeball {

class BallRetrieverAgent;
class DodgeballGame;

class RetrieverTurn {
public:
    RetrieverTurn(DodgeballGame& game, int retriever, float deltaSeconds);

    // Whether there is a retriever by that index at all.
    bool Present() const { return agent != nullptr; }
    TeamSide Team() const;
    // Takes a resting ball as this retriever's job: nobody else fetches it.
    void Claim(MatchState::Ref ball);
    // Walks towards the ball along the walkways and picks it up once within reach; whether it did.
    bool Fetch(MatchState::Ref ball);
    // Walks home (with a ball in hand, to lob it back from there).
    void ReturnHome();

private:
    DodgeballGame& game;
    BallRetrieverAgent* agent;
    MatchState::Ref self;
    float delta;
};

} // namespace Dodgeball
