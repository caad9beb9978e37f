/*
 * Answers a controller's questions by passing them to the shared match queries, the game or the
 * decision sources. The view holds references, not copies, so one view built early in a step shows
 * later changes, such as an athlete who has already moved. The game and the decision sources must
 * therefore outlive it.
 */
#include "simulation/MatchView.h"

#include "athlete/AthleteBody.h"
#include "simulation/DodgeballGame.h"
#include "simulation/MatchQueries.h"

namespace Dodgeball {

MatchView::MatchView(const DodgeballGame& gameValue, const Commands& decisionsValue)
    : game(gameValue), state(gameValue.State()), decisions(decisionsValue) {}

MatchView::MatchView(const DodgeballGame& gameValue) : MatchView(gameValue, gameValue.InstalledControllers()) {}

bool MatchView::Alive(const Athlete& athlete) const {
    return AthleteOnCourt(state, athlete);
}

float MatchView::Direction(TeamSide team) const {
    return TeamDirection(state, team);
}

bool MatchView::OnSide(glm::vec3 point, TeamSide team) const {
    return OnTeamSide(state, point, team);
}

bool MatchView::HasPendingHit(const Athlete& athlete) const {
    return PendingHit(state, athlete);
}

GameDifficulty MatchView::DifficultyOf(TeamSide team) const {
    return TeamDifficulty(state, team, decisions.Player != nullptr);
}

// Compares addresses, so pass the record held in the match state: a copy of the controlled athlete
// gives false, as does having nobody controlled.
bool MatchView::PlayersOwn(const Athlete& athlete) const {
    return &athlete == Controlled() && decisions.Player != nullptr;
}

bool MatchView::PlayerHasController() const {
    return decisions.Player != nullptr;
}

glm::vec3 MatchView::Body(const Athlete& athlete) const {
    return game.Figure(athlete).BodyWorldPosition();
}

glm::vec3 MatchView::Hand(const Athlete& athlete) const {
    return game.Hand(athlete);
}

glm::vec2 MatchView::Stick() const {
    return game.Hud().Movement();
}

} // namespace Dodgeball
