// The on/off choices players ask for beyond the board toggles, kept as the persisted toggles
// keep theirs: the string "True" or "False" under id + "Toggle".
#pragma once

#include <string_view>

class PrefsStore;

namespace toggles {

inline constexpr std::string_view kAllowTakeBacks = "AllowTakeBacks";            // default on
inline constexpr std::string_view kNaturalThinkingTime = "NaturalThinkingTime";  // default on
inline constexpr std::string_view kSpeakMoves = "SpeakMoves";                    // default off
inline constexpr std::string_view kMoveList = "MoveList";                        // default on
// The coach speaks up before a bad move is answered; off by default, on for the first game.
inline constexpr std::string_view kCoach = "Coach";

// The stored state of a toggle, `defaultState` when none is stored.
bool IsOn(const PrefsStore& store, std::string_view id, bool defaultState);
// Whether the player ever chose the toggle's state (through Set).
bool IsSet(const PrefsStore& store, std::string_view id);
void Set(PrefsStore& store, std::string_view id, bool on);

inline bool TakeBacksAllowed(const PrefsStore& store) {
  return IsOn(store, kAllowTakeBacks, true);
}
inline bool NaturalThinkingTimeOn(const PrefsStore& store) {
  return IsOn(store, kNaturalThinkingTime, true);
}

inline bool CoachOn(const PrefsStore& store) {
  return IsOn(store, kCoach, false);
}

}  // namespace toggles
