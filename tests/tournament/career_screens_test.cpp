// The career's other screens as state: the location choice's way back and difficulty, the name
// labels, and the champion's background for phones and tablets.
#include <gtest/gtest.h>

#include "tournament/tournament_screens.h"
#include "tournament_fixture.h"

namespace {

struct RecordingUi : ITournamentUi {
  std::vector<TournamentScreen> shown;
  void ShowScreen(TournamentScreen s) override { shown.push_back(s); }
  // The screen shown last counts as the visible one; before the first ShowScreen none is.
  bool IsScreenShown(TournamentScreen s) const override {
    return !shown.empty() && shown.back() == s;
  }
  void ShowPopup(TournamentPopup) override {}
  void Ask(const std::string&, const std::string&, const std::string&, std::function<void()>,
           const std::string&, std::function<void()>) override {}
};

struct Menu : ITournamentMenu {
  int mainPanel = 0;
  void ResetTournamentBoard(bool) override {}
  void SetRandomColorPlayer(bool) override {}
  void PlayTournament() override {}
  void OpenMainPanel() override { ++mainPanel; }
  void SetStateBackground(bool) override {}
};

}  // namespace

TEST(ChooseLocation, BackGoesToTheMenuWithACareerAndToANewCareerWithout) {
  CareerFixture f;
  f.Make();
  RecordingUi ui;
  Menu menu;
  f.view->services.ui = &ui;
  f.view->services.menu = &menu;
  ChooseLocationTournamentModel choose(*f.view);
  choose.Fire();
  EXPECT_EQ(choose.NameLabel(), "NAME: <color=#D7BB75>Hero</color>");
  choose.OnBack();
  EXPECT_EQ(menu.mainPanel, 1);
  // Without a career the same button leads to the new tournament screen, and the main panel count
  // stays at 1.
  f.view->LoseTournament();
  choose.OnBack();
  EXPECT_EQ(menu.mainPanel, 1);
  ASSERT_FALSE(ui.shown.empty());
  EXPECT_EQ(ui.shown.back(), TournamentScreen::NewTournament);
  choose.ChooseSkill(TournamentSkill::Expert);
  EXPECT_EQ(choose.DifficultyLabel(), "DIFFICULTY: <COLOR=#D7BB75>EXPERT</COLOR>");
  EXPECT_EQ(f.view->Level(), TournamentSkill::Expert);
  choose.PressContinue();
  EXPECT_EQ(ui.shown.back(), TournamentScreen::Tournament);
  NewTournamentModel fresh(*f.view);
  fresh.Fire();
  EXPECT_EQ(fresh.NameLabel(), "NAME: <color=#D7BB75>Hero</color>");
  fresh.PressContinue();
  EXPECT_EQ(ui.shown.back(), TournamentScreen::ChooseLocationTournament);
}

TEST(ChooseLocation, ADifficultyChosenBeforeTheFirstGameCountsForTheCareer) {
  CareerFixture f;
  f.Make();
  ASSERT_EQ(f.view->tournament->Skill, TournamentSkill::Beginner);
  f.view->SetLevel(TournamentSkill::Master);
  EXPECT_EQ(f.view->tournament->Skill, TournamentSkill::Master);
  // The new difficulty must reach the field that was already drawn: its members' levels have to
  // lie in the Master range, not in the one for Beginner.
  const auto range = SkillMatrix::Range(TournamentSize::Local, TournamentSkill::Master);
  for (const OpponentData& p : f.view->tournament->Players) {
    EXPECT_GE(p.Level, range.low);
    EXPECT_LE(p.Level, range.high);
  }
  // Once a game is played the career keeps its difficulty; the choice is for the next one.
  f.Play(1);
  f.view->SetLevel(TournamentSkill::Easy);
  EXPECT_EQ(f.view->tournament->Skill, TournamentSkill::Master);
  EXPECT_EQ(f.view->Level(), TournamentSkill::Easy);
}

struct ScreenCase {
  float width, height;
  bool tablet;
};

class ChampionBackground : public ::testing::TestWithParam<ScreenCase> {};

TEST_P(ChampionBackground, PhonesAndTabletsTakeTheirRectangle) {
  CareerFixture f;
  f.Make();
  ResultWorldTournamentModel popup(*f.view);
  const auto r = popup.FitBackground(GetParam().width, GetParam().height);
  const auto& expected = GetParam().tablet ? popup._backForTablet : popup._backForPhones;
  EXPECT_EQ(r.w, expected.w);
  // The chosen rectangle keeps its width and is shifted in y, by 850 for tablets and 700 for
  // phones.
  EXPECT_EQ(r.y, expected.y - (GetParam().tablet ? 850.0f : 700.0f));
}

// Width over height is about 2.22 for the phone and 1.33 and 1.4 for the tablets; shapes between
// 1.4 and 2.22 are not covered.
INSTANTIATE_TEST_SUITE_P(Screens, ChampionBackground,
                         ::testing::Values(ScreenCase{2400, 1080, false},
                                           ScreenCase{2048, 1536, true},
                                           ScreenCase{1400, 1000, true}));

TEST(ChampionPopup, ShowsTheFinishedCareersTime) {
  CareerFixture f;
  f.Make();
  f.view->OpenWorld();
  // 3723 seconds are one hour, two minutes and three seconds, shown below as 01:02:03.
  f.view->GameTimer.SetSeconds(3723);
  f.view->StartTournament();
  // Set again after the start, so the expected time holds whatever StartTournament does to the
  // timer.
  f.view->GameTimer.SetSeconds(3723);
  // Three wins settle a world match at 3 - 0, so CheckResults ends the career with the title.
  for (int i = 0; i < 3; ++i) f.view->UpdateTournament(1);
  f.view->CheckResults();
  struct Host : Tournament::Logic::IResultTournamentHost {
    int stopped = 0;
    void StopWorldChampion() override { ++stopped; }
  } host;
  ResultWorldTournamentModel popup(*f.view, &host);
  int banners = 0;
  // Subscribed before Fire(), which is the call that announces the win; a later listener would
  // miss it.
  platform::Disposable banner = popup.OnWinShown([&] { ++banners; });
  popup.Fire();
  EXPECT_EQ(popup.time, "TOTAL TIME: <COLOR=#D7BB75>01:02:03</COLOR>");
  EXPECT_EQ(popup.level, "DIFFICULTY: <COLOR=#D7BB75>BEGINNER</COLOR>");
  // The career is already gone while the popup shows its time and difficulty, so these must come
  // from what was kept of the finished career and not from `tournament`.
  EXPECT_FALSE(f.view->tournament);
  EXPECT_EQ(banners, 1);
  // The champion's sound stops once, when the shown popup closes.
  popup.Close();
  // Closing a second time must not reach the host again.
  popup.Close();
  EXPECT_EQ(host.stopped, 1);
}
