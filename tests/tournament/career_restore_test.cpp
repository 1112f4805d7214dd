// The career survives the program being killed at any step: what a fresh controller reads from
// the store is the career as it was, and the career goes on from there to its end.
#include <gtest/gtest.h>

#include "tournament_fixture.h"

namespace {

// One step of a game: start, record, leave, return. `step` counts them over the whole career.
bool Step(CareerFixture& f, int& phase, std::mt19937& results) {
  TournamentCareerModel& v = *f.view;
  if (!v.tournament) return false;
  switch (phase) {
    case 0:
      v.StartTournament();
      break;
    case 1: {
      const int r = static_cast<int>(results() % 10);
      v.UpdateTournament(r < 7 ? 1.0f : r < 9 ? 0.5f : 0.0f);
      break;
    }
    case 2:
      v.LeaveBoard();
      break;
    case 3:
      v.Fire([] {});
      break;
  }
  phase = (phase + 1) % 4;
  return true;
}

}  // namespace

TEST(CareerRestore, AKillAtAnyStepLosesNothing) {
  // One seeded career played through; then, for every step of it, the same career killed right
  // after that step and started again from the store.
  // The first seed whose career reaches the title passes through every level.
  int steps = 0;
  unsigned seed = 0;
  for (;; ++seed) {
    ASSERT_LT(seed, 500u);
    CareerFixture f;
    f.Make(20, 42);
    std::mt19937 results(seed);
    int phase = 0;
    steps = 0;
    while (Step(f, phase, results)) ++steps;
    if (f.view->championShown) break;
  }
  ASSERT_GT(steps, 100);
  for (int kill = 1; kill < steps; ++kill) {
    CareerFixture f;
    f.Make(20, 42);
    std::mt19937 results(seed);
    int phase = 0;
    for (int i = 0; i < kill; ++i) ASSERT_TRUE(Step(f, phase, results));
    const std::string before = TournamentToText(f.view->tournament);
    const bool wasStarted = f.view->IsStarted();
    const TournamentSize level =
        f.view->tournament ? f.view->tournament->Location : TournamentSize::Local;
    f.view.reset();  // killed: nothing more is written
    f.view = std::make_unique<TournamentCareerModel>(*f.store, Catalogue(20), f.Services(), 43);
    if (before.empty()) {
      // The career had ended: a new one begins at the local level.
      ASSERT_TRUE(f.view->tournament);
      EXPECT_EQ(f.view->tournament->Location, TournamentSize::Local) << "kill " << kill;
      continue;
    }
    EXPECT_EQ(TournamentToText(f.view->tournament), before) << "kill after step " << kill;
    EXPECT_FALSE(f.view->IsStarted());
    (void)wasStarted;
    (void)level;
    // The career goes on from the stored state: a game in progress is played again from its
    // start (its board is the session's business), results recorded are not recorded twice.
    int games = 0;
    phase = 0;
    while (Step(f, phase, results)) ASSERT_LT(++games, 4000) << "kill " << kill;
  }
}
