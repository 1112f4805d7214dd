// The library screen across imports: dates as the files wrote them, the selection on the game
// that was selected, and games already there skipped and counted.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "app/game_root.h"
#include "app/ui/router.h"
#include "app/ui/screens/library_view.h"
#include "platform/prefs.h"
#include "rules/cg_notation.h"

namespace {

namespace fs = std::filesystem;

// One game takes seven lines: four tags, a blank line, the moves and a blank line. The closing
// blank line lets several games be joined with + into one file, and the fixed count is what the
// line number in an expected error message rests on.
std::string Game(const std::string& event, const std::string& date, const char* moves = "1. e4 *") {
  return "[Event \"" + event + "\"]\n[Date \"" + date + "\"]\n[White \"W\"]\n[Black \"B\"]\n\n" +
         moves + "\n\n";
}

// Reads the Event back out of the stored PGN. A text that does not parse and a game with no Event
// tag both give "?", which matches no case's select value.
std::string EventOf(const LibraryGame& game) {
  auto read = cgNotation::ReadPgn(game.pgn);
  if (read)
    for (const auto& [tag, value] : read->tags)
      if (tag == "Event") return value;
  return "?";
}

struct LibraryCase {
  const char* name;
  std::string first;   // imported first
  std::string select;  // the Event of the game selected before the second import
  std::string second;
  std::string status;  // after the second import
  // The rows, top first, as "Event date".
  std::vector<std::string> rows;
};

const LibraryCase kCases[] = {
    {"partial_dates_sort_earliest_and_show_as_written",
     Game("P", "1858.??.??") + Game("F", "1858.07.12") + Game("U", "????.??.??") +
         Game("M", "1858.07.??"),
     "F", Game("N", "2020.01.01"), "1 games imported",
     {"N 2020.01.01", "F 1858.07.12", "M 1858.07.??", "P 1858.??.??", "U ????.??.??"}},
    {"reimport_skips_the_games_already_there", Game("A", "2001.01.01") + Game("B", "2000.01.01"),
     "B", Game("A", "2001.01.01") + Game("B", "2000.01.01") + Game("C", "1999.01.01"),
     "1 games imported, 2 skipped (2 already in the library)",
     {"A 2001.01.01", "B 2000.01.01", "C 1999.01.01"}},
    {"same_tags_other_moves_is_another_game", Game("A", "2001.01.01", "1. e4 *"), "A",
     Game("A", "2001.01.01", "1. d4 *") + Game("A", "2001.01.01", "1. e4 *"),
     "1 games imported, 1 skipped (1 already in the library)", {"A 2001.01.01", "A 2001.01.01"}},
    {"selection_stays_on_its_game_when_rows_move_down",
     Game("A", "2000.01.01") + Game("B", "1990.01.01"), "B",
     Game("C", "2010.01.01") + Game("D", "2005.01.01") + Game("E", "1980.01.01"),
     "3 games imported", {"C 2010.01.01", "D 2005.01.01", "A 2000.01.01", "B 1990.01.01",
                          "E 1980.01.01"}},
    {"a_broken_game_is_named_with_its_line", Game("A", "2000.01.01"), "A",
     Game("B", "2001.01.01") + Game("C", "2002.01.01", "1. e4 e5 2. Ke3 *"),
     "1 games imported, 1 skipped (line 13 (game 2): 'Ke3' is not a legal move here)",
     {"B 2001.01.01", "A 2000.01.01"}},
};

class LibraryImport : public ::testing::TestWithParam<LibraryCase> {
 protected:
  void SetUp() override {
    // The in-memory store goes in first, so that the two values below are written to it and are
    // there when the root is built.
    InstallPrefs(PrefsStore::InMemory());
    Prefs().SetInt("Tutorial", 1);
    Prefs().SetInt("FirstOpen", 1);
    GameRootOptions options;
    options.startEngine = false;
    root = std::make_unique<GameRoot>(options);
    root->Loop().RunFrames(3);
    root->Router().Views().Fire(UIViewState::Library);
    root->Loop().RunFrames(2);
    // A random number in the name keeps the folders of test processes running side by side apart.
    dir = fs::temp_directory_path() / ("velmora-import-" + std::to_string(std::random_device{}()));
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  ui::LibraryView& View() {
    return *root->Router().ScreenAs<ui::LibraryView>(UIViewState::Library);
  }
  void Import(const std::string& text, const std::string& name) {
    const fs::path file = dir / name;
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before the import opens it.
    std::ofstream(file, std::ios::binary) << text;
    View().Import(file.string());
    root->Loop().RunFrames(2);
    View().WaitForImport();
  }
  std::unique_ptr<GameRoot> root;
  fs::path dir;
};

TEST_P(LibraryImport, DatesSelectionAndGamesAlreadyThere) {
  const LibraryCase& c = GetParam();
  Import(c.first, "first.pgn");
  int chosen = -1;
  for (size_t i = 0; i < View().Games().size(); ++i)
    if (EventOf(View().Games()[i]) == c.select) chosen = static_cast<int>(i);
  ASSERT_GE(chosen, 0) << View().Status();
  View().Choose(chosen);
  // The id is kept because the second import may move the rows: with B chosen at row 1, three more
  // games push it to row 3.
  const std::int64_t selectedId = View().Games()[static_cast<size_t>(chosen)].id;

  Import(c.second, "second.pgn");
  EXPECT_EQ(View().Status(), c.status);
  std::vector<std::string> rows;
  for (const LibraryGame& g : View().Games()) rows.push_back(EventOf(g) + " " + g.ShownDate());
  EXPECT_EQ(rows, c.rows);
  ASSERT_GE(View().Selected(), 0);
  EXPECT_EQ(View().Games()[static_cast<size_t>(View().Selected())].id, selectedId);
  // The row shows the date as written, with no time added.
  const std::string row = ui::LibraryView::RowText(View().Games()[0]);
  // Searching from position 0 backwards makes this a test of how the row starts. The expected row
  // "N 2020.01.01" loses its first two characters, so the Event of a case has to be a single
  // letter.
  EXPECT_EQ(row.rfind(c.rows[0].substr(2) + "  ", 0), 0u) << row;
}

INSTANTIATE_TEST_SUITE_P(Library, LibraryImport, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A long import runs while frames go on: the bar shows, the cancel button stops it with the
// stored batches kept and counted.
TEST_F(LibraryImport, AnImportRunsBesideTheFramesAndCancelKeepsWhatIsStored) {
  std::string text;
  // The running number as Event makes the games differ, so none is skipped as already there.
  for (int i = 0; i < 20000; ++i)
    text += Game(std::to_string(i), "2000.01.01", "1. e4 e5 2. Nf3 Nc6 3. Bb5 a6 *");
  const fs::path file = dir / "many.pgn";
  std::ofstream(file, std::ios::binary) << text;
  View().Import(file.string());
  ASSERT_TRUE(View().ImportRunning());
  bool barShown = false;
  for (const ui::Widget& w : root->Router().VisibleWidgets())
    barShown = barShown || w.id == "Library/ImportProgress";
  EXPECT_TRUE(barShown);
  auto pressed = root->Router().Press("Library/CancelImport");
  ASSERT_TRUE(pressed) << pressed.error();
  root->Loop().RunFrames(2);
  View().WaitForImport();
  EXPECT_FALSE(View().ImportRunning());
  const int stored = root->Library().Count();
  // Cancelling has to arrive before the import is through, which is why the file is so long. How
  // many games were stored by then varies between runs, so the status and the list are compared
  // with the library's own count.
  EXPECT_LT(stored, 20000);
  EXPECT_EQ(View().Status(), "Import cancelled: " + std::to_string(stored) + " games imported");
  EXPECT_EQ(static_cast<int>(View().Games().size()), stored);
}

}  // namespace
