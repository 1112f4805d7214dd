// The player's finished games, kept as standard PGN in one SQLite table in the data folder, and
// PGN files in and out of it.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <istream>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "rules/cg_board.h"
#include "rules/opening_names.h"
#include "rules/parse_result.h"

class PlayerNotices;

struct sqlite3;

// One stored game. `pgn` is the record; the other fields are read from it or from the session
// when the game is stored, so that lists and filters need not parse PGN.
struct LibraryGame {
  std::int64_t id = 0;
  // "YYYY-MM-DD HH:MM:SS", local time; for an imported game the day of its Date tag with the
  // unknown parts as 00, so that they sort earliest.
  std::string playedAt;
  std::string pgnDate;      // an imported game's Date tag as written ("1858.??.??")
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
  // Tells games with the same tags and moves apart from the rest (empty: not known yet).
  std::string digest;
  // The date the list shows: the PGN date as written for an imported game, else the day and
  // the minute it was played.
  std::string ShownDate() const;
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
  int games = 0;  // games in the file: imported + Skipped()
  int imported = 0;
  int duplicates = 0;  // games already in the library, not stored again
  // One for each game skipped for a fault: "line 214 (game 3): 'Qxf7' is not a legal move here".
  std::vector<std::string> errors;
  // What was read otherwise than written, and bytes outside any game.
  std::vector<std::string> warnings;
  // Set when the import stopped short: the file or the library could not be used. The games
  // reported imported are stored all the same.
  std::string failure;
  bool cancelled = false;
  int Skipped() const { return static_cast<int>(errors.size()) + duplicates; }
};

struct PgnImportProgress {
  std::uint64_t bytesRead = 0;
  std::uint64_t bytesTotal = 0;  // 0 when not known
  int games = 0;
  int imported = 0;
};

struct PgnImportOptions {
  // Called after each stored batch, on the importing thread.
  std::function<void(const PgnImportProgress&)> progress;
  // Checked between games; the batches stored so far are kept.
  const std::atomic<bool>* cancel = nullptr;
  int batchSize = 500;
};

class GameLibrary {
 public:
  // The library's file name inside the data folder.
  static constexpr std::string_view kFileName = "library.sqlite3";

  // Opens or creates the library in `file`. A damaged file is moved aside (the player is told
  // where) and a fresh one made. When no file can be used, the player is told, and every
  // operation that would store or read games fails with the reason (Unusable()). The player is
  // told through `notices` (none: the log only).
  static std::unique_ptr<GameLibrary> Open(const std::filesystem::path& file,
                                           PlayerNotices* notices = nullptr);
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
  bool IsPersistent() const { return !_file.empty() && _unusable.empty(); }
  // Why the library's file cannot be used; empty when it can (or for an in-memory library).
  const std::string& Unusable() const { return _unusable; }
  // Where a damaged file was moved when the library was opened; empty when nothing was.
  const std::filesystem::path& MovedAside() const { return _movedAside; }

  // Reads every game of a PGN stream, one game at a time, and stores them in batches of one
  // transaction each. Games that do not read are reported and skipped, and so are games
  // already in the library (same tags and moves). Safe to run on a worker thread while other
  // threads use the library.
  PgnImportReport ImportPgn(std::istream& in, std::string_view playerName,
                            const PgnImportOptions& options = {});
  PgnImportReport ImportPgnText(std::string_view text, std::string_view playerName);
  // The same from a file; a file that cannot be read is the failure.
  PgnImportReport ImportPgnFile(const std::filesystem::path& file, std::string_view playerName,
                                const PgnImportOptions& options = {});
  // Writes the given games (all when `ids` is empty) oldest first to `file` through a
  // temporary file that is synced before it takes the file's name, so a failed export or a
  // power cut never leaves half a file. The number written, or the error.
  cgParseResult<int> ExportPgnFile(const std::filesystem::path& file,
                                   const std::vector<std::int64_t>& ids = {}) const;

 private:
  GameLibrary(sqlite3* db, std::filesystem::path file, std::string unusable = {});
  bool Exec(const char* sql) const;
  cgParseResult<std::int64_t> Insert(const LibraryGame& game);
  // Stores a batch in one transaction; the error, empty when stored.
  std::string StoreBatch(const std::vector<LibraryGame>& games);
  // The digests of the stored games, computing those not yet known.
  std::vector<std::string> Digests();

  sqlite3* _db = nullptr;
  std::filesystem::path _file;
  std::string _unusable;
  std::filesystem::path _movedAside;
  // One connection serves every thread: each public call holds the lock for its statements.
  mutable std::mutex _mutex;
  // Imports still running on other threads; the library's end stops them and waits for them.
  int _importsRunning = 0;  // under _mutex
  std::atomic<bool> _closing{false};
  std::condition_variable _importsDone;
  const OpeningNames* _openings = nullptr;
};
