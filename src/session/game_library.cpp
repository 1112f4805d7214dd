#include "session/game_library.h"

#include <algorithm>
#include <ctime>
#include <fstream>
#include <sstream>
#include <system_error>

#include <spdlog/spdlog.h>
#include <sqlite3.h>

#include "rules/cg_notation.h"

// Durability: a game is one INSERT in its own transaction with synchronous=FULL, so a game that
// was reported stored survives a kill or a power cut. The library is written once per game and
// on imports, never per frame, so the sync costs nothing a player notices.

namespace {

// A prepared statement that finalises itself; every value is bound, never spliced into SQL.
class Statement {
 public:
  Statement(sqlite3* db, const char* sql) {
    if (sqlite3_prepare_v2(db, sql, -1, &_stmt, nullptr) != SQLITE_OK) _stmt = nullptr;
  }
  ~Statement() { sqlite3_finalize(_stmt); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  explicit operator bool() const { return _stmt != nullptr; }
  void Text(int index, std::string_view text) {
    sqlite3_bind_text(_stmt, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
  }
  void Int(int index, std::int64_t value) { sqlite3_bind_int64(_stmt, index, value); }
  void Real(int index, double value) { sqlite3_bind_double(_stmt, index, value); }
  int Step() { return _stmt ? sqlite3_step(_stmt) : SQLITE_ERROR; }
  std::string ColumnText(int column) const {
    auto* text = reinterpret_cast<const char*>(sqlite3_column_text(_stmt, column));
    return text ? std::string(text, static_cast<size_t>(sqlite3_column_bytes(_stmt, column)))
                : std::string();
  }
  std::int64_t ColumnInt(int column) const { return sqlite3_column_int64(_stmt, column); }
  double ColumnReal(int column) const { return sqlite3_column_double(_stmt, column); }

 private:
  sqlite3_stmt* _stmt = nullptr;
};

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

// Libraries written before games had an opening column gain it.
constexpr const char* kAddOpeningColumn =
    "ALTER TABLE games ADD COLUMN opening TEXT NOT NULL DEFAULT ''";

constexpr const char* kColumns =
    "id, played_at, opponent, player_color, result, reason, moves, tournament, imported, pgn, "
    "analysis, opening";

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
  g.opening = s.ColumnText(11);
  return g;
}

std::string Now(const char* format) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[32];
  std::strftime(text, sizeof text, format, &local);
  return text;
}

std::string TagValue(const cgPgnGame& game, std::string_view name) {
  for (const auto& [tag, value] : game.tags)
    if (tag == name) return value;
  return "";
}

// "2026.12.24" (PGN, "??" allowed) as "2026-12-24 00:00:00"; empty when it names no day.
std::string PgnDateToStored(const std::string& date) {
  if (date.size() != 10 || date[4] != '.' || date[7] != '.') return "";
  for (size_t i : {0u, 1u, 2u, 3u, 5u, 6u, 8u, 9u})
    if (!std::isdigit(static_cast<unsigned char>(date[i]))) return "";
  return date.substr(0, 4) + "-" + date.substr(5, 2) + "-" + date.substr(8, 2) + " 00:00:00";
}

}  // namespace

// [SECTION] PGN of one game

std::string FinishedGamePgn(const cgBoard& board, const FinishedGameInfo& info) {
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
  auto tag = [&extra](const char* name, const std::string& value) {
    std::string escaped;
    for (char c : value) {
      if (c == '"' || c == '\\') escaped += '\\';
      escaped += c;
    }
    extra += std::string("[") + name + " \"" + escaped + "\"]\n";
  };
  if (info.opponentRating > 0)
    tag(info.playerIsWhite ? "BlackElo" : "WhiteElo", std::to_string(info.opponentRating));
  tag("TimeControl", "-");
  if (!info.reason.empty()) tag("Termination", info.reason);
  const size_t blank = pgn.find("\n\n");
  if (blank != std::string::npos) pgn.insert(blank + 1, extra);
  return pgn;
}

LibraryGame LibraryGameFromPgn(const std::string& pgn, std::string_view playerName,
                               const OpeningNames* openings) {
  LibraryGame g;
  g.pgn = pgn;
  auto read = cgNotation::ReadPgn(pgn);
  if (!read) return g;
  const cgPgnGame& game = read.value();
  const std::string white = TagValue(game, "White");
  const std::string black = TagValue(game, "Black");
  if (!playerName.empty() && white == playerName && black != playerName) {
    g.playerColor = "white";
    g.opponent = black;
  } else if (!playerName.empty() && black == playerName && white != playerName) {
    g.playerColor = "black";
    g.opponent = white;
  } else {
    g.opponent = white + " - " + black;
  }
  g.result = TagValue(game, "Result");
  if (g.result.empty()) g.result = game.result;
  g.reason = TagValue(game, "Termination");
  g.playedAt = PgnDateToStored(TagValue(game, "Date"));
  const int plies = static_cast<int>(game.board->moves.size());
  g.moves = (plies + 1) / 2;
  if (openings)
    if (const OpeningName* name = openings->Classify(*game.board)) g.opening = name->Label();
  return g;
}

// [SECTION] Store

GameLibrary::GameLibrary(sqlite3* db, std::filesystem::path file)
    : _db(db), _file(std::move(file)) {}

GameLibrary::~GameLibrary() {
  sqlite3_close_v2(_db);
}

std::unique_ptr<GameLibrary> GameLibrary::Open(const std::filesystem::path& file) {
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  if (rc == SQLITE_OK) {
    sqlite3_busy_timeout(db, 2000);
    rc = sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;", nullptr, nullptr,
                      nullptr);
  }
  if (rc == SQLITE_OK) rc = sqlite3_exec(db, kSchema, nullptr, nullptr, nullptr);
  if (rc == SQLITE_OK) {
    Statement hasOpening(db, "SELECT opening FROM games LIMIT 1");
    if (!hasOpening) rc = sqlite3_exec(db, kAddOpeningColumn, nullptr, nullptr, nullptr);
  }
  if (rc == SQLITE_OK) {
    // A file of another shape (or not a database at all) fails here rather than later.
    std::string probe = std::string("SELECT ") + kColumns + " FROM games LIMIT 1";
    Statement s(db, probe.c_str());
    if (!s) rc = SQLITE_ERROR;
  }
  if (rc != SQLITE_OK) {
    spdlog::error("game library: {} cannot be used ({}); games of this run are not kept",
                  file.string(), db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
    sqlite3_close_v2(db);
    return InMemory();
  }
  return std::unique_ptr<GameLibrary>(new GameLibrary(db, file));
}

std::unique_ptr<GameLibrary> GameLibrary::InMemory() {
  sqlite3* db = nullptr;
  sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  sqlite3_exec(db, kSchema, nullptr, nullptr, nullptr);
  return std::unique_ptr<GameLibrary>(new GameLibrary(db, {}));
}

bool GameLibrary::Exec(const char* sql) const {
  char* error = nullptr;
  if (sqlite3_exec(_db, sql, nullptr, nullptr, &error) == SQLITE_OK) return true;
  spdlog::error("game library: {} failed: {}", sql, error ? error : "?");
  sqlite3_free(error);
  return false;
}

cgParseResult<std::int64_t> GameLibrary::Insert(const LibraryGame& game) {
  using Result = cgParseResult<std::int64_t>;
  Statement s(_db,
              "INSERT INTO games(played_at, opponent, player_color, result, reason, moves, "
              "tournament, imported, pgn, analysis, opening) VALUES(?,?,?,?,?,?,?,?,?,?,?)");
  if (!s) return Result::Fail(sqlite3_errmsg(_db));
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
  s.Text(11, game.opening);
  if (s.Step() != SQLITE_DONE) return Result::Fail(sqlite3_errmsg(_db));
  return Result::Ok(sqlite3_last_insert_rowid(_db));
}

cgParseResult<std::int64_t> GameLibrary::Add(const LibraryGame& game,
                                             const LibraryRating* rating) {
  if (!Exec("BEGIN IMMEDIATE")) return cgParseResult<std::int64_t>::Fail(sqlite3_errmsg(_db));
  auto id = Insert(game);
  if (id && rating) {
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
    Exec("ROLLBACK");
    spdlog::error("game library: the game was not stored: {}", id ? "commit failed" : id.error());
    return id ? cgParseResult<std::int64_t>::Fail("commit failed") : id;
  }
  return id;
}

std::vector<LibraryGame> GameLibrary::List(const LibraryFilter& filter) const {
  std::string sql =
      std::string("SELECT ") + kColumns +
      " FROM games WHERE (?1 = '' OR opponent = ?1) AND (?3 = '' OR instr(lower(opening), "
      "lower(?3)) > 0)";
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
  std::string sql = std::string("SELECT ") + kColumns + " FROM games WHERE id = ?";
  Statement s(_db, sql.c_str());
  s.Int(1, id);
  if (s.Step() != SQLITE_ROW) return std::nullopt;
  return ReadRow(s);
}

bool GameLibrary::Delete(std::int64_t id) {
  Statement s(_db, "DELETE FROM games WHERE id = ?");
  s.Int(1, id);
  return s.Step() == SQLITE_DONE && sqlite3_changes(_db) == 1;
}

bool GameLibrary::SetAnalysis(std::int64_t id, std::string_view analysis) {
  Statement s(_db, "UPDATE games SET analysis = ? WHERE id = ?");
  s.Text(1, analysis);
  s.Int(2, id);
  return s.Step() == SQLITE_DONE && sqlite3_changes(_db) == 1;
}

int GameLibrary::Count() const {
  Statement s(_db, "SELECT COUNT(*) FROM games");
  return s.Step() == SQLITE_ROW ? static_cast<int>(s.ColumnInt(0)) : 0;
}

// [SECTION] The player's rating

namespace {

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
  std::vector<LibraryRating> last = RatingHistory(1);
  if (last.empty()) return std::nullopt;
  return last.front();
}

std::vector<LibraryRating> GameLibrary::RatingHistory(int count) const {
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
  Statement s(_db, "SELECT COUNT(*) FROM ratings WHERE assisted != 0");
  return s.Step() == SQLITE_ROW ? static_cast<int>(s.ColumnInt(0)) : 0;
}

// [SECTION] PGN files

PgnImportReport GameLibrary::ImportPgnText(std::string_view text, std::string_view playerName) {
  PgnImportReport report;
  const std::vector<std::string> games = cgNotation::SplitPgn(text);
  std::vector<LibraryGame> good;
  for (size_t i = 0; i < games.size(); ++i) {
    auto read = cgNotation::ReadPgn(games[i]);
    if (!read) {
      report.errors.push_back("game " + std::to_string(i + 1) + ": " + read.error());
      continue;
    }
    if (read.value().board->moves.empty() && read.value().tags.empty()) {
      report.errors.push_back("game " + std::to_string(i + 1) + ": no tags and no moves");
      continue;
    }
    // Stored as one game ending in one line break, whatever surrounded it in the file.
    std::string pgn = games[i];
    pgn.erase(0, std::min(pgn.find_first_not_of(" \t\r\n"), pgn.size()));
    pgn.erase(pgn.find_last_not_of(" \t\r\n") + 1);
    pgn += '\n';
    LibraryGame g = LibraryGameFromPgn(pgn, playerName, _openings);
    g.imported = true;
    good.push_back(std::move(g));
  }
  if (good.empty()) return report;
  if (!Exec("BEGIN IMMEDIATE")) {
    report.errors.push_back(std::string("the library cannot be written: ") + sqlite3_errmsg(_db));
    return report;
  }
  for (const LibraryGame& g : good) {
    auto id = Insert(g);
    if (!id) {
      Exec("ROLLBACK");
      report.errors.push_back("the library cannot be written: " + id.error());
      return report;
    }
  }
  if (!Exec("COMMIT")) {
    Exec("ROLLBACK");
    report.errors.push_back("the library cannot be written: commit failed");
    return report;
  }
  report.imported = static_cast<int>(good.size());
  return report;
}

PgnImportReport GameLibrary::ImportPgnFile(const std::filesystem::path& file,
                                           std::string_view playerName) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    PgnImportReport report;
    report.errors.push_back("cannot read " + file.string());
    return report;
  }
  std::stringstream text;
  text << in.rdbuf();
  return ImportPgnText(text.str(), playerName);
}

cgParseResult<int> GameLibrary::ExportPgnFile(const std::filesystem::path& file,
                                              const std::vector<std::int64_t>& ids) const {
  using Result = cgParseResult<int>;
  std::vector<LibraryGame> games;
  if (ids.empty()) {
    games = List();
  } else {
    for (std::int64_t id : ids)
      if (auto g = Get(id)) games.push_back(std::move(*g));
  }
  std::error_code ec;
  std::filesystem::path temp = file;
  temp += ".part";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    if (!out) return Result::Fail("cannot write " + temp.string());
    // Oldest first, as a PGN file reads.
    for (auto it = games.rbegin(); it != games.rend(); ++it) {
      out << it->pgn;
      if (!it->pgn.empty() && it->pgn.back() != '\n') out << '\n';
      out << '\n';
    }
    out.flush();
    if (!out) {
      std::filesystem::remove(temp, ec);
      return Result::Fail("cannot write " + temp.string());
    }
  }
  std::filesystem::rename(temp, file, ec);
  if (ec) {
    std::filesystem::remove(temp, ec);
    return Result::Fail("cannot write " + file.string() + ": " + ec.message());
  }
  return Result::Ok(static_cast<int>(games.size()));
}
