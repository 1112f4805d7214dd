// The screens headless: a whole game through presses alone, the question popup, the keys, the
// settings surviving a restart, and the persisted controls' edge cases.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "app/game_root.h"
#include "app/script_runner.h"
#include "app/ui/persisted_controls.h"
#include "app/ui/popups/loader_view.h"
#include "app/ui/popups/statistic_view.h"
#include "app/ui/rich_text.h"
#include "app/ui/screens/gameplay_view.h"
#include "game_root_fixture.h"
#include "app/ui/screens/pause_view.h"
#include "app/ui/theme.h"
#include "app/ui/warning.h"
#include "opponents/statistic_data.h"
#include "platform/player_notices.h"
#include "platform/prefs.h"
#include "rules/cg_notation.h"

namespace {

using namespace std::chrono_literals;

// Drives the game's screens without a window: widgets are pressed by id, the loop is run for a set
// time, and the router, board and menu are then asked what they show. The fixture keeps the
// platform context apart from the game root, so a test can rebuild the root over the same stored
// preferences and see what a restart would. The later tests go beneath the screens and exercise
// the stored selectors, toggles and switches directly on a preference store, then the rich text
// parser, the loader bar and the theme's scaling.
class ScreensTest : public ::testing::Test {
 protected:
  void SetUp() override { Build(); }
  // Simulates a restart: the old root is destroyed before the new one is made, so two roots never
  // work on one context, and the stored preferences carry over because the context stays.
  void Build() {
    root.reset();
    GameRootOptions options;
    options.startEngine = false;
    options.analytics = &analytics;
    root = std::make_unique<GameRoot>(*context, options);
    root->Loop().RunFrames(3);
  }
  // What the screens reported, in place of the real receiver.
  RecordingAnalytics analytics;
  // Runs the loop for 0.2 seconds after the press so that what it set off can take effect before
  // the next check. A failed assertion here leaves only this helper; the calling test goes on.
  void Press(const std::string& id) {
    auto pressed = root->Router().Press(id);
    ASSERT_TRUE(pressed) << pressed.error();
    root->Loop().RunFor(0.2);
  }
  UIViewState Screen() { return root->Router().CurrentScreen(); }
  bool Visible(const std::string& id) {
    for (const ui::Widget& w : root->Router().VisibleWidgets())
      if (w.id == id) return true;
    return false;
  }
  PlatformContext& Platform() { return *context; }
  // Declared before root, so it is destroyed after it: root is built on a reference to this
  // context.
  std::unique_ptr<PlatformContext> context = std::make_unique<PlatformContext>();
  std::unique_ptr<GameRoot> root;
};

TEST_F(ScreensTest, AWholeTwoPlayerGameRunsOnPressesFromTheMenuBackToTheMenu) {
  EXPECT_EQ(Screen(), UIViewState::Menu);
  EXPECT_FALSE(Visible("Menu/ContinueButton")) << "nothing stored yet";
  Press("Menu/OpenNewGamePanel");
  EXPECT_EQ(Screen(), UIViewState::NewGame);
  Press("NewGame/_continue");
  EXPECT_EQ(Screen(), UIViewState::PreGameCustomize);
  Press("PreGameCustomize/PlayWhite");
  Press("PreGameCustomize/Play");
  EXPECT_EQ(Screen(), UIViewState::Gameplay);
  EXPECT_TRUE(Visible("Gameplay/CloseTutorial")) << "the first game shows the tutorial";
  // Press returns a failure rather than being ignored silently, which is how the test sees that
  // the tutorial blocks the button.
  EXPECT_FALSE(root->Router().Press("Gameplay/Pause")) << "buttons wait for the tutorial";
  Press("Gameplay/CloseTutorial");
  EXPECT_EQ(Platform().Prefs().GetInt("Tutorial", 0), 1);
  Press("Gameplay/Pause");
  EXPECT_EQ(Screen(), UIViewState::Pause);
  Press("Pause/_resignButton");
  EXPECT_TRUE(root->Router().QuestionShown());
  EXPECT_EQ(root->Router().Question().BodyLabel(), "Are you sure you want to resign?");
  Press("Warning/FirstAnswer");
  // The game over screen is checked only after four seconds of loop time, not straight after the
  // answer.
  root->Loop().RunFor(4.0);
  EXPECT_EQ(Screen(), UIViewState::GameOver);
  EXPECT_EQ(root->GameOver().displayText, "You lost!");
  Press("GameOver/MainMenuButton");
  EXPECT_EQ(Screen(), UIViewState::Menu);
}

// The recording scene stands in for the real one and notes each stop of the camera and each lock
// setting it receives. Leaving must give exactly one stop and no lock setting, neither sent to the
// scene nor written to the preferences.
TEST_F(ScreensTest, LeavingTheCustomisationStopsTheCameraTurnWithoutLockingTheCamera) {
  RecordingScene scene;
  platform::Disposable attached = root->AttachScene(scene);
  Press("Menu/OpenCustomizationPanel");
  ASSERT_EQ(Screen(), UIViewState::Customize);
  Press("Customize/Back");
  EXPECT_EQ(Screen(), UIViewState::Menu);
  EXPECT_EQ(scene.stops, 1);
  EXPECT_TRUE(scene.lockSettings.empty()) << "the player's lock setting is the player's";
  // root is a member and outlives this local scene, so the scene is detached before it is cleared
  // and goes out of scope.
  attached.Dispose();
  EXPECT_FALSE(Platform().Prefs().HasKey("EnableRotation"));
  scene = {};
}

TEST_F(ScreensTest, ANewGameWhileOneIsStoredAsksAndContinueResumesIt) {
  // Marks the tutorial as seen; otherwise it would cover the first game and the Pause button would
  // refuse the press below.
  Platform().Prefs().SetInt("Tutorial", 1);
  Press("Menu/OpenNewGamePanel");
  Press("NewGame/_continue");
  Press("PreGameCustomize/Play");
  // The move goes straight to the board, as there is no window to drag a piece in. It must be
  // parsed against the current position first.
  auto move = cgNotation::ParseCoordinateMove(root->Board().AbstractBoard(), "e2e4");
  ASSERT_TRUE(move);
  root->Board().MakeMove(*move, false, false, false, false);
  Press("Gameplay/Pause");
  Press("Pause/OpenMenu");
  EXPECT_EQ(Screen(), UIViewState::Menu);
  ASSERT_TRUE(Visible("Menu/ContinueButton"));
  Press("Menu/OpenNewGamePanel");
  ASSERT_TRUE(root->Router().QuestionShown());
  EXPECT_EQ(root->Router().Question().TitleLabel(), "Warning");
  Press("Warning/SecondAnswer");  // "Continue last game"
  EXPECT_EQ(Screen(), UIViewState::Gameplay);
  // The one move made before leaving is still there, so the stored game was resumed and not a new
  // one started.
  EXPECT_EQ(root->Board().MovesMade(), 1);
}

// Escape has three outcomes depending on what is shown: it closes a popup, pauses a running game,
// or resumes a paused one. Return takes the resign question's confirming answer, which shows in
// the board having an outcome afterwards.
TEST_F(ScreensTest, EscapePausesAndResumesAndClosesPopupsReturnAnswersTheQuestion) {
  Platform().Prefs().SetInt("Tutorial", 1);
  Press("Menu/_settings");
  EXPECT_EQ(root->Router().CurrentPopup(), PopupType::Settings);
  EXPECT_TRUE(root->Router().Key("Escape"));
  EXPECT_EQ(root->Router().CurrentPopup(), PopupType::None);
  Press("Menu/OpenNewGamePanel");
  Press("NewGame/_continue");
  Press("PreGameCustomize/Play");
  EXPECT_TRUE(root->Router().Key("Escape"));
  EXPECT_EQ(Screen(), UIViewState::Pause);
  EXPECT_TRUE(root->Menu().flags.IsPaused);
  EXPECT_TRUE(root->Router().Key("Escape"));
  EXPECT_EQ(Screen(), UIViewState::Gameplay);
  Press("Gameplay/Pause");
  Press("Pause/_resignButton");
  EXPECT_TRUE(root->Router().Key("Return"));
  root->Loop().RunFor(4.0);
  EXPECT_TRUE(root->Board().Outcome());
}

// The same Back button is pressed twice, and only the place the settings were opened from differs.
TEST_F(ScreensTest, SettingsBackReturnsToPauseDuringAPauseElseToTheMenu) {
  Platform().Prefs().SetInt("Tutorial", 1);
  Press("Menu/_settings");
  Press("Settings/Back");
  EXPECT_EQ(Screen(), UIViewState::Menu);
  Press("Menu/OpenNewGamePanel");
  Press("NewGame/_continue");
  Press("PreGameCustomize/Play");
  Press("Gameplay/Pause");
  Press("Pause/OpenSettingPanel");
  Press("Settings/Back");
  EXPECT_EQ(Screen(), UIViewState::Pause);
}

TEST_F(ScreensTest, SettingsSurviveARestart) {
  Press("Menu/_settings");
  ASSERT_TRUE(root->Router().Set("Settings/ShowLegalMoves", "False"));
  ASSERT_TRUE(root->Router().Set("Settings/VolumeMuisc", "3.5"));
  // A refused value must leave the earlier one in place: the volume is still 3.5 after the rebuild
  // below.
  ASSERT_FALSE(root->Router().Set("Settings/VolumeMuisc", "nan"));
  ASSERT_FALSE(root->Router().Set("Settings/VolumeFX", "0")) << "the slider stays above 0";
  // The switch starts on, so one press turns it off, which is stored as -1 and not as 0.
  Press("Settings/LowGraphicsMode");
  // Everything checked from here on is read by a new root from the preferences alone.
  Build();
  EXPECT_FALSE(root->Menu().ShowLegalMoves.isOn());
  EXPECT_FALSE(root->Board().HintMoves());
  EXPECT_FLOAT_EQ(root->Menu().VolumeMuisc, 3.5f);
  // Setting 0 was refused above, so this volume still has its default.
  EXPECT_FLOAT_EQ(root->Menu().VolumeFX, cgMenuScript::kDefaultVolume);
  EXPECT_EQ(Platform().Prefs().GetInt("Switch_LowGraphics", 0), -1);
}

// The info line keeps its colour tags, as the view returns the text before it is parsed, and the
// opponent's name is put in capitals: Mira becomes MIRA.
TEST_F(ScreensTest, PauseInfoNamesTheTurnAndTheOpponent) {
  Platform().Prefs().SetInt("Tutorial", 1);
  OpponentData opponent;
  opponent.Name = "Mira";
  root->Menu().SetActiveOpponent(opponent);
  root->Menu().SetWhiteColorPlayer(false, false, true);
  root->Menu().Play(false);
  root->Menu().Pause();
  auto* pause = root->Router().ScreenAs<ui::PauseView>(UIViewState::Pause);
  ASSERT_NE(pause, nullptr);
  EXPECT_EQ(pause->Info(),
            "<color=white>TURN:</color> PLAYER  <color=white>OPPONENT</color>: MIRA");
}

TEST_F(ScreensTest, TheStatisticsPopupAddsGamesAndShowsTotalHours) {
  PrefsStore& store = Platform().Prefs();
  // Each update acts on a freshly loaded temporary that is gone at the end of the line, so the
  // counts reach the popup only through the store. One win and one draw make 2 games.
  StatisticData::Load(store).Update(StatisticMetrics::Win, {}, store);
  StatisticData::Load(store).Update(StatisticMetrics::Draw, {}, store);
  StatisticData::Load(store).Update(StatisticMetrics::GameplayTime, 25h + 10min, store);
  Press("Menu/_stats");
  auto* stats = root->Router().PopupAs<ui::StatisticView>(PopupType::Profile);
  ASSERT_NE(stats, nullptr);
  EXPECT_EQ(stats->games, "2");
  // Hours are not carried over into days: 25 h 10 min stays 25:10:00.
  EXPECT_EQ(stats->time, "25:10:00");
  EXPECT_EQ(analytics.EventsNamed("Visit Profile").size(), 1u);
}

// Black is asked for first while firstOpen is still set. The white request that follows must take
// effect even so, which the board's first colour and the mode against the engine show.
TEST_F(ScreensTest, TheFirstWhiteRequestIsNotSwallowed) {
  cgMenuScript& menu = root->Menu();
  menu.SetBlackColorPlayer(false, false);
  ASSERT_TRUE(menu.firstOpen);
  menu.SetWhiteColorPlayer(false, false, false);
  EXPECT_EQ(root->Board().FirstMoveGame(), PieceColor::White);
  EXPECT_EQ(menu.currentBoardMode, BoardMode::PlayerVsEngine);
}

TEST_F(ScreensTest, APlayerNoticeFromAnyLayerIsShownAsANotice) {
  Platform().Notices().Post(NoticeKind::EngineFailed, "The engine could not move; your turn");
  // The notice is posted on the platform and not on the router; the loop's frames carry it across.
  root->Loop().RunFrames(2);
  ASSERT_FALSE(root->Router().Notices().empty());
  EXPECT_EQ(root->Router().Notices().back(), "The engine could not move; your turn");
  // Shown once: later frames do not repeat it.
  const size_t shown = root->Router().Notices().size();
  root->Loop().RunFrames(5);
  // Compares with at most, not equal, so a notice may disappear during these frames but none may
  // be added.
  EXPECT_LE(root->Router().Notices().size(), shown);
}

// The controller stores a fresh local level at start: the first press of TOURNAMENT still
// shows the new career; a career that has begun opens the location choice.
TEST_F(ScreensTest, TheTournamentButtonShowsTheNewCareerUntilOneHasBegun) {
  // One starting situation of the career and the screen the tournament button must lead to from
  // there.
  struct Row {
    const char* career;
    std::string script;       // run before the press
    bool gameLeftOnTheBoard;  // a tournament game saved unfinished
    UIViewState shown;
  };
  const Row rows[] = {
      {"a fresh install", "", false, UIViewState::NewTournament},
      {"a game of the first level left for the menu", "", true,
       UIViewState::ChooseLocationTournament},
      {"a career at the national level", "console DebugEnable\nconsole national\n", false,
       UIViewState::ChooseLocationTournament},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.career);
    // A fresh install each.
    root.reset();
    // The root was destroyed just before this, because it is built on the context replaced here.
    // The new context drops what the previous row stored.
    context = std::make_unique<PlatformContext>();
    Platform().Prefs().SetInt("FirstOpen", 1);
    Build();
    if (!row.script.empty()) {
      std::ostringstream out;
      // No window is passed: these script lines are console commands, which need none.
      ScriptRunner runner(*root, nullptr, out);
      auto parsed = ScriptRunner::Parse(row.script);
      ASSERT_TRUE(parsed) << parsed.error();
      ASSERT_EQ(runner.Run(*parsed), 0) << out.str();
    }
    // Written after the root is built, so the button has to look at the store when it is pressed
    // and cannot rely on what was there at start. An empty object is enough to count as a saved
    // game.
    if (row.gameLeftOnTheBoard) Platform().Prefs().SetString("Tourn1212ament Board", "{}");
    // Shows the menu afresh, since the script or the stored game changed things after it first
    // came up.
    root->Router().Views().Fire(UIViewState::Menu);
    Press("Menu/_tournament");
    // Compares the names, so that a failure prints readable screens instead of numbers.
    EXPECT_EQ(UIViewStateName(Screen()), UIViewStateName(row.shown));
  }
}

// The hours are neither padded nor wrapped at a day, while minutes and seconds take two digits:
// 3600 + 300 + 9 seconds give 1:05:09. A negative time shows as zero.
TEST(GameplayClock, ShowsHoursThenTwoDigitMinutesAndSeconds) {
  EXPECT_EQ(ui::GameplayView::ClockText(3600 + 5 * 60 + 9), "1:05:09");
  EXPECT_EQ(ui::GameplayView::ClockText(0), "0:00:00");
  EXPECT_EQ(ui::GameplayView::ClockText(2), "0:00:02");
  EXPECT_EQ(ui::GameplayView::ClockText(30 * 3600), "30:00:00");
  EXPECT_EQ(ui::GameplayView::ClockText(-5), "0:00:00");
}

// [SECTION] Persisted controls

class PersistedControls : public ::testing::Test {
 protected:
  // Builds a selector with three options, each of which appends its own index to ran when applied,
  // so the tests can tell which ran and how often. ran is captured by reference and must outlive
  // the selector. Each container is gone at the end of its loop turn, while its action and text
  // are still used through the selector later.
  UI::Select Three(std::vector<int>& ran, bool save = true) {
    UI::Select select(platform.Prefs(), "Test", "TEST", save);
    for (int i = 0; i < 3; ++i) {
      UI::SelectedContainer c([&ran, i] { ran.push_back(i); }, "option " + std::to_string(i));
      select.AddContainer(&c);
    }
    return select;
  }
  PlatformContext platform;
};

// With three options, Right from index 2 wraps to 0 and Left from 0 wraps back to 2. The new index
// is stored at once, without a separate save.
TEST_F(PersistedControls, SelectorWrapsAndStores) {
  std::vector<int> ran;
  platform.Prefs().SetInt("Select_Test", 2);
  UI::Select select = Three(ran);
  select.LoadData();
  EXPECT_EQ(ran, std::vector<int>{2}) << "the stored option runs once at start";
  select.Right();
  EXPECT_EQ(select.Index(), 0);
  EXPECT_EQ(platform.Prefs().GetInt("Select_Test", -1), 0);
  select.Left();
  EXPECT_EQ(select.Index(), 2);
}

TEST_F(PersistedControls, ASelectorIndexPastTheOptionsFallsBackToTheFirstAndAppliesIt) {
  // 3 is the first index past three options, 7 lies well past them and -2 lies below the range.
  for (int stored : {3, 7, -2}) {
    SCOPED_TRACE(stored);
    std::vector<int> ran;
    platform.Prefs().SetInt("Select_Test", stored);
    UI::Select select = Three(ran);
    select.LoadData();
    EXPECT_EQ(select.Index(), 0);
    EXPECT_EQ(ran, std::vector<int>{0});
    EXPECT_EQ(select.TextContainer(), "option 0");
  }
}

TEST_F(PersistedControls, ASelectorThatIsNotPersistedStartsAtZeroAndNeverWrites) {
  std::vector<int> ran;
  platform.Prefs().SetInt("Select_Test", 2);
  // Leaves the key absent, so that any write by the selector would show in the last check.
  platform.Prefs().DeleteKey("Select_Test");
  UI::Select select = Three(ran, false);
  select.LoadData();
  select.Right();
  EXPECT_EQ(select.Index(), 1);
  EXPECT_FALSE(platform.Prefs().HasKey("Select_Test"));
}

TEST_F(PersistedControls, RemovingAContainerNamesWhatIsWrong) {
  std::vector<int> ran;
  UI::Select select = Three(ran);
  UI::SelectedContainer other([] {}, "other");
  // The exception is caught by hand because its text is checked too; FAIL is reached only if
  // nothing was thrown.
  try {
    select.RemoveContainer(&other);
    FAIL();
  } catch (const std::invalid_argument& e) {
    EXPECT_STREQ(e.what(), "container don't include in containers list");
  }
  EXPECT_THROW(select.RemoveContainer(nullptr), std::invalid_argument);
}

// A null stored value and an empty one are different cases: the first counts as absent, the second
// as damaged.
struct ToggleCase {
  const char* stored;  // null: nothing stored
  bool defaultState;
  bool expected;
  // Not True or False in any case: kept aside before the default is saved over it.
  bool damaged = false;
};

// Stable test names and messages: the case's own words, not its bytes.
void PrintTo(const ToggleCase& c, std::ostream* os) {
  *os << (c.stored ? c.stored : "(absent)") << (c.defaultState ? ", default on" : ", default off");
}

// Takes only the parameter interface, because PersistedControls already derives from Test and
// TestWithParam would bring in a second Test base.
class ToggleLoad : public PersistedControls, public ::testing::WithParamInterface<ToggleCase> {};

// The value is stored before the toggle exists, and the listener is added before Load so that it
// hears the loaded value. Load also rewrites the store in one spelling: TRUE becomes True. For yes
// with the default on, the toggle is on, True is stored, and yes is kept under HintsToggle.bad.
TEST_P(ToggleLoad, ReadsBooleansInAnyCaseAndTakesTheDefaultOtherwise) {
  const ToggleCase c = GetParam();
  if (c.stored) platform.Prefs().SetString("HintsToggle", c.stored);
  UI::ToggleSave toggle(platform.Prefs(), "Hints", c.defaultState);
  std::vector<bool> heard;
  toggle.OnValueChanged.Add([&heard](bool v) { heard.push_back(v); });
  toggle.Load();
  EXPECT_EQ(toggle.isOn(), c.expected);
  EXPECT_EQ(heard, std::vector<bool>{c.expected}) << "listeners hear the loaded value";
  EXPECT_EQ(platform.Prefs().GetString("HintsToggle", ""), c.expected ? "True" : "False");
  // The fallback text tells a missing copy apart from a copy of an empty value.
  EXPECT_EQ(platform.Prefs().GetString("HintsToggle.bad", "<none>"),
            c.damaged ? c.stored : "<none>");
}

INSTANTIATE_TEST_SUITE_P(
    Stored, ToggleLoad,
    ::testing::Values(ToggleCase{nullptr, true, true}, ToggleCase{nullptr, false, false},
                      ToggleCase{"True", false, true}, ToggleCase{"false", true, false},
                      ToggleCase{"TRUE", false, true}, ToggleCase{"yes", true, true, true},
                      ToggleCase{"", false, false, true}, ToggleCase{"1", false, false, true}),
    [](const ::testing::TestParamInfo<ToggleCase>& info) {
      // Test names may hold only letters, digits and underscores, so other characters are
      // replaced. The default's state is added to the name to tell cases with the same stored
      // value apart.
      std::string name = info.param.stored ? std::string("Stored_") + info.param.stored : "Absent";
      for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
      return name + (info.param.defaultState ? "_DefaultOn" : "_DefaultOff");
    });

// The mode calls its callback once when it is made and so applies the switch's state without a
// press. The inner block ends the first switch and mode before the second pair is made, which must
// then find the stored -1 and start off although its default is on.
TEST_F(PersistedControls, TheGraphicsSwitchStartsFromItsStoreAndDrivesTheShadows) {
  std::vector<bool> shadows;
  {
    UI::Switch s(platform.Prefs(), "LowGraphics", true);
    UI::LowGraphicsMode mode(s, [&](bool on) { shadows.push_back(on); });
    EXPECT_EQ(shadows, std::vector<bool>{true}) << "nothing stored: the default";
    s.Press();
    EXPECT_EQ(platform.Prefs().GetInt("Switch_LowGraphics", 0), -1);
    EXPECT_FLOAT_EQ(s.SliderX(), -6);
  }
  shadows.clear();
  UI::Switch again(platform.Prefs(), "LowGraphics", true);
  UI::LowGraphicsMode mode(again, [&](bool on) { shadows.push_back(on); });
  EXPECT_EQ(shadows, std::vector<bool>{false});
  // The last argument turns saving off, so changing the state must leave no key behind.
  UI::Switch unsaved(platform.Prefs(), "Other", true, false);
  unsaved.SetState(false);
  EXPECT_FALSE(platform.Prefs().HasKey("Switch_Other"));
}

// The text splits into four runs: the plain start, the coloured 3, the plain word between and the
// white x. A six-digit colour gets full opacity added as its last byte: D7BB75 becomes D7BB75FF.
// Tags are dropped from plain text even when their colour is unknown, but a lone less-than sign
// stays as text.
TEST(RichText, ColourRunsAndPlainText) {
  const auto runs =
      ui::ParseRichText("WON:  <color=#D7BB75> 3</color> and <color=\"white\">x</color>");
  ASSERT_EQ(runs.size(), 4u);
  EXPECT_EQ(runs[0].text, "WON:  ");
  EXPECT_FALSE(runs[0].color);
  EXPECT_EQ(runs[1].color, 0xD7BB75FFu);
  EXPECT_EQ(runs[3].color, 0xFFFFFFFFu);
  EXPECT_EQ(ui::PlainText("{0}<sup><sprite=0></sup>"), "{0}");
  EXPECT_EQ(ui::PlainText("a <b>bold</b> <color=nonsense>word</color>"), "a bold word");
  EXPECT_EQ(ui::PlainText("3 < 4"), "3 < 4");
}

}  // namespace

namespace {

// Step takes the share of work done and the seconds passed, and returns true once both the work
// and the delay are complete. A work share of 0.9 already counts as complete.
TEST(StartupLoaderBar, ShowsForTheDelayAndFillsByWorkAndTime) {
  ui::Loader fast(1.0f);
  // The work is done at once; the bar still shows until a second has passed.
  for (int frame = 0; frame < 9; ++frame) EXPECT_FALSE(fast.Step(0.9f, 0.1f)) << frame;
  // The fill is the mean of the work and time shares. After nine steps of 0.1 the time share is
  // 0.8, one step behind, so the fill is (0.9 + 0.8) / 2 = 0.85.
  EXPECT_NEAR(fast.Fill(), (0.9f + 0.8f) * 0.5f, 1e-4);
  EXPECT_FALSE(fast.Step(0.9f, 0.1f));
  EXPECT_TRUE(fast.Step(0.9f, 0.1f));
  ui::Loader slow(1.0f);
  // Three seconds go by at a work share of 0.3, so time alone must not finish the loader. The time
  // share has to be capped: at about 3 the mean would be well over 1.
  for (int frame = 0; frame < 30; ++frame) EXPECT_FALSE(slow.Step(0.3f, 0.1f));
  EXPECT_LE(slow.Fill(), 1.0f);
  EXPECT_TRUE(slow.Step(0.9f, 0.1f)) << "work done and the delay long past";
}

}  // namespace

namespace {

// A browser page on a phone is measured in the page's pixels, 2.625 of the screen's each: it
// is laid out as the phone's 2400 x 1080 screen, its buttons as tall in the screen's pixels.
TEST(ThemeTest, APageOfSeveralScreenPixelsEachIsLaidOutByTheScreensPixels) {
  ui::Theme screen, page;
  // Both orientations are tried. 914.3 * 2.625 is about 2400 and 411.4 * 2.625 about 1080, so both
  // themes describe the same physical screen.
  for (const auto& [width, height] : {std::pair{914.3f, 411.4f}, std::pair{411.4f, 914.3f}}) {
    screen.SetWindowSize(width * 2.625f, height * 2.625f);
    page.SetWindowSize(width, height, 2.625f);
    // A page length times 2.625 is its length in screen pixels, so the two themes must agree after
    // that conversion.
    EXPECT_NEAR(page.Px(100) * 2.625f, screen.Px(100), 0.01f);
    EXPECT_NEAR(page.ButtonHeight() * 2.625f, screen.ButtonHeight(), 0.01f);
    EXPECT_GE(page.ButtonHeight() * 2.625f, 48.0f);
  }
  // One pixel each: as before.
  page.SetWindowSize(1600, 900, 1.0f);
  // Leaves the pixel ratio out, which must give the same scale as passing 1.
  screen.SetWindowSize(1600, 900);
  EXPECT_FLOAT_EQ(page.Scale(), screen.Scale());
}

}  // namespace
