#pragma once
#include "simulation/AthleteController.h"

namespace Dodgeball {

// The court-side retrievers: each keeps the ball it is fetching, or takes the first resting ball out of the court
// on its team's side that nobody fetches, walks to it along its walkways and picks it up; with nothing to fetch,
// or with a ball in hand, it walks home (the game lobs the ball back from there).
class RetrieverController : public AthleteController {
public:
    void Act(const MatchView& match, const MatchState::Athlete& athlete, AthleteTurn& turn) override {}
    void ActRetriever(const MatchView& match, int retriever, RetrieverTurn& turn) override;
};

} // namespace Dodgeball
