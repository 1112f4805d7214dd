// The catalogue in the composition root: picks from the gallery become the game's opponent,
// results reach the store at the game's end, and the script commands read and pick opponents.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>

#include "app/game_root.h"
#include "app/play_actions.h"
#include "app/script_runner.h"
#include "opponents/statistic_data.h"
#include "platform/prefs.h"
#include "rules/cg_notation.h"

namespace {

namespace fs = std::filesystem;

class OpponentsApp : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("velmora_opponents_" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    platform.UsePrefs(PrefsStore::Open(dir / "prefs.sqlite3"));
    Start();
  }
  void TearDown() override {
    root.reset();
    fs::remove_all(dir);
  }
  void Start() {
    root.reset();
    GameRootOptions options;
    options.startEngine = false;
    root = std::make_unique<GameRoot>(platform, options);
  }
  void Play(const char* uci) {
    cgChessBoardScript& board = root->Board();
    auto m = cgNotation::ParseCoordinateMove(board.AbstractBoard(), uci);
    ASSERT_TRUE(m) << uci;
    board.MakeMove(*m, false, false, false, false);
  }
  // The store as a process started after a crash would find it.
  std::unique_ptr<PrefsStore> Reopened() { return PrefsStore::Open(dir / "prefs.sqlite3"); }

  fs::path dir;
  PlatformContext platform;
  std::unique_ptr<GameRoot> root;
};

TEST_F(OpponentsApp, TheFirstStartPlaysTheFirstCatalogueOpponent) {
  ASSERT_GE(root->Catalogue().Opponents.size(), 32u);
  EXPECT_EQ(root->Menu().activeOpponent.Name, root->Catalogue().Opponents[0].Name);
  // The header and end screen read the opponent's picture, name, rating and class from it.
  EXPECT_FALSE(root->Menu().activeOpponent.Icon.empty());
  EXPECT_GT(root->Menu().activeOpponent.Rating, 0);
}

// A win against the picked opponent is in the store as soon as the game ends: no pause or quit
// is needed, so a crash right after the end keeps it. Restarting shows the mark and the count.
TEST_F(OpponentsApp, AResultSurvivesAKillAfterTheGamesEnd) {
  root->Gallery().Press(5);
  const std::string name = root->Catalogue().Opponents[5].Name;
  ASSERT_EQ(root->Menu().activeOpponent.Name, name);
  play::NewGameChoice choice;
  play::StartGame(*root, choice);
  for (const char* m : {"e2e4", "e7e5", "d1h5", "b8c6", "f1c4", "g8f6", "h5f7"}) Play(m);
  ASSERT_EQ(root->Board().Outcome(), GameOutcome::Win);

  auto store = Reopened();
  EXPECT_EQ(store->GetInt(kLastOpponentKey), 5);
  auto stored = ParseHelperAiData(store->GetString(kOpponentsKey));
  ASSERT_TRUE(stored) << stored.error();
  const OpponentData& record = stored->Data[5];
  EXPECT_EQ(record.Name, name);
  EXPECT_TRUE(record.Played);
  EXPECT_TRUE(record.Loosed);
  EXPECT_EQ(record.Lose, 1);
  EXPECT_EQ(StatisticData::Load(*store)._bots, 1);

  Start();
  EXPECT_EQ(root->Gallery().NumberActiveOpponent, 5);
  EXPECT_TRUE(root->Gallery().Cards()[5].Checked());
  EXPECT_EQ(root->Menu().activeOpponent.Lose, 1);
  // A second game against the same opponent is not a new opponent met.
  play::StartGame(*root, choice);
  EXPECT_EQ(StatisticData::Load(platform.Prefs())._bots, 1);
}

// The player's promotion (through the popup) and the other side's (made at once) count one each.
TEST_F(OpponentsApp, EveryPromotionOnTheBoardIsCounted) {
  std::ostringstream out;
  ScriptRunner runner(*root, nullptr, out);
  auto script = ScriptRunner::Parse(
      "new-game white pvp\nmove a2a4\nmove h7h5\nmove a4a5\nmove h5h4\nmove a5a6\nmove h4h3\n"
      "move a6b7\nmove h3g2\nmove b7a8\npromote n\nmove g2h1\n");
  ASSERT_TRUE(script);
  ASSERT_EQ(runner.Run(*script), ScriptRunner::kOk) << out.str();
  EXPECT_EQ(StatisticData::Load(platform.Prefs())._promotions, 2);
}

TEST_F(OpponentsApp, ScriptCommandsListAndPickOpponents) {
  std::ostringstream out;
  ScriptRunner runner(*root, nullptr, out);
  auto script = ScriptRunner::Parse("print opponents\npick-opponent 3\npick-opponent " +
                                    root->Catalogue().Opponents[7].Name +
                                    "\nnew-game white\npick-opponent Nobody At All\n");
  ASSERT_TRUE(script);
  EXPECT_EQ(runner.Run(*script), ScriptRunner::kFailed);
  const std::string text = out.str();
  const OpponentData& first = root->Catalogue().Opponents[0];
  std::ostringstream line;
  line << "0\t" << first.Name << "\t" << first.Level << "\t" << first.Rating << "\t"
       << AiPersonalityName(first.Personality) << "\t" << AiBookName(first.Book) << "\t"
       << first.CountryName << "\tno\tno";
  EXPECT_NE(text.find(line.str()), std::string::npos) << text;
  EXPECT_NE(text.find("ok pick-opponent 3 " + root->Catalogue().Opponents[3].Name),
            std::string::npos)
      << text;
  const OpponentData& seventh = root->Catalogue().Opponents[7];
  EXPECT_NE(text.find("ok new-game white engine level " + std::to_string(seventh.Level)),
            std::string::npos)
      << text;
  EXPECT_EQ(root->Menu().activeOpponent.Name, seventh.Name);
  EXPECT_NE(text.find("error pick-opponent: no opponent \"Nobody At All\""), std::string::npos)
      << text;
}

}  // namespace
