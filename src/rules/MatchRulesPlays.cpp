// MatchRules: who is on the court — eliminations, catches, the per-step batch of plays with its wash test,
// and the first-in, first-out return queues.
#include <algorithm>
#include <bit>

#include "common/Errors.h"
#include "rules/MatchRules.h"

namespace Dodgeball {

namespace {
constexpr int Blue = 0;
constexpr int Coral = 1;

int CountBits(int mask) {
    return std::popcount(static_cast<unsigned>(mask));
}
} // namespace

bool MatchRules::IsActive(TeamSide team, int playerIndex) const {
    const int t = TeamIndex(team);
    return OnCourt(t, PlayerIndex(playerIndex));
}

int MatchRules::ActiveCount(TeamSide team) const {
    return CountBits(ActiveMask(team));
}

int MatchRules::ActiveMask(TeamSide team) const {
    return active[TeamIndex(team)];
}

int MatchRules::ActiveMaskCount(TeamSide team, int mask) const {
    TeamIndex(team);
    ValidateMask(mask);
    return CountBits(ActiveMask(team) & mask);
}

const std::vector<int>& MatchRules::Queue(TeamSide team) const {
    return queues[TeamIndex(team)].Items;
}

void MatchRules::EliminateUnchecked(int team, int playerIndex) {
    active[team] &= ~(1 << playerIndex);
    queues[team].Items.push_back(playerIndex);
}

int MatchRules::ReturnQueuedUnchecked(int team, int count) {
    std::vector<int>& queue = queues[team].Items;
    const int n = std::clamp(count, 0, static_cast<int>(queue.size()));
    int mask = 0;
    for (int k = 0; k < n; ++k) {
        const int player = queue[k];
        active[team] |= 1 << player;
        mask |= 1 << player;
    }
    queue.erase(queue.begin(), queue.begin() + n);
    return mask;
}

bool MatchRules::Eliminate(TeamSide team, int playerIndex) {
    const int t = TeamIndex(team);
    PlayerIndex(playerIndex);
    if (!OnCourt(t, playerIndex)) return false;
    // Once one team is out the set is decided; emptying the other too would leave the set with no winner
    // and no way to award it.
    if (ActiveCount(team) == 1 && ActiveCount(Other(team)) == 0) return false;
    EliminateUnchecked(t, playerIndex);
    UpdateBurdenAssignment();
    return true;
}

bool MatchRules::Catch(TeamSide catcherTeam, int catcherIndex, TeamSide throwerTeam, int throwerIndex) {
    const int catcher = TeamIndex(catcherTeam);
    const int thrower = TeamIndex(throwerTeam);
    PlayerIndex(catcherIndex);
    PlayerIndex(throwerIndex);
    if (catcher == thrower || !OnCourt(catcher, catcherIndex)) return false;

    if (OnCourt(thrower, throwerIndex)) EliminateUnchecked(thrower, throwerIndex);
    ReturnQueuedUnchecked(catcher, 1);
    UpdateBurdenAssignment();
    return true;
}

PlayResolution MatchRules::ResolvePlays(int blueOutMask, int coralOutMask, std::span<const CatchObservation> catches) {
    ValidateMask(blueOutMask);
    ValidateMask(coralOutMask);

    // First pass: every check, before anything changes.
    {
        int seenBalls = 0;
        for (const CatchObservation& c : catches) {
            const int ball = BallIndex(c.BallId());
            TeamIndex(c.CatcherTeam());
            TeamIndex(c.ThrowerTeam());
            PlayerIndex(c.CatcherIndex());
            PlayerIndex(c.ThrowerIndex());
            if (seenBalls & (1 << ball))
                throw ArgumentError("One ball cannot complete multiple catches in the same observation batch.",
                                    "catches");
            seenBalls |= 1 << ball;
        }
    }

    // Second pass: a catch counts when it is made across the line by a player who is on court before this batch.
    int outMask[2] = {blueOutMask, coralOutMask};
    int catchCount[2] = {0, 0};
    int acceptedBalls = 0;
    {
        for (const CatchObservation& c : catches) {
            const int catcher = ToIndex(c.CatcherTeam());
            const int thrower = ToIndex(c.ThrowerTeam());
            if (catcher == thrower || !OnCourt(catcher, c.CatcherIndex())) continue;
            outMask[thrower] |= 1 << c.ThrowerIndex();
            acceptedBalls |= 1 << c.BallId();
            catchCount[catcher] += 1;
        }
    }

    const int blueOut = outMask[Blue] & ActiveMask(TeamSide::Blue);
    const int coralOut = outMask[Coral] & ActiveMask(TeamSide::Coral);
    // Only players already waiting can come back: the queues are measured before this batch adds anyone.
    const int blueBack = std::min(catchCount[Blue], static_cast<int>(queues[Blue].Items.size()));
    const int coralBack = std::min(catchCount[Coral], static_cast<int>(queues[Coral].Items.size()));

    // A batch that would leave nobody on court on either side is a wash and changes nothing. This also covers
    // a batch that empties the last team on court after the other is already out, which would otherwise leave
    // a set that can never be awarded.
    const int blueLeft = ActiveCount(TeamSide::Blue) - CountBits(blueOut) + blueBack;
    const int coralLeft = ActiveCount(TeamSide::Coral) - CountBits(coralOut) + coralBack;
    if ((blueOut != 0 || coralOut != 0) && blueLeft == 0 && coralLeft == 0) return PlayResolution(true, 0, 0, 0, 0, 0);

    for (int i = 0; i < TeamSize; ++i) {
        if (blueOut & (1 << i)) EliminateUnchecked(Blue, i);
        if (coralOut & (1 << i)) EliminateUnchecked(Coral, i);
    }
    const int blueReturned = ReturnQueuedUnchecked(Blue, blueBack);
    const int coralReturned = ReturnQueuedUnchecked(Coral, coralBack);
    UpdateBurdenAssignment();
    return PlayResolution(false, blueOut, coralOut, blueReturned, coralReturned, acceptedBalls);
}

bool MatchRules::EliminateSimultaneously(int blueMask, int coralMask) {
    return ResolvePlays(blueMask, coralMask, nullptr).IsWash();
}

int MatchRules::ReturnQueued(TeamSide team, int count) {
    const int t = TeamIndex(team);
    // More returns than queued players would be a caller's mistake; bring back only those waiting.
    const int mask = ReturnQueuedUnchecked(t, count);
    if (mask != 0) UpdateBurdenAssignment();
    return mask;
}

} // namespace Dodgeball
