/*
 * Keeps finished games as PGN in one SQLite file and carries PGN files in and out of it. Opening
 * checks the file, adds columns an older one lacks, sets a damaged one aside and falls back to an
 * empty in-memory database when no file will do. FinishedGamePgn writes a played game as PGN,
 * LibraryGameFromPgn turns PGN into the fields Add stores, and imports build the same fields but
 * store them in batches. All threads share one connection under one non-recursive mutex, so a
 * method holding it must not call another that locks. A digest of tags and moves lets an import
 * recognise a game it already has.
 */
#include "session/game_library.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <sstream>
#include <system_error>
#include <unordered_set>

#include <fcntl.h>
#include <unistd.h>

#include <spdlog/spdlog.h>
#include <sqlite3.h>

#include "platform/player_notices.h"
#include "platform/sqlite_statement.h"
#include "rules/cg_notation.h"
#include "rules/pgn_reader.h"

// Durability: a game is one INSERT in its own transaction with synchronous=FULL, so a game that
// was reported stored survives a kill or a power cut. The library is written once per game and
// on imports, never per frame, so the sync costs nothing a player notices.

namespace {

using Statement = platform::SqliteStatement;

// IF NOT EXISTS leaves an existing table as it is, so a new column must also go into kAddedColumns
// to reach older files. This text runs before those columns are added, so an index here must not
// name one of them: on an older file it would fail and the open with it.
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS games("
    " id INTEGER PRIMARY KEY,"
    " played_at TEXT NOT NULL,"
    " opponent TEXT NOT NULL,"
    " player_color TEXT NOT NULL,"
    " result TEXT NOT NULL,"
    " reason TEXT NOT NULL,"
    " moves INTEGER NOT NULL,"
    " tournament INTEGER NOT NULL,"
    " imported INTEGER NOT NULL,"
    " pgn TEXT NOT NULL,"
    " analysis TEXT NOT NULL DEFAULT '',"
    " pgn_date TEXT NOT NULL DEFAULT '',"
    " digest TEXT NOT NULL DEFAULT '',"
    " opening TEXT NOT NULL DEFAULT '');"
    "CREATE INDEX IF NOT EXISTS games_by_date ON games(played_at);"
    "CREATE INDEX IF NOT EXISTS games_by_opponent ON games(opponent, played_at);"
    // The player's rating after each rated game; rows stay when a game is deleted, as the
    // rating followed the results.
    "CREATE TABLE IF NOT EXISTS ratings("
    " id INTEGER PRIMARY KEY,"
    " game_id INTEGER NOT NULL,"
    " rating REAL NOT NULL,"
    " deviation REAL NOT NULL,"
    " volatility REAL NOT NULL,"
    " games INTEGER NOT NULL,"
    " assisted INTEGER NOT NULL,"
    " change REAL NOT NULL);";

// Columns added since the first libraries were written; an older file gets them at open.
constexpr const char* kAddedColumns[] = {"pgn_date", "digest", "opening"};

// The order is a contract with ReadRow, which reads by position. TryOpen also selects this list to
// test whether the table has the expected shape.
constexpr const char* kColumns =
    "id, played_at, opponent, player_color, result, reason, moves, tournament, imported, pgn, "
    "analysis, pgn_date, digest, opening";

// Expects a statement standing on a row whose columns are those of kColumns in that order; a
// column inserted in the middle there shifts each index after it here.
LibraryGame ReadRow(const Statement& s) {
  LibraryGame g;
  g.id = s.ColumnInt(0);
  g.playedAt = s.ColumnText(1);
  g.opponent = s.ColumnText(2);
  g.playerColor = s.ColumnText(3);
  g.result = s.ColumnText(4);
  g.reason = s.ColumnText(5);
  g.moves = static_cast<int>(s.ColumnInt(6));
  g.tournament = s.ColumnInt(7) != 0;
  g.imported = s.ColumnInt(8) != 0;
  g.pgn = s.ColumnText(9);
  g.analysis = s.ColumnText(10);
  g.pgnDate = s.ColumnText(11);
  g.digest = s.ColumnText(12);
  g.opening = s.ColumnText(13);
  return g;
}

// Local time through localtime_r, which fills the caller's struct, so concurrent calls share no
// buffer. The result must fit 32 bytes with its terminator; the longest format used here gives 19
// characters.
std::string Now(const char* format) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[32];
  std::strftime(text, sizeof text, format, &local);
  return text;
}

// "2026.12.24" (PGN) as "2026-12-24 00:00:00"; unknown parts ("1858.??.??", "????.??.??") are
// 00, so that a partial date sorts before every full one of its year or month.
std::string PgnDateToStored(const std::string& date) {
  std::string out = "0000-00-00 00:00:00";
  if (date.size() != 10 || date[4] != '.' || date[7] != '.') return out;
  const size_t parts[3][2] = {{0, 4}, {5, 2}, {8, 2}};
  for (const auto& [at, length] : parts) {
    const std::string part = date.substr(at, length);
    // A part of digits is copied and a part of question marks keeps its zeros. Anything else, such
    // as "1?", makes the whole date unknown rather than half believed.
    if (part.find_first_not_of("0123456789") == std::string::npos) {
      out.replace(at, length, part);
    } else if (part.find_first_not_of('?') != std::string::npos) {
      return "0000-00-00 00:00:00";
    }
  }
  return out;
}

// 64-bit FNV-1a, from either end of the text, as 32 hex digits: the same tags and moves give the
// same digest, and two different games practically never do.
std::string Digest(const std::string& text) {
  // Both passes start from the same basis and differ only in the direction they read. The casts to
  // unsigned char keep bytes above 127 from being sign-extended where char is signed, which would
  // change the digest.
  std::uint64_t forward = 14695981039346656037ull, backward = forward;
  for (size_t i = 0; i < text.size(); ++i) {
    forward = (forward ^ static_cast<unsigned char>(text[i])) * 1099511628211ull;
    backward =
        (backward ^ static_cast<unsigned char>(text[text.size() - 1 - i])) * 1099511628211ull;
  }
  // Two 16-digit halves and the terminating zero. The padding to 16 digits matters, because
  // ImportPgn splits the digest at character 16.
  char out[33];
  std::snprintf(out, sizeof out, "%016llx%016llx", static_cast<unsigned long long>(forward),
                static_cast<unsigned long long>(backward));
  return out;
}

// Stored digests are compared with new ones, so changing this key's layout would stop games
// already in the library from being recognised. Tag order counts too: the same tags in another
// order give another digest. The control characters mark where a name, a value and the start
// position end, so text cannot slide from one field into the next unnoticed.
std::string RecordDigest(const cgPgnRecord& record) {
  std::string key;
  for (const auto& [name, value] : record.tags) key += name + '\x1f' + value + '\x1e';
  key += record.startFen + '\x1e';
  // Each move goes in as two bytes, low byte first, written out by hand so that the digest does
  // not depend on the machine's byte order.
  for (std::uint16_t m : record.moves) {
    key += static_cast<char>(m & 0xff);
    key += static_cast<char>(m >> 8);
  }
  return Digest(key);
}

// The player's side is set only when exactly one of the two names matches. With no player name, no
// match or the same name on both sides, playerColor stays empty and the opponent becomes "White -
// Black"; such a game counts as neither win nor loss in List.
LibraryGame LibraryGameFromRecord(const cgPgnRecord& record, std::string pgn,
                                  std::string_view playerName, const OpeningNames* openings) {
  LibraryGame g;
  g.pgn = std::move(pgn);
  const std::string white = record.Tag("White");
  const std::string black = record.Tag("Black");
  if (!playerName.empty() && white == playerName && black != playerName) {
    g.playerColor = "white";
    g.opponent = black;
  } else if (!playerName.empty() && black == playerName && white != playerName) {
    g.playerColor = "black";
    g.opponent = white;
  } else {
    g.opponent = white + " - " + black;
  }
  // The Result tag wins; the result the reader kept in the record is used only when the tag is
  // empty.
  g.result = record.Tag("Result");
  if (g.result.empty()) g.result = record.result;
  g.reason = record.Tag("Termination");
  g.pgnDate = record.Tag("Date");
  g.playedAt = PgnDateToStored(g.pgnDate);
  // Half moves rounded up to full moves: 81 half moves give (81 + 1) / 2 = 41, and 80 give 40.
  g.moves = (static_cast<int>(record.moves.size()) + 1) / 2;
  g.digest = RecordDigest(record);
  if (openings)
    if (const OpeningName* name = openings->ClassifyLine(record.startFen, record.moves))
      g.opening = name->Label();
  return g;
}

// The digest of a stored record's PGN; empty when it no longer reads.
std::string DigestOfPgn(const std::string& pgn) {
  cgPgnGameText text;
  text.text = pgn;
  cgPgnRecord record;
  return ReadPgnRecord(text, record).empty() ? RecordDigest(record) : std::string();
}

// Moves a damaged library and its write-ahead log aside; the new name, or empty.
std::filesystem::path MoveAside(const std::filesystem::path& file) {
  std::error_code ec;
  std::filesystem::path aside = file;
  aside += ".broken-" + Now("%Y%m%d-%H%M%S");
  // Two moves within the same second would collide, so a counter from 2 is appended until the name
  // is free.
  for (int n = 2; std::filesystem::exists(aside, ec); ++n) {
    aside = file;
    aside += ".broken-" + Now("%Y%m%d-%H%M%S") + "-" + std::to_string(n);
  }
  std::filesystem::rename(file, aside, ec);
  if (ec) return {};
  for (const char* suffix : {"-wal", "-shm"}) {
    std::filesystem::path from = file, to = aside;
    from += suffix;
    to += suffix;
    if (std::filesystem::exists(from, ec)) std::filesystem::rename(from, to, ec);
  }
  return aside;
}

// A null db means the open failed, with code and error saying why. Otherwise the connection
// belongs to whoever receives this.
struct Opened {
  sqlite3* db = nullptr;
  int code = SQLITE_OK;
  std::string error;
};

// Opens the file, checks it and brings its table to the current shape.
Opened TryOpen(const std::filesystem::path& file) {
  Opened out;
  sqlite3* db = nullptr;
  // SQLite reads little at this point, so a file that is not a database usually shows itself only
  // at the first statement below.
  int rc = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  auto fail = [&](int code, std::string error = {}) {
    out.code = code;
    // The message lives in the connection and has to be copied before the close. A failed open can
    // still leave a handle that needs closing, and closing a null one does nothing. The v2 close
    // also tolerates a statement still alive in the calling scope, as happens with the integrity
    // check.
    out.error = !error.empty() ? error : db ? sqlite3_errmsg(db) : sqlite3_errstr(code);
    sqlite3_close_v2(db);
    return out;
  };
  if (rc != SQLITE_OK) return fail(rc);
  // Waits up to two seconds for a lock held by another connection before reporting the database as
  // busy.
  sqlite3_busy_timeout(db, 2000);
  // Every commit reaches the disk before it returns, so a stored game survives a power cut.
  rc = sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;", nullptr, nullptr,
                    nullptr);
  if (rc != SQLITE_OK) return fail(sqlite3_errcode(db));
  {
    Statement check(db, "PRAGMA quick_check");
    if (!check) return fail(sqlite3_errcode(db));
    rc = check.Step();
    if (rc != SQLITE_ROW) return fail(sqlite3_errcode(db));
    // The check itself runs without error on a damaged file and reports the damage as text, so the
    // corrupt code is supplied here. The first row is "ok" or the first problem found.
    if (check.ColumnText(0) != "ok") return fail(SQLITE_CORRUPT, check.ColumnText(0));
  }
  rc = sqlite3_exec(db, kSchema, nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) return fail(sqlite3_errcode(db));
  for (const char* column : kAddedColumns) {
    const std::string probe = std::string("SELECT ") + column + " FROM games LIMIT 1";
    // Preparing the SELECT is the whole test: it fails when the column does not exist, and no row
    // is read. The empty default is required, as SQLite refuses to add a NOT NULL column without a
    // non-null default.
    if (Statement(db, probe.c_str())) continue;
    const std::string add =
        std::string("ALTER TABLE games ADD COLUMN ") + column + " TEXT NOT NULL DEFAULT ''";
    if (sqlite3_exec(db, add.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK)
      return fail(sqlite3_errcode(db));
  }
  {
    // A sound database whose table has another shape is as unusable as a damaged one.
    const std::string probe = std::string("SELECT ") + kColumns + " FROM games LIMIT 1";
    // Reported as "not a database" so that IsDamage holds and Open moves the file aside instead of
    // treating this as a passing fault.
    if (!Statement(db, probe.c_str()))
      return fail(SQLITE_NOTADB, "the games table has another shape");
  }
  out.db = db;
  return out;
}

// These two codes alone let Open rename the player's file. Busy, full or permission errors must
// stay out, or a sound library would be set aside for a temporary condition.
bool IsDamage(int code) {
  return code == SQLITE_CORRUPT || code == SQLITE_NOTADB;
}

// Writes the whole text to `file` and syncs it to the disk; false on any failure.
bool WriteSynced(const std::filesystem::path& file, const std::string& text) {
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  size_t done = 0;
  while (done < text.size()) {
    // A write may take fewer bytes than asked for, so the loop goes on from where the last one
    // stopped.
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n <= 0) {
      ::close(fd);
      return false;
    }
    done += static_cast<size_t>(n);
  }
  const bool synced = ::fsync(fd) == 0;
  // The close stands first so that it runs even when the sync failed; both must succeed for the
  // text to count as written.
  return ::close(fd) == 0 && synced;
}

// After a rename, the folder's entry reaches the disk only when the folder is synced.
void SyncFolder(const std::filesystem::path& folder) {
  // An empty folder means the file was named without one, so the current directory is synced. This
  // is best effort: the rename has already happened and no error is returned.
  const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

// [SECTION] PGN of one game

std::string FinishedGamePgn(const cgBoard& board, const FinishedGameInfo& info) {
  // The notation writes the roster and the moves; the remaining tags are spliced into its text
  // afterwards.
  cgNotation notation(board);
  cgPgnTags tags;
  tags.Event = info.event;
  tags.Site = "Velmora Chess";
  tags.Date = Now("%Y.%m.%d");
  tags.White = info.playerIsWhite ? info.playerName : info.opponent;
  tags.Black = info.playerIsWhite ? info.opponent : info.playerName;
  tags.Result = info.result;
  std::string pgn = notation.WritePgn(tags);
  // The tags past the roster go after it, before the blank line that opens the movetext.
  std::string extra;
  // Quotes and backslashes get a backslash in front, as PGN strings require: a value of a"b
  // becomes a\"b, so it cannot end the tag early.
  auto tag = [&extra](const char* name, const std::string& value) {
    std::string escaped;
    for (char c : value) {
      if (c == '"' || c == '\\') escaped += '\\';
      escaped += c;
    }
    extra += std::string("[") + name + " \"" + escaped + "\"]\n";
  };
  // A rating of 0 or less means unknown and leaves the tag out. The tag is for the opponent's
  // side, so it is BlackElo when the player had White.
  if (info.opponentRating > 0)
    tag(info.playerIsWhite ? "BlackElo" : "WhiteElo", std::to_string(info.opponentRating));
  tag("TimeControl", "-");
  if (!info.reason.empty()) tag("Termination", info.reason);
  const size_t blank = pgn.find("\n\n");
  // The first empty line ends the tag section. Inserting one past its first newline puts the new
  // tags directly under the last one and leaves the second newline as the separator.
  if (blank != std::string::npos) pgn.insert(blank + 1, extra);
  return pgn;
}

LibraryGame LibraryGameFromPgn(const std::string& pgn, std::string_view playerName,
                               const OpeningNames* openings) {
  cgPgnGameText text;
  text.text = pgn;
  cgPgnRecord record;
  // PGN that does not read is still kept as text, with the other fields at their defaults. Insert
  // then fills in the current time and "*" as the result.
  if (!ReadPgnRecord(text, record).empty()) {
    LibraryGame g;
    g.pgn = pgn;
    return g;
  }
  return LibraryGameFromRecord(record, pgn, playerName, openings);
}

std::string LibraryGame::ShownDate() const {
  if (imported && !pgnDate.empty()) return pgnDate;
  // Imported without a Date tag: its day is not known.
  if (imported && playedAt.rfind("0000-", 0) == 0) return "????.??.??";
  // Cuts off the seconds: "2026-12-24 18:05:09" becomes "2026-12-24 18:05". A shorter value is
  // shown whole.
  return playedAt.size() >= 16 ? playedAt.substr(0, 16) : playedAt;
}

// [SECTION] Store

GameLibrary::GameLibrary(sqlite3* db, std::filesystem::path file, std::string unusable)
    : _db(db), _file(std::move(file)), _unusable(std::move(unusable)) {}

GameLibrary::~GameLibrary() {
  // Set before waiting, so that a running import leaves its loop at the next game. The wait
  // releases the mutex, which that import still needs to store its last batch and to count itself
  // out; only then may the connection be closed.
  _closing = true;
  {
    std::unique_lock<std::mutex> lock(_mutex);
    _importsDone.wait(lock, [this] { return _importsRunning == 0; });
  }
  sqlite3_close_v2(_db);
}

std::unique_ptr<GameLibrary> GameLibrary::Open(const std::filesystem::path& file,
                                               PlayerNotices* notices) {
  // One retry at most: a damaged file is moved aside and a new one is opened under the same name.
  // If the move fails, the first error stands and the in-memory fallback below takes over.
  Opened opened = TryOpen(file);
  std::filesystem::path aside;
  if (!opened.db && IsDamage(opened.code)) {
    // Damage, not a passing fault: keep the old file for whoever wants to look, start afresh.
    aside = MoveAside(file);
    if (!aside.empty()) {
      spdlog::error("game library: {} is damaged ({}); moved it to {} and started a new one",
                    file.string(), opened.error, aside.string());
      if (notices)
        notices->Post(NoticeKind::SavingFailed, "The game library " + file.string() +
                                                    " was damaged; it was moved to " +
                                                    aside.string() + " and a new one was made");
      opened = TryOpen(file);
    }
  }
  if (!opened.db) {
    // A full disk, a folder without rights, a file in use: nothing is damaged, nothing moved.
    const std::string why =
        "the game library " + file.string() + " cannot be used (" + opened.error + ")";
    spdlog::error("{}; finished games of this run are not kept", why);
    if (notices) notices->PostOnce(NoticeKind::SavingFailed, "Your games cannot be kept: " + why);
    sqlite3* db = nullptr;
    sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    sqlite3_exec(db, kSchema, nullptr, nullptr, nullptr);
    return std::unique_ptr<GameLibrary>(new GameLibrary(db, file, why));
  }
  std::unique_ptr<GameLibrary> library(new GameLibrary(opened.db, file));
  library->_movedAside = aside;
  return library;
}

// Has no file and no unusable reason, so games can be stored and listed but IsPersistent is false
// and all is gone when the object ends.
std::unique_ptr<GameLibrary> GameLibrary::InMemory() {
  sqlite3* db = nullptr;
  sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  sqlite3_exec(db, kSchema, nullptr, nullptr, nullptr);
  return std::unique_ptr<GameLibrary>(new GameLibrary(db, {}));
}

// The caller must hold the mutex. SQLite allocates the error text, so it is freed here after
// logging.
bool GameLibrary::Exec(const char* sql) const {
  char* error = nullptr;
  if (sqlite3_exec(_db, sql, nullptr, nullptr, &error) == SQLITE_OK) return true;
  spdlog::error("game library: {} failed: {}", sql, error ? error : "?");
  sqlite3_free(error);
  return false;
}

// Neither locks nor opens a transaction; Add and StoreBatch do both around it. The placeholders
// are numbered from 1 in the order of the column list, so the two must change together.
cgParseResult<std::int64_t> GameLibrary::Insert(const LibraryGame& game) {
  using Result = cgParseResult<std::int64_t>;
  Statement s(
      _db,
      "INSERT INTO games(played_at, opponent, player_color, result, reason, moves, "
      "tournament, imported, pgn, analysis, pgn_date, digest, opening) "
      "VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?)");
  if (!s) return Result::Fail(sqlite3_errmsg(_db));
  // An empty time means the game is being stored as it ends. An imported game without a date
  // brings the zero date instead, so it does not pass for one played now.
  s.Text(1, game.playedAt.empty() ? Now("%Y-%m-%d %H:%M:%S") : game.playedAt);
  s.Text(2, game.opponent);
  s.Text(3, game.playerColor);
  s.Text(4, game.result.empty() ? "*" : game.result);
  s.Text(5, game.reason);
  s.Int(6, game.moves);
  s.Int(7, game.tournament ? 1 : 0);
  s.Int(8, game.imported ? 1 : 0);
  s.Text(9, game.pgn);
  s.Text(10, game.analysis);
  s.Text(11, game.pgnDate);
  // Computed from the PGN when the caller has none; it stays empty if the PGN does not read, and
  // Digests tries again later.
  s.Text(12, game.digest.empty() ? DigestOfPgn(game.pgn) : game.digest);
  s.Text(13, game.opening);
  if (s.Step() != SQLITE_DONE) return Result::Fail(sqlite3_errmsg(_db));
  return Result::Ok(sqlite3_last_insert_rowid(_db));
}

cgParseResult<std::int64_t> GameLibrary::Add(const LibraryGame& game,
                                             const LibraryRating* rating) {
  std::lock_guard<std::mutex> lock(_mutex);
  if (!_unusable.empty()) {
    spdlog::error("game library: the game was not stored: {}", _unusable);
    return cgParseResult<std::int64_t>::Fail(_unusable);
  }
  // Takes the write lock at once, so a competing writer is met here, before any row is inserted,
  // and not halfway through.
  if (!Exec("BEGIN IMMEDIATE")) return cgParseResult<std::int64_t>::Fail(sqlite3_errmsg(_db));
  auto id = Insert(game);
  if (id && rating) {
    // In the same transaction as the game, so a failure here also undoes the game and no rated
    // game is stored without its rating.
    Statement s(_db,
                "INSERT INTO ratings(game_id, rating, deviation, volatility, games, assisted, "
                "change) VALUES(?,?,?,?,?,?,?)");
    s.Int(1, id.value());
    s.Real(2, rating->rating);
    s.Real(3, rating->deviation);
    s.Real(4, rating->volatility);
    s.Int(5, rating->games);
    s.Int(6, rating->assisted ? 1 : 0);
    s.Real(7, rating->change);
    if (s.Step() != SQLITE_DONE) id = cgParseResult<std::int64_t>::Fail(sqlite3_errmsg(_db));
  }
  if (!id || !Exec("COMMIT")) {
    // A failed COMMIT can leave the transaction open, and the next BEGIN on this connection would
    // then be refused.
    Exec("ROLLBACK");
    spdlog::error("game library: the game was not stored: {}", id ? "commit failed" : id.error());
    return id ? cgParseResult<std::int64_t>::Fail("commit failed") : id;
  }
  return id;
}

std::vector<LibraryGame> GameLibrary::List(const LibraryFilter& filter) const {
  std::lock_guard<std::mutex> lock(_mutex);
  // An empty filter makes its own clause true, so one statement serves all combinations. The
  // opening is matched as a part of the label with ASCII case ignored: "sicilian" finds "B20
  // Sicilian Defense".
  std::string sql =
      std::string("SELECT ") + kColumns +
      " FROM games WHERE (?1 = '' OR opponent = ?1) AND (?3 = '' OR instr(lower(opening), "
      "lower(?3)) > 0)";
  // Win and loss need the player's colour, so games where it is not known appear under neither. A
  // draw needs no colour. Other values are compared with the stored result as they are, and ?2
  // exists only in that branch.
  if (filter.result == "win") {
    sql +=
        " AND ((player_color = 'white' AND result = '1-0') OR "
        "(player_color = 'black' AND result = '0-1'))";
  } else if (filter.result == "loss") {
    sql +=
        " AND ((player_color = 'white' AND result = '0-1') OR "
        "(player_color = 'black' AND result = '1-0'))";
  } else if (filter.result == "draw") {
    sql += " AND result = '1/2-1/2'";
  } else {
    sql += " AND (?2 = '' OR result = ?2)";
  }
  // The id settles equal times, so imported games that share the zero date come out with the last
  // stored first.
  sql += " ORDER BY played_at DESC, id DESC";
  Statement s(_db, sql.c_str());
  std::vector<LibraryGame> out;
  if (!s) return out;
  s.Text(1, filter.opponent);
  s.Text(3, filter.opening);
  if (filter.result != "win" && filter.result != "loss" && filter.result != "draw")
    s.Text(2, filter.result);
  while (s.Step() == SQLITE_ROW) out.push_back(ReadRow(s));
  return out;
}

std::optional<LibraryGame> GameLibrary::Get(std::int64_t id) const {
  std::lock_guard<std::mutex> lock(_mutex);
  std::string sql = std::string("SELECT ") + kColumns + " FROM games WHERE id = ?";
  Statement s(_db, sql.c_str());
  s.Int(1, id);
  if (s.Step() != SQLITE_ROW) return std::nullopt;
  return ReadRow(s);
}

bool GameLibrary::Delete(std::int64_t id) {
  std::lock_guard<std::mutex> lock(_mutex);
  Statement s(_db, "DELETE FROM games WHERE id = ?");
  s.Int(1, id);
  // Deleting an id that does not exist also ends in SQLITE_DONE, so the change count tells whether
  // a row went. The count belongs to the connection, which is why it is read while the lock is
  // still held.
  return s.Step() == SQLITE_DONE && sqlite3_changes(_db) == 1;
}

bool GameLibrary::SetAnalysis(std::int64_t id, std::string_view analysis) {
  std::lock_guard<std::mutex> lock(_mutex);
  Statement s(_db, "UPDATE games SET analysis = ? WHERE id = ?");
  s.Text(1, analysis);
  s.Int(2, id);
  // SQLite counts rows matched by the WHERE clause, so storing the same text again still returns
  // true; false means no such game or a failed statement.
  return s.Step() == SQLITE_DONE && sqlite3_changes(_db) == 1;
}

int GameLibrary::Count() const {
  std::lock_guard<std::mutex> lock(_mutex);
  Statement s(_db, "SELECT COUNT(*) FROM games");
  return s.Step() == SQLITE_ROW ? static_cast<int>(s.ColumnInt(0)) : 0;
}

// [SECTION] The player's rating

namespace {

// Reads by position in the order of kRatingColumns, as ReadRow does with kColumns.
LibraryRating ReadRating(const Statement& s) {
  LibraryRating r;
  r.gameId = s.ColumnInt(0);
  r.rating = s.ColumnReal(1);
  r.deviation = s.ColumnReal(2);
  r.volatility = s.ColumnReal(3);
  r.games = static_cast<int>(s.ColumnInt(4));
  r.assisted = s.ColumnInt(5) != 0;
  r.change = s.ColumnReal(6);
  return r;
}

constexpr const char* kRatingColumns =
    "game_id, rating, deviation, volatility, games, assisted, change";

}  // namespace

std::optional<LibraryRating> GameLibrary::LatestRating() const {
  // Takes no lock of its own, because RatingHistory locks the same non-recursive mutex.
  std::vector<LibraryRating> last = RatingHistory(1);
  if (last.empty()) return std::nullopt;
  return last.front();
}

std::vector<LibraryRating> GameLibrary::RatingHistory(int count) const {
  std::lock_guard<std::mutex> lock(_mutex);
  // The inner query picks the newest rows and the outer one turns them round: with ids 1 to 5 and
  // a count of 2 it picks 5 and 4 and returns 4, 5.
  const std::string sql = std::string("SELECT ") + kRatingColumns +
                          " FROM (SELECT * FROM ratings ORDER BY id DESC LIMIT ?) ORDER BY id";
  Statement s(_db, sql.c_str());
  std::vector<LibraryRating> out;
  if (!s) return out;
  s.Int(1, count);
  while (s.Step() == SQLITE_ROW) out.push_back(ReadRating(s));
  return out;
}

int GameLibrary::AssistedRatedGames() const {
  std::lock_guard<std::mutex> lock(_mutex);
  // Rating rows outlive their games, so assisted games that were deleted later still count.
  Statement s(_db, "SELECT COUNT(*) FROM ratings WHERE assisted != 0");
  return s.Step() == SQLITE_ROW ? static_cast<int>(s.ColumnInt(0)) : 0;
}

// [SECTION] PGN files

std::string GameLibrary::StoreBatch(const std::vector<LibraryGame>& games) {
  std::lock_guard<std::mutex> lock(_mutex);
  if (!_unusable.empty()) return _unusable;
  if (!Exec("BEGIN IMMEDIATE"))
    return std::string("the library cannot be written: ") + sqlite3_errmsg(_db);
  for (const LibraryGame& g : games) {
    auto id = Insert(g);
    if (!id) {
      Exec("ROLLBACK");
      return "the library cannot be written: " + id.error();
    }
  }
  if (!Exec("COMMIT")) {
    // Copied before the rollback, which would replace the connection's last message.
    const std::string error = sqlite3_errmsg(_db);
    Exec("ROLLBACK");
    return "the library cannot be written: " + error;
  }
  return "";
}

// Holds the lock throughout. The reading statement ends with its block, so rows are not updated
// while the same table is being walked.
std::vector<std::string> GameLibrary::Digests() {
  std::lock_guard<std::mutex> lock(_mutex);
  std::vector<std::string> out;
  std::vector<std::pair<std::int64_t, std::string>> missing;
  {
    Statement s(_db, "SELECT id, pgn, digest FROM games");
    while (s.Step() == SQLITE_ROW) {
      std::string digest = s.ColumnText(2);
      if (digest.empty())
        missing.emplace_back(s.ColumnInt(0), s.ColumnText(1));
      else
        out.push_back(std::move(digest));
    }
  }
  // Games stored before digests were kept get theirs now, once.
  if (!missing.empty() && Exec("BEGIN IMMEDIATE")) {
    Statement update(_db, "UPDATE games SET digest = ? WHERE id = ?");
    for (const auto& [id, pgn] : missing) {
      const std::string digest = DigestOfPgn(pgn);
      // A game whose PGN does not read keeps its empty digest, takes no part in the duplicate
      // check and is tried again at the next import.
      if (digest.empty()) continue;
      update.Text(1, digest);
      update.Int(2, id);
      update.Step();
      update.Reset();
      out.push_back(digest);
    }
    // A rollback loses only the saved values; the digests already in the result are still right
    // for this import.
    if (!Exec("COMMIT")) Exec("ROLLBACK");
  }
  return out;
}

PgnImportReport GameLibrary::ImportPgn(std::istream& in, std::string_view playerName,
                                       const PgnImportOptions& options) {
  PgnImportReport report;
  if (!_unusable.empty()) {
    report.failure = _unusable;
    return report;
  }
  // Counted while it runs, so that the library's end waits for it.
  struct Running {
    GameLibrary& library;
    explicit Running(GameLibrary& l) : library(l) {
      std::lock_guard<std::mutex> lock(library._mutex);
      ++library._importsRunning;
    }
    // Runs on each way out of the import. Notifying under the lock keeps the destructor from
    // passing its wait, and destroying the condition variable, while notify_all is still using it.
    ~Running() {
      std::lock_guard<std::mutex> lock(library._mutex);
      --library._importsRunning;
      library._importsDone.notify_all();
    }
  } running(*this);
  PgnImportProgress progress;
  const auto start = in.tellg();
  // A stream that cannot seek reports -1, and the total stays 0 for unknown. Otherwise the size is
  // measured from the current position, not from the start of the stream.
  if (start >= 0) {
    in.seekg(0, std::ios::end);
    const auto end = in.tellg();
    in.seekg(start);
    if (end >= start) progress.bytesTotal = static_cast<std::uint64_t>(end - start);
  }
  // A failed position query may leave an error flag that would stop the reading below.
  in.clear();

  // The digests held as their two numbers: a large library's set stays small.
  struct Key {
    std::uint64_t high, low;
    bool operator==(const Key& o) const { return high == o.high && low == o.low; }
  };
  struct KeyHash {
    size_t operator()(const Key& k) const { return static_cast<size_t>(k.high ^ (k.low * 31)); }
  };
  // Splits the 32 hex digits into two 64-bit numbers. The digest must have at least 16 characters,
  // as substr throws beyond the end.
  auto key = [](const std::string& digest) {
    return Key{std::strtoull(digest.substr(0, 16).c_str(), nullptr, 16),
               std::strtoull(digest.substr(16).c_str(), nullptr, 16)};
  };
  std::unordered_set<Key, KeyHash> known;
  for (const std::string& d : Digests()) known.insert(key(d));
  cgPgnSplitter splitter(in);
  cgPgnGameText text;
  cgPgnRecord record;
  std::vector<LibraryGame> batch;
  // A batch size of zero or less becomes 1, which commits each game on its own.
  const size_t batchSize = static_cast<size_t>(std::max(1, options.batchSize));
  auto tell = [&]() {
    progress.bytesRead = splitter.BytesRead();
    progress.games = report.games;
    progress.imported = report.imported;
    if (options.progress) options.progress(progress);
  };
  auto store = [&]() {
    if (batch.empty()) return true;
    // Only a stored batch is added to the imported count, so that number holds even if a later
    // batch fails.
    report.failure = StoreBatch(batch);
    if (!report.failure.empty()) return false;
    report.imported += static_cast<int>(batch.size());
    batch.clear();
    tell();
    return true;
  };
  while (true) {
    // Leaves the loop instead of returning, so games read but not yet stored are still written
    // below.
    if ((options.cancel && options.cancel->load()) || _closing) {
      report.cancelled = true;
      break;
    }
    const bool more = splitter.Next(text);
    // Taken before the end is tested, so that warnings raised while looking for a further game are
    // not lost.
    for (std::string& w : splitter.TakeWarnings()) report.warnings.push_back(std::move(w));
    if (!more) break;
    ++report.games;
    // One unreadable game is noted and skipped, and the import goes on with the next. It was
    // already counted in games, which is what keeps that total equal to imported plus skipped.
    if (std::string error = ReadPgnRecord(text, record); !error.empty()) {
      report.errors.push_back(std::move(error));
      continue;
    }
    if (record.moves.empty() && record.tags.empty()) {
      report.errors.push_back("line " + std::to_string(text.line) + " (game " +
                              std::to_string(text.number) + "): no tags and no moves");
      continue;
    }
    for (std::string& w : record.warnings) report.warnings.push_back(std::move(w));
    // Stored as one game ending in one line break, whatever surrounded it in the file.
    std::string& pgn = text.text;
    // For text of blanks only, nothing is found and npos + 1 wraps to 0, so the whole string is
    // erased.
    pgn.erase(pgn.find_last_not_of(" \t\n") + 1);
    pgn += '\n';
    LibraryGame g = LibraryGameFromRecord(record, std::move(pgn), playerName, _openings);
    g.imported = true;
    // The set grows with the games read, so a game repeated within the same file is a duplicate
    // too, even while its first copy is still waiting in the batch.
    if (!known.insert(key(g.digest)).second) {
      ++report.duplicates;
      continue;
    }
    batch.push_back(std::move(g));
    if (batch.size() >= batchSize && !store()) return report;
  }
  // Stores the last, partly filled batch and reports once more, so the final progress also covers
  // games skipped since the last batch.
  if (store()) tell();
  return report;
}

PgnImportReport GameLibrary::ImportPgnText(std::string_view text, std::string_view playerName) {
  std::istringstream in{std::string(text)};
  return ImportPgn(in, playerName);
}

PgnImportReport GameLibrary::ImportPgnFile(const std::filesystem::path& file,
                                           std::string_view playerName,
                                           const PgnImportOptions& options) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    PgnImportReport report;
    report.failure = "cannot read " + file.string();
    return report;
  }
  return ImportPgn(in, playerName, options);
}

// Does not lock here, since List and Get lock for themselves; games may therefore change between
// two reads. Ids that are not found are left out, and the returned number counts only the games
// written.
cgParseResult<int> GameLibrary::ExportPgnFile(const std::filesystem::path& file,
                                              const std::vector<std::int64_t>& ids) const {
  using Result = cgParseResult<int>;
  if (!_unusable.empty()) return Result::Fail(_unusable);
  std::vector<LibraryGame> games;
  if (ids.empty()) {
    games = List();
  } else {
    for (std::int64_t id : ids)
      if (auto g = Get(id)) games.push_back(std::move(*g));
  }
  // Oldest first, as a PGN file reads.
  std::string text;
  // Walks backwards because List returns the newest first. Ids passed by the caller are reversed
  // in the same way, so they must come newest first as well.
  for (auto it = games.rbegin(); it != games.rend(); ++it) {
    text += it->pgn;
    if (!it->pgn.empty() && it->pgn.back() != '\n') text += '\n';
    // With the line break that ends the game, this makes the empty line that separates it from the
    // next.
    text += '\n';
  }
  std::error_code ec;
  // The temporary file lies in the same folder, so the rename stays within one file system and
  // replaces an existing file in one step.
  std::filesystem::path temp = file;
  temp += ".part";
  if (!WriteSynced(temp, text)) {
    std::filesystem::remove(temp, ec);
    return Result::Fail("cannot write " + temp.string());
  }
  std::filesystem::rename(temp, file, ec);
  if (ec) {
    std::filesystem::remove(temp, ec);
    return Result::Fail("cannot write " + file.string() + ": " + ec.message());
  }
  SyncFolder(file.parent_path());
  return Result::Ok(static_cast<int>(games.size()));
}
