#pragma once

#include <random>
#include <string>
#include <vector>

#include "engine/personality.h"

namespace kt {

constexpr int kMinSkill = 0;
constexpr int kMaxSkill = 25;

// What one step of the "Skill" ladder asks of the engine and of the move choice. Every level
// searches at the engine's full skill; a level is weaker by a smaller search (it sees less) and
// by a budget of centipawns it may give away on a move (it plays less precisely). The budget is
// drawn afresh for each move, so most moves are sound and a few are mistakes, and it is capped,
// so a weak level does not hand over a piece it can see is hanging.
struct LevelSettings {
  long long nodes = 0;    // node budget of one search; 0 = none
  int movetimeMs = 0;     // time cap of one search
  int multiPv = 1;        // candidates reported, for the level's choice and the personalities
  double meanLossCp = 0;  // mean of the centipawns a move may give away; 0 = the engine's move
  int maxLossCp = 0;      // never more than this on one move
};

// The settings of `level`, clamped to kMinSkill..kMaxSkill.
const LevelSettings& SettingsForLevel(int level);

// The "go" line that replaces whatever limits the game asked for.
std::string GoCommandForLevel(const LevelSettings& settings);

// Scores are clamped to this many centipawns before losses are compared, so a mate and a
// winning position differ by a bounded amount.
constexpr int kLossScoreCap = 2000;

// The level's choice among `candidates` (engine's order, best first, scores from the mover's
// side): the move that gives away the most of a freshly drawn budget without exceeding it. The
// first candidate when the level gives nothing away. Returns an index into `candidates`.
size_t ChooseForLevel(const LevelSettings& settings, const std::vector<Candidate>& candidates,
                      std::mt19937& random);

}  // namespace kt
