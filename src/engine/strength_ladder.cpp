#include "engine/strength_ladder.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace kt {

namespace {

// One row per level, calibrated so that every level is one like step (docs/ladder.md). The
// levels rated up to about 1850 (0 to 10) choose as a person does: the engine scores every move
// (64 lines) on a search that grows a step at a time, and the level overlooks tactics less often
// as it rises (its miss chance shrinks by about 0.7 a step) and misses its own mates in one only
// up to about 1400. From level 6 on a level looks once more at the move it is about to play, a
// little more often each step until level 10 always does, so that fewer of its pieces are left
// hanging as it rises; it pays for what that look saves with the errors of a player of its
// strength who minds his pieces: a judgement of quiet moves less even than below, a pawn now
// and then not seen taken, and a search that grows less a step than below. Above them the
// search budget grows and the centipawn budget shrinks together along one curve: a larger search
// adds little at the top and every centipawn given away counts, so the last levels give away a
// few centipawns less each until level 24 gives away nothing. Fewer candidates also mean a
// deeper search of each, so a level where the candidates drop is a step stronger. Level 25 is
// the engine's own move on the largest search that answers within a second on one thread. A
// budgeted level gives away a pawn or a piece now and then (the cap), never the queen it can see.
constexpr std::array<LevelSettings, kMaxSkill + 1> kLadder = {{
    // nodes  time  mpv  mean loss  cap  {miss, noise, own mate missed, look, pawn missed}
    {8000, 1000, 64, 0, 0, {0.420, 10, 0.30}},               // 0
    {9200, 1000, 64, 0, 0, {0.310, 10, 0.24}},               // 1
    {10600, 1000, 64, 0, 0, {0.220, 10, 0.18}},              // 2
    {12400, 1000, 64, 0, 0, {0.150, 10, 0.12}},              // 3
    {14300, 1000, 64, 0, 0, {0.105, 10, 0.07}},              // 4
    {17000, 1000, 64, 0, 0, {0.074, 10, 0.03}},              // 5
    {18500, 1000, 64, 0, 0, {0.052, 12, 0.01, 0.20, 0.20}},  // 6
    {19500, 1000, 64, 0, 0, {0.036, 20, 0.00, 0.55, 0.40}},  // 7
    {20500, 1000, 64, 0, 0, {0.025, 28, 0.00, 0.75, 0.55}},  // 8
    {25000, 1000, 64, 0, 0, {0.017, 26, 0.00, 0.90, 0.55}},  // 9
    {28000, 1000, 64, 0, 0, {0.011, 27, 0.00, 1.00, 0.60}},  // 10
    {16500, 1000, 4, 45, 214, {}},                           // 11
    {20000, 1000, 4, 41, 205, {}},                           // 12
    {27000, 1000, 4, 35, 188, {}},                           // 13
    {31000, 1000, 4, 33, 181, {}},                           // 14
    {35240, 1000, 4, 29, 171, {}},                           // 15
    {41000, 1000, 4, 26, 164, {}},                           // 16
    {45630, 1000, 4, 24, 158, {}},                           // 17
    {54560, 1000, 4, 20, 149, {}},                           // 18
    {66350, 1000, 4, 16, 140, {}},                           // 19
    {81100, 1000, 4, 12, 130, {}},                           // 20
    {121000, 1000, 4, 9, 122, {}},                           // 21
    {185000, 1000, 4, 6, 114, {}},                           // 22
    {276000, 1000, 4, 3, 107, {}},                           // 23
    {420000, 1000, 4, 0, 99, {}},                            // 24
    {0, 1000, 1, 0, 0, {}},                                  // 25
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
                       const std::function<size_t(size_t)>& pick, double lossShare,
                       double lossOffsetCp) {
  std::mt19937 same = random;
  const size_t plain = ChooseForLevel(settings, candidates, same);
  const size_t picked = pick(ChooseForLevel(settings, candidates, random, creditCp));
  if (picked >= candidates.size()) return picked;
  const double cap = settings.maxLossCp;
  creditCp = std::clamp(creditCp + lossShare * LossOf(candidates, candidates[plain]) +
                            lossOffsetCp - LossOf(candidates, candidates[picked]),
                        -cap, cap);
  return picked;
}

}  // namespace kt
