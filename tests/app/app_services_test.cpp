// The services as the composition root wires them: debug-only console commands, the script
// view of the services, and the rate prompt after a won game.
#include <sstream>

#include <gtest/gtest.h>

#include "app/script_runner.h"
#include "game_root_fixture.h"
#include "platform/console.h"
#include "platform/log.h"
#include "services/rate_us.h"

namespace {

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
  std::string out = RunScript(*root, "new-game white pvp\nconsole win\n", &status);
  EXPECT_EQ(status, ScriptRunner::kFailed);
  EXPECT_NE(out.find("line 2: error console win: refused"), std::string::npos) << out;
  EXPECT_FALSE(root->Board()._startGameOver);
  for (const char* cheat : {"win", "draw", "wint", "drawt", "crash"}) {
    bool listed = false;
    for (const auto& c : Console().Available()) listed = listed || c.name == cheat;
    EXPECT_FALSE(listed) << cheat;
  }

  out = RunScript(*root, "new-game white pvp\nconsole DebugEnable\nconsole win\nprint services\n",
                  &status);
  EXPECT_EQ(status, ScriptRunner::kOk) << out;
  EXPECT_TRUE(root->Board()._startGameOver);
  EXPECT_NE(out.find("| connectivity: PendingVerification (connectivity_url not set)\n"
                     "| analytics: 0 queued (off: analytics_url or analytics_key not set)\n"
                     "| last crash report: none\n"
                     "| debug mode: on\n"),
            std::string::npos)
      << out;
}

TEST_F(AppServicesTest, TheMainPanelAfterAWonGameAsksTheRatePrompt) {
  // First start: the menu scheduled the prompt.
  EXPECT_EQ(Prefs().GetInt(kIsRatedKey, 0), 1);
  LogOptions quiet;
  quiet.toStderr = false;
  InitLog(quiet);
  root->Board().WinOneGame = true;
  ClearConsoleLog();
  root->Menu().OpenMainPanel();
  EXPECT_FALSE(root->Board().WinOneGame);
  // Without a verified connection the prompt stays silent and reads nothing.
  for (const auto& line : ConsoleLogLines())
    EXPECT_EQ(line.message.find("await time"), std::string::npos);
  root->Services().Verifier().SetStatus(ConnectivityStatus::NetVerified);
  root->Board().WinOneGame = true;
  root->Menu().OpenMainPanel();
  bool waited = false;
  for (const auto& line : ConsoleLogLines()) waited = waited || line.message == "await time";
  EXPECT_TRUE(waited);
}

}  // namespace
