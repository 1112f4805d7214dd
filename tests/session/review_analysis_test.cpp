/*
 * Runs whole games through ReviewAnalysis and checks the scores, verdicts, accuracy and errors
 * that come out. A review is started, polled until Done and then asked for its Result. A scripted
 * evaluator with fixed scores makes verdicts, cancelling and failures predictable, while other
 * tests use the real engine. A game of n moves has n + 1 positions: positions[i] stands before
 * moves[i], and the last one is the end of the game.
 */
#include "session/review_analysis.h"

#include <gtest/gtest.h>

#include <map>
#include <thread>

namespace {

const char* kStart = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

// Answers from a table keyed by the number of moves played; counts its calls.
class ScriptedEvaluator : public IPositionEvaluator {
 public:
  explicit ScriptedEvaluator(std::vector<PositionEval> evals, int delayMs = 0)
      : _evals(std::move(evals)), _delayMs(delayMs) {}
  std::string Start() override { return ""; }
  // The position itself is ignored: after i moves the answer is entry i of the table. Running past
  // the table returns nullopt, which is how a test plays an evaluator that fails.
  std::optional<PositionEval> Evaluate(const std::string&, const std::vector<std::string>& moves,
                                       int) override {
    if (_delayMs) std::this_thread::sleep_for(std::chrono::milliseconds(_delayMs));
    if (moves.size() >= _evals.size()) return std::nullopt;
    return _evals[moves.size()];
  }

 private:
  std::vector<PositionEval> _evals;
  int _delayMs;
};

// Waits without a time limit. On an error it records a failure and returns an empty review, so
// callers must assert the sizes before they index into it.
GameReview RunToEnd(ReviewAnalysis& analysis) {
  analysis.Start();
  while (!analysis.Done()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  auto result = analysis.Result();
  EXPECT_TRUE(result.ok()) << result.error();
  return result.ok() ? result.value() : GameReview{};
}

TEST(ReviewModel, ClassesFollowTheWinChanceLost) {
  EXPECT_NEAR(WinPercent(0), 50.0, 1e-9);
  EXPECT_GT(WinPercent(400), 80.0);
  EXPECT_LT(WinPercent(-400), 20.0);
  EXPECT_EQ(ClassifyMove(0.5, false), MoveClass::Best);
  // The flag marks the engine's own choice: it lifts a loss of 3 from Good to Best, but a loss of
  // 7 stays an Inaccuracy even with it.
  EXPECT_EQ(ClassifyMove(3, true), MoveClass::Best);
  EXPECT_EQ(ClassifyMove(3, false), MoveClass::Good);
  EXPECT_EQ(ClassifyMove(7, true), MoveClass::Inaccuracy);
  EXPECT_EQ(ClassifyMove(12, false), MoveClass::Mistake);
  EXPECT_EQ(ClassifyMove(40, false), MoveClass::Blunder);
  EXPECT_NEAR(MoveAccuracy(0), 100.0, 0.01);
  EXPECT_LT(MoveAccuracy(40), 20.0);
}

// 1. e4 e5 2. Qh5 Nc6 3. Bc4 Nf6?? 4. Qxf7#: black's third move throws the game away.
TEST(ReviewAnalysis, MarksTheBlunderWithTheBetterMoveAndScoresBothSides) {
  const std::vector<std::string> moves = {"e2e4", "e7e5", "d1h5", "b8c6", "f1c4", "g8f6", "h5f7"};
  // Scores are from White's side whoever is to move. Seven moves need eight entries: Nf6 is move
  // 5, judged by the step from entry 5 (60) to entry 6 (mate for White), and its better move is
  // the best move of entry 5.
  std::vector<PositionEval> evals = {{30, 0, "e2e4"},
                                     {25, 0, "e7e5"},
                                     {35, 0, "g1f3"},
                                     {-10, 0, "b8c6"},
                                     {40, 0, "g1f3"},
                                     {60, 0, "g7g6"},  // black should defend with g6
                                     {PositionEval::kMateCp, 1, "h5f7"},
                                     {PositionEval::kMateCp, 1, ""}};
  ReviewAnalysis analysis(std::make_unique<ScriptedEvaluator>(evals), kStart, moves, 50);
  const GameReview review = RunToEnd(analysis);
  ASSERT_EQ(review.moves.size(), 7u);
  ASSERT_EQ(review.positions.size(), 8u);
  EXPECT_EQ(review.moves[0].verdict, MoveClass::Best);
  EXPECT_EQ(review.moves[2].san, "Qh5");
  EXPECT_EQ(review.moves[5].san, "Nf6");
  EXPECT_EQ(review.moves[5].verdict, MoveClass::Blunder);
  EXPECT_EQ(review.moves[5].better, "g7g6");
  EXPECT_EQ(review.moves[6].verdict, MoveClass::Best);
  // The mating move is the one the table names as best, so there is nothing better to show.
  EXPECT_TRUE(review.moves[6].better.empty());
  EXPECT_GT(review.whiteAccuracy, review.blackAccuracy);
  EXPECT_EQ(analysis.Evaluated(), 8);

  // Stored and read back unchanged.
  auto back = GameReview::FromJson(review.ToJson());
  ASSERT_TRUE(back.ok()) << back.error();
  EXPECT_EQ(back->moves[5].verdict, MoveClass::Blunder);
  EXPECT_EQ(back->moves[5].better, "g7g6");
  EXPECT_EQ(back->positions[6].mateIn, 1);
  // Valid JSON that does not describe a review is refused just like text that is not JSON.
  EXPECT_FALSE(GameReview::FromJson("{\"positions\": [], \"moves\": [{}]}").ok());
  EXPECT_FALSE(GameReview::FromJson("not json").ok());
}

TEST(ReviewAnalysis, CancelStopsEarlyAndAFailedEngineIsAnError) {
  // The loop makes 25 * 4 = 100 moves, which gives 101 positions; 200 entries are enough for all
  // of them. Both knights go out and come back, so each round is legal again.
  std::vector<PositionEval> evals(200, PositionEval{});
  std::vector<std::string> moves;
  for (int i = 0; i < 25; ++i)
    for (const char* m : {"g1f3", "g8f6", "f3g1", "f6g8"}) moves.push_back(m);
  // At 5 ms or more for each of 101 positions the full run takes over half a second, so cancelling
  // after about 30 ms falls in the middle.
  ReviewAnalysis slow(std::make_unique<ScriptedEvaluator>(evals, 5), kStart, moves, 50);
  slow.Start();
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  // Cancel does not wait for the work to stop, so Done is still polled before the result is read.
  slow.Cancel();
  while (!slow.Done()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_LT(slow.Evaluated(), slow.Total());
  EXPECT_EQ(slow.Result().error(), "cancelled");

  // Three moves make four positions but the table has two entries, so positions 0 and 1 are
  // answered and position 2 is the first to fail.
  ReviewAnalysis broken(std::make_unique<ScriptedEvaluator>(std::vector<PositionEval>(2)), kStart,
                        {"e2e4", "e7e5", "g1f3"}, 50);
  broken.Start();
  while (!broken.Done()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_NE(broken.Result().error().find("no evaluation for position 2"), std::string::npos);

  // The table is long enough here, so the error can come from nothing but the illegal move e2e5.
  ReviewAnalysis illegal(std::make_unique<ScriptedEvaluator>(evals), kStart, {"e2e5"}, 50);
  illegal.Start();
  while (!illegal.Done()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_EQ(illegal.Result().error(), "the game does not replay");
}

// The real engine in a process of its own: a mate in one is found and the mated end scored.
TEST(ReviewAnalysis, TheEngineFindsTheMateAndScoresTheEnd) {
  ReviewAnalysis analysis(MakeEngineEvaluator(), kStart,
                          {"e2e4", "e7e5", "d1h5", "b8c6", "f1c4", "g8f6", "h5f7"}, 20000);
  const GameReview review = RunToEnd(analysis);
  ASSERT_EQ(review.positions.size(), 8u);
  EXPECT_EQ(review.positions[6].best, "h5f7");
  EXPECT_EQ(review.positions[6].mateIn, 1);
  EXPECT_EQ(review.positions[7].cp, PositionEval::kMateCp);  // black is mated
  // The comparison relies on MoveClass being ordered from best to worst, so Mistake and Blunder
  // both pass.
  EXPECT_GE(review.moves[5].verdict, MoveClass::Mistake);
}

// The search budget is a node count: the same game reviewed twice gets the very same
// evaluations, marks and accuracy, however busy the machine is.
TEST(ReviewAnalysis, TheSameGameReviewedTwiceGetsTheSameVerdicts) {
  const std::vector<std::string> moves = {"e2e4", "g8f6", "g1f3", "f6e4", "a2a3", "d7d5",
                                          "h2h3", "e7e5", "b2b3", "b8c6", "d2d3", "f8c5"};
  ReviewAnalysis first(MakeEngineEvaluator(), kStart, moves);
  const GameReview a = RunToEnd(first);
  // The second review gets an evaluator of its own, so it does not start from what the first one
  // searched.
  ReviewAnalysis second(MakeEngineEvaluator(), kStart, moves);
  const GameReview b = RunToEnd(second);
  // The sizes are asserted first because a failed run comes back as an empty review.
  ASSERT_EQ(a.positions.size(), moves.size() + 1);
  ASSERT_EQ(b.positions.size(), a.positions.size());
  for (size_t i = 0; i < a.positions.size(); ++i) {
    EXPECT_EQ(a.positions[i].cp, b.positions[i].cp) << "position " << i;
    EXPECT_EQ(a.positions[i].best, b.positions[i].best) << "position " << i;
  }
  for (size_t i = 0; i < a.moves.size(); ++i)
    EXPECT_EQ(a.moves[i].verdict, b.moves[i].verdict) << "move " << i;
  EXPECT_DOUBLE_EQ(a.whiteAccuracy, b.whiteAccuracy);
  EXPECT_DOUBLE_EQ(a.blackAccuracy, b.blackAccuracy);
}

}  // namespace
