#pragma once
#include "common/TeamSide.h"

namespace Dodgeball {

// One completed catch reported to MatchRules::ResolvePlays. A plain value: the fields are read-only but the
// record can be copied and reassigned, so callers can keep a fixed buffer of them. Values are not checked
// here; ResolvePlays checks them before it changes anything.
class CatchObservation {
public:
    constexpr CatchObservation() = default;
    constexpr CatchObservation(int ball, TeamSide catcherSide, int catcher, TeamSide throwerSide, int thrower)
        : ballId(ball), catcherTeam(catcherSide), catcherIndex(catcher), throwerTeam(throwerSide),
          throwerIndex(thrower) {}

    constexpr int BallId() const { return ballId; }
    constexpr TeamSide CatcherTeam() const { return catcherTeam; }
    constexpr int CatcherIndex() const { return catcherIndex; }
    constexpr TeamSide ThrowerTeam() const { return throwerTeam; }
    constexpr int ThrowerIndex() const { return throwerIndex; }

    constexpr bool operator==(const CatchObservation&) const = default;

private:
    int ballId = 0;
    TeamSide catcherTeam = TeamSide::Blue;
    int catcherIndex = 0;
    TeamSide throwerTeam = TeamSide::Coral;
    int throwerIndex = 0;
};

} // namespace Dodgeball
