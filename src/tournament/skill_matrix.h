// How strong the engine plays at each level and difficulty, on the engine's 0..25 scale. Every
// call draws a fresh value, uniformly within the range of the level and difficulty.
#pragma once

#include <random>

#include "tournament/tournament_model.h"

namespace Tournament::Skill {

// The source of the draws; one per career controller, seedable for tests.
using SkillRandom = std::mt19937;

struct Beginner {
  static int GetLevel(TournamentSize location, SkillRandom& random);
};
struct Easy {
  static int GetLevel(TournamentSize location, SkillRandom& random);
};
struct Intermediate {
  static int GetLevel(TournamentSize location, SkillRandom& random);
};
struct Advanced {
  static int GetLevel(TournamentSize location, SkillRandom& random);
};
struct Expert {
  static int GetLevel(TournamentSize location, SkillRandom& random);
};
struct Master {
  static int GetLevel(TournamentSize location, SkillRandom& random);
};

struct SkillRange {
  int low;
  int high;
};

struct SkillMatrix {
  // -1 for a level outside 0..4 or a difficulty outside 0..5.
  static int GetLevel(TournamentSize location, TournamentSkill skill, SkillRandom& random);
  // Both ends included; {-1, -1} out of range.
  static SkillRange Range(TournamentSize location, TournamentSkill skill);
};

}  // namespace Tournament::Skill

using Tournament::Skill::SkillMatrix;
