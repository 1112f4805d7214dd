/*
 * Follows finished games from the board to PGN text, into a SQLite library and out again through
 * export and import. FinishedGamePgn writes the text, LibraryGameFromPgn turns it into a record,
 * and the library stores, lists, filters and rates such records. Tests that need nothing on disk
 * use a library in memory; the others open files in a temporary folder, and some close and reopen
 * them to prove that the data was really written. Two tests build files with an older table layout
 * by hand to check that opening them adds what is new.
 */
#include "session/game_library.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

#include <sqlite3.h>

#include "rules/cg_notation.h"

namespace {

namespace fs = std::filesystem;

// Owns a fresh folder for one test and deletes it with its contents at the end. Declare it before
// the libraries that live in it: locals are destroyed in reverse order, so the files are closed
// before the folder goes.
class TempDir {
 public:
  TempDir() {
    _path =
        fs::temp_directory_path() / ("velmora-library-" + std::to_string(std::random_device{}()));
    fs::create_directories(_path);
  }
  ~TempDir() { fs::remove_all(_path); }
  const fs::path& path() const { return _path; }

 private:
  fs::path _path;
};

// A game of random legal moves, the same for the same seed; every fourth starts from a
// position with black to move.
std::unique_ptr<cgBoard> RandomGame(unsigned seed) {
  // The standard fixes the output of mt19937, and the plain remainders below avoid the
  // distributions, whose results differ between standard libraries. A failing game number
  // therefore gives the same game everywhere.
  std::mt19937 random(seed);
  std::unique_ptr<cgBoard> board;
  if (seed % 4 == 3) {
    board = std::move(
        cgBoard::FromFen("r3k2r/pppq1ppp/2n5/3pp3/8/2N2N2/PPP2PPP/R3K2R b KQkq - 2 9").value());
  } else {
    board = std::make_unique<cgBoard>();
  }
  // Between 1 and 120 half-moves, so there is always at least one move unless the position has
  // none.
  const int plies = 1 + static_cast<int>(random() % 120);
  for (int i = 0; i < plies; ++i) {
    auto moves = board->findStrictLegalMoves(board->whiteTurnToMove());
    // Mate or stalemate ends the game early; going on would also divide by zero in the next line.
    if (moves.empty()) break;
    auto pick = moves[random() % moves.size()];
    // The last argument carries the mover's sign, 5 for White and -5 for Black, so it has to
    // follow the side to move.
    auto move =
        cgNotation::ResolveMove(*board, pick->from, pick->to, board->whiteTurnToMove() ? 5 : -5);
    board->move(move);
  }
  return board;
}

// Varies the fields by remainders so that the games cover many combinations. Game 15, for example,
// has Mira at 1215, the player as Black and a draw, since the test for 5 comes before the one for
// odd numbers. The quotes in Mira's name make the PGN writer and reader escape them. The result is
// not derived from the moves.
FinishedGameInfo Info(int i) {
  FinishedGameInfo info;
  info.opponent = i % 3 == 0 ? "Mira \"the Wall\" Stone" : "Otto";
  info.opponentRating = 1200 + i;
  info.playerIsWhite = i % 2 == 0;
  info.result = i % 5 == 0 ? "1/2-1/2" : (i % 2 ? "1-0" : "0-1");
  info.reason = "resignation";
  return info;
}

TEST(FinishedGamePgn, RosterThenOwnTagsAndFenWhenNeeded) {
  cgBoard b;
  // A coordinate move is read against the current position, so e2e4 must be on the board before
  // e7e5 is parsed.
  for (auto m : {"e2e4", "e7e5"}) {
    auto r = cgNotation::ParseCoordinateMove(b, m);
    b.move(r.value());
  }
  FinishedGameInfo info;
  info.opponent = "Otto";
  info.opponentRating = 1500;
  info.playerIsWhite = false;
  info.result = "0-1";
  info.reason = "resignation";
  const std::string pgn = FinishedGamePgn(b, info);
  // The first blank line ends the tags, so the checks on head cannot be met by something in the
  // moves.
  const std::string head = pgn.substr(0, pgn.find("\n\n"));
  // Seven tag roster in order, then ours.
  EXPECT_NE(head.find("[Event \"Velmora\"]\n[Site "), std::string::npos) << head;
  // The player had Black, so the opponent's name goes to the White tag and his rating to WhiteElo.
  EXPECT_NE(head.find("[White \"Otto\"]\n[Black \"Player\"]\n[Result \"0-1\"]\n"
                      "[WhiteElo \"1500\"]\n[TimeControl \"-\"]\n[Termination \"resignation\"]"),
            std::string::npos)
      << head;
  EXPECT_EQ(head.find("[FEN"), std::string::npos);
  EXPECT_NE(pgn.find("1. e4 e5 0-1"), std::string::npos);

  // No move is made here, so the position written is both start and end. It differs from the
  // standard one, which is what calls for the SetUp and FEN tags.
  auto study = cgBoard::FromFen("4k3/8/8/8/8/8/4P3/4K3 b - - 0 1");
  const std::string fromFen = FinishedGamePgn(*study.value(), info);
  EXPECT_NE(fromFen.find("[SetUp \"1\"]\n[FEN \"4k3/8/8/8/8/8/4P3/4K3 b - - 0 1\"]"),
            std::string::npos);
  // The record read from it knows who was who.
  LibraryGame g = LibraryGameFromPgn(pgn, "Player");
  EXPECT_EQ(g.playerColor, "black");
  EXPECT_EQ(g.opponent, "Otto");
  EXPECT_EQ(g.result, "0-1");
  EXPECT_EQ(g.reason, "resignation");
  // Counts full moves: e4 and e5 are two half-moves but one move.
  EXPECT_EQ(g.moves, 1);
}

TEST(GameLibrary, ListsNewestFirstAndFilters) {
  auto library = GameLibrary::InMemory();
  auto add = [&](const char* when, const char* opponent, const char* color, const char* result) {
    LibraryGame g;
    g.playedAt = when;
    g.opponent = opponent;
    g.playerColor = color;
    g.result = result;
    g.pgn = "1. e4 *";
    return library->Add(g).value();
  };
  // Added out of date order, so that a list sorted by insertion would fail the checks below.
  add("2026-01-01 10:00:00", "Otto", "white", "1-0");  // win
  add("2026-01-03 10:00:00", "Mira", "black", "1-0");  // loss
  add("2026-01-02 10:00:00", "Otto", "black", "0-1");  // win
  add("2026-01-04 10:00:00", "Otto", "white", "1/2-1/2");
  const auto all = library->List();
  ASSERT_EQ(all.size(), 4u);
  EXPECT_EQ(all[0].playedAt, "2026-01-04 10:00:00");
  EXPECT_EQ(all[3].playedAt, "2026-01-01 10:00:00");
  // The filter's first field is the opponent and the second the outcome; an empty field lets every
  // game through.
  EXPECT_EQ(library->List({"Otto", "", ""}).size(), 3u);
  // Win and loss are seen from the player's side, not White's: the two wins are a 1-0 with White
  // and a 0-1 with Black, while Mira's 1-0 against Black is the loss.
  EXPECT_EQ(library->List({"", "win", ""}).size(), 2u);
  EXPECT_EQ(library->List({"Otto", "win", ""}).size(), 2u);
  EXPECT_EQ(library->List({"", "loss", ""}).size(), 1u);
  EXPECT_EQ(library->List({"", "draw", ""}).size(), 1u);
  // Quotes in a filter are data, not SQL.
  EXPECT_TRUE(library->List({"' OR 1=1 --", "", ""}).empty());

  // The second newest, which is the game of 3 January against Mira.
  const std::int64_t id = all[1].id;
  EXPECT_TRUE(library->SetAnalysis(id, "{\"evals\":[1,2]}"));
  EXPECT_EQ(library->Get(id)->analysis, "{\"evals\":[1,2]}");
  EXPECT_TRUE(library->Delete(id));
  // Delete tells whether a game was there to remove, so the same id fails the second time.
  EXPECT_FALSE(library->Delete(id));
  EXPECT_FALSE(library->Get(id).has_value());
  EXPECT_EQ(library->Count(), 3);
}

TEST(GameLibrary, KeepsGamesAcrossRunsAndSurvivesABadFile) {
  TempDir dir;
  const fs::path file = dir.path() / "library.sqlite3";
  {
    // The inner scope closes this library before the file is opened again, so the count below
    // comes from the disk.
    auto library = GameLibrary::Open(file);
    ASSERT_TRUE(library->IsPersistent());
    LibraryGame g;
    g.opponent = "Otto";
    g.pgn = "[Event \"x\"]\n\n1. e4 *\n";
    ASSERT_TRUE(library->Add(g).ok());
  }
  auto again = GameLibrary::Open(file);
  ASSERT_EQ(again->Count(), 1);
  EXPECT_EQ(again->List()[0].opponent, "Otto");

  // A damaged file is moved aside as it was, and a fresh library keeps the games from now on.
  const fs::path junk = dir.path() / "junk.sqlite3";
  const std::string text = "this is no database, just text long enough to look like a header";
  std::ofstream(junk) << text;
  auto fresh = GameLibrary::Open(junk);
  ASSERT_TRUE(fresh->IsPersistent()) << fresh->Unusable();
  ASSERT_FALSE(fresh->MovedAside().empty());
  // A starts-with test: rfind with position 0 can match only at the beginning. Whatever follows
  // ".broken-" is left open.
  EXPECT_EQ(fresh->MovedAside().string().rfind(junk.string() + ".broken-", 0), 0u);
  std::ifstream kept(fresh->MovedAside());
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), text);
  LibraryGame g;
  g.pgn = "1. e4 *";
  EXPECT_TRUE(fresh->Add(g).ok());
  // Closes the file first, so that the new library reads what was stored and shares nothing with
  // this one.
  fresh.reset();
  EXPECT_EQ(GameLibrary::Open(junk)->Count(), 1);
}

// A library whose file cannot be made (here: its folder is a file) moves nothing aside and
// reports every store and read as failed rather than keeping games nowhere.
TEST(GameLibrary, AnUnusableFileFailsEveryOperationThatWouldStore) {
  TempDir dir;
  std::ofstream(dir.path() / "folder") << "a file where a folder should be";
  auto library = GameLibrary::Open(dir.path() / "folder" / "library.sqlite3");
  EXPECT_FALSE(library->IsPersistent());
  EXPECT_NE(library->Unusable().find("cannot be used"), std::string::npos) << library->Unusable();
  EXPECT_TRUE(library->MovedAside().empty());
  LibraryGame g;
  g.pgn = "1. e4 *";
  EXPECT_FALSE(library->Add(g).ok());
  // A store that cannot be used is reported once in failure, apart from errors, which holds the
  // complaints about single games.
  const PgnImportReport report = library->ImportPgnText("[Event \"A\"]\n\n1. e4 *\n", "Player");
  EXPECT_EQ(report.imported, 0);
  EXPECT_FALSE(report.failure.empty());
  EXPECT_FALSE(library->ExportPgnFile(dir.path() / "out.pgn").ok());
  // The failed export must not leave an empty file behind that could pass for a backup.
  EXPECT_FALSE(fs::exists(dir.path() / "out.pgn"));
}

// The round trip the export and import must hold: every tag and every move back as written.
TEST(GameLibrary, ThousandGamesExportAndImportIdentically) {
  TempDir dir;
  auto library = GameLibrary::Open(dir.path() / "a.sqlite3");
  std::vector<std::string> written;
  for (int i = 0; i < 1000; ++i) {
    auto board = RandomGame(static_cast<unsigned>(i));
    // The record is made from the PGN just as an import would do it, so both libraries start from
    // the same kind of data.
    LibraryGame g = LibraryGameFromPgn(FinishedGamePgn(*board, Info(i)), "Player");
    g.playedAt = "2026-01-01 00:00:00";
    ASSERT_TRUE(library->Add(g).ok());
    written.push_back(g.pgn);
  }
  const fs::path file = dir.path() / "all.pgn";
  auto exported = library->ExportPgnFile(file);
  ASSERT_TRUE(exported.ok()) << exported.error();
  EXPECT_EQ(exported.value(), 1000);

  // A separate file, so that the games can reach it only through the exported text.
  auto other = GameLibrary::Open(dir.path() / "b.sqlite3");
  const PgnImportReport report = other->ImportPgnFile(file, "Player");
  // The message is evaluated only when the check fails, so front() is not called on an empty list.
  EXPECT_TRUE(report.errors.empty()) << report.errors.front();
  ASSERT_EQ(report.imported, 1000);
  std::vector<LibraryGame> back = other->List();
  ASSERT_EQ(back.size(), 1000u);
  // Same date: newest first means the highest id first, i.e. the file's order reversed.
  for (size_t i = 0; i < back.size(); ++i) {
    const std::string& original = written[i];
    // The list runs backwards against the written order: game 0 is back[999] and game 999 is
    // back[0].
    const std::string& imported = back[back.size() - 1 - i].pgn;
    auto a = cgNotation::ReadPgn(original);
    auto b = cgNotation::ReadPgn(imported);
    ASSERT_TRUE(a.ok() && b.ok()) << i;
    // Both texts are parsed and compared by content, so line breaks and spacing may differ. The
    // start position is compared too, because every fourth game begins from a FEN.
    ASSERT_EQ(a->tags, b->tags) << "game " << i;
    ASSERT_EQ(a->board->moves.size(), b->board->moves.size()) << "game " << i;
    ASSERT_EQ(a->board->GetFullFen(), b->board->GetFullFen()) << "game " << i;
    ASSERT_EQ(a->startFen, b->startFen) << "game " << i;
  }
  // Game 0: the player had white against Mira; the import tells it from the names.
  EXPECT_EQ(back.back().opponent, "Mira \"the Wall\" Stone");
  EXPECT_EQ(back.back().playerColor, "white");
}

TEST(GameLibrary, ImportSkipsBrokenGamesAndKeepsTheRest) {
  auto library = GameLibrary::InMemory();
  const PgnImportReport report =
      library->ImportPgnFile(VELMORA_SOURCE_DIR "/tests/data/pgn/awkward.pgn", "Player");
  // The file holds seven games, and numbers 4 and 7 fail, which leaves five. Errors count the
  // broken games as well, and their line numbers refer to the whole file.
  EXPECT_EQ(report.imported, 5);
  ASSERT_EQ(report.errors.size(), 2u);
  EXPECT_EQ(report.errors[0], "line 44 (game 4): 'Ke3' is not a legal move here");
  EXPECT_EQ(report.errors[1], "line 78 (game 7): the comment that opens here is not closed");
  EXPECT_EQ(library->Count(), 5);
  // A file that cannot be read sets failure for the whole import instead of adding an error for
  // one game.
  EXPECT_FALSE(library->ImportPgnFile("/nonexistent/games.pgn", "Player").failure.empty());
}

// A library written before dates as written and digests were kept: it opens with its games,
// and importing its games again finds them already there.
TEST(GameLibrary, AnOlderLibraryGetsTheNewColumnsAndKnowsItsGames) {
  TempDir dir;
  const fs::path file = dir.path() / "library.sqlite3";
  const std::string pgn = "[Event \"Old\"]\n[Date \"1999.??.??\"]\n\n1. e4 e5 *\n";
  {
    // Written through SQLite directly, because the library itself would create the table in its
    // present form.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    // The PGN is pasted straight into the statement, which works only as long as it contains no
    // single quote.
    const std::string sql =
        "CREATE TABLE games(id INTEGER PRIMARY KEY, played_at TEXT NOT NULL, opponent TEXT NOT "
        "NULL, player_color TEXT NOT NULL, result TEXT NOT NULL, reason TEXT NOT NULL, moves "
        "INTEGER NOT NULL, tournament INTEGER NOT NULL, imported INTEGER NOT NULL, pgn TEXT NOT "
        "NULL, analysis TEXT NOT NULL DEFAULT '');"
        "INSERT INTO games VALUES(1, '2026-05-01 10:00:00', '? - ?', '', '*', '', 1, 0, 1, '" +
        pgn + "', '');";
    ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
  }
  auto library = GameLibrary::Open(file);
  ASSERT_TRUE(library->IsPersistent()) << library->Unusable();
  EXPECT_TRUE(library->MovedAside().empty());
  ASSERT_EQ(library->Count(), 1);
  // The date stays the stored time without its seconds; the year 1999 in the PGN's own tag does
  // not replace it.
  EXPECT_EQ(library->List()[0].ShownDate(), "2026-05-01 10:00") << "as it was shown before";
  // The same game twice in one text, with a blank line between. Each copy is matched to the row
  // already stored, so two duplicates are counted and none is imported.
  const PgnImportReport again = library->ImportPgnText(pgn + "\n" + pgn, "Player");
  EXPECT_EQ(again.imported, 0);
  EXPECT_EQ(again.duplicates, 2);
  EXPECT_EQ(library->Count(), 1);
}

}  // namespace

namespace {

// A library written before games had an opening, and before ratings were kept, opens with its
// games and gains both; a rating is stored in the game's own write and read back in order.
TEST(GameLibraryRatings, AnOlderLibraryGainsOpeningsAndRatings) {
  TempDir dir;
  const fs::path file = dir.path() / "library.sqlite3";
  {
    // This table has no opening column and the file no ratings, so both must be added when the
    // library opens it.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db,
                           "CREATE TABLE games(id INTEGER PRIMARY KEY, played_at TEXT NOT NULL,"
                           " opponent TEXT NOT NULL, player_color TEXT NOT NULL, result TEXT NOT"
                           " NULL, reason TEXT NOT NULL, moves INTEGER NOT NULL, tournament"
                           " INTEGER NOT NULL, imported INTEGER NOT NULL, pgn TEXT NOT NULL,"
                           " analysis TEXT NOT NULL DEFAULT '');"
                           "INSERT INTO games VALUES(1, '2026-01-01 10:00:00', 'Otto', 'white',"
                           " '1-0', '', 1, 0, 0, '1. e4 1-0', '');",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
  }
  auto library = GameLibrary::Open(file);
  ASSERT_TRUE(library->IsPersistent());
  ASSERT_EQ(library->Count(), 1);
  EXPECT_EQ(library->List().front().opening, "");
  EXPECT_FALSE(library->LatestRating());

  LibraryGame game;
  game.opponent = "Pip";
  game.result = "0-1";
  game.opening = "B20 Sicilian Defense";
  // Stores the same game three times, which Add allows, unlike an import. The ratings go 1150,
  // 1100, 1050, the games counted 1, 2, 3, and only the second is marked as assisted.
  for (int i = 0; i < 3; ++i) {
    LibraryRating rating;
    rating.rating = 1200 - 50 * (i + 1);
    rating.deviation = 300 - 20 * i;
    rating.volatility = 0.06;
    rating.games = i + 1;
    rating.assisted = i == 1;
    rating.change = -50;
    ASSERT_TRUE(library->Add(game, &rating));
  }
  // The new library is opened before the assignment closes the old one, so for a moment two
  // connections share the file.
  library = GameLibrary::Open(file);
  EXPECT_EQ(library->Count(), 4);
  EXPECT_EQ(library->List().front().opening, "B20 Sicilian Defense");
  ASSERT_TRUE(library->LatestRating());
  EXPECT_EQ(library->LatestRating()->rating, 1050);
  // No game id was set in the rating above; Add has to link it to the row it has just written.
  EXPECT_EQ(library->LatestRating()->gameId, library->List().front().id);
  // The limit picks the latest ratings, but they come back oldest first: game counts 2 and 3, not
  // 3 and 2.
  const std::vector<LibraryRating> last2 = library->RatingHistory(2);
  ASSERT_EQ(last2.size(), 2u);
  EXPECT_EQ(last2[0].games, 2);
  EXPECT_EQ(last2[1].games, 3);
  EXPECT_EQ(library->AssistedRatedGames(), 1);
}

}  // namespace

namespace {

// Imported games are named by position as the game's own are (a transposition too).
TEST(GameLibraryOpenings, ImportedGamesAreNamed) {
  // Declared before the library, which is given its address and consults it on import, so the
  // names outlive it.
  OpeningNames names;
  names.LoadFolder(std::string(VELMORA_SOURCE_DIR) + "/assets/openings");
  auto library = GameLibrary::InMemory();
  library->SetOpeningNames(&names);
  // The first game reaches the Giuoco Piano by another order of moves, starting with Nf3. The
  // third leaves the known lines with its rook moves and keeps the name it got from 1. h4.
  const PgnImportReport report = library->ImportPgnText(
      "[White \"A\"]\n[Black \"B\"]\n[Result \"*\"]\n\n1. Nf3 Nc6 2. e4 e5 3. Bc4 Bc5 *\n\n"
      "[White \"C\"]\n[Black \"D\"]\n[Result \"*\"]\n\n1. e4 c5 *\n\n"
      "[White \"E\"]\n[Black \"F\"]\n[Result \"*\"]\n\n1. h4 h5 2. Rh3 Rh6 *\n",
      "");
  ASSERT_EQ(report.imported, 3);
  std::vector<std::string> openings;
  for (const LibraryGame& g : library->List()) openings.push_back(g.opening);
  // Sorted because only the names matter here, not the order in which the library lists the games.
  std::sort(openings.begin(), openings.end());
  EXPECT_EQ(openings, (std::vector<std::string>{"A00 K\u00e1das Opening", "B20 Sicilian Defense",
                                                "C50 Italian Game: Giuoco Piano"}));
}

}  // namespace
