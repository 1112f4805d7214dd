#pragma once

#include <string>

namespace kt {

constexpr int kMinSkill = 0;
constexpr int kMaxSkill = 25;

// What one step of the "Skill" ladder asks of the engine and of the move choice.
struct LevelSettings {
  int skillLevel = 20;     // the engine's "Skill Level" (20 = unlimited)
  int elo = 0;             // "UCI_Elo" with "UCI_LimitStrength" on; 0 = off
  long long nodes = 0;     // node budget of one search; 0 = none
  int movetimeMs = 0;      // time cap of one search
  int multiPv = 1;         // candidates reported, for weaker moves and personalities
  double weakShare = 0;    // share of moves taken from the weaker candidates
  double randomShare = 0;  // share of moves drawn from all legal moves
};

// The settings of `level`, clamped to kMinSkill..kMaxSkill.
const LevelSettings& SettingsForLevel(int level);

// The "go" line that replaces whatever limits the game asked for.
std::string GoCommandForLevel(const LevelSettings& settings);

}  // namespace kt
