/*
 * Follows a tournament career through its levels: a local field judged on standings, later matches
 * judged game by game, and the world championship that ends it. The tests set points directly or
 * play through the model's own calls, then let CheckResults or Fire judge them. The model and the
 * store work as a pair: building a new model on the same store stands for a restart, so several
 * tests save, rebuild and compare. FakeMenu counts the games set up and can draw colours, which
 * shows whether a decided match wrongly starts another game.
 */
#include <gtest/gtest.h>

#include "platform/console.h"
#include "session/saver_board.h"
#include "tournament_fixture.h"

namespace {

// The menu as far as a career needs it: counts the games set up and draws colours.
struct FakeMenu : ITournamentMenu {
  // Points at the fixture's `colour` once MakeWithMenu has run; while it is null, no colour is
  // drawn.
  PieceColor* colour = nullptr;
  bool randomColour = false;
  // A fixed seed keeps the drawn colours the same from run to run.
  std::mt19937 random{11};
  int games = 0, resets = 0, mainPanel = 0;
  void ResetTournamentBoard(bool) override { ++resets; }
  void SetRandomColorPlayer(bool) override {
    if (randomColour && colour)
      *colour =
          std::uniform_int_distribution<int>(0, 1)(random) ? PieceColor::White : PieceColor::Black;
  }
  void PlayTournament() override { ++games; }
  void OpenMainPanel() override { ++mainPanel; }
  void SetStateBackground(bool) override {}
};

struct Career : CareerFixture {
  FakeMenu menu;
  // Builds the model anew on the store the fixture already has, so a second call acts as a restart
  // of the program. The old model is destroyed first, so that two never work on one store.
  TournamentCareerModel& MakeWithMenu(unsigned seed = 1) {
    menu.colour = &colour;
    view.reset();
    auto s = Services();
    s.menu = &menu;
    view = std::make_unique<TournamentCareerModel>(*store, Catalogue(20), s, seed);
    return *view;
  }
  // Puts the career at `size` with the player's and the opponent's match points.
  void At(TournamentSize size, std::vector<float> player, std::vector<float> opponent) {
    // The order matters: the field must exist before an opponent can be picked, and the opponent's
    // index must be known before his points are set. IsMatchEnded is set last, to stand for a game
    // just finished that is still to be judged.
    view->tournament = MakeTournament(size, TournamentSkill::Easy);
    view->SetPlayers(5, TournamentFieldSize(size));
    view->PickOppenent();
    view->tournament->Point = std::move(player);
    view->tournament->Players[static_cast<std::size_t>(view->OpponentIndex())].TournamentPoints =
        std::move(opponent);
    view->tournament->IsMatchEnded = true;
  }
};

}  // namespace

TEST(Career, NewCareerIsALocalFieldOfThreeAtTheSetSkillAndIsStored) {
  Career c;
  c.Make();
  EXPECT_TRUE(c.view->tournament);
  // A difficulty set while no career runs is taken up by the next one, which Fire() creates.
  c.view->LoseTournament();
  c.view->SetLevel(TournamentSkill::Master);
  c.view->Fire();
  ASSERT_TRUE(c.view->tournament);
  EXPECT_EQ(c.view->tournament->Location, TournamentSize::Local);
  EXPECT_EQ(c.view->tournament->Skill, TournamentSkill::Master);
  EXPECT_EQ(c.view->tournament->Players.size(), 3u);
  c.view->Save(false);
  const auto stored = nlohmann::json::parse(c.store->GetString("TournamentKEY"));
  for (const char* member :
       {"Location", "Skill", "Players", "Point", "CurrentRound", "Rounds", "CurrentPlayer"})
    EXPECT_TRUE(stored.contains(member)) << member;
  // Enumerations are stored as numbers, so Master is read back as 5.
  EXPECT_EQ(stored["Skill"], 5);
  EXPECT_EQ(stored["Rounds"], 3);
}

struct LocalCase {
  const char* name;
  std::vector<float> player;
  // One total for each member of the field, given to him as a single mark.
  std::vector<float> fieldTotals;
  bool qualifies;
};

class LocalJudging : public ::testing::TestWithParam<LocalCase> {};

// The player needs at least the second best total of the others. With 2 points against 1, 2 and
// 2.5 the mark to reach is 2, and the tie goes through; against 2.5, 2.5 and 0 it is 2.5, and he
// is out.
TEST_P(LocalJudging, QualifiesAtTheSecondBestTotalOfTheField) {
  Career c;
  c.Make();
  BaseTournament& t = *c.view->tournament;
  t.Point = GetParam().player;
  // A local tournament has three rounds, so this makes it complete and ready to be judged.
  t.CurrentRound = 3;
  t.Players.clear();
  for (float total : GetParam().fieldTotals) t.Players.push_back(Member("M", {total}));
  c.view->CheckResults();
  ASSERT_TRUE(c.view->lastResult);
  if (GetParam().qualifies) {
    EXPECT_EQ(c.view->lastResult->DescriptionTop,
              "Great job - you qualified for the next tournament!");
    ASSERT_TRUE(c.view->tournament);
    EXPECT_EQ(c.view->tournament->Location, TournamentSize::Regional);
    EXPECT_EQ(c.view->tournament->Players.size(), 11u);
    EXPECT_EQ(c.events, std::vector<std::string>{"Local Tournament - Complete"});
  } else {
    EXPECT_EQ(c.view->lastResult->DescriptionTop,
              "You have been eliminated from the tournament series.");
    EXPECT_FALSE(c.view->tournament);
    // The default "x" tells a key that holds an empty string from a key that is missing: an ended
    // career leaves the empty string.
    EXPECT_EQ(c.store->GetString("TournamentKEY", "x"), "");
  }
  EXPECT_EQ(c.view->lastResult->Title, "LOCAL TOURNAMENT");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LocalJudging,
    ::testing::Values(LocalCase{"TieGoesToThePlayer", {1, 1, 0}, {1, 2, 2.5f}, true},
                      LocalCase{"BelowSecondBest", {1, 1, 0}, {2.5f, 2.5f, 0}, false},
                      // A field of one or none has no second best: the player is in the top two.
                      LocalCase{"FieldOfOne", {0, 0, 0}, {3}, true},
                      LocalCase{"FieldOfNone", {0, 0, 0}, {}, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Career, NationalCompletedWithNoCurrentOpponentStillShowsTheResult) {
  Career c;
  c.Make();
  c.view->OpenNational();
  // Round 8 with eight marks is a finished national tournament.
  c.view->tournament->CurrentRound = 8;
  c.view->tournament->Point.assign(8, 1.0f);
  c.view->Save(false);
  c.Make();  // a restart: no current opponent
  ASSERT_EQ(c.view->Opponent(), nullptr);
  c.view->Fire();
  ASSERT_TRUE(c.view->lastResult);
  EXPECT_EQ(c.view->lastResult->Title, "NATIONAL TOURNAMENT");
  EXPECT_EQ(c.view->tournament->Location, TournamentSize::International);
}

struct MatchCase {
  const char* name;
  TournamentSize size;
  std::vector<float> player;
  PieceColor colour;
  // "go on", "won", "lost"
  std::string outcome;
  // What TieBreakBanner returns: 0 for no banner, 1 for the tie break, 2 for the Armageddon game.
  int banner;
};

class MatchJudging : public ::testing::TestWithParam<MatchCase> {};

TEST_P(MatchJudging, JudgesTheMatchAsItStands) {
  const MatchCase& m = GetParam();
  Career c;
  c.MakeWithMenu();
  std::vector<float> opponent;
  // Both sides of a game share one point, so the opponent's marks follow from the player's.
  for (float p : m.player) opponent.push_back(1.0f - p);
  c.At(m.size, m.player, opponent);
  // The colour of the last game played; it decides the match when the score is level after the
  // final game.
  c.colour = m.colour;
  // Asked before CheckResults, which may clear the points or drop the career.
  EXPECT_EQ(c.view->TieBreakBanner(), m.banner);
  c.view->CheckResults();
  if (m.outcome == "lost") {
    EXPECT_FALSE(c.view->tournament);
    ASSERT_TRUE(c.view->lastResult);
    EXPECT_EQ(c.view->lastResult->DescriptionMiddle,
              "You tried hard but did not qualify for the next tournament.");
  } else if (m.outcome == "won") {
    // Winning an international match leads to the next round with an empty score, while winning
    // the world match ends the career with the title.
    if (m.size == TournamentSize::International) {
      ASSERT_TRUE(c.view->tournament);
      EXPECT_EQ(c.view->tournament->CurrentRound, 1);
      EXPECT_TRUE(c.view->tournament->Point.empty());
    } else {
      EXPECT_FALSE(c.view->tournament);
      EXPECT_TRUE(c.view->championShown);
    }
  } else {
    ASSERT_TRUE(c.view->tournament);
    EXPECT_EQ(c.view->tournament->CurrentRound, 0);
    EXPECT_EQ(c.view->tournament->Point, m.player);
  }
}

constexpr auto W = PieceColor::White;
constexpr auto B = PieceColor::Black;
constexpr auto I = TournamentSize::International;
constexpr auto C = TournamentSize::WorldChampionship;

// The scores add up as follows. In an international match 1.5 - 0.5 is not yet enough and 2 - 1
// wins; 1.5 all brings the tie break and 3.5 all the Armageddon game, and at 4 all black goes
// through. In the world match those banners come at 2.5 all and 4.5 all, and at 5 all it is white
// who wins. So 1.5 all shows a banner in the first and none in the second.
INSTANTIATE_TEST_SUITE_P(
    Cases, MatchJudging,
    ::testing::Values(
        MatchCase{"TwoGamesLeadNotEnough", I, {1, 0.5f}, W, "go on", 0},
        MatchCase{"DrawnThirdWins", I, {1, 0.5f, 0.5f}, W, "won", 0},
        MatchCase{"LostThirdIsTieBreak", I, {1, 0.5f, 0}, W, "go on", 1},
        MatchCase{"NoBannerAtOneAndAHalfToHalf", I, {1, 0.5f, 0.5f}, W, "won", 0},
        MatchCase{"Armageddon", I, {1, 0, 1, 0, 1, 0, 0.5f}, W, "go on", 2},
        MatchCase{"FourAllWithBlackGoesThrough", I, {1, 0, 1, 0, 1, 0, 0.5f, 0.5f}, B, "won", 0},
        MatchCase{"FourAllWithWhiteIsOut", I, {1, 0, 1, 0, 1, 0, 0.5f, 0.5f}, W, "lost", 0},
        MatchCase{"LostByTwo", I, {0, 0}, W, "lost", 0},
        MatchCase{"WorldTieBreak", C, {1, 0, 1, 0, 0.5f}, W, "go on", 1},
        MatchCase{"WorldArmageddon", C, {1, 0, 1, 0, 1, 0, 1, 0, 0.5f}, B, "go on", 2},
        MatchCase{"WorldFiveAllWithWhiteIsChampion",
                  C,
                  {1, 0, 1, 0, 1, 0, 1, 0, 0.5f, 0.5f},
                  W,
                  "won",
                  0},
        MatchCase{
            "WorldFiveAllWithBlackLoses", C, {1, 0, 1, 0, 1, 0, 1, 0, 0.5f, 0.5f}, B, "lost", 0},
        MatchCase{"WorldWonByThree", C, {1, 1, 1}, W, "won", 0},
        MatchCase{"InternationalScoresShowNoWorldBanner", C, {1, 0, 0.5f}, W, "go on", 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Career, WorldFiveAllCountsTheColourOfTheDrawnGameNotTheNextOne) {
  // The player plays random colours: the drawn deciding game was with white, and the colour
  // drawn for a next game must not matter.
  for (unsigned seed = 0; seed < 8; ++seed) {
    Career c;
    c.MakeWithMenu();
    c.menu.randomColour = true;
    c.menu.random.seed(seed);
    // 4.5 all, so the draw below makes it 5 all, where the player's white pieces give him the
    // title.
    c.At(C, {1, 0, 1, 0, 1, 0, 1, 0, 0.5f}, {0, 1, 0, 1, 0, 1, 0, 1, 0.5f});
    c.colour = W;
    const int gamesBefore = c.menu.games;
    // The game is recorded while `colour` is still white; a draw for another game could turn it to
    // black and with it the result.
    c.view->DrawPart();
    c.view->LeaveBoard();
    c.view->Fire([] {});
    EXPECT_TRUE(c.view->championShown) << seed;
    EXPECT_FALSE(c.view->tournament);
    // The decided match sets up no further game.
    EXPECT_EQ(c.menu.games, gamesBefore) << seed;
  }
}

TEST(Career, AWorldGameThatDecidesTheMatchSetsUpNoFurtherGame) {
  Career c;
  c.MakeWithMenu();
  // Two wins and the one below make 3 - 0, which decides the match.
  c.At(C, {1, 1}, {0, 0});
  const int before = c.menu.games;
  c.view->WinPart();
  c.view->LeaveBoard();
  c.view->Fire([] {});
  EXPECT_EQ(c.menu.games, before);
  EXPECT_TRUE(c.view->championShown);
  EXPECT_EQ(c.events.back(), "World Championship - Complete");
  EXPECT_EQ(c.store->GetString("TournamentKEY", "x"), "");
  ASSERT_TRUE(c.view->champion);
  // At() sets up an Easy career. The text is read from `champion`, because the tournament itself
  // has been dropped by now.
  EXPECT_EQ(c.view->champion->level, "DIFFICULTY: <COLOR=#D7BB75>EASY</COLOR>");
}

TEST(Career, AnInternationalMatchDecidedBeforeARestartIsJudgedBeforeAnotherGame) {
  Career c;
  c.MakeWithMenu();
  c.view->OpenInternational();
  c.view->StartTournament();
  c.view->WinPart();
  c.view->StartTournament();  // the return was lost: the program ended after the game
  c.view->LeaveBoard();
  c.view->LosePart();
  // The first win was never followed by a return to the tournament screen, yet it must still be
  // counted when the second game is recorded.
  EXPECT_EQ(c.view->tournament->Point, (std::vector<float>{1, 0}));
  c.view->StartTournament();
  c.view->WinPart();  // 2 - 1: decided
  c.view->LeaveBoard();
  c.MakeWithMenu();  // killed before the return to the tournament screen
  // The new model knows this from the store alone. If the mark were not saved with the result, the
  // restart would offer another game in a match already won 2 - 1.
  ASSERT_TRUE(c.view->IsMatchEnded());
  c.view->Fire();
  ASSERT_TRUE(c.view->tournament);
  EXPECT_EQ(c.view->tournament->CurrentRound, 1);
  EXPECT_TRUE(c.view->tournament->Point.empty());
  EXPECT_FALSE(c.view->IsMatchEnded());
}

TEST(Career, RestartQuestion) {
  struct FakeUi : ITournamentUi {
    std::string title, text, yes, no;
    std::function<void()> onYes, onNo;
    void ShowScreen(TournamentScreen) override {}
    bool IsScreenShown(TournamentScreen) const override { return false; }
    void ShowPopup(TournamentPopup) override {}
    // Keeps the question and both callbacks instead of answering, so the test can press either
    // button itself.
    void Ask(const std::string& t, const std::string& x, const std::string& y,
             std::function<void()> fy, const std::string& n, std::function<void()> fn) override {
      title = t;
      text = x;
      yes = y;
      no = n;
      onYes = std::move(fy);
      onNo = std::move(fn);
    }
  } ui;
  Career c;
  c.MakeWithMenu();
  c.view->services.ui = &ui;
  c.view->PressLeave();
  EXPECT_EQ(ui.title, "Warning");
  EXPECT_EQ(ui.text, "Are you sure you want to restart the tournament?");
  EXPECT_EQ(ui.yes, "Yes");
  EXPECT_EQ(ui.no, "No");
  // No leaves the career in place and does not open the main panel; Yes, further down, drops the
  // career, empties its stored text and opens the panel.
  ui.onNo();
  EXPECT_TRUE(c.view->tournament);
  EXPECT_EQ(c.menu.mainPanel, 0);
  c.view->PressLeave();
  ui.onYes();
  EXPECT_FALSE(c.view->tournament);
  EXPECT_EQ(c.menu.mainPanel, 1);
  EXPECT_EQ(c.store->GetString("TournamentKEY", "x"), "");
}

TEST(Career, ALeftGameIsResumedWithoutANewColourAndTheEngineLevelIsDrawnAgain) {
  Career c;
  c.MakeWithMenu();
  c.menu.randomColour = true;
  // A board saved under this key means that a game was left unfinished. StartTournament then has
  // to restore it rather than begin a new one.
  c.store->SetString(SaverBoard::TournamentBoard, "{}");
  c.colour = B;
  c.view->StartTournament();
  EXPECT_EQ(c.restoredBoards, 1);
  // Random colours are switched on, so drawing again could change the side in the middle of a
  // game.
  EXPECT_EQ(c.colour, B);
  ASSERT_EQ(c.engineLevels.size(), 1u);
  // The exact level is random, so the test asks for one engine level within the range of a local
  // tournament for beginners.
  const auto range = SkillMatrix::Range(TournamentSize::Local, TournamentSkill::Beginner);
  EXPECT_GE(c.engineLevels[0], range.low);
  EXPECT_LE(c.engineLevels[0], range.high);
}

TEST(Career, TheWorldCommandReplacesAnyLevelWithAChampionshipOfTheSameSkill) {
  Career c;
  c.Make();
  c.view->tournament->Skill = TournamentSkill::Expert;
  // A level jump runs only in debug mode.
  EXPECT_FALSE(c.console.Run("world"));
  EXPECT_EQ(c.view->tournament->Location, TournamentSize::Local);
  c.console.SetDebugGate([] { return true; });
  ASSERT_TRUE(c.console.Run("world"));
  c.console.SetDebugGate({});
  EXPECT_EQ(c.view->tournament->Location, TournamentSize::WorldChampionship);
  EXPECT_EQ(c.view->tournament->Skill, TournamentSkill::Expert);
  // A championship is a single match, so its field is one opponent.
  EXPECT_EQ(c.view->tournament->Players.size(), 1u);
  EXPECT_EQ(c.view->tournament->Players[0].Level, 15);
  // The jump is stored at once, with the level written as its number.
  EXPECT_NE(c.store->GetString("TournamentKEY").find("\"Location\":4"), std::string::npos);
  bool described = false;
  for (const auto& info : c.console.List())
    if (info.name == "international") {
      EXPECT_EQ(info.description, "open international tournament");
      described = true;
    }
  // Without this check the loop would pass silently if the command were not listed at all.
  EXPECT_TRUE(described);
}

TEST(Career, UnreadableStoredCareerIsNoCareerAndIsKeptAside) {
  Career c;
  c.store->SetString("TournamentKEY", "{not json");
  c.view.reset();
  // Reading the store and starting the new career both happen in the constructor; no Fire() is
  // needed.
  c.view = std::make_unique<TournamentCareerModel>(*c.store, Catalogue(20), c.Services());
  ASSERT_TRUE(c.view->tournament);
  EXPECT_EQ(c.view->tournament->Location, TournamentSize::Local);
  EXPECT_TRUE(c.view->tournament->Point.empty());
  // The fresh career is stored over it, after the original was copied aside.
  EXPECT_EQ(c.store->GetString("TournamentKEY.bad"), "{not json");
  EXPECT_NE(c.store->GetString("TournamentKEY"), "{not json");
}

TEST(Career, OneBadMemberOfAStoredCareerCostsThatMemberOnly) {
  Career c;
  c.Make();
  c.At(TournamentSize::National, {1, 0.5f}, {});
  c.view->tournament->CurrentRound = 2;
  c.view->Save(false);
  auto stored = nlohmann::json::parse(c.store->GetString("TournamentKEY"));
  const std::string secondName = stored["Players"][1]["Name"];
  // A word where a number belongs makes this member unreadable, while the Win beside it is valid
  // and has to survive. The flag below is spoiled in the same way and must fall back to false,
  // although At() had set it to true.
  stored["Players"][1]["Level"] = "strong";
  stored["Players"][1]["Win"] = 3;
  stored["IsMatchEnded"] = "yes";
  // Kept as text, because the copy set aside must match the damaged career exactly.
  const std::string damaged = stored.dump();
  c.store->SetString("TournamentKEY", damaged);

  c.view.reset();
  c.view = std::make_unique<TournamentCareerModel>(*c.store, Catalogue(20), c.Services());
  ASSERT_TRUE(c.view->tournament);
  const BaseTournament& t = *c.view->tournament;
  EXPECT_EQ(t.Location, TournamentSize::National);
  EXPECT_EQ(t.Skill, TournamentSkill::Easy);
  EXPECT_EQ(t.Point, (std::vector<float>{1, 0.5f}));
  EXPECT_EQ(t.CurrentRound, 2);
  EXPECT_FALSE(t.IsMatchEnded);
  // The player with the unreadable level is mended and not removed, so the field keeps its full
  // size.
  ASSERT_EQ(t.Players.size(), static_cast<std::size_t>(TournamentFieldSize(t.Location)));
  EXPECT_EQ(t.Players[1].Name, secondName);
  EXPECT_EQ(t.Players[1].Win, 3);
  EXPECT_EQ(t.Players[1].Level, 5) << "the catalogue's level for the player of that name";
  EXPECT_EQ(c.store->GetString("TournamentKEY.bad"), damaged);
  // The mended career is what the store holds now, and it reads cleanly.
  const auto mended = nlohmann::json::parse(c.store->GetString("TournamentKEY"));
  // Read from the store again, since a career mended just in memory would be found damaged at the
  // next start.
  EXPECT_EQ(mended["Players"][1]["Level"], 5);
  EXPECT_EQ(mended["CurrentRound"], 2);
}

TEST(Career, StoredPlayersGetTheirPicturesBackFromTheCatalogue) {
  Career c;
  c.Make();
  // No player in the catalogue has this name, so there is nothing to take his picture and country
  // from, and both stay empty after the restart.
  c.view->tournament->Players[1].Name = "Gone";
  c.view->Save(false);
  c.Make();
  const auto& players = c.view->tournament->Players;
  EXPECT_FALSE(players[0].Icon.empty());
  // In this catalogue whatever follows the first six characters of a name also ends the name of
  // its icon.
  EXPECT_EQ(players[0].Icon, "icon" + players[0].Name.substr(6));
  EXPECT_TRUE(players[1].Icon.empty());
  EXPECT_TRUE(players[1].Country.empty());
}
