#include "control/RetrieverController.h"

#include "common/Court.h"
#include "simulation/BallRetrieverAgent.h"
#include "simulation/DodgeballGame.h"

namespace Dodgeball {

void RetrieverController::ActRetriever(DodgeballGame& game, int retriever, float dt) {
    const DodgeballGame::Ref self = retriever;
    BallRetrieverAgent* r = game.RetrieverAt(self);
    if (!r) return;
    DodgeballGame::Ball* job = nullptr;
    for (DodgeballGame::Ball& b : game.Balls())
        if (b.Retriever == self) {
            job = &b;
            break;
        }
    if (!job) {
        for (DodgeballGame::Ball& b : game.Balls()) {
            if (b.Holder || b.Live || b.InFlight || b.Retriever) continue;
            const glm::vec3 p = b.Position();
            // The retrievers' area begins exactly where recovery's ends, so every resting ball has a collector.
            if (DodgeballGame::InRecoveryArea(p) || p.z * game.Direction(r->Team) >= -Court::OnSideMargin) continue;
            job = &b;
            b.Retriever = self;
            b.RetrievalStage = 0;
            break;
        }
    }
    if (!job) {
        r->ReturnHome(dt);
        return;
    }
    if (job->RetrievalStage == 0) {
        if (r->MoveTo(job->Position(), dt)) {
            job->RetrievalStage = 1;
            job->RetrievalAt = game.SimulationTime() + 0.5f;
            job->Velocity = glm::vec3(0.0f);
            r->SetHolding(true);
        }
    } else {
        r->ReturnHome(dt);
    }
}

} // namespace Dodgeball
