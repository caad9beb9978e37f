// DodgeballGame retrievers: creating the four court-side retrievers, asking their controller to fetch the balls
// that rest out of the court, and moving a fetched ball through its hold and its lob back to a free athlete.
#include "athlete/AthleteBody.h"
#include "common/Court.h"
#include "common/Math.h"
#include "simulation/AthleteController.h"
#include "simulation/BallRetrieverAgent.h"
#include "simulation/DodgeballGame.h"

#include <algorithm>
#include <cmath>

namespace Dodgeball {

void DodgeballGame::CreateRetrievers() {
    for (Ball& b : state.Balls) {
        b.Retriever = nullptr;
        b.RetrievalStage = 0;
    }
    retrievers.clear();
    retrieverStore.clear();
    ++retrieverGeneration;
    for (TeamSide team : {TeamSide::Blue, TeamSide::Coral})
        for (int side : {-1, 1}) {
            MatchState::Retriever& record = state.Retrievers[retrievers.size()];
            retrieverStore.push_back(BallRetrieverAgent::Create(team, side, static_cast<int>(Direction(team)), record));
            retrievers.push_back(retrieverStore.back().get());
        }
    state.RetrieverCountInPlay = static_cast<std::int8_t>(retrievers.size());
}

void DodgeballGame::UpdateRetrievers(const Commands& decisions, float delta) {
    // Which ball each fetches and where it walks is its controller's; none: they stay where they are.
    if (!decisions.Retrievers) return;
    const MatchView view(*this, decisions);
    for (std::size_t i = 0; i < retrievers.size(); ++i) {
        RetrieverTurn turn(*this, static_cast<int>(i), delta);
        decisions.Retrievers->ActRetriever(view, static_cast<int>(i), turn);
    }
}

bool DodgeballGame::UpdateRetrievalBall(Ball& ball, float delta) {
    BallRetrieverAgent* r = RetrieverAt(ball.Retriever);
    if (!r || ball.RetrievalStage == 0) return false;
    if (ball.RetrievalStage == 1) {
        ShowBall(ball, false);
        SetBallPosition(ball, r->HandWorldPosition());
        if (state.Now < ball.RetrievalAt) return true;
        Athlete* recipient = nullptr;
        float best = 0.0f;
        const glm::vec3 rp = r->Position();
        for (Athlete& a : state.Athletes) {
            if (a.Team != r->Team || !Alive(a) || a.Held) continue;
            const glm::vec3 d = a.Position() - rp;
            const float d2 = glm::dot(d, d);
            if (!recipient || d2 < best) {
                recipient = &a;
                best = d2;
            }
        }
        ball.PassRecipient = RefTo(recipient);
        ball.PassStart = r->HandWorldPosition();
        ball.PassEnd = recipient ? Figure(*recipient).CatchWorldPosition()
                                 : glm::vec3(rp.x < 0.0f ? -3.8f : 3.8f, RestingBallHeight,
                                             -Court::Retrievers::HomeDepth * Direction(r->Team));
        ball.RetrievalStage = 2;
        ball.RetrievalAt = state.Now;
        r->SetHolding(false);
    }
    ShowBall(ball, true);
    const float u = std::clamp((state.Now - ball.RetrievalAt) / 0.55f, 0.0f, 1.0f);
    const glm::vec3 p =
        ball.PassStart + (ball.PassEnd - ball.PassStart) * u + glm::vec3(0.0f, 0.8f * Math::Sin(Math::Pi * u), 0.0f);
    SetBallPosition(ball, p);
    if (u < 1.0f) return true;
    ball.Retriever = nullptr;
    ball.RetrievalStage = 0;
    Athlete* recipient = AthleteAt(ball.PassRecipient);
    ball.PassRecipient = nullptr;
    const bool given = recipient && Alive(*recipient) && !recipient->Held && Give(*recipient, ball);
    // A refused hand-over (the rules may still say no) leaves the ball on the floor where the lob ended.
    if (!given) SetBallPosition(ball, {p.x, RestingBallHeight, p.z});
    return true;
}

} // namespace Dodgeball
