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
    {1300, 1000, 6, 129, 421},  // 1
    {1660, 1000, 6, 118, 395},  // 2
    {2120, 1000, 6, 108, 369},  // 3
    {2710, 1000, 6, 97, 343},   // 4
    {3450, 1000, 6, 86, 316},   // 5
    {4400, 1000, 6, 78, 294},   // 6
    {5590, 1000, 6, 71, 277},   // 7
    {7110, 1000, 6, 64, 261},   // 8
    {9030, 1000, 5, 58, 245},   // 9
    {11450, 1000, 5, 52, 229},  // 10
    {14490, 1000, 4, 47, 216},  // 11
    {18320, 1000, 4, 42, 203},  // 12
    {23130, 1000, 4, 37, 192},  // 13
    {29150, 1000, 4, 32, 181},  // 14
    {36670, 1000, 4, 28, 169},  // 15
    {46050, 1000, 4, 23, 158},  // 16
    {57710, 1000, 4, 19, 147},  // 17
    {72200, 1000, 4, 14, 135},  // 18
    {90140, 1000, 4, 11, 128},  // 19
    {112310, 1000, 4, 9, 124},  // 20
    {156000, 1000, 4, 7, 117},  // 21
    {217000, 1000, 4, 4, 112},  // 22
    {302000, 1000, 4, 2, 105},  // 23
    {420000, 1000, 4, 0, 99},   // 24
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
