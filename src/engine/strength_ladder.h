#pragma once

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "engine/human_play.h"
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
  // The levels below master choose as a person does (engine/human_play.h): every move scored,
  // the tactics they overlook judged as if absent. Their rows use no budget.
  HumanVision vision;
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
// `creditCp` widens (or, below 0, narrows) the drawn budget, within 0 and the level's cap.
size_t ChooseForLevel(const LevelSettings& settings, const std::vector<Candidate>& candidates,
                      std::mt19937& random, double creditCp = 0);

// The choice of a level that plays with a personality: `pick` turns the level's choice into
// the personality's (both indices into `candidates`). What the personality gave away less than
// the level would have (or more, below 0) is carried in `creditCp` and added to the budgets of
// the moves that follow, so over a game it gives away what the level gives away, times
// `lossShare` and plus `lossOffsetCp` a move: a style whose moves are worth more (or less) than
// the centipawns show gives away a little more (or less) to play at its level's strength.
size_t ChooseWithStyle(const LevelSettings& settings, const std::vector<Candidate>& candidates,
                       std::mt19937& random, double& creditCp,
                       const std::function<size_t(size_t)>& pick, double lossShare = 1.0,
                       double lossOffsetCp = 0.0);

}  // namespace kt
