// Training on the player's own mistakes, end to end with the real engine: a game's review feeds
// the deck, and the position comes back through script mode.
#include <gtest/gtest.h>

#include <chrono>
#include <sstream>
#include <thread>

#include "app/script_runner.h"
#include "app/training.h"
#include "app/ui/screens/game_review_view.h"
#include "game_root_fixture.h"

namespace {

TEST(AppTraining, AReviewedBlunderComesBackAsAPositionToSolve) {
  PlatformContext platform;
  platform.Prefs().SetInt("Tutorial", 1);
  platform.Prefs().SetInt("FirstOpen", 1);
  GameRootOptions options;
  options.startEngine = false;  // the review starts an engine of its own
  GameRoot root(platform, options);
  root.Loop().RunFrames(3);
  // The player (black) allows mate in one with 3... Nf6.
  const PgnImportReport report = root.Library().ImportPgnText(
      "[Event \"Club\"]\n[Date \"2026.12.24\"]\n[White \"Otto Brenner\"]\n[Black \"Player\"]\n"
      "[Result \"1-0\"]\n\n1. e4 e5 2. Bc4 Nc6 3. Qh5 Nf6 4. Qxf7# 1-0\n",
      "Player");
  ASSERT_EQ(report.imported, 1);
  EXPECT_EQ(root.Training().Deck().Counts(root.Training().Now()).total, 0);

  auto* review = root.Router().ScreenAs<ui::GameReviewView>(UIViewState::GameReview);
  ASSERT_TRUE(review->OpenLibraryGame(root.Library().List().front().id, UIViewState::Library));
  for (int i = 0; i < 3000 && review->Analysing(); ++i) {
    root.Loop().Step();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_TRUE(review->Review()) << review->Error() << " analysing " << review->Analysing();

  // Script mode ends the loop when it is done, so the rest is one script.
  const std::string out = RunScriptOn(root,
                                    "print training\ntraining next\ntraining answer a7a6\n"
                                    "print training\ntraining next\n");
  EXPECT_NE(out.find("line 1: training 1\t0\t1\n"), std::string::npos) << out;
  EXPECT_NE(out.find("line 2: training r1bqkbnr/pppp1ppp/2n5/4p2Q/2B1P3/8/PPPP1PPP/RNB1K1NR b "
                     "KQkq - 3 3\tFind a better move than Nf6 (you played it against Otto "
                     "Brenner, 24 December)\n"),
            std::string::npos)
      << out;

  // Another move that also allows the mate is wrong, and the position waits until tomorrow.
  EXPECT_NE(out.find("line 3: training wrong\t"), std::string::npos) << out;
  EXPECT_NE(out.find("The better move was"), std::string::npos) << out;
  EXPECT_NE(out.find("line 4: training 0\t0\t1\n"), std::string::npos) << out;
  EXPECT_NE(out.find("line 5: training none due\n"), std::string::npos) << out;
}

}  // namespace

namespace {

// A stored game the player did not review is reviewed in the background once he has left its
// end screen; the engine's own move is found, and the schedule reads the trainer's clock.
TEST(AppTraining, AnUnreviewedGameIsReviewedInTheBackground) {
  auto library = GameLibrary::InMemory();
  const PgnImportReport report = library->ImportPgnText(
      "[White \"Player\"]\n[Black \"Otto\"]\n[Date \"2026.11.02\"]\n[Result \"0-1\"]\n\n"
      "1. f3 e5 2. g4 Qh4# 0-1\n",
      "Player");
  ASSERT_EQ(report.imported, 1);
  const std::int64_t id = library->List().front().id;
  std::int64_t now = 1'800'000'000;
  int enginesMade = 0;
  Trainer training(
      *library, TrainingDeck::InMemory(),
      [&enginesMade] {
        ++enginesMade;
        return MakeEngineEvaluator();
      },
      [&now] { return now; });
  training.GameStored(id);
  training.Update(false);  // still on the end screen: nothing starts
  EXPECT_FALSE(training.Reviewing());
  training.Update(true);
  ASSERT_TRUE(training.Reviewing());
  for (int i = 0; i < 3000 && training.Reviewing(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    training.Update(true);
  }
  ASSERT_FALSE(training.Reviewing());
  EXPECT_FALSE(library->Get(id)->analysis.empty());
  // 2. g4 allows mate in one: the position before it is due now.
  std::optional<TrainingPosition> due = training.Deck().NextDue(now);
  ASSERT_TRUE(due);
  while (due && due->playedSan != "g4") {
    training.Deck().Record(due->id, true, now);
    due = training.Deck().NextDue(now);
  }
  ASSERT_TRUE(due);
  EXPECT_EQ(due->kind, "blunder");
  std::optional<TrainingVerdict> verdict = training.AnswerNow(*due, due->best);
  ASSERT_TRUE(verdict);
  EXPECT_TRUE(verdict->right) << verdict->text;
  EXPECT_EQ(training.Deck().Get(due->id)->box, 1);
  EXPECT_EQ(training.Deck().Get(due->id)->due, now + 24 * 60 * 60);
  EXPECT_FALSE(training.AnswerNow(*due, "e1e3")) << "not a legal move";

  // Other answers are judged by the engine, one engine for all of them.
  const int madeForReview = enginesMade;
  for (const char* answer : {"g2g4", "e1f2", "g2g4"}) {
    verdict = training.AnswerNow(*due, answer);
    ASSERT_TRUE(verdict) << answer;
    if (std::string(answer) == "g2g4") {
      EXPECT_FALSE(verdict->right) << verdict->text;
    }
  }
  EXPECT_EQ(enginesMade, madeForReview + 1);
}

}  // namespace
