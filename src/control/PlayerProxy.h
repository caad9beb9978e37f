#pragma once
// PlayerProxy: a scripted stand-in for a person holding the phone. It watches the match as the screen shows it
// (its own athlete, the incoming-ball warning, one opponent to aim at) and answers only through the touch
// commands, with a person's limits: a reaction time drawn for every decision, a stroke that is off by a few
// degrees, threats let through or answered late. Its randomness is its own, seeded, so a run repeats exactly.
#include "control/TouchCommands.h"
#include "platform/device/Random.h"

#include <cstdint>
#include <optional>
#include <string_view>

namespace Dodgeball {

class DodgeballGame;

class PlayerProxy {
public:
    enum class Kind { Idle, Novice, Skilled };

    // One kind of player's limits and habits.
    struct Limits {
        // Every decision waits a reaction time drawn uniformly from this range.
        float ReactionMinSeconds = 0.0f, ReactionMaxSeconds = 0.0f;
        // The stroke's angle on the screen is off by a normal error of this spread, cut at the maximum.
        float AimNoiseDegrees = 0.0f, AimNoiseMaxDegrees = 0.0f;
        // Share of incoming balls seen but not answered at all.
        float MissChance = 0.0f;
        // Share of answers given late, by up to LateMaxSeconds more.
        float LateChance = 0.0f, LateMaxSeconds = 0.0f;
        // Share of dodges swiped toward the ball's side instead of away from it.
        float WrongSideChance = 0.0f;
        // Share of empty-handed answers that are catches (the rest are dodges).
        float CatchShare = 0.0f;
        // A catch is pressed this long before the ball is due, not earlier (0: pressed as soon as reacted).
        float CatchLeadSeconds = 0.0f;
        // Target motion allowed for in the aim.
        float LeadSeconds = 0.0f;
        // He walks up to this depth before throwing, unless he has held a ready ball for MaxHoldSeconds.
        float ThrowDepthMetres = 0.0f, MaxHoldSeconds = 0.0f;
        // Picks an opponent with empty hands (nobody to block or catch with a ball) when there is one.
        bool PrefersEmptyHanded = false;
        // Presses the switch button to take over a teammate holding a ball when his own has none to fetch.
        bool Switches = false;
    };

    static Limits LimitsOf(Kind kind);
    static std::string_view Name(Kind kind);
    static std::optional<Kind> Parse(std::string_view name);
    // The proxy's own stream, derived from the match seed so that it is not the match's.
    static std::uint64_t SeedFor(std::uint64_t matchSeed);

    PlayerProxy(Kind kind, std::uint64_t seed);

    // One frame: look at the game, touch the controls.
    void Update(const DodgeballGame& game, TouchCommands& touch);

    // The draws behind every decision (public so their bounds can be checked).
    float DrawReactionSeconds();
    float DrawAimNoiseRadians();

    Kind Type() const { return kind; }
    const Limits& Limit() const { return limits; }

    // Incoming balls the warning showed him, and what became of them: let through, answered after the ball was
    // due, answered in time (a press or swipe made before the ball arrived).
    int ThreatsSeen = 0, ThreatsMissed = 0, ThreatsLate = 0, ThreatsInTime = 0;
    // Throw strokes made (whether or not the game accepted them) and strokes that could not point up the screen.
    int Strokes = 0, StrokesImpossible = 0;

private:
    enum class Answer { None, Catch, Dodge };

    void Forget();
    void Defend(const DodgeballGame& game, TouchCommands& touch, float now);
    void Attack(const DodgeballGame& game, TouchCommands& touch, float now);
    void Steer(const DodgeballGame& game, TouchCommands& touch, float now);
    void MaybeSwitch(const DodgeballGame& game, TouchCommands& touch, float now);

    Kind kind;
    Limits limits;
    Random random;
    const void* attended = nullptr; // the athlete he is playing; a new one means a fresh look
    int targetSlot = -1;            // the one opponent he aims at
    // Defence: the warning being answered.
    bool warned = false;
    Answer answer = Answer::None;
    float answerAt = 0.0f, dueAt = 0.0f, side = 1.0f;
    // Attack: when the ready ball leaves his hand.
    float readySince = -1.0f, throwAt = -1.0f;
    // Movement: the spot he runs to, chosen again after every reaction time.
    float goalAt = -1.0f;
    float goalX = 0.0f, goalZ = 0.0f;
    bool hasGoal = false;
    float switchAt = -1.0f;
};

} // namespace Dodgeball
