// What the Swiss table, the knock-out tree, the location strip, the result screen and the career
// clock show.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include "tournament_fixture.h"

using namespace Tournament::Brackest;
using namespace Scripts::Locations;

// Drives the table model on its own, with no career behind it. Six rounds are asked for but nobody
// has played more than two, so the unplayed rounds must be filled with dashes. The expected order
// follows the totals: Hero 1 + 0.5 = 1.5, Anna 0 + 1 = 1, Bo nothing.
TEST(SwissTable, RegionalAfterTwoRoundsShowsSixColumnsAndDashes) {
  BrackestModel view;
  view.playerName = [] { return std::string("Hero"); };
  view.Init({{"Hero", {1, 0.5f}, {}}, {"Anna", {0, 1}, {}}, {"Bo", {}, {}}}, 6);
  EXPECT_EQ(view.Headers(), (std::vector<std::string>{"I", "II", "III", "IV", "V", "VI"}));
  ASSERT_EQ(view.Rows().size(), 3u);
  EXPECT_EQ(view.Rows()[0].NameLabel, "HERO");
  EXPECT_TRUE(view.Rows()[0].Gold);
  EXPECT_EQ(view.Rows()[0].MarkCells, (std::vector<std::string>{"1", "0.5", "-", "-", "-", "-"}));
  EXPECT_EQ(view.Rows()[0].TotalLabel, "1.5");
  EXPECT_FALSE(view.Rows()[1].Gold);
  // A member with no games shows a dash as total, which keeps "not played yet" apart from a real
  // score of 0.
  EXPECT_EQ(view.Rows()[2].TotalLabel, "-");
  EXPECT_FALSE(view.Rows()[0].FlagShown);
}

// The totals are Hero 1, A 1, B 0, C 1. The three tied on 1 come out in reverse input order, C, A,
// Hero, and B follows with 0. A player passed in first therefore ends up last among equals.
TEST(SwissTable, EqualTotalsPutTheLaterInputHigherSoThePlayerStandsBelow) {
  BrackestModel view;
  view.Init({{"Hero", {1}, {}}, {"A", {1}, {}}, {"B", {0}, {}}, {"C", {1}, {}}}, 3);
  std::vector<std::string> order;
  for (const auto& r : view.Rows()) order.push_back(r.NameLabel);
  EXPECT_EQ(order, (std::vector<std::string>{"C", "A", "HERO", "B"}));
}

// Seven games are given for five rounds, so the column count has to grow to the longer of the two
// or results would be cut off. Hero's marks add up to 4 and Bot's to 3.
TEST(SwissTable, ShowsEveryGameOfAMatchLongerThanTheRounds) {
  BrackestModel view;
  view.Init({{"Hero", {1, 0, 1, 0, 0.5f, 0.5f, 1}, {}}, {"Bot", {0, 1, 0, 1, 0.5f, 0.5f, 0}, {}}},
            5);
  EXPECT_EQ(view.Headers().size(), 7u);
  EXPECT_EQ(view.Headers().back(), "VII");
  EXPECT_EQ(view.Rows()[0].MarkCells.size(), 7u);
  EXPECT_EQ(view.Rows()[0].TotalLabel, "4");
  EXPECT_EQ(view.Rows()[1].TotalLabel, "3");
  // The cast makes a value outside the enum, which must throw. The valid call after it shows that
  // the two buttons exclude each other.
  EXPECT_THROW(view.SetButtonBack(static_cast<BrackestModel::BackButton>(5)), std::out_of_range);
  view.SetButtonBack(BrackestModel::BackButton::Continue);
  EXPECT_TRUE(view.ContinueShown());
  EXPECT_FALSE(view.BackShown());
}

TEST(SwissTable, ChampionshipRowsCarryFlagsSwissRowsNone) {
  CareerFixture f;
  f.Make();
  // Set before the championship table is opened, because both of its rows, the player's included,
  // are expected to carry a flag.
  f.view->services.playerFlag = "myflag";
  f.view->OpenBrackets(false);
  for (const auto& r : f.view->brackest.Rows()) EXPECT_FALSE(r.FlagShown);
  EXPECT_TRUE(f.view->brackest.BackShown());
  f.view->OpenWorld();
  f.view->OpenBrackets(true);
  ASSERT_EQ(f.view->brackest.Rows().size(), 2u);
  for (const auto& r : f.view->brackest.Rows()) EXPECT_TRUE(r.FlagShown);
  EXPECT_TRUE(f.view->brackest.ContinueShown());
}

// The second argument of Init counts rounds from zero, so 2 is the third round. Place 0 has 1
// point yet is drawn two levels up, in step with the round, while the others climb by their
// points: place 5 two levels, place 9 one.
TEST(KnockOutTree, ThirdRoundDrawsThePlayerAndTheWinnersUpTheirPaths) {
  Visual::VisualBrackestModel tree;
  std::vector<Visual::BrackestEntry> list(16);
  list[0] = {1, "me", "myflag"};
  for (int i = 1; i < 16; ++i) list[static_cast<std::size_t>(i)] = {0, fmt::format("p{}", i), "f"};
  list[5].Points = 2;
  list[9].Points = 1;
  tree.Init(list, 2);
  const auto& all = tree.All();
  EXPECT_EQ(all[0]->Root()->Icon(), "me");
  EXPECT_EQ(all[0]->Root()->Root()->Icon(), "me");
  EXPECT_EQ(all[0]->Root()->Selected(), Visual::TypeSelect::Player);
  // The third level up belongs to the match still to be played, so the player must not be marked
  // there yet.
  EXPECT_NE(all[0]->Root()->Root()->Root()->Selected(), Visual::TypeSelect::Player);
  EXPECT_EQ(all[5]->Root()->Root()->Icon(), "p5");
  EXPECT_EQ(all[5]->Root()->Root()->Selected(), Visual::TypeSelect::Bot);
  EXPECT_EQ(all[9]->Root()->Icon(), "p9");
  EXPECT_EQ(all[7]->Selected(), Visual::TypeSelect::None);
  EXPECT_EQ(Visual::SelectColor(Visual::TypeSelect::Player),
            (Visual::Rgba{0.83f, 0.71f, 0.44f, 1}));
  // An unknown selection gives a fully transparent colour and does not throw.
  EXPECT_EQ(Visual::SelectColor(static_cast<Visual::TypeSelect>(9)), (Visual::Rgba{0, 0, 0, 0}));
  tree.Unselect();
  EXPECT_EQ(all[5]->Root()->Root()->Selected(), Visual::TypeSelect::None);
  EXPECT_FALSE(all[5]->FlagShown());
}

TEST(KnockOutTree, NeighbouringPlacesAreTheMatchesThatWerePlayed) {
  // Each place above the first round holds one of the two below it: the tree shows real
  // pairings when the career's field order is used.
  CareerFixture f;
  f.Make();
  f.view->OpenInternational();
  for (int match = 0; match < 3; ++match) {
    f.view->StartTournament();
    const int opponent = f.view->OpponentIndex();
    const auto& all = f.view->visualBrackest.All();
    // The player's opponent of round r comes from the neighbouring block of 2^r places.
    const int block = 1 << match;
    // The opponent index leaves out the player, who holds place 0, so adding 1 turns it into a
    // place in the tree. Match 0 allows place 1, match 1 places 2 to 3, match 2 places 4 to 7.
    EXPECT_GE(opponent + 1, block) << match;
    EXPECT_LT(opponent + 1, 2 * block) << match;
    (void)all;
    // A knock-out match takes two won games here, and both are reported before the board is left.
    f.view->UpdateTournament(1);
    f.view->UpdateTournament(1);
    f.view->LeaveBoard();
    f.view->Fire([] {});
  }
  const auto& tree = f.view->visualBrackest;
  // Three won matches bring the tree to round 3 without the brackets being opened.
  EXPECT_EQ(tree.Round(), 3);
}

TEST(Locations, NewCareerRegionalProgressAndReset) {
  CareerFixture f;
  f.Make();
  const auto& cards = f.view->scroll.LocationViews();
  EXPECT_EQ(cards[0].State(), StateLocationView::Active);
  EXPECT_EQ(cards[0].ProgressText(), "0/3");
  EXPECT_EQ(cards[0].Scale(), 1.1f);
  f.view->tournament = MakeTournament(TournamentSize::Regional, TournamentSkill::Easy);
  // The level and round are set by hand, so the cards stay as they were until CheckResults brings
  // them in line.
  f.view->tournament->CurrentRound = 2;
  f.view->CheckResults();
  EXPECT_EQ(cards[0].State(), StateLocationView::Complete);
  EXPECT_EQ(cards[0].Scale(), 1.0f);
  EXPECT_EQ(cards[1].ProgressText(), "2/6");
  EXPECT_TRUE(cards[1].BorderSelected());
  // The strip moves left by 457 for each card, so card 1 in the middle means -457.
  EXPECT_EQ(f.view->scroll.ContentX(), -457.0f);
  f.view->LoseTournament();
  for (const auto& c : cards) {
    EXPECT_EQ(c.State(), StateLocationView::Locked);
    EXPECT_FALSE(c.BorderSelected());
  }
  // When the first number exceeds the total, the total is raised to it: 6 of 5 becomes 6 of 6.
  EXPECT_EQ(LocationData(6, 5).TotalMatch, 6);
}

// The strip has five cards, so 4 is the last valid index. A null card is reported with a different
// exception from a bad index.
TEST(Locations, SelectLocationRejectsAnIndexOutsideTheCards) {
  LocationScroller strip;
  EXPECT_THROW(strip.SelectLocation(5, LocationData(0, 3)), std::out_of_range);
  EXPECT_THROW(strip.SelectLocation(-1, LocationData(0, 3)), std::out_of_range);
  EXPECT_NO_THROW(strip.SelectLocation(4, LocationData(0, 5)));
  EXPECT_THROW(strip.SelectLocation(nullptr), std::invalid_argument);
  LocationLight light;
  light.SelectIcon(2);
  EXPECT_TRUE(light.Icons()[2].Selected());
  EXPECT_FALSE(light.Icons()[3].Selected());
  EXPECT_EQ(light.Light(), 2);
}

// One model shows three results in turn, so each Manage call must replace what the previous one
// left, such as the light that is on after a win and off after a loss.
TEST(ResultScreen, WinLoseAndTitleTexts) {
  using namespace Tournament::Logic;
  struct Host : IResultTournamentHost {
    int tournamentShown = 0, champion = 0;
    void ShowTournament() override { ++tournamentShown; }
    void PlayWorldChampion() override { ++champion; }
  } host;
  ResultTournamentModel view(&host);
  view.Manage(Win("LOCAL TOURNAMENT", "Easy"));
  EXPECT_EQ(view.level, "DIFFICULTY: <COLOR=#D7BB75>EASY</COLOR>");
  EXPECT_EQ(view.top, "Great job - you qualified for the next tournament!");
  EXPECT_TRUE(view.winButtons);
  EXPECT_TRUE(view.light);
  ASSERT_TRUE(view.HasNextTournament());
  view.PressNextTournament();
  EXPECT_EQ(host.tournamentShown, 1);
  view.Manage(Lose("NATIONAL TOURNAMENT", "Easy"));
  EXPECT_EQ(view.title, "NATIONAL TOURNAMENT");
  EXPECT_EQ(view.middle, "You tried hard but did not qualify for the next tournament.");
  EXPECT_FALSE(view.light);
  view.Manage(WinAll("Master"));
  EXPECT_EQ(view.title, "WORLD CHESS CHAMPIONSHIP");
  EXPECT_EQ(view.bottom, "Congratulations on becoming the best chess player in the world.");
  EXPECT_TRUE(view.crown);
  // The champion callback comes from Manage itself, without a button press, and only for the
  // overall win.
  EXPECT_EQ(host.champion, 1);
}

struct ClockCase {
  const char* name;
  const char* stored;
  long seconds;
};

class ClockRead : public ::testing::TestWithParam<ClockCase> {};

TEST_P(ClockRead, ReadsTotalSecondsAndTheOlderForms) {
  auto store = PrefsStore::InMemory();
  store->SetString(TournamentTotalGameTimer::Key, GetParam().stored);
  TournamentTotalGameTimer timer(*store);
  EXPECT_EQ(timer.Load(), GetParam().seconds);
  // Zero seconds from a text other than "0" means the text could not be read. It must then be kept
  // under the second key, so the stored value is not lost.
  if (GetParam().seconds == 0 && std::string(GetParam().stored) != "0") {
    EXPECT_EQ(store->GetString(TournamentTotalGameTimer::UnreadableKey), GetParam().stored);
  }
}

// The readable forms all give 1 * 3600 + 2 * 60 + 3 = 3723, and the date part adds nothing. Hour
// 25 is refused in the dated form.
INSTANTIATE_TEST_SUITE_P(Cases, ClockRead,
                         ::testing::Values(ClockCase{"Seconds", "3723", 3723},
                                           ClockCase{"Zero", "0", 0},
                                           ClockCase{"OldDateForm", "2020.10.01.01.02.03", 3723},
                                           ClockCase{"OldTimeOfDay", "01:02:03", 3723},
                                           ClockCase{"Garbage", "soon", 0},
                                           ClockCase{"BadHour", "2020.10.01.25.00.00", 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CareerClock, RunsPastADayAndShowsHours) {
  auto store = PrefsStore::InMemory();
  TournamentTotalGameTimer timer(*store);
  EXPECT_EQ(timer.Load(), 0);
  EXPECT_EQ(timer.GetTime(), "00:00:00");
  // This is 3722 seconds, so one tick gives 3723, or 01:02:03. The tick made while paused must
  // leave that unchanged.
  timer.SetSeconds(3600 + 2 * 60 + 2);
  timer.Tick();
  EXPECT_EQ(timer.GetTime(), "01:02:03");
  timer.Pause();
  timer.Tick();
  EXPECT_EQ(timer.Seconds(), 3723);
  timer.Play();
  // Hours do not wrap at 24: 90005 seconds reads 25:00:05, also after a second timer loads it from
  // the same store.
  timer.SetSeconds(25 * 3600 + 5);
  timer.Save();
  TournamentTotalGameTimer again(*store);
  again.Load();
  EXPECT_EQ(again.GetTime(), "25:00:05");
  // Clear writes the zero to the store itself, with no Save after it.
  again.Clear();
  EXPECT_EQ(store->GetString(TournamentTotalGameTimer::Key), "0");
}
