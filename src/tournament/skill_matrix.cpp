/*
 * Turns a level and a difficulty into a playing strength drawn at random from a table of ranges.
 * SkillMatrix::GetLevel picks the difficulty's struct, whose GetLevel passes its fixed row number
 * to Draw; Draw asks SkillMatrix::Range for the bounds and takes one value from the caller's
 * generator. That generator is the only changing state, so the same seed and the same order of
 * calls repeat the same results.
 */
#include "tournament/skill_matrix.h"

#include <array>

namespace Tournament::Skill {

namespace {

// Rows: difficulty; columns: level.
constexpr std::array<std::array<SkillRange, 5>, 6> kRanges = {{
    {{{0, 3}, {0, 3}, {2, 3}, {2, 3}, {3, 3}}},
    {{{2, 5}, {3, 5}, {4, 6}, {4, 6}, {6, 6}}},
    {{{4, 7}, {5, 8}, {7, 9}, {7, 9}, {9, 9}}},
    {{{6, 10}, {7, 11}, {9, 12}, {9, 12}, {12, 12}}},
    {{{8, 13}, {10, 14}, {12, 15}, {12, 15}, {15, 15}}},
    {{{10, 15}, {12, 16}, {15, 18}, {15, 18}, {18, 18}}},
}};

int Draw(int skill, TournamentSize location, SkillRandom& random) {
  const SkillRange r = SkillMatrix::Range(location, static_cast<TournamentSkill>(skill));
  // A level outside the table ends here, before the generator is touched, so it does not shift
  // later draws.
  if (r.low < 0) return -1;
  return std::uniform_int_distribution<int>(r.low, r.high)(random);
}

}  // namespace

int Beginner::GetLevel(TournamentSize l, SkillRandom& r) {
  return Draw(0, l, r);
}
int Easy::GetLevel(TournamentSize l, SkillRandom& r) {
  return Draw(1, l, r);
}
int Intermediate::GetLevel(TournamentSize l, SkillRandom& r) {
  return Draw(2, l, r);
}
int Advanced::GetLevel(TournamentSize l, SkillRandom& r) {
  return Draw(3, l, r);
}
int Expert::GetLevel(TournamentSize l, SkillRandom& r) {
  return Draw(4, l, r);
}
int Master::GetLevel(TournamentSize l, SkillRandom& r) {
  return Draw(5, l, r);
}

// Range(National, Easy) reads row 1, column 2, which is {4, 6}, so Draw then gives 4, 5 or 6.
SkillRange SkillMatrix::Range(TournamentSize location, TournamentSkill skill) {
  const int l = static_cast<int>(location);
  const int s = static_cast<int>(skill);
  if (l < 0 || l > 4 || s < 0 || s > 5) return {-1, -1};
  return kRanges[static_cast<std::size_t>(s)][static_cast<std::size_t>(l)];
}

int SkillMatrix::GetLevel(TournamentSize location, TournamentSkill skill, SkillRandom& random) {
  switch (skill) {
    case TournamentSkill::Beginner:
      return Beginner::GetLevel(location, random);
    case TournamentSkill::Easy:
      return Easy::GetLevel(location, random);
    case TournamentSkill::Intermediate:
      return Intermediate::GetLevel(location, random);
    case TournamentSkill::Advanced:
      return Advanced::GetLevel(location, random);
    case TournamentSkill::Expert:
      return Expert::GetLevel(location, random);
    case TournamentSkill::Master:
      return Master::GetLevel(location, random);
  }
  // Reached only by a value cast to TournamentSkill that matches no enumerator.
  return -1;
}

}  // namespace Tournament::Skill
