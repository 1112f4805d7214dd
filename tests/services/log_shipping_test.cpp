/*
 * Runs the in-game console's log upload against a local HTTP server and checks what arrives there
 * and what the console reports. The fixture points the settings at that server; `sendlogs` starts
 * an upload, the frame loop is pumped until it ends, and then the recorded request, the last
 * outcome and the log are compared. Parameterized suites cover refused uploads and settings with
 * which nothing may be sent. The last test stands apart: it checks how debug mode opens and closes
 * debug-only console commands.
 */
#include "services/log_shipping.h"

#include <gtest/gtest.h>

#include "fake_popup.h"
#include "local_http_server.h"
#include "platform/device_info.h"
#include "services/debug_mode.h"

namespace {

using namespace testing_http;

constexpr const char* kChat = "-1001234567890";
constexpr const char* kToken = "123456789:AAbbCCddEEffGGhhIIjjKKllMMnnOOppQQr";
constexpr const char* kAnalyticsKey = "0123456789abcdef0123456789abcdef";

class LogShippingTest : public ::testing::Test {
 protected:
  void SetUp() override { QuietLog(); }

  // Answers setting lookups from a fixed map, so a test decides which variables exist. The lambda
  // holds its own copy of the map, and a name that isn't in it reads as unset. Tests override the
  // chat or the token to get a bad configuration.
  Settings Configured(const std::string& chat = kChat, const std::string& token = kToken) {
    std::map<std::string, std::string> env = {{"VELMORA_TELEGRAM_CHAT_ID", chat},
                                              {"VELMORA_TELEGRAM_TOKEN", token},
                                              {"VELMORA_TELEGRAM_API_URL", server.Url("")},
                                              {"VELMORA_ANALYTICS_KEY", kAnalyticsKey}};
    return Settings::Load({}, nullptr,
                          [env](const std::string& name) -> std::optional<std::string> {
                            auto it = env.find(name);
                            if (it == env.end()) return std::nullopt;
                            return it->second;
                          });
  }
  // The token is part of the path, so finding a request here also shows that the upload used the
  // right token.
  std::string DocumentPath() const { return std::string("/bot") + kToken + "/sendDocument"; }

  platform::FrameLoop loop;
  LocalHttpServer server;
  // Members are built in declaration order and destroyed in reverse, so the loop must stay above
  // the client that refers to it.
  platform::HttpClient http{loop};
  ConsoleCommands console;
};

TEST_F(LogShippingTest, SendlogsPostsOneDocumentWithNoSecretOrTypedTextInIt) {
  server.SetAnswer(DocumentPath(), Json(200, R"({"ok":true,"result":{}})"));
  Settings settings = Configured();
  InGameConsole shipping(loop, &http, console, settings);
  shipping.SetPrivateWords([] { return std::vector<std::string>{"Magnus Player"}; });
  EXPECT_EQ(shipping.Telegram().API_URL(), server.Url("") + "/bot" + kToken + "/");
  // Plants both secrets in the log before the upload. Without this line and the next two, the
  // searches at the end would pass even if nothing were removed.
  spdlog::info("engine said token {} and key {}", kToken, kAnalyticsKey);
  spdlog::info("Name: Magnus Player");
  console.Run("ChangePromotedBotType my-secret-words");

  ASSERT_TRUE(console.Run("sendlogs"));
  // The upload runs on the loop, so the request and the outcome can be read only after Sending()
  // turns false.
  ASSERT_TRUE(PumpUntil(loop, [&] { return !shipping.Sending(); }));
  const auto requests = server.Requests(DocumentPath());
  ASSERT_EQ(requests.size(), 1u);
  const Recorded& r = requests[0];
  ASSERT_NE(r.Part("chat_id"), nullptr);
  EXPECT_EQ(r.Part("chat_id")->content, kChat);
  ASSERT_NE(r.Part("caption"), nullptr);
  EXPECT_TRUE(r.Part("caption")->content.starts_with(ReadDeviceInfo().model + "\n"));
  const auto* document = r.Part("document");
  ASSERT_NE(document, nullptr);
  EXPECT_EQ(document->filename, "Logs.text");
  const std::string& log = document->content;
  EXPECT_NE(log.find("Device model: "), std::string::npos);
  // The command's name stays in the log while its argument is replaced, so a reader can still see
  // which command was run.
  EXPECT_NE(log.find("> ChangePromotedBotType <typed text removed>"), std::string::npos);
  for (const char* secret : {kToken, kAnalyticsKey, "my-secret-words", "Magnus Player"})
    EXPECT_EQ(log.find(secret), std::string::npos) << secret;
  EXPECT_EQ(shipping.LastOutcome(), "sent (HTTP 200, ok=true)");
  EXPECT_TRUE(LogHas("sendlogs: sent (HTTP 200, ok=true)"));
}

struct FailureCase {
  const char* name;
  Answer answer;
  // The exact text expected from LastOutcome() and, after the `sendlogs: ` prefix, in the log.
  const char* outcome;
};

// The row's name in test output.
void PrintTo(const FailureCase& row, std::ostream* os) {
  *os << row.name;
}

class LogShippingFailureTest : public LogShippingTest,
                               public ::testing::WithParamInterface<FailureCase> {};

TEST_P(LogShippingFailureTest, AFailedUploadIsShownAsAFailure) {
  server.SetAnswer(DocumentPath(), GetParam().answer);
  Settings settings = Configured();
  InGameConsole shipping(loop, &http, console, settings);
  console.Run("sendlogs");
  ASSERT_TRUE(PumpUntil(loop, [&] { return !shipping.Sending(); }));
  // One request: no second attempt has been made by the time the failure is reported.
  EXPECT_EQ(server.Count(), 1u);
  EXPECT_EQ(shipping.LastOutcome(), GetParam().outcome);
  EXPECT_TRUE(LogHas(std::string("sendlogs: ") + GetParam().outcome));
}

// The HTTP status alone doesn't decide: a 200 with ok=false is a failure, and so is a 200 whose
// body yields no ok field, shown as ok=missing. A description in the answer follows after a colon,
// as in `ok=false: Unauthorized`.
INSTANTIATE_TEST_SUITE_P(
    Answers, LogShippingFailureTest,
    ::testing::Values(FailureCase{"unauthorized",
                                  Json(401, R"({"ok":false,"description":"Unauthorized"})"),
                                  "failed (HTTP 401, ok=false: Unauthorized)"},
                      FailureCase{"refused_in_a_200", Json(200, R"({"ok":false})"),
                                  "failed (HTTP 200, ok=false)"},
                      FailureCase{"garbage", Garbage(), "failed (HTTP 200, ok=missing)"},
                      FailureCase{"server_error", ServerError(), "failed (HTTP 500, ok=missing)"}),
    [](const auto& info) { return std::string(info.param.name); });

// The pair is chat first, token second, in the order Configured() takes them.
class LogShippingOffTest
    : public LogShippingTest,
      public ::testing::WithParamInterface<std::pair<const char*, const char*>> {};

TEST_P(LogShippingOffTest, WithoutARealChatAndTokenNothingIsSent) {
  Settings settings = Configured(GetParam().first, GetParam().second);
  InGameConsole shipping(loop, &http, console, settings);
  console.Run("sendlogs");
  // A request that must not come gives nothing to wait for, so the loop runs for a short while to
  // let a wrongly started upload reach the server before the count is read.
  PumpFor(loop, 0.1);
  EXPECT_EQ(server.Count(), 0u);
  EXPECT_TRUE(LogHas("log shipping is not configured"));
}

// Each row spoils one value and keeps the other valid, so losing the check on either value makes a
// row fail.
INSTANTIATE_TEST_SUITE_P(
    Settings, LogShippingOffTest,
    ::testing::Values(std::pair{TSend::Telegram::kPlaceholderChat, kToken},
                      std::pair{kChat, TSend::Telegram::kPlaceholderToken},
                      // A token that would change the address is no token.
                      std::pair{kChat, "123:abc/../../other?x=AAAAAAAAAAAAAAAAAAAAAAAAA"},
                      std::pair{"-100 ; rm", kToken}));

TEST_F(LogShippingTest, AnEmptyLogStillUploadsAnEmptyDocument) {
  server.SetAnswer(DocumentPath(), Json(200, R"({"ok":true})"));
  TSend::Telegram telegram(&http, server.Url(""));
  telegram.SetInfo(kChat, kToken);
  // Empty until the callback runs, which makes it both the result and the signal to stop pumping.
  // The callback holds a reference to it, so it must outlive the upload.
  std::optional<TSend::Telegram::Outcome> outcome;
  telegram.SendFile("", "Logs.text", "caption", [&](const auto& o) { outcome = o; });
  ASSERT_TRUE(PumpUntil(loop, [&] { return outcome.has_value(); }));
  EXPECT_TRUE(outcome->ok);
  ASSERT_EQ(server.Count(), 1u);
  EXPECT_EQ(server.Requests()[0].Part("document")->content, "");
}

TEST(DebugModeTest, RaisesOnEveryActivationAndGatesTheDebugCommands) {
  ConsoleCommands console;
  int cheats = 0;
  // Registered before DebugMode adds its two commands, which is why `win` comes first in the list
  // once debug mode is on.
  console.Register(
      "win", "win", [&cheats](const ConsoleArgs&) { ++cheats; }, CommandAccess::DebugOnly);
  DebugMode debug(console);
  int active = 0, disabled = 0;
  debug.OnDebugActive.push_back([&active] { ++active; });
  debug.OnDebugDisable.push_back([&disabled] { ++disabled; });
  auto names = [&console] {
    std::vector<std::string> out;
    for (const auto& c : console.Available()) out.push_back(c.name);
    return out;
  };
  EXPECT_FALSE(debug.Active());
  EXPECT_EQ(names(), (std::vector<std::string>{"DebugEnable", "DebugDisable"}));
  EXPECT_FALSE(console.Run("win"));
  EXPECT_EQ(cheats, 0);

  console.Run("DebugEnable");
  // Enabling twice raises the event twice: handlers run per activation, not per change of state,
  // so they must bear being called again.
  console.Run("DebugEnable");
  EXPECT_EQ(active, 2);
  EXPECT_EQ(names(), (std::vector<std::string>{"win", "DebugEnable", "DebugDisable"}));
  EXPECT_TRUE(console.Run("win"));
  EXPECT_EQ(cheats, 1);

  console.Run("DebugDisable");
  EXPECT_EQ(disabled, 1);
  EXPECT_FALSE(console.Run("win"));
  // Setting the flag directly raises nothing.
  debug.SetActive(true);
  EXPECT_EQ(active, 2);
  EXPECT_TRUE(console.Run("win"));
}

}  // namespace
