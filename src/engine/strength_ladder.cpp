#include "engine/strength_ladder.h"

#include <algorithm>
#include <array>

namespace kt {

namespace {

// One row per level. Levels 0 to 4 sit below the engine's weakest setting and
// add a share of weaker candidates and of random legal moves; 5 to 15 climb the
// engine's Skill Level on budgets that answer well within 300 ms; 16 to 23 use
// the finer UCI_Elo steps on larger budgets; 24 and 25 are unlimited in skill,
// 25 with the largest budget that still answers within 2 s on one thread.
constexpr std::array<LevelSettings, kMaxSkill + 1> kLadder = {{
    // skill elo  nodes    time  mpv  weak  random
    {0, 0, 600, 150, 8, 0.45, 0.30},        // 0
    {0, 0, 1000, 150, 8, 0.40, 0.20},       // 1
    {0, 0, 1500, 150, 8, 0.32, 0.12},       // 2
    {0, 0, 2500, 150, 6, 0.24, 0.06},       // 3
    {0, 0, 4000, 200, 6, 0.15, 0.02},       // 4
    {1, 0, 5000, 200, 5, 0.08, 0.0},        // 5
    {2, 0, 6000, 200, 4, 0.0, 0.0},         // 6
    {3, 0, 8000, 200, 4, 0.0, 0.0},         // 7
    {4, 0, 10000, 220, 4, 0.0, 0.0},        // 8
    {5, 0, 12000, 220, 4, 0.0, 0.0},        // 9
    {6, 0, 15000, 220, 4, 0.0, 0.0},        // 10
    {7, 0, 20000, 240, 4, 0.0, 0.0},        // 11
    {8, 0, 25000, 240, 4, 0.0, 0.0},        // 12
    {9, 0, 30000, 250, 4, 0.0, 0.0},        // 13
    {10, 0, 40000, 250, 4, 0.0, 0.0},       // 14
    {11, 0, 50000, 250, 4, 0.0, 0.0},       // 15
    {20, 2410, 80000, 600, 4, 0.0, 0.0},    // 16
    {20, 2480, 110000, 700, 4, 0.0, 0.0},   // 17
    {20, 2550, 150000, 800, 4, 0.0, 0.0},   // 18
    {20, 2620, 200000, 900, 4, 0.0, 0.0},   // 19
    {20, 2690, 250000, 1000, 4, 0.0, 0.0},  // 20
    {20, 2760, 300000, 1100, 4, 0.0, 0.0},  // 21
    {20, 2820, 350000, 1200, 4, 0.0, 0.0},  // 22
    {20, 2850, 400000, 1300, 4, 0.0, 0.0},  // 23
    {20, 0, 500000, 1400, 3, 0.0, 0.0},     // 24
    {20, 0, 0, 1500, 3, 0.0, 0.0},          // 25
}};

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

}  // namespace kt
