/*
 * Exercises the deck that turns the marked moves of a reviewed game into training positions and
 * decides when they come back. Fixture supplies a stored library game and a review that fits it;
 * the tests add them to a deck, take the due position, record answers and read the counts. Time is
 * passed in as seconds from kStart, so days go by without waiting. The last test swaps the
 * in-memory deck for a file to see that positions and schedule outlive the object.
 */
#include "session/training_deck.h"

#include <gtest/gtest.h>

#include "rules/cg_notation.h"

namespace {

constexpr std::int64_t kDay = 24 * 60 * 60;
constexpr std::int64_t kStart = 1'800'000'000;

// 1. f3 e5 2. g4 Qh4#: the player on white, his two moves marked.
struct Fixture {
  std::unique_ptr<GameLibrary> library = GameLibrary::InMemory();
  std::unique_ptr<TrainingDeck> deck = TrainingDeck::InMemory();
  LibraryGame game;
  GameReview review;

  explicit Fixture(const std::string& playerColor = "white") {
    game = LibraryGameFromPgn(
        "[White \"Me\"]\n[Black \"Otto\"]\n[Result \"0-1\"]\n\n1. f3 e5 2. g4 Qh4# 0-1\n", "Me");
    game.playerColor = playerColor;
    game.playedAt = "2027-01-03 10:00:00";
    game.id = library->Add(game).value();
    // Five positions stand beside four moves: entry i is the position before move i, and the last,
    // after the mate, has no best move.
    review.positions = {{20, 0, "e2e4"}, {-60, 0, "e2e4"}, {-50, 0, "b1c3"},
                        {-PositionEval::kMateCp, -1, "d8h4"}, {-PositionEval::kMateCp, -1, ""}};
    review.moves = {{"f2f3", "f3", MoveClass::Mistake, 12, "e2e4"},
                    {"e7e5", "e5", MoveClass::Blunder, 20, "b1c3"},  // the opponent's: not kept
                    {"g2g4", "g4", MoveClass::Blunder, 50, "b1c3"},
                    {"d8h4", "Qh4#", MoveClass::Best, 0, ""}};
  }
};

TEST(TrainingDeck, KeepsThePlayersMarkedMovesOnce) {
  Fixture f;
  EXPECT_EQ(f.deck->AddFromReview(f.game, f.review, kStart), 2);
  EXPECT_EQ(f.deck->AddFromReview(f.game, f.review, kStart), 0);
  const TrainingCounts counts = f.deck->Counts(kStart);
  EXPECT_EQ(counts.due, 2);
  EXPECT_EQ(counts.total, 2);
  const std::optional<TrainingPosition> first = f.deck->NextDue(kStart);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->fen, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
  EXPECT_EQ(first->best, "e2e4");
  EXPECT_EQ(first->bestSan, "e4");
  EXPECT_EQ(first->bestCp, 20);
  EXPECT_EQ(first->kind, "mistake");
  EXPECT_EQ(first->Prompt(), "Find a better move than f3 (you played it against Otto, 3 January)");

  // A game whose player side is not known (an imported game of other players) gives nothing.
  Fixture other("");
  EXPECT_EQ(other.deck->AddFromReview(other.game, other.review, kStart), 0);
}

TEST(TrainingDeck, TheScheduleFollowsTheAnswers) {
  Fixture f;
  ASSERT_EQ(f.deck->AddFromReview(f.game, f.review, kStart), 2);
  const std::int64_t id = f.deck->NextDue(kStart)->id;

  // Wrong: back tomorrow.
  ASSERT_TRUE(f.deck->Record(id, false, kStart));
  // The missed position is now due at kStart + kDay, so today the unanswered one is left.
  EXPECT_EQ(f.deck->Counts(kStart).due, 1);
  EXPECT_EQ(f.deck->Counts(kStart + kDay).due, 2);

  // Right five times, each time when it is due again: 1, 3, 7, 21 and 60 days, then learned.
  std::int64_t now = kStart + kDay;
  for (int days : TrainingDeck::kBoxDays) {
    ASSERT_TRUE(f.deck->Record(id, true, now));
    EXPECT_EQ(f.deck->Get(id)->due, now + days * kDay);
    // The fifth right answer makes the position learned, so reaching its 60-day date does not
    // bring it back and the count of two would fail.
    if (days < 60) {
      EXPECT_EQ(f.deck->Counts(now + days * kDay - 1).due, 1) << days;  // the other one
      EXPECT_EQ(f.deck->Counts(now + days * kDay).due, 2) << days;
    }
    now += days * kDay;
  }
  const TrainingCounts counts = f.deck->Counts(now + 1000 * kDay);
  EXPECT_EQ(counts.learned, 1);
  EXPECT_EQ(counts.due, 1);
  EXPECT_NE(f.deck->NextDue(now + 1000 * kDay)->id, id);
}

TEST(TrainingDeck, AnAnswerCountsWithin30CentipawnsOfTheBest) {
  TrainingPosition p;
  p.best = "e2e4";
  p.bestCp = 40;
  // With the best at 40, a move scoring 10 is exactly 30 worse and passes, while 9 fails. The best
  // move itself passes whatever its score, here -500.
  const struct {
    const char* move;
    int cp;
    bool found;
  } cases[] = {{"e2e4", -500, true}, {"d2d4", 35, true}, {"g1f3", 10, true}, {"a2a3", 9, false},
               {"f2f3", -PositionEval::kMateCp, false}};
  for (const auto& c : cases) EXPECT_EQ(TrainingAnswerFound(p, c.move, c.cp), c.found) << c.move;
}

TEST(TrainingDeck, KeepsItsPositionsAcrossRuns) {
  const std::filesystem::path file =
      std::filesystem::temp_directory_path() / ("velmora-training-" + std::to_string(::getpid()));
  std::filesystem::remove(file);
  Fixture f;
  {
    // The inner scope destroys this deck, so the second Open has to get its positions from the
    // file.
    auto deck = TrainingDeck::Open(file);
    ASSERT_EQ(deck->AddFromReview(f.game, f.review, kStart), 2);
    deck->Record(deck->NextDue(kStart)->id, true, kStart);
  }
  auto deck = TrainingDeck::Open(file);
  const TrainingCounts counts = deck->Counts(kStart);
  EXPECT_EQ(counts.total, 2);
  EXPECT_EQ(counts.due, 1);
  deck.reset();
  // An SQLite database in write-ahead mode can leave these two side files next to the main one.
  for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(file.string() + suffix);
}

}  // namespace
