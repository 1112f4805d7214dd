#include "engine/strength_ladder.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace kt {

namespace {

// One row per level, calibrated so that every level is one like step: the search budget grows
// and the centipawn budget shrinks together. At the bottom the search is too small to see much
// and the budget does the weakening; at the top the search does. Level 25 is the engine's own
// move on the largest search that answers within a second on one thread. A weak level gives
// away a pawn or a piece now and then (the cap), never the queen it can see.
constexpr std::array<LevelSettings, kMaxSkill + 1> kLadder = {{
    // nodes  time  mpv  mean loss  cap
    {60, 1000, 6, 300, 450},      // 0
    {590, 1000, 6, 168, 450},     // 1
    {1020, 1000, 6, 140, 449},    // 2
    {1380, 1000, 6, 126, 416},    // 3
    {1810, 1000, 6, 114, 386},    // 4
    {2380, 1000, 6, 103, 356},    // 5
    {3130, 1000, 6, 91, 327},     // 6
    {4060, 1000, 6, 80, 299},     // 7
    {4710, 1000, 6, 76, 289},     // 8
    {5460, 1000, 6, 72, 279},     // 9
    {6390, 1000, 4, 67, 268},     // 10
    {8070, 1000, 4, 61, 252},     // 11
    {10450, 1000, 4, 54, 234},    // 12
    {16840, 1000, 4, 43, 208},    // 13
    {22910, 1000, 4, 37, 193},    // 14
    {30530, 1000, 4, 31, 178},    // 15
    {39950, 1000, 4, 26, 165},    // 16
    {49920, 1000, 4, 21, 154},    // 17
    {62370, 1000, 4, 17, 142},    // 18
    {77940, 1000, 4, 13, 131},    // 19
    {95000, 1000, 4, 11, 127},    // 20
    {115430, 1000, 4, 9, 123},    // 21
    {140240, 1000, 4, 8, 120},    // 22
    {170390, 1000, 4, 6, 116},    // 23
    {340540, 1000, 4, 1, 103},    // 24
    {0, 1000, 1, 0, 0},           // 25
}};

int Capped(int score) {
  return std::clamp(score, -kLossScoreCap, kLossScoreCap);
}

}  // namespace

const LevelSettings& SettingsForLevel(int level) {
  return kLadder[static_cast<size_t>(std::clamp(level, kMinSkill, kMaxSkill))];
}

std::string GoCommandForLevel(const LevelSettings& settings) {
  std::string go = "go";
  if (settings.nodes > 0) go += " nodes " + std::to_string(settings.nodes);
  if (settings.movetimeMs > 0) go += " movetime " + std::to_string(settings.movetimeMs);
  if (go == "go") go += " depth 12";
  return go;
}

size_t ChooseForLevel(const LevelSettings& settings, const std::vector<Candidate>& candidates,
                      std::mt19937& random) {
  if (candidates.size() < 2 || settings.meanLossCp <= 0) return 0;
  std::exponential_distribution<double> draw(1.0 / settings.meanLossCp);
  const double budget = std::min<double>(draw(random), settings.maxLossCp);
  const int best = Capped(candidates.front().score);
  size_t chosen = 0;
  int chosenLoss = 0;
  for (size_t i = 1; i < candidates.size(); ++i) {
    // A line of a shallower iteration may score above the first; it costs nothing.
    const int loss = std::max(0, best - Capped(candidates[i].score));
    if (loss <= budget && loss > chosenLoss) {
      chosen = i;
      chosenLoss = loss;
    }
  }
  return chosen;
}

}  // namespace kt
