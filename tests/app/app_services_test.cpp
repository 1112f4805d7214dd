// The services as the composition root wires them: debug-only console commands, the script
// view of the services, and the rate prompt after a won game.
#include <algorithm>
#include <sstream>

#include <gtest/gtest.h>

#include "app/script_runner.h"
#include "game_root_fixture.h"
#include "platform/console.h"
#include "platform/log.h"
#include "services/rate_us.h"

namespace {

// A free function taking the root, because fixtures with different setups share it. A text that
// doesn't parse fails the test and gives status -1 without being run.
std::string RunScript(GameRoot& root, const std::string& text, int* status = nullptr) {
  std::ostringstream out;
  ScriptRunner runner(root, nullptr, out);
  auto parsed = ScriptRunner::Parse(text);
  EXPECT_TRUE(parsed) << text;
  const int result = parsed ? runner.Run(*parsed) : -1;
  if (status) *status = result;
  return out.str();
}

using AppServicesTest = GameRootTest;

TEST_F(AppServicesTest, TheResultCheatsNeedDebugMode) {
  int status = 0;
  // A game is started first, so the refusal of "win" comes from the missing debug mode and not
  // from the lack of a game to win.
  std::string out = RunScript(*root, "new-game white pvp\nconsole win\n", &status);
  EXPECT_EQ(status, ScriptRunner::kFailed);
  EXPECT_NE(out.find("line 2: error console win: the command failed"), std::string::npos) << out;
  EXPECT_FALSE(root->Board().GameOverStarted());
  // Available() must leave the debug-only commands out while debug mode is off. List(), used by
  // the table test further down, still contains them.
  for (const char* cheat : {"win", "draw", "wint", "drawt", "crash"}) {
    bool listed = false;
    for (const auto& c : platform.Console().Available()) listed = listed || c.name == cheat;
    EXPECT_FALSE(listed) << cheat;
  }

  // The same root is used again. DebugEnable has to come before "win", and the new game gives the
  // cheat a fresh board to end.
  out = RunScript(*root, "new-game white pvp\nconsole DebugEnable\nconsole win\nprint services\n",
                  &status);
  EXPECT_EQ(status, ScriptRunner::kOk) << out;
  EXPECT_TRUE(root->Board().GameOverStarted());
  // Matched as one block, so the order of the lines counts as well as their wording. The first two
  // rows show services that stay off because their settings are not given.
  EXPECT_NE(out.find("| connectivity: not checked (connectivity_url not set)\n"
                     "| analytics: 0 queued (off: analytics_url or analytics_key not set)\n"
                     "| last crash report: none\n"
                     "| debug mode: on\n"),
            std::string::npos)
      << out;
}

TEST_F(AppServicesTest, TheMainPanelAfterAWonGameAsksTheRatePrompt) {
  // First start: the menu scheduled the prompt.
  EXPECT_EQ(platform.Prefs().GetInt(kIsRatedKey, 0), 1);
  // The log is kept off stderr but can still be read back through ConsoleLogLines(), which is how
  // this test sees what the prompt did.
  LogOptions quiet;
  quiet.toStderr = false;
  InitLog(quiet);
  root->Board().SetWonOneGame(true);
  // Messages from the start of the game are dropped, so a match below can only come from opening
  // the main panel.
  ClearConsoleLog();
  root->Menu().OpenMainPanel();
  // Opening the panel uses the flag up, so one win asks for the prompt once.
  EXPECT_FALSE(root->Board().WonOneGame());
  // No address to check is set: the prompt does not wait for a verification that never comes.
  bool waited = false;
  for (const auto& line : ConsoleLogLines()) waited = waited || line.message == "await time";
  EXPECT_TRUE(waited);
}

}  // namespace

// [SECTION] the prompts through the game's question popup, against a local server

#include "local_http_server.h"
#include "platform/settings.h"

namespace {

// Stands in for the system browser: it keeps the addresses in order and reports success, so tests
// can check what would have been opened.
class RecordingOpener final : public IUrlOpener {
 public:
  std::vector<std::string> opened;
  bool Open(const std::string& url) override {
    opened.push_back(url);
    return true;
  }
};

// Wires the game to a local server that plays the connectivity check, and starts each test with
// the network already verified.
class AppServicesOnlineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The answer and the settings must be in place before the root is built, since the wait at the
    // end of SetUp relies on a check that succeeds.
    server.SetAnswer("/generate_204", testing_http::NoContent());
    std::map<std::string, std::string> env = {
        {"VELMORA_CONNECTIVITY_URL", server.Url("/generate_204")},
        {"VELMORA_STORE_URL", "https://store.example/details?id="},
        {"VELMORA_PACKAGE_ID", "org.velmora.chess"}};
    // The map is captured by value, so the lookup stays valid if it is called after SetUp returns.
    // Names outside the map give nullopt, which keeps the machine's own environment out of the
    // test.
    platform.UseSettings(Settings::Load({}, nullptr, [env](const std::string& name) {
      auto it = env.find(name);
      return it == env.end() ? std::nullopt : std::optional<std::string>(it->second);
    }));
    GameRootOptions options;
    options.startEngine = false;
    options.urlOpener = &opener;
    root = std::make_unique<GameRoot>(platform, options);
    // The check completes while the loop runs, so the loop is pumped until the result is in.
    ASSERT_TRUE(testing_http::PumpUntil(
        root->Loop(), [this] { return root->Services().Reachability().NetVerified(); }));
  }

  // The root holds a pointer to the opener and talks to the server, so it is declared last and
  // destroyed first.
  testing_http::LocalHttpServer server;
  RecordingOpener opener;
  PlatformContext platform;
  std::unique_ptr<GameRoot> root;
};

TEST_F(AppServicesOnlineTest, ADuePromptAfterAWinAsksThroughTheQuestionPopupAndRateOpensTheStore) {
  // Puts the prompt in the scheduled state, the same value 1 that a first start leaves, with a
  // time long past so that it is due at once.
  platform.Prefs().SetInt(kIsRatedKey, 1);
  platform.Prefs().SetString(kRateTimeKey, "2020.01.01.00.00.00");
  root->Board().SetWonOneGame(true);
  root->Menu().OpenMainPanel();
  // The texts are checked before the press, because the first answer closes the popup.
  int status = 0;
  const std::string out = RunScript(*root,
                                    "wait 0.1\n"
                                    "expect popup Warning\n"
                                    "expect text RATE US!\n"
                                    "expect text If you enjoy playing this game, please rate it\n"
                                    "expect text Later\n"
                                    "expect text Never\n"
                                    "press Warning/FirstAnswer\n"
                                    "expect popup None\n",
                                    &status);
  EXPECT_EQ(status, ScriptRunner::kOk) << out;
  // The address is the store setting with the package id appended, and comparing whole vectors
  // also proves that it was opened exactly once.
  EXPECT_EQ(opener.opened,
            std::vector<std::string>{"https://store.example/details?id=org.velmora.chess"});
  // Choosing to rate moves the stored state from 1 to 3.
  EXPECT_EQ(platform.Prefs().GetInt(kIsRatedKey, 0), 3);
}

TEST_F(AppServicesOnlineTest, ThePortalPageTurnsShareIntoTheWarningAndTryAgainChecksAfresh) {
  // SetUp has already verified the network, so the answer is swapped and a new check forced.
  // Waiting for Mismatch makes sure that Share() meets the portal and not the earlier good result.
  server.SetAnswer("/generate_204", testing_http::PortalPage());
  root->Services().Verifier().Check();
  ASSERT_TRUE(testing_http::PumpUntil(root->Loop(), [this] {
    return root->Services().Reachability().Status() == ConnectivityStatus::Mismatch;
  }));
  LogOptions quiet;
  quiet.toStderr = false;
  InitLog(quiet);
  // With the mismatch known, the share turns into a question instead of going ahead.
  root->Services().Share().Share();
  root->Loop().RunFrames(2);
  Warning& warning = root->Router().Question();
  ASSERT_TRUE(root->Router().QuestionShown());
  EXPECT_EQ(warning.Title, "Warning");
  EXPECT_EQ(warning.Text,
            "Internet connection was lost. \nPlease try again or check internet settings on your "
            "device");
  EXPECT_EQ(warning.AnswerButton(0).Label(), "Try again");

  // The portal is gone: "Try again" checks afresh and shares (headless: nothing to capture).
  server.SetAnswer("/generate_204", testing_http::NoContent());
  ASSERT_TRUE(warning.AnswerButton(0).Press());
  // Without a window no picture can be taken, so this log line is the proof that the share got
  // past the connectivity check.
  auto shared = [] {
    for (const auto& line : ConsoleLogLines())
      if (line.message == "share: there is no window to capture") return true;
    return false;
  };
  // The press just starts the new check; the share follows when the answer arrives, so the loop is
  // pumped until the line appears.
  ASSERT_TRUE(testing_http::PumpUntil(root->Loop(), shared));
  EXPECT_FALSE(root->Router().QuestionShown());

  // The about popup's rate button is "Rate" itself: the store page opens without a check.
  int status = 0;
  const std::string out = RunScript(*root, "press Menu/_about\npress About/_rateGame\n", &status);
  EXPECT_EQ(status, ScriptRunner::kOk) << out;
  // Nothing was opened earlier in this test, so the single entry comes from the about popup's
  // button.
  EXPECT_EQ(opener.opened.size(), 1u);
}

}  // namespace

// [SECTION] the console's command table as the game registers it

namespace {

// What a console command must look like once the game has registered it.
struct CommandRow {
  const char* name;
  const char* description;
  bool debugOnly;
};

// The row's name in test output.
void PrintTo(const CommandRow& row, std::ostream* os) {
  *os << row.name;
}

// Joins the game root fixture with a table row, so that each command is a test of its own and a
// failure names it.
class ConsoleTableTest : public GameRootTest, public ::testing::WithParamInterface<CommandRow> {};

TEST_P(ConsoleTableTest, IsRegisteredWithItsDescriptionAndAccess) {
  const CommandRow& row = GetParam();
  // Kept in a local so that both iterators belong to the same list. Debug mode is not needed here,
  // as List() shows debug-only commands too.
  const auto all = platform.Console().List();
  auto it = std::find_if(all.begin(), all.end(), [&](const auto& c) { return c.name == row.name; });
  // An ASSERT, because the iterator is dereferenced right after it.
  ASSERT_NE(it, all.end()) << row.name;
  EXPECT_EQ(it->description, row.description);
  // Checks both directions: a row with false fails if its command has become debug-only.
  EXPECT_EQ(it->access == CommandAccess::DebugOnly, row.debugOnly);
}

// The command name becomes the end of the test name, so it must be unique and made of letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Commands, ConsoleTableTest,
    ::testing::Values(CommandRow{"DebugEnable", "Will active debug mode", false},
                      CommandRow{"DebugDisable", "Will disable debug mode", false},
                      CommandRow{"sendlogs", "send log to telegram", false},
                      CommandRow{"share", "share", false}, CommandRow{"crash", "crash", true},
                      CommandRow{"win", "win", true}, CommandRow{"draw", "draw", true},
                      CommandRow{"wint", "win in tournament", true},
                      CommandRow{"drawt", "draw in tournament", true},
                      CommandRow{"ChangePromotedBotType", "enter 1-5 for changing type", false},
                      CommandRow{"national", "open national tournament", true},
                      CommandRow{"world", "open world tournament", true},
                      CommandRow{"international", "open international tournament", true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
