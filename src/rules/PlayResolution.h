#pragma once

namespace Dodgeball {

// What one batch of plays did: who went out, who came back, which balls' catches counted.
// Masks are 6-bit player masks (bit i = player i); the catch mask is a 6-bit ball mask.
class PlayResolution {
public:
    constexpr PlayResolution() = default;
    constexpr PlayResolution(bool wash, int blueOut, int coralOut, int blueReturned, int coralReturned, int catches)
        : isWash(wash), blueEliminatedMask(blueOut), coralEliminatedMask(coralOut), blueReturnedMask(blueReturned),
          coralReturnedMask(coralReturned), acceptedCatchBallMask(catches) {}

    constexpr bool IsWash() const { return isWash; }
    constexpr int BlueEliminatedMask() const { return blueEliminatedMask; }
    constexpr int CoralEliminatedMask() const { return coralEliminatedMask; }
    constexpr int BlueReturnedMask() const { return blueReturnedMask; }
    constexpr int CoralReturnedMask() const { return coralReturnedMask; }
    constexpr int AcceptedCatchBallMask() const { return acceptedCatchBallMask; }

    constexpr bool operator==(const PlayResolution&) const = default;

private:
    bool isWash = false;
    int blueEliminatedMask = 0;
    int coralEliminatedMask = 0;
    int blueReturnedMask = 0;
    int coralReturnedMask = 0;
    int acceptedCatchBallMask = 0;
};

} // namespace Dodgeball
