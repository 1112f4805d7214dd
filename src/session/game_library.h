// The player's finished games, kept as standard PGN in one SQLite table in the data folder, and
// PGN files in and out of it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "rules/cg_board.h"
#include "rules/opening_names.h"
#include "rules/parse_result.h"

struct sqlite3;

// One stored game. `pgn` is the record; the other fields are read from it or from the session
// when the game is stored, so that lists and filters need not parse PGN.
struct LibraryGame {
  std::int64_t id = 0;
  std::string playedAt;     // "YYYY-MM-DD HH:MM:SS", local time
  std::string opponent;     // the computer side's name, or "White - Black" for an imported game
  std::string playerColor;  // "white", "black", or empty when not known (imported games)
  std::string result;       // "1-0", "0-1", "1/2-1/2" or "*"
  std::string reason;       // checkmate, resignation, ... (the Termination tag)
  int moves = 0;            // full moves
  bool tournament = false;
  bool imported = false;
  std::string pgn;
  std::string analysis;  // the stored review (JSON), empty until one is made
  std::string opening;   // "C50 Italian Game: Giuoco Piano", empty when no position is named
};

// The player's rating after one rated game, kept with the game.
struct LibraryRating {
  std::int64_t gameId = 0;
  double rating = 0;
  double deviation = 0;
  double volatility = 0;
  int games = 0;          // rated games counted, this one included
  bool assisted = false;  // the game had take-backs or hints
  double change = 0;      // the rating's change in this game
};

// What the library screen filters by; empty fields match everything.
struct LibraryFilter {
  std::string opponent;
  std::string result;  // "win", "loss", "draw" (from the player's side) or a PGN result
  std::string opening;  // a part of the opening's label ("Sicilian", "B20")
};

// What a finished game adds to its moves to become a library record.
struct FinishedGameInfo {
  std::string opponent;
  int opponentRating = 0;
  std::string playerName = "Player";
  bool playerIsWhite = true;
  bool tournament = false;
  std::string event = "Velmora";
  std::string result;  // PGN result token
  std::string reason;
};

// The PGN of a finished game: the seven tag roster (the opponent and the player by name, their
// ratings as WhiteElo/BlackElo when known), SetUp/FEN when it did not start from the standard
// position, TimeControl "-" and the reason as Termination.
std::string FinishedGamePgn(const cgBoard& board, const FinishedGameInfo& info);

// The record stored for a game read from PGN (imported, or made by FinishedGamePgn).
// `openings` names the game's opening when given.
LibraryGame LibraryGameFromPgn(const std::string& pgn, std::string_view playerName,
                               const OpeningNames* openings = nullptr);

struct PgnImportReport {
  int imported = 0;
  std::vector<std::string> errors;  // "game N: ..." for each game skipped
};

class GameLibrary {
 public:
  // The library's file name inside the data folder.
  static constexpr std::string_view kFileName = "library.sqlite3";

  // Opens or creates the library in `file`. When the file cannot be used, the error is
  // logged and the library lives in memory for this run.
  static std::unique_ptr<GameLibrary> Open(const std::filesystem::path& file);
  static std::unique_ptr<GameLibrary> InMemory();
  ~GameLibrary();
  GameLibrary(const GameLibrary&) = delete;
  GameLibrary& operator=(const GameLibrary&) = delete;

  // Stores one game in one transaction, with the player's rating after it when the game was
  // rated; its id, or the error.
  cgParseResult<std::int64_t> Add(const LibraryGame& game, const LibraryRating* rating = nullptr);
  // The player's rating after the latest rated game; nothing before the first.
  std::optional<LibraryRating> LatestRating() const;
  // The ratings after the last `count` rated games, oldest first.
  std::vector<LibraryRating> RatingHistory(int count) const;
  // Rated games that had take-backs or hints.
  int AssistedRatedGames() const;
  // The table that names openings of stored and imported games (not owned; may be null).
  void SetOpeningNames(const OpeningNames* openings) { _openings = openings; }
  // Newest first.
  std::vector<LibraryGame> List(const LibraryFilter& filter = {}) const;
  std::optional<LibraryGame> Get(std::int64_t id) const;
  bool Delete(std::int64_t id);
  bool SetAnalysis(std::int64_t id, std::string_view analysis);
  int Count() const;
  bool IsPersistent() const { return !_file.empty(); }

  // Reads every game of a PGN text; games that do not read are reported and skipped, the
  // rest are stored together in one transaction.
  PgnImportReport ImportPgnText(std::string_view text, std::string_view playerName);
  // The same from a file; a file that cannot be read is one error.
  PgnImportReport ImportPgnFile(const std::filesystem::path& file, std::string_view playerName);
  // Writes the given games (all when `ids` is empty) oldest first to `file` through a
  // temporary file, so a failed export never leaves half a file. The number written, or the
  // error.
  cgParseResult<int> ExportPgnFile(const std::filesystem::path& file,
                                   const std::vector<std::int64_t>& ids = {}) const;

 private:
  explicit GameLibrary(sqlite3* db, std::filesystem::path file);
  bool Exec(const char* sql) const;
  cgParseResult<std::int64_t> Insert(const LibraryGame& game);

  sqlite3* _db = nullptr;
  std::filesystem::path _file;
  const OpeningNames* _openings = nullptr;
};
