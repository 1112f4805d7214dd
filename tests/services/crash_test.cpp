/*
 * Follows a game through clean exits and crashes, using a CrashChecker that keeps a counter in the
 * preferences and a CrashReporter that writes and uploads reports. The counter is 1 while the game
 * is in the foreground and 0 after a pause or quit, so a start that finds it above 0 follows a
 * crash. One test forks a child that really dies, then plays the next starts in the parent on the
 * same preferences file and report folder. The others feed the reporter log lines or old files, or
 * run the console's crash command.
 */
#include <csignal>
#include <filesystem>
#include <fstream>

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "fake_popup.h"
#include "local_http_server.h"
#include "services/crash_checker.h"
#include "services/crash_reporter.h"
#include "services/debug_mode.h"

namespace {

using namespace testing_http;
namespace fs = std::filesystem;

class CrashTest : public ::testing::Test {
 protected:
  void SetUp() override {
    QuietLog();
    // The process id and test name keep tests that run at the same time out of each other's
    // folders.
    dir = fs::temp_directory_path() /
          ("velmora-crash-" + std::to_string(::getpid()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }

  // The iterator throws when the "reports" folder does not exist, so call this only once something
  // has created it. The order of the result is unspecified.
  std::vector<fs::path> Reports(const std::string& prefix) const {
    std::vector<fs::path> out;
    for (const auto& f : fs::directory_iterator(dir / "reports"))
      if (f.path().filename().string().starts_with(prefix)) out.push_back(f.path());
    return out;
  }

  fs::path dir;
  platform::FrameLoop loop;
  ConsoleCommands console;
};

TEST_F(CrashTest, ACleanLifeLeavesTheCounterAtZero) {
  auto prefs = PrefsStore::InMemory();
  CrashChecker checker(loop, *prefs, console, nullptr);
  EXPECT_FALSE(checker.OpenedAfterCrash());
  EXPECT_EQ(checker.CountOpen(), 1);
  EXPECT_EQ(CountLog("Set count crash: 1"), 1);
  loop.SendToBackground();
  EXPECT_EQ(checker.CountOpen(), 0);
  loop.BringToForeground();
  EXPECT_EQ(checker.CountOpen(), 1);
  loop.RequestQuit();
  EXPECT_EQ(checker.CountOpen(), 0);
  // One pause, one return and one quit took place, and CountLog compares whole messages, so each
  // line must be there exactly once.
  for (const char* line : {"Pause", "Play", "Quit"}) EXPECT_EQ(CountLog(line), 1) << line;
}

TEST_F(CrashTest, AFatalSignalWritesAReportAndTheNextStartKnowsExactlyOnce) {
  // A file, not the in-memory store, because the counter has to survive the child's death and be
  // read by the parent.
  const fs::path prefsFile = dir / "prefs.sqlite3";
  CrashReporterOptions options;
  options.reportDir = dir / "reports";
  // The child works on a copy of this process's memory. Only the files and its exit status come
  // back to the parent.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The child plays a game that dies in the foreground.
    platform::FrameLoop childLoop;
    ConsoleCommands childConsole;
    auto prefs = PrefsStore::Open(prefsFile);
    CrashChecker checker(childLoop, *prefs, childConsole, nullptr);
    CrashReporter reporter(childLoop, nullptr, options);
    reporter.InstallFatalHandler();
    // Dying here skips the destructors and the quit event, so the counter stays at 1 in the file.
    std::raise(SIGSEGV);
    // Reached only if the signal did not kill the child. It leaves without running the rest of the
    // test twice, and the parent's WIFSIGNALED check then fails.
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  // The handler writes its report, yet the process must still end by the signal itself and not by
  // a normal exit.
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(WTERMSIG(status), SIGSEGV);

  const auto fatal = Reports("fatal-");
  ASSERT_EQ(fatal.size(), 1u);
  std::ifstream in(fatal[0]);
  std::string first;
  std::getline(in, first);
  EXPECT_EQ(first, "fatal signal 11 (SIGSEGV)");
  EXPECT_EQ(fs::status(fatal[0]).permissions() & fs::perms::others_read, fs::perms::none);

  {
    auto prefs = PrefsStore::Open(prefsFile);
    CrashChecker next(loop, *prefs, console, nullptr);
    EXPECT_TRUE(next.OpenedAfterCrash());
    // The 1 left by the child is replaced, not added to: this run counts as 1, and the quit below
    // takes it to 0 for the later start.
    EXPECT_EQ(next.CountOpen(), 1);
    loop.RequestQuit();
  }
  auto prefs = PrefsStore::Open(prefsFile);
  // The fixture's loop has already been asked to quit, so the later run gets a loop of its own.
  platform::FrameLoop laterLoop;
  CrashChecker later(laterLoop, *prefs, console, nullptr);
  EXPECT_FALSE(later.OpenedAfterCrash());

  // The reporter of a later run names it and uploads it once a crash address is set.
  LocalHttpServer server;
  platform::HttpClient http(laterLoop);
  options.uploadUrl = server.Url("/crash");
  CrashReporter reporter(laterLoop, &http, options);
  ASSERT_TRUE(reporter.LastReport().has_value());
  // The server records a request before it answers, so the count alone could be reached while the
  // answer is still on its way. Pending() must drop to 0 as well.
  ASSERT_TRUE(
      PumpUntil(laterLoop, [&] { return server.Count("/crash") == 1 && http.Pending() == 0; }));
  auto json = nlohmann::json::parse(server.Requests("/crash")[0].body);
  EXPECT_EQ(json["kind"], "fatal");
  EXPECT_EQ(json["message"], "fatal signal 11 (SIGSEGV)");
  // The ".sent" file also starts with "fatal-", so a total of one shows that the report was
  // renamed, not copied.
  EXPECT_TRUE(Reports("fatal-").size() == 1 && fs::exists(fatal[0].string() + ".sent"));
}

TEST_F(CrashTest, ErrorAndCriticalLinesAreReportedFromTheLoopOthersAreNot) {
  LocalHttpServer server;
  platform::HttpClient http(loop);
  CrashReporterOptions options;
  options.reportDir = dir / "reports";
  options.uploadUrl = server.Url("/crash");
  CrashReporter reporter(loop, &http, options);
  ASSERT_TRUE(reporter.Enabled());
  spdlog::warn("a warning");
  spdlog::info("a story");
  // The join makes sure this line is logged before the critical one and before the loop is
  // stepped.
  std::thread([] {
    spdlog::error("{}", ChessExtensions::Color("engine died", LogColor::Red()));
  }).join();
  spdlog::critical("unhandled exception");
  // Collected on the loop, not on the logging thread.
  EXPECT_EQ(reporter.EntriesCollected(), 0u);
  loop.Step();
  EXPECT_EQ(reporter.EntriesCollected(), 2u);
  ASSERT_TRUE(PumpUntil(loop, [&] { return server.Count("/crash") == 2; }));
  auto first = nlohmann::json::parse(server.Requests("/crash")[0].body);
  EXPECT_EQ(first["kind"], "error");
  EXPECT_EQ(first["message"], "engine died");
  EXPECT_FALSE(first["stack"].get<std::string>().empty());
  EXPECT_EQ(nlohmann::json::parse(server.Requests("/crash")[1].body)["kind"], "exception");
  std::ifstream in(reporter.RunReport());
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("error: engine died"), std::string::npos);
  EXPECT_EQ(text.find("a warning"), std::string::npos);
}

TEST_F(CrashTest, ReportsAreOnWithOnlyAFolderAndOffWithNeither) {
  CrashReporterOptions local;
  local.reportDir = dir / "reports";
  // This reporter is a temporary and is gone after the statement, so it cannot collect the error
  // logged below.
  EXPECT_TRUE(CrashReporter(loop, nullptr, local).Enabled());
  CrashReporter off(loop, nullptr, CrashReporterOptions{});
  EXPECT_FALSE(off.Enabled());
  spdlog::error("nobody listens");
  loop.Step();
  EXPECT_EQ(off.EntriesCollected(), 0u);
}

TEST_F(CrashTest, TheCrashCommandNeedsDebugModeAndAConfirmation) {
  auto prefs = PrefsStore::InMemory();
  int crashes = 0;
  DebugMode debug(console);
  // The callback stands in for the real crash, so the test can count it and go on.
  CrashChecker checker(loop, *prefs, console, [&crashes] { ++crashes; });
  auto listed = [this] {
    for (const auto& c : console.Available())
      if (c.name == "crash") return true;
    return false;
  };
  EXPECT_FALSE(listed());
  EXPECT_FALSE(console.Run("crash confirm"));
  debug.Activate();
  EXPECT_TRUE(listed());
  // The bare command counts as handled and returns true, but it only logs how to confirm.
  EXPECT_TRUE(console.Run("crash"));
  EXPECT_EQ(crashes, 0);
  EXPECT_TRUE(LogHas("type \"crash confirm\""));
  EXPECT_TRUE(console.Run("crash confirm"));
  EXPECT_EQ(crashes, 1);
}

}  // namespace

namespace {

TEST_F(CrashTest, OnlyTheNewestReportsAreKept) {
  fs::create_directories(dir / "reports");
  for (int i = 0; i < 25; ++i) {
    const fs::path file = dir / "reports" / ("run-" + std::to_string(1000 + i) + ".txt");
    std::ofstream(file) << i;
    // Ages fall with the number: run-1000 is 100 hours old and run-1024 is 76. The stream above is
    // a temporary and already closed, so no later write changes the time set here.
    fs::last_write_time(file, fs::file_time_type::clock::now() - std::chrono::hours(100 - i));
  }
  CrashReporterOptions options;
  options.reportDir = dir / "reports";
  CrashReporter reporter(loop, nullptr, options);
  // Of 25 files the 5 oldest go, run-1000 to run-1004, which puts the border between the two names
  // checked next.
  EXPECT_EQ(Reports("run-").size(), 20u);
  EXPECT_FALSE(fs::exists(dir / "reports" / "run-1004.txt"));
  EXPECT_TRUE(fs::exists(dir / "reports" / "run-1005.txt"));
}

}  // namespace
