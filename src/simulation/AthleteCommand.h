#pragma once
#include "simulation/MatchState.h"

#include <cstdint>
#include <glm/glm.hpp>

namespace Dodgeball {

// One thing a controller tells an athlete to do in a step, as a value: walk, throw at a point, pass to a
// teammate, open a catch, dodge. The step applies it to the athlete whose turn it is, with the match's own
// checks (a throw needs a ready ball, a dodge its cooldown, and so on).
struct AthleteCommand {
    enum class Kind : std::uint8_t {
        Move,  // Vector: the direction, its length the share of the run speed
        Throw, // Vector: the aim point
        Pass,  // To: the teammate's roster slot
        Catch,
        Dodge, // Vector: the court direction
    };

    Kind What = Kind::Move;
    glm::vec3 Vector{0.0f};
    MatchState::Ref To;

    static AthleteCommand MoveBy(glm::vec3 direction) { return {Kind::Move, direction, {}}; }
    static AthleteCommand ThrowAt(glm::vec3 aim) { return {Kind::Throw, aim, {}}; }
    static AthleteCommand PassTo(MatchState::Ref teammate) { return {Kind::Pass, glm::vec3(0.0f), teammate}; }
    static AthleteCommand OpenCatch() { return {Kind::Catch, glm::vec3(0.0f), {}}; }
    static AthleteCommand DodgeToward(glm::vec3 direction) { return {Kind::Dodge, direction, {}}; }

    bool operator==(const AthleteCommand&) const = default;
};

} // namespace Dodgeball
