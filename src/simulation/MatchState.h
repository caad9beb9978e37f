#pragma once
// MatchState: the simulated match as one plain value — athletes, balls, retrievers, the computer's team plans, the
// rules, the clock and the random source — with no pointers: records refer to each other by roster slot (athletes,
// 0..11), ball id (0..5) and retriever index (0..3), -1 for none. Copyable, comparable, hashed by StateHash over
// its fields (never its padding), and written to and read from a small versioned binary form.
#include "athlete/AthletePose.h"
#include "common/BallResetReason.h"
#include "common/GameDifficulty.h"
#include "common/SessionPhase.h"
#include "common/TeamSide.h"
#include "platform/device/Random.h"
#include "rules/MatchRules.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Dodgeball {

struct MatchState {
    static constexpr int AthleteCount = 12;
    static constexpr int BallCount = 6;
    static constexpr int RetrieverCount = 4;
    static constexpr int MessageCapacity = 96;
    // More bones than any figure's rig has.
    static constexpr int MaxRigNodes = 1024;

    // A record's reference to another: a roster slot, ball id or retriever index, -1 for none. As a condition it
    // says whether it refers to anything (slot 0 and ball 0 are records too); it takes no pointer.
    struct Ref {
        std::int8_t Index = -1;
        constexpr Ref() = default;
        constexpr Ref(int index) : Index(static_cast<std::int8_t>(index)) {}
        constexpr Ref(std::nullptr_t) {}
        explicit constexpr operator bool() const { return Index >= 0; }
        constexpr operator int() const { return Index; }
        constexpr std::size_t At() const { return static_cast<std::size_t>(static_cast<unsigned char>(Index)); }
    };

    // Why an athlete is going (or last went) out; the texts are the game's own constants.
    enum class OutReason : std::int8_t { None = 0, LineContact, Hit, Disarmed, Caught };

    struct Athlete {
        TeamSide Team = TeamSide::Blue;
        std::int8_t Index = 0;
        std::int8_t Number = 0;
        glm::vec3 Root{0.0f};
        glm::quat Facing{1.0f, 0.0f, 0.0f, 0.0f};
        glm::vec3 Home{0.0f};
        glm::vec3 Velocity{0.0f};
        Ref Held;        // ball id
        Ref QueuedBall;  // ball id
        Ref ThrowTarget; // roster slot
        glm::vec3 ThrowAim{0.0f};
        float ReleaseAt = 0.0f, ThinkAt = 0.0f, CatchUntil = 0.0f, CatchReadyAt = 0.0f;
        float DodgeUntil = 0.0f, DodgeReadyAt = 0.0f, ThrowUntil = 0.0f;
        glm::vec3 DodgeDirection{0.0f};
        bool Visible = true;
        OutReason PendingReason = OutReason::None;
        struct Swipe {
            glm::vec3 Direction{0.0f};
            float Distance = 0.0f, Height = 0.0f;
            bool operator==(const Swipe&) const = default;
        };
        std::optional<Swipe> SwipeShot;
        Ref RecoveryBall;
        bool RecoveryAssigned = false;
        bool operator==(const Athlete&) const = default;

        // Roster slot: Blue 0..5, then Coral 6..11.
        int Slot() const { return ToIndex(Team) * 6 + Index; }
        glm::vec3 Position() const { return Root; }
    };

    struct Ball {
        // Its place in Balls (numbered by the state, not stored).
        int Id = 0;
        bool InFlight = false, Live = false, IsDisarmedFlight = false;
        Ref DisarmedPlayer; // roster slot
        Ref DisarmSource;   // ball id
        int DisarmBirthStep = -1;
        Ref Retriever;
        std::int8_t RetrievalStage = 0;
        float RetrievalAt = 0.0f;
        glm::vec3 PassStart{0.0f}, PassEnd{0.0f};
        Ref PassRecipient; // roster slot
        glm::vec3 Centre{0.0f};
        bool Shown = true;
        Ref Holder;  // roster slot
        Ref Thrower; // roster slot
        TeamSide Team = TeamSide::Blue;
        glm::vec3 Velocity{0.0f};
        glm::vec3 PreviousPosition{0.0f};
        float AirTime = 0.0f;
        // Players this ball has hit, waiting for its landing: a set over roster slots (bit = Slot()).
        std::uint16_t Pending = 0;
        bool operator==(const Ball&) const = default;

        bool IsPending(const Athlete& a) const { return (Pending >> a.Slot()) & 1u; }
        void AddPending(const Athlete& a) { Pending = static_cast<std::uint16_t>(Pending | (1u << a.Slot())); }
        void RemovePending(const Athlete& a) { Pending = static_cast<std::uint16_t>(Pending & ~(1u << a.Slot())); }
        glm::vec3 Position() const { return Centre; }
    };

    struct Retriever {
        glm::vec3 Position{0.0f};
        bool Holding = false;
        bool operator==(const Retriever&) const = default;
    };

    struct TeamIntent {
        Ref Target; // roster slot
        float NextAssignment = 0.0f, WaveAt = 0.0f, LastShotAt = -100.0f, PassReadyAt = 0.0f;
        int Wave = 0, FiredMask = 0;
        bool operator==(const TeamIntent&) const = default;
    };
    struct ThreatObservation {
        Ref WatchedBall;
        float SeenAt = 0.0f, DecisionRoll = 0.0f;
        bool Responded = false;
        bool operator==(const ThreatObservation&) const = default;
    };
    struct PassOrder {
        Ref From, To, PassBall;
        glm::vec3 ReceiverRoot{0.0f};
        bool operator==(const PassOrder&) const = default;
    };
    struct PassFlight {
        Ref Recipient;
        glm::vec3 ReceiverRoot{0.0f};
        float ExpiresAt = 0.0f;
        bool operator==(const PassFlight&) const = default;
    };
    struct Catch {
        std::int8_t Ball = 0;
        TeamSide CatcherTeam = TeamSide::Blue;
        std::int8_t CatcherIndex = 0;
        TeamSide ThrowerTeam = TeamSide::Coral;
        std::int8_t ThrowerIndex = 0;
        bool operator==(const Catch&) const = default;
    };

    std::array<Athlete, AthleteCount> Athletes{};
    std::array<Ball, BallCount> Balls{};
    std::int8_t RetrieverCountInPlay = 0;
    std::array<Retriever, RetrieverCount> Retrievers{};
    // Each figure's pose: athletes by roster slot, then the retrievers in play.
    std::array<AthletePose, AthleteCount> AthletePoses{};
    std::array<AthletePose, RetrieverCount> RetrieverPoses{};
    std::array<TeamIntent, 2> Intents{};
    std::array<std::optional<ThreatObservation>, AthleteCount> Threats{};
    std::array<std::optional<PassOrder>, AthleteCount> PassOrders{};
    std::array<std::optional<PassFlight>, BallCount> PassFlights{};
    std::array<std::optional<GameDifficulty>, 2> TeamDifficulty{};
    std::int8_t CatchCount = 0;
    std::array<Catch, BallCount> Catches{};
    MatchRules Rules;

    // Clock, steps and the random source.
    float Now = 0.0f;
    int Step = 0;
    Random Rng = Random::FromWords({});

    // Match flow.
    float ReadyWhistleAt = 0.0f, IngressUntil = 0.0f, ResetWhistleAt = 0.0f;
    int PreparedHalf = 0;
    int PendingBlueOut = 0, PendingCoralOut = 0, BoundaryBlueOut = 0, BoundaryCoralOut = 0;
    BallResetReason PhysicalReset = BallResetReason::None;
    bool TimeoutRequested = false, LastNoBlocking = false;
    OutReason LastOutReason = OutReason::None;
    int BurdenTickRecorded = -1;

    // The player's side: who is controlled and aimed at, the message on show.
    Ref Controlled, Target;
    float MessageUntil = 0.0f;
    std::array<char, MessageCapacity> Message{};

    // Session and tutorial.
    bool Paused = false;
    SessionPhase Session = SessionPhase::MainMenu;
    GameDifficulty Difficulty = GameDifficulty::Normal;
    int SessionThrows = 0, SessionCatches = 0, SessionDodges = 0, SessionPasses = 0;
    int TutorialStep = -1, TutorialSuccessMask = 0;
    int LessonThrows = 0, LessonCatches = 0, LessonDodges = 0;
    glm::vec3 LessonOrigin{0.0f};
    float TutorialNextBallAt = 0.0f;
    Ref TutorialIncoming;

    // Counters of the whole run.
    int ThrowsMade = 0, CatchesMade = 0, HitsMade = 0, DodgesMade = 0;
    int PassesMade = 0, PassesCompleted = 0, CoordinatedAttacks = 0, DefensiveReactions = 0;
    int LineFaults = 0, Washes = 0, BallResets = 0, BurdenViolations = 0;
    std::array<int, 2> ThreatsSeen{}, ThreatsAnswered{}, ThreatsDecided{}, ThreatReactions{};

    MatchState();
    bool operator==(const MatchState&) const = default;

    std::string_view MessageText() const;
    // Keeps the first MessageCapacity - 1 bytes, cut back to a whole UTF-8 character.
    void SetMessageText(std::string_view text);

    // Every field in one fixed order: the hash, the writer and the reader all walk it.
    template <typename Self, typename Visitor> static void Visit(Self& s, Visitor& v);

    // ---- Binary form ----------------------------------------------------------------------------------------
    // "DBMS", the format version, the payload's size, the payload (every field, little-endian) and a check
    // hash of the payload. Reading takes nothing on trust: a wrong magic, version, size or check hash, a
    // truncated buffer or a value out of its range gives an error and leaves the target untouched.
    static constexpr std::uint32_t FormatVersion = 1;
    std::vector<std::uint8_t> Write() const;
    struct ReadResult {
        bool Ok = false;
        std::string Error;
    };
    static ReadResult Read(std::span<const std::uint8_t> bytes, MatchState& out);
};

// A hash of every field (FNV-1a over their little-endian bytes): the same on every build for the same state.
std::uint64_t StateHash(const MatchState& state);

} // namespace Dodgeball
