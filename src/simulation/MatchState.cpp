/*
 * Turns a MatchState into bytes and back, and hashes it, from one list of fields. Visit walks the
 * state in a fixed order and gives each field to a visitor: Emitter breaks it into little-endian
 * bytes for a sink that hashes or stores them, and Reader fills it from such bytes. Write wraps
 * the stored bytes in a header and a check hash. Read checks that wrapping first, then decodes
 * into a fresh state, then tests the references between records, and only then replaces the
 * caller's state. Emitter and Reader must agree on the width and order of everything they handle.
 */
#include "simulation/MatchState.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>

namespace Dodgeball {

// ---------------------------------------------------------------------------------------------------------------
// The field order
// ---------------------------------------------------------------------------------------------------------------

namespace {

// Pose is const when emitting and mutable when reading, so one list serves both. The order here is
// part of the binary form, just as in Visit.
template <typename Pose, typename Visitor> void VisitPose(Pose& p, Visitor& v) {
    constexpr int Nodes = MatchState::MaxRigNodes;
    v.Sequence(p.Rig.LocalRotations, Nodes);
    v.Sequence(p.Rig.LocalPositions, Nodes);
    v.Sequence(p.Rig.FrameRotations, Nodes);
    v.Sequence(p.Rig.FramePositions, Nodes);
    v.Sequence(p.Rig.OffBind, Nodes);
    // Valid packs one bit per node into 64-bit words, so its capacity is rounded up: 1024 nodes
    // need 16 words, and 65 would need 2.
    v.Sequence(p.Rig.Valid, (Nodes + 63) / 64);
    v(p.Phase);
    v(p.CatchBlend);
    v(p.DodgeBlend);
    v(p.ThrowBlend);
    v(p.SpeedBlend);
    v(p.IdleTime);
    v(p.CatchAge);
    v(p.DodgeAge);
    v(p.CatchRecoilAge);
    v(p.ThrowElapsed);
    v(p.SmoothedLocalVelocity);
    v(p.PreviousLocalVelocity);
    v(p.LocalAcceleration);
    v(p.DodgeDirection);
    v(p.CatchWasActive);
    v(p.DodgeWasActive);
    v(p.SmoothingDt);
    v(p.SmoothingVelocity);
    v(p.SmoothingAcceleration);
    v(p.SmoothingCatching);
    v(p.SmoothingDodging);
    v(p.LeftCurl);
    v(p.RightCurl);
    v(p.BodyOffset);
    v(p.BodyPose);
    v(p.SimulationDeltaTime);
    // Left goes before right. Taking addresses lets the same loop work on const and mutable poses.
    for (auto* foot : {&p.Gait.left, &p.Gait.right}) {
        v(foot->position);
        v(foot->liftOff);
        v(foot->landing);
        v(foot->age);
        v(foot->duration);
        v(foot->lift);
        v(foot->swingPitch);
        v(foot->planted);
    }
    v(p.Gait.initialized);
    v(p.Gait.wasMoving);
    v(p.Gait.nextFoot);
    v(p.Gait.previousRoot);
    v(p.Gait.previousRotation);
    v(p.CapsuleRootStart);
    v(p.CapsuleRootEnd);
    v(p.HipsRoot);
    v(p.ChestRoot);
    v(p.LeftHandRoot);
    v(p.RightHandRoot);
    v(p.SocketRoot);
}

} // namespace

// Visit leaves Id out, so neither the hash nor the binary form carries it. A state being read gets
// its ids from this constructor, which keeps Balls[i].Id equal to i.
MatchState::MatchState() {
    for (std::size_t i = 0; i < Balls.size(); ++i)
        Balls[i].Id = static_cast<int>(i);
}

// Adding, removing or moving a line here changes both the hash and the byte layout, so
// FormatVersion has to change with it. A field left out would be lost on a write and read, and two
// states differing only in it would hash alike.
template <typename Self, typename Visitor> void MatchState::Visit(Self& s, Visitor& v) {
    for (auto& a : s.Athletes) {
        v(a.Team);
        v(a.Index);
        v(a.Number);
        v(a.Root);
        v(a.Facing);
        v(a.Home);
        v(a.Velocity);
        v(a.Held);
        v(a.QueuedBall);
        v(a.ThrowTarget);
        v(a.ThrowAim);
        v(a.ReleaseAt);
        v(a.ThinkAt);
        v(a.CatchUntil);
        v(a.CatchReadyAt);
        v(a.DodgeUntil);
        v(a.DodgeReadyAt);
        v(a.ThrowUntil);
        v(a.DodgeDirection);
        v(a.Visible);
        v(a.PendingReason);
        // Swipe is a struct the visitors have no case for, so its fields are listed in a lambda.
        // An absent shot takes a single 0 byte; a present one takes a 1 and then the fields. The
        // auto& parameter is const when emitting and mutable when reading.
        v.Optional(a.SwipeShot, [&v](auto& o) {
            v(o.Direction);
            v(o.Distance);
            v(o.Height);
        });
        v(a.RecoveryBall);
        v(a.RecoveryAssigned);
    }
    for (auto& b : s.Balls) {
        v(b.InFlight);
        v(b.Live);
        v(b.IsDisarmedFlight);
        v(b.DisarmedPlayer);
        v(b.DisarmSource);
        v(b.DisarmBirthStep);
        v(b.Retriever);
        v(b.RetrievalStage);
        v(b.RetrievalAt);
        v(b.PassStart);
        v(b.PassEnd);
        v(b.PassRecipient);
        v(b.Centre);
        v(b.Shown);
        v(b.Holder);
        v(b.Thrower);
        v(b.Team);
        v(b.Velocity);
        v(b.PreviousPosition);
        v(b.AirTime);
        v(b.Pending);
    }
    // Only the count says how many retrievers are in play; all four records and poses are walked
    // regardless, which keeps the order of fields independent of it.
    v(s.RetrieverCountInPlay);
    for (auto& r : s.Retrievers) {
        v(r.Position);
        v(r.Holding);
    }
    for (auto& p : s.AthletePoses)
        VisitPose(p, v);
    for (auto& p : s.RetrieverPoses)
        VisitPose(p, v);
    for (auto& i : s.Intents) {
        v(i.Target);
        v(i.NextAssignment);
        v(i.WaveAt);
        v(i.LastShotAt);
        v(i.PassReadyAt);
        v(i.Wave);
        v(i.FiredMask);
    }
    for (auto& t : s.Threats)
        v.Optional(t, [&v](auto& o) {
            v(o.WatchedBall);
            v(o.SeenAt);
            v(o.DecisionRoll);
            v(o.Responded);
        });
    for (auto& p : s.PassOrders)
        v.Optional(p, [&v](auto& o) {
            v(o.From);
            v(o.To);
            v(o.PassBall);
            v(o.ReceiverRoot);
        });
    for (auto& f : s.PassFlights)
        v.Optional(f, [&v](auto& o) {
            v(o.Recipient);
            v(o.ReceiverRoot);
            v(o.ExpiresAt);
        });
    // Needs no lambda, because the visitors unfold an array and then an optional of an enum by
    // themselves. Blue without a level and Coral at level 2 become the bytes 0, 1, 2.
    v(s.TeamDifficulty);
    v(s.CatchCount);
    // Entries past CatchCount are walked too, so whatever is left in them counts towards the hash
    // and the comparison alike.
    for (auto& c : s.Catches) {
        v(c.Ball);
        v(c.CatcherTeam);
        v(c.CatcherIndex);
        v(c.ThrowerTeam);
        v(c.ThrowerIndex);
    }
    // The rules list their own fields to the same visitor, so these bytes fall between the catches
    // and the clock. A change of order there changes this format as well.
    MatchRules::VisitState(s.Rules, v);
    v(s.Now);
    v(s.Step);
    // Reader fills the words in place, so Words() has to give back a reference into the generator
    // when the state is mutable.
    v(s.Rng.Words());
    v(s.ReadyWhistleAt);
    v(s.IngressUntil);
    v(s.ResetWhistleAt);
    v(s.PreparedHalf);
    v(s.PendingBlueOut);
    v(s.PendingCoralOut);
    v(s.BoundaryBlueOut);
    v(s.BoundaryCoralOut);
    v(s.PhysicalReset);
    v(s.TimeoutRequested);
    v(s.LastNoBlocking);
    v(s.LastOutReason);
    v(s.BurdenTickRecorded);
    v(s.Controlled);
    v(s.Target);
    v(s.MessageUntil);
    v(s.Message);
    v(s.Paused);
    v(s.Session);
    v(s.Difficulty);
    v(s.SessionThrows);
    v(s.SessionCatches);
    v(s.SessionDodges);
    v(s.SessionPasses);
    v(s.TutorialStep);
    v(s.TutorialSuccessMask);
    v(s.LessonThrows);
    v(s.LessonCatches);
    v(s.LessonDodges);
    v(s.LessonOrigin);
    v(s.TutorialNextBallAt);
    v(s.TutorialIncoming);
    v(s.ThrowsMade);
    v(s.CatchesMade);
    v(s.HitsMade);
    v(s.DodgesMade);
    v(s.PassesMade);
    v(s.PassesCompleted);
    v(s.CoordinatedAttacks);
    v(s.DefensiveReactions);
    v(s.LineFaults);
    v(s.Washes);
    v(s.BallResets);
    v(s.BurdenViolations);
    v(s.ThreatsSeen);
    v(s.ThreatsAnswered);
    v(s.ThreatsDecided);
    v(s.ThreatReactions);
}

namespace {

// ---------------------------------------------------------------------------------------------------------------
// Visitors
// ---------------------------------------------------------------------------------------------------------------

// The largest value of each enum the state holds; a read value beyond it is corrupt.
template <typename E> constexpr int EnumLimit();
// The general template has no body, so reading an enum that lacks a limit here does not build. A
// new enumerator at the end of an enum needs its limit raised, or Reader refuses states that use
// it.
template <> constexpr int EnumLimit<TeamSide>() {
    return 1;
}
template <> constexpr int EnumLimit<MatchPhase>() {
    return 5;
}
template <> constexpr int EnumLimit<BallResetReason>() {
    return 3;
}
template <> constexpr int EnumLimit<SessionPhase>() {
    return 3;
}
template <> constexpr int EnumLimit<GameDifficulty>() {
    return 2;
}
// None is 0 and Caught is 4; Reader accepts 0 to 4 and rejects 5.
template <> constexpr int EnumLimit<MatchState::OutReason>() {
    return 4;
}

// Walks a const state and hands every scalar, as a fixed-width little-endian integer, to Sink.
template <typename Sink> struct Emitter {
    Sink& Target;

    // The type picks the encoding at compile time. The bool case must come before the integral
    // one, which would match it too. Vectors and quaternions go component by component by name, a
    // quaternion with w first, so glm's storage order has no effect on the bytes.
    template <typename T> void operator()(const T& x) {
        if constexpr (std::is_same_v<T, bool>) {
            Target.Byte(x ? 1 : 0);
        } else if constexpr (std::is_enum_v<T>) {
            Integer(static_cast<std::int64_t>(x), 1);
        } else if constexpr (std::is_same_v<T, float>) {
            // The bits are copied unrounded, so every float comes back exactly. It also means 0.0
            // and -0.0 hash differently although operator== calls them equal.
            std::uint32_t bits;
            std::memcpy(&bits, &x, sizeof bits);
            Integer(bits, 4);
        } else if constexpr (std::is_integral_v<T>) {
            // Widening a negative value repeats its sign bit and Integer keeps the low bytes, so
            // an int of -1 becomes four 0xFF bytes and a std::int8_t of -1 becomes one.
            Integer(static_cast<std::uint64_t>(x), sizeof(T));
        } else if constexpr (std::is_same_v<T, glm::vec3>) {
            (*this)(x.x), (*this)(x.y), (*this)(x.z);
        } else if constexpr (std::is_same_v<T, glm::vec4>) {
            (*this)(x.x), (*this)(x.y), (*this)(x.z), (*this)(x.w);
        } else if constexpr (std::is_same_v<T, glm::quat>) {
            (*this)(x.w), (*this)(x.x), (*this)(x.y), (*this)(x.z);
        } else if constexpr (std::is_same_v<T, MatchState::Ref>) {
            (*this)(x.Index);
        } else {
            Compound(x);
        }
    }
    template <typename T, std::size_t N> void Compound(const std::array<T, N>& a) {
        for (const T& e : a)
            (*this)(e);
    }
    template <typename T> void Compound(const std::optional<T>& o) {
        (*this)(o.has_value());
        if (o) (*this)(*o);
    }
    // Fields runs only when there is a value, matching the presence byte that Reader tests first.
    template <typename T, typename Fields> void Optional(const std::optional<T>& o, Fields fields) {
        (*this)(o.has_value());
        if (o) fields(*o);
    }
    void List(const std::vector<int>& items, int) {
        (*this)(static_cast<std::int32_t>(items.size()));
        for (int i : items)
            (*this)(static_cast<std::int32_t>(i));
    }
    // The count goes first so Reader knows how many items follow. The capacity is ignored here and
    // enforced only on reading, so a longer list would be written but refused later.
    template <typename T> void Sequence(const std::vector<T>& items, int) {
        (*this)(static_cast<std::int32_t>(items.size()));
        for (const T& e : items)
            (*this)(e);
    }
    // The lowest byte goes first whatever the machine's own byte order: 0x0102 over two bytes
    // gives 0x02, then 0x01.
    void Integer(std::uint64_t v, std::size_t bytes) {
        for (std::size_t i = 0; i < bytes; ++i)
            Target.Byte(static_cast<std::uint8_t>(v >> (8 * i)));
    }
};

// Each byte is mixed in before the multiplication, so the order of the bytes matters as well as
// their values. The product wraps at 64 bits, which is well defined for unsigned integers.
struct HashSink {
    std::uint64_t Value = 1469598103934665603ull;
    void Byte(std::uint8_t b) {
        Value ^= b;
        Value *= 1099511628211ull;
    }
};

struct BufferSink {
    std::vector<std::uint8_t>& Out;
    void Byte(std::uint8_t b) { Out.push_back(b); }
};

// Write's payload is the same byte stream StateHash feeds to its sink, so the check hash of a
// written state equals its StateHash.
std::uint64_t HashBytes(std::span<const std::uint8_t> bytes) {
    HashSink h;
    for (std::uint8_t b : bytes)
        h.Byte(b);
    return h.Value;
}

// Reads the fields back in the same order, checking every byte is there and every enum in range.
struct Reader {
    std::span<const std::uint8_t> Bytes;
    // Never passes Bytes.size(), since Take moves it only after finding enough bytes left.
    std::size_t At = 0;
    std::string Error;

    bool Failed() const { return !Error.empty(); }
    // Keeps the first error, as later ones would merely follow from it. Once it is set, Take
    // delivers nothing more, so the rest of the walk runs through without reading.
    void Fail(std::string message) {
        if (Error.empty()) Error = std::move(message);
    }
    bool Take(std::size_t n, std::uint64_t& v) {
        v = 0;
        if (Failed()) return false;
        // Comparing with what is left, rather than adding n to At, cannot overflow.
        if (n > Bytes.size() - At) {
            Fail("match state truncated at byte " + std::to_string(At));
            return false;
        }
        for (std::size_t i = 0; i < n; ++i)
            v |= static_cast<std::uint64_t>(Bytes[At + i]) << (8 * i);
        At += n;
        return true;
    }

    template <typename T> void operator()(T& x) {
        std::uint64_t v = 0;
        if constexpr (std::is_same_v<T, bool>) {
            if (!Take(1, v)) return;
            if (v > 1) return Fail("match state has a flag that is neither 0 nor 1");
            x = v == 1;
        } else if constexpr (std::is_enum_v<T>) {
            if (!Take(1, v)) return;
            // The byte is taken as signed, so 0xFF becomes -1 and is refused as below zero instead
            // of passing for a large value.
            const auto value = static_cast<std::int8_t>(static_cast<std::uint8_t>(v));
            if (value < 0 || value > EnumLimit<T>()) return Fail("match state has an unknown enumerator");
            x = static_cast<T>(value);
        } else if constexpr (std::is_same_v<T, float>) {
            if (!Take(4, v)) return;
            const auto bits = static_cast<std::uint32_t>(v);
            std::memcpy(&x, &bits, sizeof x);
        } else if constexpr (std::is_integral_v<T>) {
            if (!Take(sizeof(T), v)) return;
            using U = std::make_unsigned_t<T>;
            // Going through the unsigned type of the same width restores the sign: one 0xFF byte
            // becomes 255 and then -1 as a std::int8_t.
            x = static_cast<T>(static_cast<U>(v));
        } else if constexpr (std::is_same_v<T, glm::vec3>) {
            (*this)(x.x), (*this)(x.y), (*this)(x.z);
        } else if constexpr (std::is_same_v<T, glm::vec4>) {
            (*this)(x.x), (*this)(x.y), (*this)(x.z), (*this)(x.w);
        } else if constexpr (std::is_same_v<T, glm::quat>) {
            (*this)(x.w), (*this)(x.x), (*this)(x.y), (*this)(x.z);
        } else if constexpr (std::is_same_v<T, MatchState::Ref>) {
            (*this)(x.Index);
        } else {
            Compound(x);
        }
    }
    template <typename T, std::size_t N> void Compound(std::array<T, N>& a) {
        for (T& e : a)
            (*this)(e);
    }
    // Clears the target when the value is absent, so nothing from before the read stays. After a
    // failure the flag keeps its false and the optional ends up empty.
    template <typename T> void Compound(std::optional<T>& o) {
        bool present = false;
        (*this)(present);
        if (!present) {
            o.reset();
            return;
        }
        T value{};
        (*this)(value);
        o = value;
    }
    template <typename T, typename Fields> void Optional(std::optional<T>& o, Fields fields) {
        bool present = false;
        (*this)(present);
        if (!present) {
            o.reset();
            return;
        }
        // The lambda fills a default-built value first, so a field that fails to read keeps its
        // default. Such a state never reaches the caller, because Read stops on the error.
        T value{};
        fields(value);
        o = value;
    }
    void List(std::vector<int>& items, int capacity) {
        std::int32_t n = 0;
        (*this)(n);
        if (Failed()) return;
        // The count is checked before it drives the loop, so a negative or oversized one adds no
        // items.
        if (n < 0 || n > capacity) return Fail("match state has a queue longer than a team");
        items.clear();
        for (std::int32_t i = 0; i < n && !Failed(); ++i) {
            std::int32_t item = 0;
            (*this)(item);
            items.push_back(item);
        }
    }
    template <typename T> void Sequence(std::vector<T>& items, int capacity) {
        std::int32_t n = 0;
        (*this)(n);
        if (Failed()) return;
        // Checked before the vector is sized, so a corrupt count cannot ask for a huge allocation.
        // With a capacity of 1024, both -1 and 1025 stop here.
        if (n < 0 || n > capacity) return Fail("match state has a pose with too many bones");
        items.assign(static_cast<std::size_t>(n), T{});
        for (T& e : items)
            (*this)(e);
    }
};

bool InRange(int v, int low, int high) {
    return v >= low && v <= high;
}

// Every reference in range and the records consistent with one another, so restoring can index with them.
std::string Inconsistency(const MatchState& s) {
    constexpr int Slots = MatchState::AthleteCount, Balls = MatchState::BallCount;
    for (int i = 0; i < Slots; ++i) {
        const auto& a = s.Athletes[static_cast<std::size_t>(i)];
        // Both tests are needed: slot 7 belongs to Coral index 1, but Blue with index 7 would also
        // add up to 7, and only the range test refuses it.
        if (ToIndex(a.Team) * 6 + a.Index != i || !InRange(a.Index, 0, 5)) return "an athlete out of its roster slot";
        if (!InRange(a.Held, -1, Balls - 1) || !InRange(a.QueuedBall, -1, Balls - 1) ||
            !InRange(a.RecoveryBall, -1, Balls - 1))
            return "an athlete refers to a ball that does not exist";
        if (!InRange(a.ThrowTarget, -1, Slots - 1)) return "an athlete aims at an athlete that does not exist";
        // Held and Holder must name each other. This covers the athlete's side and the ball loop
        // below covers the ball's, so a link recorded on one side alone is refused.
        if (a.Held >= 0 && s.Balls[static_cast<unsigned char>(a.Held)].Holder != i)
            return "an athlete holds a ball that does not know it";
    }
    for (int id = 0; id < Balls; ++id) {
        const auto& b = s.Balls[static_cast<std::size_t>(id)];
        for (int slot : {int(b.DisarmedPlayer), int(b.PassRecipient), int(b.Holder), int(b.Thrower)})
            if (!InRange(slot, -1, Slots - 1)) return "a ball refers to an athlete that does not exist";
        if (!InRange(b.DisarmSource, -1, Balls - 1)) return "a ball refers to a ball that does not exist";
        // With two retrievers in play the valid references are -1, 0 and 1. The count itself is
        // checked after this loop, so one that is too large still fails.
        if (!InRange(b.Retriever, -1, s.RetrieverCountInPlay - 1)) return "a ball refers to a missing retriever";
        if (!InRange(b.RetrievalStage, 0, 2)) return "a ball is in an unknown retrieval stage";
        if (b.Holder >= 0 && s.Athletes[static_cast<unsigned char>(b.Holder)].Held != id)
            return "a ball is held by an athlete who does not hold it";
        // One bit per roster slot makes 12 bits, so anything from 4096 up names an athlete who
        // does not exist.
        if (b.Pending >= (1u << Slots)) return "a ball is pending on athletes that do not exist";
    }
    if (!InRange(s.RetrieverCountInPlay, 0, MatchState::RetrieverCount)) return "too many retrievers";
    // The arrays are read as separate lists, so only this ties their lengths together. With 65
    // nodes the other four need 65 entries each and Valid needs 2 words; a pose with no nodes
    // needs them all empty.
    auto poseConsistent = [](const AthletePose& p) {
        const std::size_t n = p.Rig.LocalRotations.size();
        return p.Rig.LocalPositions.size() == n && p.Rig.FrameRotations.size() == n &&
               p.Rig.FramePositions.size() == n && p.Rig.OffBind.size() == n && p.Rig.Valid.size() == (n + 63) / 64;
    };
    for (const auto& p : s.AthletePoses)
        if (!poseConsistent(p)) return "a pose's bone arrays disagree";
    for (const auto& p : s.RetrieverPoses)
        if (!poseConsistent(p)) return "a pose's bone arrays disagree";
    for (const auto& i : s.Intents)
        if (!InRange(i.Target, -1, Slots - 1)) return "a team plan targets an athlete that does not exist";
    for (const auto& t : s.Threats)
        if (t && !InRange(t->WatchedBall, -1, Balls - 1)) return "a threat watches a ball that does not exist";
    // An order that is present needs all three references, so -1 is refused here although most
    // other references allow it.
    for (const auto& p : s.PassOrders)
        if (p &&
            (!InRange(p->From, 0, Slots - 1) || !InRange(p->To, 0, Slots - 1) || !InRange(p->PassBall, 0, Balls - 1)))
            return "a pass order refers to a record that does not exist";
    for (const auto& f : s.PassFlights)
        if (f && !InRange(f->Recipient, 0, Slots - 1)) return "a pass flies to an athlete that does not exist";
    if (!InRange(s.CatchCount, 0, Balls)) return "too many catches";
    // Only the first CatchCount entries are checked, so the bound on the count must come first to
    // keep the loop inside the array.
    for (int i = 0; i < s.CatchCount; ++i) {
        const auto& c = s.Catches[static_cast<std::size_t>(i)];
        if (!InRange(c.Ball, 0, Balls - 1) || !InRange(c.CatcherIndex, 0, 5) || !InRange(c.ThrowerIndex, 0, 5))
            return "a catch refers to a record that does not exist";
    }
    if (!InRange(s.Controlled, -1, Slots - 1) || !InRange(s.Target, -1, Slots - 1) ||
        !InRange(s.TutorialIncoming, -1, Balls - 1))
        return "the player's side refers to a record that does not exist";
    // SetMessageText always leaves at least one zero at the end, so a message without one did not
    // come from it.
    if (std::find(s.Message.begin(), s.Message.end(), '\0') == s.Message.end()) return "the message is not closed";
    if (s.Step < 0) return "a negative step count";
    if (!s.Rules.ConsistentState()) return "the rules' state is out of its ranges";
    return {};
}

constexpr std::uint8_t Magic[4] = {'D', 'B', 'M', 'S'};
// Magic, version and payload size, four bytes each: the version starts at byte 4, the size at 8
// and the payload at 12. The check hash follows the payload.
constexpr std::size_t HeaderBytes = 4 + 4 + 4;
constexpr std::size_t CheckBytes = 8;

void PutU32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
// Does no bounds check of its own; the caller must make sure that at + n lies within bytes.
std::uint64_t GetLittle(std::span<const std::uint8_t> bytes, std::size_t at, std::size_t n) {
    std::uint64_t v = 0;
    for (std::size_t i = 0; i < n; ++i)
        v |= static_cast<std::uint64_t>(bytes[at + i]) << (8 * i);
    return v;
}

} // namespace

// ---------------------------------------------------------------------------------------------------------------
// Hash, message, binary form
// ---------------------------------------------------------------------------------------------------------------

std::uint64_t StateHash(const MatchState& state) {
    HashSink sink;
    Emitter<HashSink> emit{sink};
    // Uses the same Emitter as Write but keeps no bytes, so hashing needs no buffer.
    MatchState::Visit(state, emit);
    return sink.Value;
}

// The view points into Message, so it changes or ends with the state. Text stops at the first
// zero, even one that was inside the text given to SetMessageText.
std::string_view MatchState::MessageText() const {
    return {Message.data(),
            static_cast<std::size_t>(std::find(Message.begin(), Message.end(), '\0') - Message.begin())};
}

void MatchState::SetMessageText(std::string_view text) {
    // text[n] is the first byte dropped. With 94 plain letters and then a three-byte character, n
    // starts at 95 on a continuation byte, steps back to 94 and stops at the character's first
    // byte, so 94 bytes are kept.
    std::size_t n = std::min(text.size(), static_cast<std::size_t>(MessageCapacity - 1));
    // Never cut a UTF-8 character in two: back off over continuation bytes.
    while (n > 0 && n < text.size() && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80)
        --n;
    // Clearing the whole array first closes the text and removes the tail of a longer earlier
    // message, which would otherwise show in the hash and the comparison. For the same reason text
    // must not be a view into this Message.
    Message.fill('\0');
    std::copy_n(text.data(), n, Message.data());
}

std::vector<std::uint8_t> MatchState::Write() const {
    std::vector<std::uint8_t> payload;
    // A starting capacity to save regrowth, not a limit; the payload can be larger.
    payload.reserve(std::size_t{160} * 1024);
    BufferSink sink{payload};
    Emitter<BufferSink> emit{sink};
    Visit(*this, emit);
    // The payload is built first because its size has to stand in front of it. The result is the
    // payload plus 20 bytes.
    std::vector<std::uint8_t> out(Magic, Magic + 4);
    PutU32(out, FormatVersion);
    PutU32(out, static_cast<std::uint32_t>(payload.size()));
    out.insert(out.end(), payload.begin(), payload.end());
    const std::uint64_t check = HashBytes(payload);
    for (int i = 0; i < 8; ++i)
        out.push_back(static_cast<std::uint8_t>(check >> (8 * i)));
    return out;
}

MatchState::ReadResult MatchState::Read(std::span<const std::uint8_t> bytes, MatchState& out) {
    // At least 20 bytes must be there before the header is read. This also keeps the size
    // subtraction below from wrapping round.
    if (bytes.size() < HeaderBytes + CheckBytes) return {false, "match state too short for its header"};
    if (!std::equal(Magic, Magic + 4, bytes.begin())) return {false, "not a match state (wrong magic)"};
    const auto version = static_cast<std::uint32_t>(GetLittle(bytes, 4, 4));
    // The version is compared before size and hash, so a state in another format is reported as
    // that and not as damage.
    if (version != FormatVersion)
        return {false, "match state format " + std::to_string(version) + " is not the supported " +
                           std::to_string(FormatVersion)};
    const auto size = GetLittle(bytes, 8, 4);
    // The size must match exactly, neither short nor long: a buffer of 1020 bytes has to state
    // 1000.
    if (size != bytes.size() - HeaderBytes - CheckBytes)
        return {false, "match state size " + std::to_string(size) + " does not match its " +
                           std::to_string(bytes.size() - HeaderBytes - CheckBytes) + " payload bytes"};
    const std::span<const std::uint8_t> payload = bytes.subspan(HeaderBytes, static_cast<std::size_t>(size));
    if (GetLittle(bytes, HeaderBytes + payload.size(), 8) != HashBytes(payload))
        return {false, "match state damaged (check hash differs)"};
    // Decoding goes into a separate state, so an error at any later step leaves out as it was.
    MatchState state;
    Reader reader;
    reader.Bytes = payload;
    Visit(state, reader);
    if (reader.Failed()) return {false, reader.Error};
    // Bytes left over mean the payload was not laid out by this field list, even though each value
    // read was acceptable.
    if (reader.At != payload.size()) return {false, "match state has bytes left over after its last field"};
    // Must run after the whole walk, because it compares records that are read at different
    // points, such as athletes with balls.
    if (const std::string why = Inconsistency(state); !why.empty()) return {false, "match state inconsistent: " + why};
    out = state;
    return {true, {}};
}

} // namespace Dodgeball
