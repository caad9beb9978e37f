#pragma once
#include "athlete/AthleteBody.h"
#include "common/Court.h"
#include "common/TeamSide.h"
#include "simulation/MatchState.h"

#include <glm/glm.hpp>
#include <memory>

namespace Dodgeball {

// A court-side helper who walks only outside the court on its team's half (down its lane, along the corridor
// behind the end line), picks up balls resting out of the court and lobs them back in. Owns its body (posed like
// an athlete's, smaller); the presentation draws it.
class BallRetrieverAgent {
public:
    static constexpr float LaneClearance = Court::Retrievers::LaneHalfWidth;
    static constexpr float BackClearance = Court::Retrievers::BackDepth;
    static constexpr float CornerClearance = Court::Retrievers::CornerDepth;
    static constexpr float CenterClearance = Court::Retrievers::CentreClearance;
    static constexpr float MoveSpeed = 2.45f;
    static constexpr float PickupReach = 0.9f;
    static constexpr float HomeReach = 0.075f;

    // The retriever stands and holds as its record in the match state says; the record must outlive it.
    static std::unique_ptr<BallRetrieverAgent> Create(TeamSide team, int side, int direction,
                                                      MatchState::Retriever& record);
    BallRetrieverAgent() = default;
    // Avatar points at the agent's own body: a copy would point at another's.
    BallRetrieverAgent(const BallRetrieverAgent&) = delete;
    BallRetrieverAgent& operator=(const BallRetrieverAgent&) = delete;

    // Walks towards the target; true once within pick-up reach. A target it cannot come nearer to from its
    // walkways (a ball in the pocket between the lane's end and the court corner) counts as reached once it
    // stands at the nearest walkway point and the target lies within a long stretch of it.
    bool MoveTo(glm::vec3 target, float dt);
    void ReturnHome(float dt);
    void SetHolding(bool value);
    // Stands the retriever at a point of its walkways (restoring a captured match).
    void Place(glm::vec3 point);

    glm::vec3 Position() const;
    glm::vec3 HomePosition() const { return home; }
    glm::vec3 HandWorldPosition() const;
    bool IsOutsideCourt() const { return Safe(Position()); }
    bool IsInOwnHalf() const { return Position().z * static_cast<float>(playingDirection) <= 0.0f; }
    bool Holding() const { return record->Holding; }
    int LaneSide() const { return laneSide; }
    int PlayingDirection() const { return playingDirection; }
    // Whether a point is in the area a retriever may stand in.
    bool Safe(glm::vec3 p) const;
    glm::vec3 ProjectTarget(glm::vec3 target) const;
    glm::vec3 NextWaypoint(glm::vec3 current, glm::vec3 goal) const;
    static float PlanarDistance(glm::vec3 a, glm::vec3 b);

    // The retriever's body (always set by Create).
    AthleteBody* Avatar = nullptr;
    TeamSide Team = TeamSide::Blue;

private:
    bool Advance(glm::vec3 target, float dt, float reach);
    void Animate(glm::vec3 velocity, float dt, float pickupLoad);
    float PickupLoad(glm::vec3 target, float reach) const;

    AthleteBody body;
    glm::vec3 home{0.0f};
    // Where it stands and whether it holds a ball: the match's record (its figure's root follows).
    MatchState::Retriever* record = nullptr;
    int laneSide = 1;
    int playingDirection = 1;
};

} // namespace Dodgeball
