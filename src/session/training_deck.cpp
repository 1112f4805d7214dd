/*
 * Keeps positions to practise in one SQLite table and schedules their return. AddFromReview
 * replays a reviewed game and inserts a row for each marked move of the player; NextDue hands out
 * the earliest due row, and Record rewrites its box and due time after an answer.
 * TrainingAnswerFound judges an answer without touching the database, so the caller passes its
 * verdict on to Record. Times come in from the caller as seconds, which leaves the clock out of
 * this code.
 */
#include "session/training_deck.h"

#include <ctime>

#include <fmt/format.h>
#include <spdlog/spdlog.h>
#include <sqlite3.h>

#include "platform/sqlite_statement.h"
#include "rules/cg_notation.h"

namespace {

constexpr std::int64_t kDay = 24 * 60 * 60;
constexpr int kLearnedBox = static_cast<int>(TrainingDeck::kBoxDays.size());

constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS positions("
    " id INTEGER PRIMARY KEY,"
    " game_id INTEGER NOT NULL,"
    " ply INTEGER NOT NULL,"
    " fen TEXT NOT NULL,"
    " played TEXT NOT NULL,"
    " played_san TEXT NOT NULL,"
    " best TEXT NOT NULL,"
    " best_san TEXT NOT NULL,"
    " kind TEXT NOT NULL,"
    " best_cp INTEGER NOT NULL,"
    " opponent TEXT NOT NULL,"
    " played_on TEXT NOT NULL,"
    " box INTEGER NOT NULL DEFAULT 0,"
    " due INTEGER NOT NULL,"
    " UNIQUE(game_id, ply));"
    "CREATE INDEX IF NOT EXISTS positions_by_due ON positions(due);";

// ReadRow fetches these by index, so the order here and the indexes there must change together.
constexpr const char* kColumns =
    "id, game_id, ply, fen, played, played_san, best, best_san, kind, best_cp, opponent, "
    "played_on, box, due";

using Statement = platform::SqliteStatement;

TrainingPosition ReadRow(const Statement& s) {
  TrainingPosition p;
  p.id = s.ColumnInt(0);
  p.gameId = s.ColumnInt(1);
  p.ply = static_cast<int>(s.ColumnInt(2));
  p.fen = s.ColumnText(3);
  p.played = s.ColumnText(4);
  p.playedSan = s.ColumnText(5);
  p.best = s.ColumnText(6);
  p.bestSan = s.ColumnText(7);
  p.kind = s.ColumnText(8);
  p.bestCp = static_cast<int>(s.ColumnInt(9));
  p.opponent = s.ColumnText(10);
  p.playedOn = s.ColumnText(11);
  p.box = static_cast<int>(s.ColumnInt(12));
  p.due = s.ColumnInt(13);
  return p;
}

// SQLite usually hands back a handle even when opening fails; it holds the error text and must
// still be closed. The handle is null only when memory ran out, hence the fixed text for that
// case. The message has to be read before the close.
void LogAndClose(sqlite3* db, const std::string& where) {
  spdlog::error("training: {} cannot be used ({}); positions of this run are not kept", where,
                db ? sqlite3_errmsg(db) : "out of memory");
  sqlite3_close_v2(db);
}

}  // namespace

std::string TrainingPosition::Prompt() const {
  static const char* const kMonths[] = {"January", "February", "March",     "April",
                                        "May",     "June",     "July",      "August",
                                        "September", "October", "November", "December"};
  std::string when;
  int year = 0, month = 0, day = 0;
  // The month check guards the array index. A playedOn that does not parse just leaves the date
  // out of the sentence; one ending in "-01-03" gives ", 3 January".
  if (std::sscanf(playedOn.c_str(), "%d-%d-%d", &year, &month, &day) == 3 && month >= 1 &&
      month <= 12)
    when = fmt::format(", {} {}", day, kMonths[month - 1]);
  const std::string against = opponent.empty() ? "" : " against " + opponent;
  return fmt::format("Find a better move than {} (you played it{}{})", playedSan, against, when);
}

std::unique_ptr<TrainingDeck> TrainingDeck::Open(const std::filesystem::path& file) {
  sqlite3* db = nullptr;
  // The steps run in order and stop at the first failure, so a file that opens but is not a usable
  // database also ends in the in-memory deck.
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
          SQLITE_OK ||
      sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;", nullptr, nullptr,
                   nullptr) != SQLITE_OK ||
      sqlite3_exec(db, kSchema, nullptr, nullptr, nullptr) != SQLITE_OK) {
    LogAndClose(db, file.string());
    return InMemory();
  }
  // Another connection holding the lock makes a statement wait up to 2 seconds before it fails as
  // busy.
  sqlite3_busy_timeout(db, 2000);
  // The constructor is private, so std::make_unique cannot reach it.
  return std::unique_ptr<TrainingDeck>(new TrainingDeck(db));
}

// Each ":memory:" connection is a database of its own that vanishes on close, so the schema is
// created anew here.
std::unique_ptr<TrainingDeck> TrainingDeck::InMemory() {
  sqlite3* db = nullptr;
  sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  sqlite3_exec(db, kSchema, nullptr, nullptr, nullptr);
  return std::unique_ptr<TrainingDeck>(new TrainingDeck(db));
}

TrainingDeck::~TrainingDeck() { sqlite3_close_v2(_db); }

int TrainingDeck::AddFromReview(const LibraryGame& game, const GameReview& review,
                                std::int64_t now) {
  if (game.playerColor != "white" && game.playerColor != "black") return 0;
  auto read = cgNotation::ReadPgn(game.pgn);
  if (!read) return 0;
  auto [startFen, moves] = ReviewAnalysis::GameOf(*read->board);
  auto start = cgBoard::FromFen(startFen);
  if (!start) return 0;
  std::unique_ptr<cgBoard> board = std::move(start.value());
  const bool playerWhite = game.playerColor == "white";
  const std::string playedOn = game.playedAt.substr(0, 10);
  int added = 0;
  // One transaction covers the whole game, so its rows are stored together or not at all. The loop
  // below leaves with break, not return, so that COMMIT is still reached.
  sqlite3_exec(_db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
  for (size_t i = 0; i < moves.size() && i < review.moves.size(); ++i) {
    const ReviewedMove& reviewed = review.moves[i];
    const bool mover = board->whiteTurnToMove();
    const bool marked =
        reviewed.verdict == MoveClass::Mistake || reviewed.verdict == MoveClass::Blunder;
    // The board stands before move i at this point, which is why the row is written before the
    // move is played below: its FEN and the SAN of the better move both need that position.
    if (mover == playerWhite && marked && !reviewed.better.empty() &&
        i < review.positions.size()) {
      auto best = cgNotation::ParseCoordinateMove(*board, reviewed.better);
      if (best) {
        // UNIQUE(game_id, ply) makes a repeated review skip rows already present, so their box and
        // due time survive. A skipped row reports 0 changes and is not counted. The box is the
        // literal 0, so parameter 12 is the due time.
        Statement s(_db,
                    "INSERT OR IGNORE INTO positions(game_id, ply, fen, played, played_san, best,"
                    " best_san, kind, best_cp, opponent, played_on, box, due)"
                    " VALUES(?,?,?,?,?,?,?,?,?,?,?,0,?)");
        s.Int(1, game.id);
        s.Int(2, static_cast<std::int64_t>(i));
        s.Text(3, board->GetFullFen());
        s.Text(4, reviewed.played);
        s.Text(5, reviewed.san);
        s.Text(6, reviewed.better);
        s.Text(7, cgNotation::ToSan(*board, **best));
        s.Text(8, MoveClassName(reviewed.verdict));
        const int cp = review.positions[i].cp;
        // The sign is turned for Black so that a higher value is better for the mover: -150 with
        // Black to move is stored as 150.
        s.Int(9, mover ? cp : -cp);
        s.Text(10, game.opponent);
        s.Text(11, playedOn);
        s.Int(12, now);
        if (s.Step() == SQLITE_DONE) added += sqlite3_changes(_db);
      }
    }
    auto move = cgNotation::ParseCoordinateMove(*board, moves[i]);
    // Without this move the board would no longer match the later entries, so the replay ends here
    // and the rows found so far are kept.
    if (!move) break;
    board->move(*move);
  }
  if (sqlite3_exec(_db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
    sqlite3_exec(_db, "ROLLBACK", nullptr, nullptr, nullptr);
    spdlog::error("training: the positions of game {} were not stored: {}", game.id,
                  sqlite3_errmsg(_db));
    return 0;
  }
  if (added) spdlog::info("training: {} positions from game {}", added, game.id);
  return added;
}

std::optional<TrainingPosition> TrainingDeck::NextDue(std::int64_t now) const {
  // Among rows with the same due time the lowest id comes first, which keeps the choice stable
  // between calls.
  Statement s(_db, std::string("SELECT ") + kColumns +
                       " FROM positions WHERE due <= ? AND box < ? ORDER BY due, id LIMIT 1");
  s.Int(1, now);
  s.Int(2, kLearnedBox);
  if (s.Step() != SQLITE_ROW) return std::nullopt;
  return ReadRow(s);
}

std::optional<TrainingPosition> TrainingDeck::Get(std::int64_t id) const {
  Statement s(_db, std::string("SELECT ") + kColumns + " FROM positions WHERE id = ?");
  s.Int(1, id);
  if (s.Step() != SQLITE_ROW) return std::nullopt;
  return ReadRow(s);
}

TrainingCounts TrainingDeck::Counts(std::int64_t now) const {
  // Each comparison yields 0 or 1, so SUM counts the matching rows. On an empty table SUM is NULL,
  // which COALESCE turns into 0.
  Statement s(_db,
              "SELECT COALESCE(SUM(due <= ?1 AND box < ?2), 0), COALESCE(SUM(box >= ?2), 0),"
              " COUNT(*) FROM positions");
  s.Int(1, now);
  s.Int(2, kLearnedBox);
  TrainingCounts c;
  if (s.Step() != SQLITE_ROW) return c;
  c.due = static_cast<int>(s.ColumnInt(0));
  c.learned = static_cast<int>(s.ColumnInt(1));
  c.total = static_cast<int>(s.ColumnInt(2));
  return c;
}

bool TrainingDeck::Record(std::int64_t id, bool right, std::int64_t now) {
  std::optional<TrainingPosition> p = Get(id);
  if (!p) return false;
  int box = 0;
  std::int64_t due = now + kDay;
  if (right) {
    // Boxes count from 1 and kBoxDays from 0, hence box - 1 below: a right answer in box 2 moves
    // to box 3 and adds kBoxDays[2], 7 days. The cap keeps that index inside the array.
    box = std::min(p->box + 1, kLearnedBox);
    due = now + kBoxDays[static_cast<size_t>(box - 1)] * kDay;
  }
  Statement s(_db, "UPDATE positions SET box = ?, due = ? WHERE id = ?");
  s.Int(1, box);
  s.Int(2, due);
  s.Int(3, id);
  return s.Step() == SQLITE_DONE && sqlite3_changes(_db) == 1;
}

bool TrainingAnswerFound(const TrainingPosition& position, std::string_view answer,
                         int answerCp) {
  if (answer == position.best) return true;
  // With a best value of 120, an answer worth 90 is found and one worth 89 is not. An answer
  // valued above the best gives a negative difference and passes too.
  return position.bestCp - answerCp <= TrainingDeck::kFoundMarginCp;
}
