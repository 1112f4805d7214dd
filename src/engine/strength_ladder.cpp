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
    {1020, 1000, 6, 140, 449},  // 0
    {1320, 1000, 6, 128, 420},  // 1
    {1810, 1000, 6, 115, 386},  // 2
    {2290, 1000, 6, 104, 361},  // 3
    {2720, 1000, 6, 97, 342},   // 4
    {3200, 1000, 6, 90, 324},   // 5
    {3790, 1000, 6, 82, 306},   // 6
    {4840, 1000, 6, 75, 287},   // 7
    {5500, 1000, 6, 71, 278},   // 8
    {5930, 1000, 5, 69, 273},   // 9
    {6380, 1000, 5, 67, 268},   // 10
    {8980, 1000, 4, 58, 245},   // 11
    {11180, 1000, 4, 52, 230},  // 12
    {16360, 1000, 4, 44, 209},  // 13
    {24610, 1000, 4, 36, 189},  // 14
    {31260, 1000, 4, 31, 177},  // 15
    {41720, 1000, 4, 25, 163},  // 16
    {50700, 1000, 4, 21, 153},  // 17
    {63240, 1000, 4, 17, 142},  // 18
    {78890, 1000, 4, 12, 131},  // 19
    {95850, 1000, 4, 11, 127},  // 20
    {116240, 1000, 4, 9, 123},  // 21
    {140980, 1000, 4, 8, 119},  // 22
    {170990, 1000, 4, 6, 116},  // 23
    {343200, 1000, 4, 1, 103},  // 24
    {0, 1000, 1, 0, 0},         // 25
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
