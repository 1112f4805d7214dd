/*
 * Checks that lines logged through spdlog reach an in-memory ring, a file and registered
 * listeners, and that colour markup is built, split and stripped correctly. InitLog comes first
 * and returns an error text that is empty on success; clearing the ring afterwards gives each
 * check a known start. The file is written with some delay, so a test has to flush or wait before
 * reading it. The markup functions need no log at all.
 */
#include "platform/log.h"

#include <chrono>
#include <cmath>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "core_temp_dir.h"
#include "platform/chess_extensions.h"

namespace {

// Without an argument dataDir stays an empty path; the tests that call it this way look only at
// the ring or at listeners.
LogOptions QuietOptions(const std::filesystem::path& dataDir = {}) {
  LogOptions options;
  options.toStderr = false;
  options.dataDir = dataDir;
  return options;
}

TEST(Log, LinesReachTheRingAndTheFileWithTheirLevels) {
  CoreTempDir dir;
  ASSERT_EQ(InitLog(QuietOptions(dir.path())), "");
  ClearConsoleLog();
  spdlog::debug("hidden below the level");
  spdlog::info("started {}", 1);
  spdlog::warn("careful");
  spdlog::error("broken: {}", "prefs");
  // The file's content is read back below, so lines still held in a buffer must be written out
  // first.
  FlushLog();

  auto lines = ConsoleLogLines();
  // Four lines were logged but three are expected, because the starting level drops the debug line
  // before it reaches the ring.
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].level, LogLevel::Info);
  EXPECT_EQ(lines[0].message, "started 1");
  EXPECT_EQ(lines[1].level, LogLevel::Warn);
  EXPECT_EQ(lines[2].level, LogLevel::Error);
  EXPECT_NE(lines[2].formatted.find("[error] broken: prefs"), std::string::npos);
  EXPECT_EQ(lines[2].formatted.back(), 's');  // no line break kept

  const std::string text = ConsoleLogText();
  EXPECT_NE(text.find("[info] started 1\n"), std::string::npos);
  EXPECT_EQ(text.find("hidden"), std::string::npos);

  const std::string file = ReadFileText(dir / std::string(kLogFileName));
  EXPECT_NE(file.find("[warning] careful"), std::string::npos);
  EXPECT_NE(file.find("[error] broken: prefs"), std::string::npos);

  // The level can be changed while the log is running: the same kind of line that was dropped
  // above now arrives.
  SetLogLevel(LogLevel::Debug);
  spdlog::debug("now shown");
  EXPECT_EQ(ConsoleLogLines().back().message, "now shown");
  EXPECT_EQ(ConsoleLogLines().back().level, LogLevel::Debug);
}

TEST(Log, TheFileGetsPlainTextSoonAndTheConsoleKeepsItsColours) {
  CoreTempDir dir;
  ASSERT_EQ(InitLog(QuietOptions(dir.path())), "");
  ClearConsoleLog();
  spdlog::info("{}", ChessExtensions::Color("Suggest", LogColor::Red()));
  EXPECT_NE(ConsoleLogLines().back().formatted.find("<color="), std::string::npos)
      << "the console shows the colour";
  // No flush by hand: an info line must reach the file on its own, within about a second.
  const auto file = dir / std::string(kLogFileName);
  std::string text;
  // Polls for up to 40 times 100 ms, about four seconds, and stops as soon as the word appears.
  // The slack over the expected second keeps a slow machine from failing the test.
  for (int i = 0; i < 40 && text.find("Suggest") == std::string::npos; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    text = ReadFileText(file);
  }
  EXPECT_NE(text.find("[info] Suggest\n"), std::string::npos) << text;
  EXPECT_EQ(text.find("<color"), std::string::npos) << text;
  EXPECT_EQ(text.find("</color>"), std::string::npos) << text;
}

TEST(Log, TheRingKeepsTheNewestLines) {
  InitLog(QuietOptions());
  ClearConsoleLog();
  // With room for three lines, writing 0 to 9 pushes out the oldest and leaves 7, 8 and 9.
  SetConsoleLogCapacity(3);
  for (int i = 0; i < 10; ++i) spdlog::info("line {}", i);
  auto lines = ConsoleLogLines();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].message, "line 7");
  EXPECT_EQ(lines[2].message, "line 9");
  ClearConsoleLog();
  EXPECT_EQ(ConsoleLogText(), "");
}

TEST(Log, ListenersHearLinesUntilRemoved) {
  InitLog(QuietOptions());
  std::vector<std::string> heard;
  std::vector<std::string> other;
  platform::Disposable listener = AddLogListener([&heard](const LogLine& line) {
    // Listeners get every line that passes the log level and filter for themselves. The comparison
    // relies on the order of the levels, and a critical line has to count as at least Error.
    if (line.level >= LogLevel::Error) heard.push_back(line.message);
  });
  platform::Disposable stays = AddLogListener([&other](const LogLine& line) {
    if (line.level >= LogLevel::Error) other.push_back(line.message);
  });
  spdlog::info("not for me");
  spdlog::error("first");
  spdlog::critical("second");
  listener.Dispose();
  // Disposing twice must do nothing more; in particular it must not remove the other listener,
  // which still hears the next error.
  listener.Dispose();
  EXPECT_TRUE(listener.IsDisposed());
  spdlog::error("after removal");
  // The callbacks hold references to local vectors, so both registrations have to end before the
  // test returns.
  stays.Dispose();
  EXPECT_EQ(heard, (std::vector<std::string>{"first", "second"}));
  EXPECT_EQ(other, (std::vector<std::string>{"first", "second", "after removal"}));
}

TEST(Log, AnUnusableFolderStillLeavesTheOtherSinks) {
  CoreTempDir dir;
  WriteFileText(dir / "file", "x");
  // The path given as a folder is a regular file, so no log file can be created beneath it.
  // InitLog reports that in its return value, and the ring must work all the same.
  const std::string error = InitLog(QuietOptions(dir / "file"));
  EXPECT_NE(error.find("log file"), std::string::npos);
  ClearConsoleLog();
  spdlog::info("still logging");
  ASSERT_EQ(ConsoleLogLines().size(), 1u);
}

TEST(ChessExtensionsColor, WrapsTextInColourMarkup) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    float r, g, b;
    const char* expected;
  };
  // Each channel is clamped to 0 to 1, multiplied by 255 and cut off, not rounded. For 0.92 that
  // is 234.6, so 234 or EA; for 0.1 it is 25.5, so 25 or 19. NaN ends up as 00.
  const Case cases[] = {
      {1, 0, 0, "<color=#FF0000>text</color>"},
      {1, 0.92f, 0.016f, "<color=#FFEA04>text</color>"},
      {0.5f, 0.5f, 0.5f, "<color=#7F7F7F>text</color>"},  // 127.5 truncates
      {0.999f, 0.004f, 0.1f, "<color=#FE0119>text</color>"},
      {-1, 2, nan, "<color=#00FF00>text</color>"},  // clamped, not undefined
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ChessExtensions::Color("text", c.r, c.g, c.b), c.expected);
  }
  EXPECT_EQ(ChessExtensions::Color("Loaded", LogColor::Red()), "<color=#FF0000>Loaded</color>");
  EXPECT_EQ(ChessExtensions::Color("", LogColor::Green()), "<color=#00FF00></color>");
}

TEST(ChessExtensionsColor, MarkupSplitsIntoColouredRuns) {
  auto spans =
      ChessExtensions::SplitColorMarkup("[info] " + ChessExtensions::Color("red", 1, 0, 0) +
                                        " and " + ChessExtensions::Color("blue", 0, 0, 1));
  // The four runs are "[info] ", "red", " and " and "blue": plain text between two coloured parts
  // forms a run of its own.
  ASSERT_EQ(spans.size(), 4u);
  EXPECT_EQ(spans[0].text, "[info] ");
  EXPECT_FALSE(spans[0].colored);
  EXPECT_EQ(spans[1].text, "red");
  EXPECT_TRUE(spans[1].colored);
  EXPECT_EQ(spans[1].r, 255);
  EXPECT_EQ(spans[1].b, 0);
  EXPECT_EQ(spans[3].text, "blue");
  EXPECT_EQ(spans[3].b, 255);

  // Markup counts only when it is complete: six hex digits and a closing tag. These lines each
  // miss something and must come back unchanged, so ordinary text with a "<" is never eaten.
  const char* kept[] = {"<color=#FF00>short</color>", "<color=#GG0000>bad hex</color>",
                        "<color=#FF0000>never closed", "a < b", "<color=#"};
  for (const char* line : kept) {
    EXPECT_EQ(ChessExtensions::StripColorMarkup(line), line) << line;
  }
  EXPECT_EQ(ChessExtensions::StripColorMarkup("x " + ChessExtensions::Color("y", 1, 1, 0) + " z"),
            "x y z");
}

}  // namespace
