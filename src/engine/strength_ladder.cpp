#include "engine/strength_ladder.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace kt {

namespace {

// One row per level, calibrated so that every level is one like step: the search budget grows
// and the centipawn budget shrinks together along one curve, and the levels stand at equal
// steps of the strength measured along it (docs/ladder.md). At the bottom the search is too
// small to see much and the budget does the weakening; at the top the search does, and above
// about 150,000 nodes a larger search adds little, so the last steps are wide. Level 25 is the
// engine's own move on the largest search that answers within a second on one thread. A weak
// level gives away a pawn or a piece now and then (the cap), never the queen it can see.
constexpr std::array<LevelSettings, kMaxSkill + 1> kLadder = {{
    // nodes  time  mpv  mean loss  cap
    {1020, 1000, 6, 140, 449},   // 0
    {1320, 1000, 6, 128, 420},   // 1
    {1700, 1000, 6, 117, 392},   // 2
    {2200, 1000, 6, 106, 365},   // 3
    {2850, 1000, 6, 95, 337},    // 4
    {3540, 1000, 6, 85, 313},    // 5
    {4270, 1000, 6, 79, 297},    // 6
    {5160, 1000, 6, 73, 283},    // 7
    {6230, 1000, 6, 68, 270},    // 8
    {7520, 1000, 5, 63, 257},    // 9
    {9080, 1000, 5, 58, 244},    // 10
    {11100, 1000, 4, 52, 231},   // 11
    {13700, 1000, 4, 48, 219},   // 12
    {17000, 1000, 4, 43, 207},   // 13
    {21100, 1000, 4, 39, 197},   // 14
    {26100, 1000, 4, 35, 186},   // 15
    {32400, 1000, 4, 30, 175},   // 16
    {40700, 1000, 4, 26, 164},   // 17
    {51200, 1000, 4, 21, 152},   // 18
    {64500, 1000, 4, 17, 141},   // 19
    {81100, 1000, 4, 12, 130},   // 20
    {102000, 1000, 4, 10, 126},  // 21
    {125000, 1000, 4, 9, 122},   // 22
    {153000, 1000, 4, 7, 118},   // 23
    {420000, 1000, 4, 0, 99},    // 24
    {0, 1000, 1, 0, 0},          // 25
}};

int Capped(int score) {
  return std::clamp(score, -kLossScoreCap, kLossScoreCap);
}

// What `candidate` gives away against the first of `candidates`. A line of a shallower
// iteration may score above the first; it costs nothing.
int LossOf(const std::vector<Candidate>& candidates, const Candidate& candidate) {
  return std::max(0, Capped(candidates.front().score) - Capped(candidate.score));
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
                      std::mt19937& random, double creditCp) {
  if (candidates.size() < 2 || settings.meanLossCp <= 0) return 0;
  std::exponential_distribution<double> draw(1.0 / settings.meanLossCp);
  const double budget = std::clamp(std::min<double>(draw(random), settings.maxLossCp) + creditCp,
                                   0.0, static_cast<double>(settings.maxLossCp));
  size_t chosen = 0;
  int chosenLoss = 0;
  for (size_t i = 1; i < candidates.size(); ++i) {
    const int loss = LossOf(candidates, candidates[i]);
    if (loss <= budget && loss > chosenLoss) {
      chosen = i;
      chosenLoss = loss;
    }
  }
  return chosen;
}

size_t ChooseWithStyle(const LevelSettings& settings, const std::vector<Candidate>& candidates,
                       std::mt19937& random, double& creditCp,
                       const std::function<size_t(size_t)>& pick) {
  std::mt19937 same = random;
  const size_t plain = ChooseForLevel(settings, candidates, same);
  const size_t picked = pick(ChooseForLevel(settings, candidates, random, creditCp));
  if (picked >= candidates.size()) return picked;
  const double cap = settings.maxLossCp;
  creditCp = std::clamp(
      creditCp + LossOf(candidates, candidates[plain]) - LossOf(candidates, candidates[picked]),
      -cap, cap);
  return picked;
}

}  // namespace kt
