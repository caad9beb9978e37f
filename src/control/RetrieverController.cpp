/*
 * Decides one step for a court-side retriever: it looks for the ball that already names it,
 * otherwise claims a resting one, then fetches or goes home. The controller keeps no state, so the
 * ball's Retriever field is what ties the two together across steps.
 */
#include "control/RetrieverController.h"

#include "common/Court.h"
#include "simulation/MatchQueries.h"

namespace Dodgeball {

void RetrieverController::ActRetriever(const MatchView& match, int retriever, RetrieverTurn& turn) {
    if (!turn.Present()) return;
    const MatchState& state = match.State();
    const MatchState::Ref self = retriever;
    const MatchState::Ball* job = nullptr;
    for (const MatchState::Ball& b : state.Balls)
        if (b.Retriever == self) {
            job = &b;
            break;
        }
    if (!job) {
        // The first suitable ball in list order is taken, not the nearest.
        for (const MatchState::Ball& b : state.Balls) {
            if (b.Holder || b.Live || b.InFlight || b.Retriever) continue;
            const glm::vec3 p = b.Position();
            // The retrievers' area begins exactly where recovery's ends, so every resting ball has a collector.
            if (InRecoveryArea(p) || p.z * match.Direction(turn.Team()) >= -Court::OnSideMargin) continue;
            job = &b;
            turn.Claim(b.Id);
            break;
        }
    }
    if (!job) {
        turn.ReturnHome();
        return;
    }
    if (job->RetrievalStage == 0)
        turn.Fetch(job->Id);
    else
        turn.ReturnHome();
}

} // namespace Dodgeball
