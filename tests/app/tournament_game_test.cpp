// Tournament games on the composition root (no engine): the way in from the menu, the return
// from a finished game to the next one with the standings on top, and a game left for the menu
// and brought back after a restart.
#include <gtest/gtest.h>

#include <map>

#include "app/play_actions.h"
#include "app/tournament_actions.h"
#include "app/tournament_wiring.h"
#include "app/ui/popups/result_world_tournament_view.h"
#include "app/ui/rich_text.h"
#include "app/ui/router.h"
#include "app/ui/screens/customize_view.h"
#include "game_root_fixture.h"
#include "presentation/board_effects.h"
#include "session/saver_board.h"

namespace {

// Compares the kind of the machine's current screen. Before any screen has been fired there is
// none, and the answer is false.
bool Shown(GameRoot& root, UIViewState state) {
  const IView* v = root.ViewStateMachine().CurrentState();
  return v && v->Type() == state;
}

// The same check for popups. They have a machine of their own, so a popup can be current while a
// screen stays shown beneath it.
bool PopupShown(GameRoot& root, PopupType type) {
  const IPopup* p = root.PopupStateMachine().CurrentState();
  return p && p->Type() == type;
}

}  // namespace

TEST_F(GameRootTest, ATournamentGameEndsIntoTheNextWithTheTableOnTop) {
  ASSERT_TRUE(play::SetTournamentSkill(*root, "Easy"));
  ASSERT_TRUE(Succeeded(play::StartTournamentGame(*root)));
  TournamentCareerModel& t = root->Tournament();
  EXPECT_TRUE(t.IsStarted());
  EXPECT_TRUE(Shown(*root, UIViewState::Gameplay));
  EXPECT_EQ(t.CurrentTournament()->Skill, TournamentSkill::Easy);
  const std::string first = t.Opponent()->Name;
  // The gallery's last pick is someone else: the library must not take the game for theirs.
  root->Menu().activeOpponent.Name = "Pip Harrow";

  root->Board().Win();
  root->Loop().RunFor(4.0);
  const std::vector<LibraryGame> stored = root->Library().List();
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0].opponent, first);
  EXPECT_TRUE(stored[0].tournament);
  ASSERT_TRUE(t.CurrentTournament());
  EXPECT_EQ(t.CurrentTournament()->Point, std::vector<float>{1});
  EXPECT_EQ(t.CurrentTournament()->CurrentRound, 1);
  // The next game is set up at once against the next member, the table over it.
  EXPECT_TRUE(t.IsStarted());
  EXPECT_NE(t.Opponent()->Name, first);
  EXPECT_TRUE(Shown(*root, UIViewState::Gameplay));
  EXPECT_TRUE(PopupShown(*root, PopupType::Brackest));
  EXPECT_TRUE(t.brackest.ContinueShown());
  EXPECT_TRUE(root->Board().UiActive());
  t.BreakBrackets();
  EXPECT_FALSE(root->Board().UiActive());
  EXPECT_EQ(analytics.Events().back().type, "Tournament Game - Complete");
}

// The console's plain result cheats in a tournament game count for the standings as their
// tournament forms do.
TEST_F(GameRootTest, TheResultCheatsInATournamentGameReachTheStandings) {
  struct Row {
    const char* cheat;
    float point;
  };
  for (const Row& row :
       {Row{"win", 1.0f}, Row{"wint", 1.0f}, Row{"draw", 0.5f}, Row{"drawt", 0.5f}}) {
    SCOPED_TRACE(row.cheat);
    // A fresh install each.
    PlatformContext fresh;
    fresh.Prefs().SetInt("Tutorial", 1);
    GameRootOptions options;
    options.startEngine = false;
    GameRoot game(fresh, options);
    ASSERT_TRUE(fresh.Console().Run("DebugEnable"));
    ASSERT_TRUE(play::SetTournamentSkill(game, "Easy"));
    ASSERT_TRUE(Succeeded(play::StartTournamentGame(game)));
    ASSERT_TRUE(fresh.Console().Run(row.cheat));
    game.Loop().RunFor(4.0);
    TournamentCareerModel& t = game.Tournament();
    ASSERT_TRUE(t.CurrentTournament());
    EXPECT_EQ(t.CurrentTournament()->Point, std::vector<float>{row.point});
    EXPECT_EQ(t.CurrentTournament()->CurrentRound, 1);
    EXPECT_TRUE(PopupShown(game, PopupType::Brackest));
  }
}

TEST_F(GameRootTest, AGameLeftForTheMenuComesBackAfterARestart) {
  ASSERT_TRUE(Succeeded(play::StartTournamentGame(*root)));
  const PieceColor colour = root->Board().FirstMoveTournament();
  Play(colour == PieceColor::Black ? "e7e5" : "e2e4");
  root->Menu().LeaveTournamentBoard();
  root->Menu().ResetTournamentBoard(true);
  EXPECT_FALSE(root->Tournament().IsStarted());
  ASSERT_TRUE(platform.Prefs().HasKey(SaverBoard::TournamentBoard));
  const std::string career = platform.Prefs().GetString("TournamentKEY");

  GameRootOptions options;
  options.startEngine = false;
  root.reset();
  root = std::make_unique<GameRoot>(platform, options);
  EXPECT_EQ(TournamentToText(root->Tournament().CurrentTournament()).size(), career.size());
  ASSERT_TRUE(Succeeded(play::StartTournamentGame(*root)));
  EXPECT_EQ(root->Board().FirstMoveTournament(), colour);
  EXPECT_EQ(root->Board().AbstractBoard().moves.size(), 1u);
}

TEST_F(GameRootTest, AResignedTournamentGameCountsAndTheNextGameIsATournamentGame) {
  ASSERT_TRUE(Succeeded(play::StartTournamentGame(*root)));
  ASSERT_TRUE(play::Resign(*root));
  TournamentCareerModel& t = root->Tournament();
  ASSERT_TRUE(t.CurrentTournament());
  EXPECT_EQ(t.CurrentTournament()->Point, std::vector<float>{0});
  // Without the end animation the next game is set up at once; it is a tournament game that is
  // on, so its end is recorded for the career too.
  EXPECT_TRUE(t.IsStarted());
  EXPECT_FALSE(root->Board().IsGameOver());
  root->Board().Win();
  root->Loop().RunFor(4.0);
  EXPECT_EQ(t.CurrentTournament()->Point, (std::vector<float>{0, 1}));
}

TEST_F(GameRootTest, TheCareerClockIsKeptAtBackgroundAndQuitAndTheCareersDifficultyIsShown) {
  ASSERT_TRUE(play::SetTournamentSkill(*root, "Easy"));
  ASSERT_TRUE(Succeeded(play::StartTournamentGame(*root)));
  TournamentCareerModel& t = root->Tournament();
  auto stored = [this] { return platform.Prefs().GetString("TournamentTotalGameTime", ""); };
  const std::string atStart = stored();
  // The clock runs on the gameplay screen; nothing leaves the board, yet each lifecycle end
  // keeps what it counted.
  root->Loop().RunFor(3.5);
  ASSERT_GT(t.GameTimer.Seconds(), 0);
  EXPECT_EQ(stored(), atStart) << "not stored while the game simply runs";
  root->Loop().SendToBackground();
  EXPECT_EQ(stored(), std::to_string(t.GameTimer.Seconds()));
  root->Loop().BringToForeground();
  root->Loop().RunFor(2.5);
  const auto beforeQuit = t.GameTimer.Seconds();
  root->Loop().RequestQuit();
  EXPECT_EQ(stored(), std::to_string(beforeQuit));

  // After a restart the location choice reads the stored career's difficulty, not the default.
  GameRootOptions options;
  options.startEngine = false;
  root.reset();
  root = std::make_unique<GameRoot>(platform, options);
  root->ViewStateMachine().Fire(UIViewState::ChooseLocationTournament);
  EXPECT_EQ(root->Tournament().CareerLevel(), TournamentSkill::Easy);
  EXPECT_NE(root->TournamentScreens().chooseLocation->DifficultyLabel().find("EASY"),
            std::string::npos)
      << root->TournamentScreens().chooseLocation->DifficultyLabel();
}

TEST_F(GameRootTest, TheShownRoomIsTheRoomOnTheScreenAndASingleGameGetsThePlayersRoomBack) {
  RecordingScene scene;
  platform::Disposable attached = root->AttachScene(scene);
  std::optional<int>& onScreen = scene.room;
  root->onTournamentRoom = [&](TournamentSize size) {
    onScreen = static_cast<int>(*presentation::ParseTypeEnvironment(TournamentRoomName(size)));
  };
  // The player's room is the library.
  const int library = static_cast<int>(presentation::TypeEnvironment::Library);
  onScreen = library;
  auto* customize = root->Router().ScreenAs<ui::CustomizeView>(UIViewState::Customize);
  ASSERT_NE(customize, nullptr);
  customize->Room().Choose(library);
  play::NewGameChoice single;
  play::StartGame(*root, single);
  const std::string libraryMusic = root->Sound().PlayingMusicClip();

  // A local tournament game stands in the cafe and plays the cafe's music.
  ASSERT_TRUE(Succeeded(play::StartTournamentGame(*root)));
  EXPECT_EQ(onScreen, static_cast<int>(presentation::TypeEnvironment::Caffe));
  EXPECT_EQ(root->Sound().PlayingMusicClip(), "_coffeeShop");
  EXPECT_NE(libraryMusic, "_coffeeShop");

  // A single game after it is in the player's room again, with that room's music.
  root->Menu().LeaveTournamentBoard();
  play::StartGame(*root, single);
  EXPECT_EQ(onScreen, library);
  EXPECT_EQ(root->Sound().PlayingMusicClip(), libraryMusic);
  attached.Dispose();
  root->onTournamentRoom = nullptr;
}

TEST_F(GameRootTest, TheKnockOutTreesButtonAfterAGameLetsTheGameGoOnAndOtherwiseOnlyCloses) {
  ASSERT_TRUE(Succeeded(play::StartTournamentGame(*root)));
  TournamentCareerModel& t = root->Tournament();
  for (const bool afterGame : {true, false}) {
    t.OpenKnockOutBrackets(afterGame);
    ASSERT_TRUE(PopupShown(*root, PopupType::VisualBrackest));
    const int banners = root->Ui().nextRoundBanners;
    ASSERT_TRUE(root->Router().Press("VisualBrackest/_back"));
    root->Loop().RunFrames(2);
    EXPECT_FALSE(PopupShown(*root, PopupType::VisualBrackest)) << afterGame;
    EXPECT_EQ(root->Ui().nextRoundBanners, banners + (afterGame ? 1 : 0)) << afterGame;
  }
}

TEST(TournamentTexts, AnUpperCasedColourTagStillColoursItsText) {
  // The result screens upper-case their whole difficulty text, tag included.
  const auto runs = ui::ParseRichText("DIFFICULTY: <COLOR=#D7BB75>EASY</COLOR>");
  // Tag names match in any case. The closing tag must match too, or its characters would show up
  // in the text.
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[0].text, "DIFFICULTY: ");
  EXPECT_FALSE(runs[0].color);
  EXPECT_EQ(runs[1].text, "EASY");
  EXPECT_EQ(runs[1].color, 0xD7BB75FFu);
}

TEST_F(GameRootTest, TheResultScreensMusicComesAFifthOfASecondAfterTheScreen) {
  // The starting track is checked first, so that the later "not yet" has a meaning.
  ASSERT_EQ(root->Sound().PlayingMusicClip(), "_office");
  root->Tournament().OpenWin();
  ASSERT_TRUE(Shown(*root, UIViewState::ResultTournament));
  // 0.15 s falls short of the 0.2 s delay; the further 0.1 s brings the total to 0.25 s, just past
  // it.
  root->Loop().RunFor(0.15);
  EXPECT_EQ(root->Sound().PlayingMusicClip(), "_office") << "not yet";
  root->Loop().RunFor(0.1);
  EXPECT_EQ(root->Sound().PlayingMusicClip(), "_coffeeShop") << "the cafe's music";
}

TEST_F(GameRootTest, TheChampionsPopupPlaysItsWinBannerAndClosingItStopsTheChampionsSound) {
  using presentation::SoundType;
  // Winning the whole tournament shows the result screen and starts the champion's sound before
  // the popup is opened.
  root->Tournament().TotalWin();
  ASSERT_TRUE(Shown(*root, UIViewState::ResultTournament));
  ASSERT_TRUE(root->Sound().Source(SoundType::WorldChampion).IsPlaying());
  root->PopupStateMachine().Fire(PopupType::ResultWorldTournament);
  auto* popup =
      root->Router().PopupAs<ui::ResultWorldTournamentView>(PopupType::ResultWorldTournament);
  ASSERT_NE(popup, nullptr);
  // Firing the popup is enough to start the banner; no press is needed.
  EXPECT_TRUE(popup->Win().IsPlayed());
  root->Loop().RunFor(1.0);
  EXPECT_NEAR(popup->Win().Owner().LocalPosition().x, 800, 1) << "in the middle of the window";
  // Brings the total to 3.5 s, by which time the banner has ended and hidden its object.
  root->Loop().RunFor(2.5);
  EXPECT_FALSE(popup->Win().IsPlayed());
  EXPECT_FALSE(popup->Win().Owner().ActiveSelf());
  // The sound is not tied to the banner: it plays on after the banner has gone and stops when the
  // popup is closed.
  EXPECT_TRUE(root->Sound().Source(SoundType::WorldChampion).IsPlaying());
  root->PopupStateMachine().Fire(PopupType::None);
  EXPECT_FALSE(root->Sound().Source(SoundType::WorldChampion).IsPlaying());
}

TEST_F(GameRootTest, TheChampionsBackgroundTakesTheShapeOfTheWindow) {
  ::ResultWorldTournamentModel& model = *root->Router().Services().tournament->world;
  ui::Theme& theme = root->Router().GetTheme();
  theme.SetWindowSize(2400, 1080);
  root->PopupStateMachine().Fire(PopupType::ResultWorldTournament);
  EXPECT_EQ(model.Background().w, model._backForPhones.w);
  EXPECT_EQ(model.Background().y, model._backForPhones.y - 700);
  // A window turned to a tablet's shape: B fits the background again.
  theme.SetWindowSize(2048, 1536);
  ASSERT_TRUE(root->Router().Key("B"));
  EXPECT_EQ(model.Background().w, model._backForTablet.w);
  EXPECT_EQ(model.Background().y, model._backForTablet.y - 850);
}

TEST_F(GameRootTest, TheKnockOutTreesPlacesShowTheCataloguesPortraitsAndTheProfiles) {
  platform.Prefs().SetString("Name", "Hero");
  TournamentCareerModel& t = root->Tournament();
  t.OpenInternational();
  t.OpenBrackets(false);
  const auto& all = t.visualBrackest.All();
  EXPECT_EQ(all[0]->Icon(), "playerPhoto") << "the player's place shows the profile's portrait";
  const OpponentData& first = t.CurrentTournament()->Players.front();
  EXPECT_EQ(all[1]->Icon(), first.Icon);
  EXPECT_EQ(first.Icon.rfind("portraits/", 0), 0u) << first.Icon;
  // The places name whom they show.
  std::map<std::string, std::string> labels;
  for (const ui::Widget& w : root->Router().VisibleWidgets()) labels[w.id] = w.label;
  EXPECT_EQ(labels["VisualBrackest/Place15"], "Hero");
  EXPECT_EQ(labels["VisualBrackest/Place16"], first.Name);
  // A career stored before its characters had portraits shows the catalogue's.
  const std::string icon = first.Icon;
  t.tournament->Players.front().Icon.clear();
  t.OpenBrackets(false);
  EXPECT_EQ(all[1]->Icon(), icon);
  for (const ui::Widget& w : root->Router().VisibleWidgets())
    if (w.id == "VisualBrackest/Place16") {
      EXPECT_EQ(w.label, t.tournament->Players.front().Name);
    }
}
