/*
 * Turns three game enums into text through one overload each, chosen by the argument's type. The
 * functions are constexpr and return views of string literals, so nothing is allocated and the
 * result stays valid for the whole run.
 */
#pragma once
#include "common/GameDifficulty.h"
#include "common/MatchPhase.h"
#include "common/SessionPhase.h"

#include <string_view>

namespace Dodgeball {

// The enumerator's own name, as the records, logs and page state print it; "Unknown" for a value outside the enum.
constexpr std::string_view ToString(SessionPhase phase) {
    switch (phase) {
    case SessionPhase::MainMenu:
        return "MainMenu";
    case SessionPhase::Match:
        return "Match";
    case SessionPhase::Tutorial:
        return "Tutorial";
    case SessionPhase::Results:
        return "Results";
    }
    // Reached only by a value cast from outside the enum. Without a default label, compilers that
    // check switches can warn when a new enumerator has no case.
    return "Unknown";
}

constexpr std::string_view ToString(MatchPhase phase) {
    switch (phase) {
    case MatchPhase::Ready:
        return "Ready";
    case MatchPhase::Playing:
        return "Playing";
    case MatchPhase::BetweenSets:
        return "BetweenSets";
    case MatchPhase::Halftime:
        return "Halftime";
    case MatchPhase::Timeout:
        return "Timeout";
    case MatchPhase::Complete:
        return "Complete";
    }
    return "Unknown";
}

constexpr std::string_view ToString(GameDifficulty difficulty) {
    switch (difficulty) {
    case GameDifficulty::Easy:
        return "Easy";
    case GameDifficulty::Normal:
        return "Normal";
    case GameDifficulty::Hard:
        return "Hard";
    }
    return "Unknown";
}

} // namespace Dodgeball
