#pragma once
#include "common/MatchPhase.h"
#include "common/TeamSide.h"

#include <cstdint>
#include <glm/glm.hpp>
#include <string_view>

namespace Dodgeball {

// One thing that happened during a step, for whoever presents the match (sound, glints, trails, messages, the
// camera). The simulation never calls presentation: it records these and carries on.
struct MatchEvent {
    enum class Kind : std::uint8_t {
        ThrowReleased, // a throw or a team pass leaves the hand (Position: the hand)
        Dodge,         // a dodge starts (Position: the athlete)
        Catch,         // an accepted catch (Position: the catcher's hand; ReturnsTeammate)
        Hit,           // a live ball strikes a body; the hit counts when the ball lands (Position: the ball)
        Block,         // a held ball blocks a live one (Position: the blocking hand)
        Disarm,        // a block knocks the held ball loose (Position: the hand)
        Landing,       // a ball comes to rest on the floor (Position: where it rests)
        Elimination,   // an athlete goes out (Position: the athlete, Text and Out: the reason)
        Whistle,       // the referee blows (Whistle: for what)
        Message,       // a line for the player (Text, Seconds: how long it shows)
        BurdenTick,    // the audible burden countdown moves on (Count: whole seconds left, -1: none)
        SetWon,        // a set is awarded (Team: its winner, Phase: the match's phase after the award)
        TrailStarted,  // a ball's flight trail starts (Clear: old points dropped first)
        TrailStopped,  // a ball's flight trail stops (Clear: its points dropped too)
        Footstep,      // a foot plants (Position: where; Athlete; Count: 0 left, 1 right; Speed: the athlete's)
        Tension,       // how tense play is changed (Count: 0 calm, 1 tense, 2 decisive)
        Pause,         // the match's sound stops (On) or goes on (the menu, the results, the pause card)
        Ends,          // the teams take their ends for a half (On: swapped, the second half's ends)
    };

    // What a whistle is blown for.
    enum class Call : std::uint8_t { SetStart, BallReset, Timeout };
    // Why an athlete went out.
    enum class OutReason : std::uint8_t { Hit, Caught, LineContact, Disarmed };

    Kind Type = Kind::Message;
    glm::vec3 Position{0.0f};
    // Roster slot of the athlete concerned, or -1.
    std::int8_t Athlete = -1;
    // Id of the ball concerned, or -1.
    std::int8_t Ball = -1;
    // The athlete concerned is the one the player controls.
    bool Controlled = false;
    bool Clear = false;
    // A catch that brings a queued teammate back.
    bool ReturnsTeammate = false;
    bool On = false;
    Call Whistle = Call::SetStart;
    OutReason Out = OutReason::Caught;
    MatchPhase Phase = MatchPhase::Ready;
    TeamSide Team = TeamSide::Blue;
    float Seconds = 0.0f;
    // The athlete's speed in metres per second (footsteps).
    float Speed = 0.0f;
    int Count = 0;
    // Static text (messages and reasons are string constants).
    std::string_view Text;

    static MatchEvent Of(Kind kind, glm::vec3 position = glm::vec3(0.0f)) {
        MatchEvent e;
        e.Type = kind;
        e.Position = position;
        return e;
    }
};

constexpr std::string_view ToString(MatchEvent::Kind kind) {
    switch (kind) {
    case MatchEvent::Kind::ThrowReleased:
        return "ThrowReleased";
    case MatchEvent::Kind::Dodge:
        return "Dodge";
    case MatchEvent::Kind::Catch:
        return "Catch";
    case MatchEvent::Kind::Hit:
        return "Hit";
    case MatchEvent::Kind::Block:
        return "Block";
    case MatchEvent::Kind::Disarm:
        return "Disarm";
    case MatchEvent::Kind::Landing:
        return "Landing";
    case MatchEvent::Kind::Elimination:
        return "Elimination";
    case MatchEvent::Kind::Whistle:
        return "Whistle";
    case MatchEvent::Kind::Message:
        return "Message";
    case MatchEvent::Kind::BurdenTick:
        return "BurdenTick";
    case MatchEvent::Kind::SetWon:
        return "SetWon";
    case MatchEvent::Kind::TrailStarted:
        return "TrailStarted";
    case MatchEvent::Kind::TrailStopped:
        return "TrailStopped";
    case MatchEvent::Kind::Footstep:
        return "Footstep";
    case MatchEvent::Kind::Tension:
        return "Tension";
    case MatchEvent::Kind::Pause:
        return "Pause";
    case MatchEvent::Kind::Ends:
        return "Ends";
    }
    return "Unknown";
}

} // namespace Dodgeball
