#pragma once
// AthleteTurn: one athlete's turn in a step. Its controller hands it commands and the step applies each at once,
// where the athlete's turn falls in the step, so the controller sees what it did before it decides the rest:
// the computer's later choices in a turn hang on the earlier ones (a pass the match refuses falls back to a
// throw; a throw being wound up slows the walk and rules out a catch or dodge against the next ball).
#include "simulation/AthleteCommand.h"
#include "simulation/TeamPlanning.h"

namespace Dodgeball {

class AthleteTurn : public TeamPlanning {
public:
    AthleteTurn(DodgeballGame& game, Athlete& athlete, float deltaSeconds);

    // Applies the command to the athlete; whether the athlete took it (a walk always counts; a throw, pass,
    // catch or dodge only when it started).
    bool Do(const AthleteCommand& command);

    const Athlete& Self() const { return athlete; }

private:
    Athlete& athlete;
    float delta;
};

} // namespace Dodgeball
