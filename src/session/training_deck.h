// Practice on the player's own mistakes: every move of his that a review marked a mistake or a
// blunder becomes a position to solve again, shown again later by a Leitner schedule (boxes of
// 1, 3, 7, 21 and 60 days). Kept in its own SQLite file beside the library.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "rules/parse_result.h"
#include "session/game_library.h"
#include "session/review_analysis.h"

struct sqlite3;

struct TrainingPosition {
  std::int64_t id = 0;
  std::int64_t gameId = 0;
  int ply = 0;                // half-moves into the game before the move
  std::string fen;            // the position before the move
  std::string played;         // the player's move, coordinates, and its SAN
  std::string playedSan;
  std::string best;           // the engine's move there, coordinates, and its SAN
  std::string bestSan;
  std::string kind;           // "mistake" or "blunder"
  int bestCp = 0;             // the position's value with the best move, from the mover's side
  std::string opponent;
  std::string playedOn;       // "YYYY-MM-DD"
  int box = 0;                // 0 new or missed, 1..5 the Leitner boxes
  std::int64_t due = 0;       // seconds since the epoch

  // "Find a better move than Nf6 (you played it against Pip Harrow, 3 January)".
  std::string Prompt() const;
};

struct TrainingCounts {
  int due = 0;
  int learned = 0;  // right in every box: past the 60-day one
  int total = 0;
};

class TrainingDeck {
 public:
  static constexpr std::string_view kFileName = "training.sqlite3";
  // Days until a position in box 1..5 comes back.
  static constexpr std::array<int, 5> kBoxDays = {1, 3, 7, 21, 60};
  // An answer within this many centipawns of the best move counts as found.
  static constexpr int kFoundMarginCp = 30;

  // Opens or creates the deck in `file`; when the file cannot be used, the error is logged and
  // the deck lives in memory for this run.
  static std::unique_ptr<TrainingDeck> Open(const std::filesystem::path& file);
  static std::unique_ptr<TrainingDeck> InMemory();
  ~TrainingDeck();
  TrainingDeck(const TrainingDeck&) = delete;
  TrainingDeck& operator=(const TrainingDeck&) = delete;

  // Adds the player's marked moves of a reviewed library game (his side from the record's
  // player colour; none for a game where it is not known), due at `now`. A position already in
  // the deck is not added twice. The number added.
  int AddFromReview(const LibraryGame& game, const GameReview& review, std::int64_t now);

  // The position due first at `now`, or nothing.
  std::optional<TrainingPosition> NextDue(std::int64_t now) const;
  std::optional<TrainingPosition> Get(std::int64_t id) const;
  TrainingCounts Counts(std::int64_t now) const;
  // Moves a position on after an answer: right goes to the next box and comes back after its
  // days; wrong goes back to the start and comes back tomorrow.
  bool Record(std::int64_t id, bool right, std::int64_t now);

 private:
  explicit TrainingDeck(sqlite3* db) : _db(db) {}
  sqlite3* _db = nullptr;
};

// Whether an answer to a position was right: the best move itself, or a move whose value
// `answerCp` (from the mover's side) is within kFoundMarginCp of the best.
bool TrainingAnswerFound(const TrainingPosition& position, std::string_view answer, int answerCp);
