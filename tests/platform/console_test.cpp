/*
 * Exercises the registry of console commands: parsing typed lines, running handlers, replacing and
 * removing commands, and taking help and access rules from the command table. Run takes a whole
 * typed line and reports failures through the log, while Call takes a name with ready arguments
 * and returns the error as a value. Many checks therefore read the console log, which is shared by
 * the process and cleared before each test. Register hands back a Disposable that removes just
 * that registration.
 */
#include "platform/console.h"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/log.h"

namespace {

class ConsoleTest : public ::testing::Test {
 protected:
  // The log is cleared after InitLog so that the checks see only lines written by the test itself.
  void SetUp() override {
    LogOptions options;
    options.toStderr = false;
    InitLog(options);
    ClearConsoleLog();
  }
  // Searches a copy of the log from the newest line backwards, so lines of other levels after the
  // error don't hide it. Without an error it returns an empty string, in which the callers' find
  // fails.
  static std::string LastError() {
    for (auto lines = ConsoleLogLines(); !lines.empty(); lines.pop_back()) {
      if (lines.back().level == LogLevel::Error) return lines.back().message;
    }
    return {};
  }
  ConsoleCommands _commands;
};

TEST_F(ConsoleTest, RunsCommandsWithTheirArguments) {
  std::vector<ConsoleArgs> calls;
  // The returned handle is dropped here and the command still runs below: letting go of a handle
  // doesn't unregister, only disposing it does.
  _commands.Register("ChangePromotedBotType", "enter 1-5 for changing type",
                     [&calls](const ConsoleArgs& args) { calls.push_back(args); });
  _commands.Register("win", "win", [&calls](const ConsoleArgs& args) { calls.push_back(args); });

  EXPECT_TRUE(_commands.Run("ChangePromotedBotType 3"));
  EXPECT_TRUE(_commands.Run("  win  "));
  // Quotes keep "two words" together as one argument and are removed; the tab and the space after
  // x count as a single gap, which gives three arguments and no empty one.
  EXPECT_TRUE(_commands.Run("win \"two words\" x\t y"));
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[0], ConsoleArgs{"3"});
  EXPECT_TRUE(calls[1].empty());
  EXPECT_EQ(calls[2], (ConsoleArgs{"two words", "x", "y"}));
  // Run first logs the typed line behind "> ", and as the log started empty, that echo is its
  // front line.
  EXPECT_EQ(ConsoleLogLines().front().message, "> ChangePromotedBotType 3");

  auto list = _commands.List();
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].name, "ChangePromotedBotType");
  EXPECT_EQ(list[0].description, "enter 1-5 for changing type");
  EXPECT_EQ(list[1].name, "win");
}

TEST_F(ConsoleTest, UnknownOrFailingCommandsAreAnsweredWithAnError) {
  EXPECT_FALSE(_commands.Run("nosuch arg"));
  EXPECT_NE(LastError().find("Unknown command \"nosuch\""), std::string::npos);

  _commands.Register("crash", "crash",
                     [](const ConsoleArgs&) { throw std::runtime_error("boom"); });
  // The exception must not leave Run: it becomes a false result and an error line that carries the
  // exception's text.
  EXPECT_FALSE(_commands.Run("crash"));
  EXPECT_NE(LastError().find("boom"), std::string::npos);

  ClearConsoleLog();
  // A blank line runs nothing and so returns false, but it isn't an error worth a message. The log
  // is emptied first so that even an echo would show.
  EXPECT_FALSE(_commands.Run("   "));
  EXPECT_TRUE(ConsoleLogLines().empty());
}

TEST_F(ConsoleTest, ReRegisteringReplacesAndUnregisteringRemoves) {
  int which = 0;
  _commands.Register("draw", "old", [&which](const ConsoleArgs&) { which = 1; });
  _commands.Register("share", "share", [](const ConsoleArgs&) {});
  _commands.Register("draw", "draw", [&which](const ConsoleArgs&) { which = 2; });
  // Three registrations leave two commands, because the second "draw" takes over the entry of the
  // first along with its description.
  ASSERT_EQ(_commands.List().size(), 2u);
  EXPECT_EQ(_commands.List()[0].description, "draw");
  EXPECT_TRUE(_commands.Run("draw"));
  EXPECT_EQ(which, 2);

  // A handler may remove its own command while it runs.
  _commands.Register("once", "once", [this](const ConsoleArgs&) { _commands.Unregister("once"); });
  // The handler erases its own entry in the middle of the call, so Run must not depend on that
  // entry staying alive until the handler returns.
  EXPECT_TRUE(_commands.Run("once"));
  EXPECT_FALSE(_commands.Has("once"));
  EXPECT_TRUE(_commands.Unregister("draw"));
  EXPECT_FALSE(_commands.Unregister("draw"));
  EXPECT_FALSE(_commands.Run("draw"));
}

TEST_F(ConsoleTest, DisposingARegistrationRemovesItsCommandOnly) {
  int which = 0;
  platform::Disposable first =
      _commands.Register("win", "win", [&which](const ConsoleArgs&) { which = 1; });
  platform::Disposable share = _commands.Register("share", "share", [](const ConsoleArgs&) {});
  share.Dispose();
  EXPECT_FALSE(_commands.Has("share"));
  EXPECT_TRUE(_commands.Has("win"));

  // A controller made again registers before the old one goes: the old one's disposal leaves
  // the new command in place.
  platform::Disposable second =
      _commands.Register("win", "win", [&which](const ConsoleArgs&) { which = 2; });
  // The name "win" now belongs to the second registration, so a handle has to remember which
  // registration it stands for and not just the name. Removing by name would delete the new
  // command here.
  first.Dispose();
  ASSERT_TRUE(_commands.Run("win"));
  EXPECT_EQ(which, 2);
  second.Dispose();
  EXPECT_FALSE(_commands.Has("win"));

  // A registration that outlives its registry is disposed harmlessly.
  platform::Disposable orphan;
  {
    ConsoleCommands gone;
    orphan = gone.Register("draw", "draw", [](const ConsoleArgs&) {});
  }
  // The registry was destroyed at the end of the block above, so the handle must be able to tell
  // that it is gone instead of reaching into it.
  orphan.Dispose();
  EXPECT_TRUE(orphan.IsDisposed());
}

TEST_F(ConsoleTest, HelpListsTheCommands) {
  _commands.RegisterHelp();
  // Registered after the help command on purpose: help has to gather its list when it runs, not
  // when it is set up.
  _commands.Register("DebugEnable", "Will active debug mode", [](const ConsoleArgs&) {});
  EXPECT_TRUE(_commands.Run("help"));
  bool listed = false;
  for (const auto& line : ConsoleLogLines()) {
    listed = listed || line.message == "DebugEnable - Will active debug mode";
  }
  EXPECT_TRUE(listed);
}

}  // namespace

namespace {

// Registers a do-nothing handler for every console command of the table, as the layers do.
std::vector<platform::Disposable> RegisterEveryDeclared(ConsoleCommands& commands) {
  std::vector<platform::Disposable> handles;
  for (const CommandRow& row : CommandTable())
    if (row.In(kInConsole) && row.name != "help")
      handles.push_back(commands.Register(row.name, [](const ConsoleArgs&) {}));
  return handles;
}

TEST_F(ConsoleTest, EveryDeclaredCommandIsInTheConsoleHelpAndTheProgramHelp) {
  _commands.RegisterHelp();
  const auto handles = RegisterEveryDeclared(_commands);
  // Turns debug mode on, so that the loop below can expect debug-only rows in the help as well.
  _commands.SetDebugGate([] { return true; });
  ClearConsoleLog();
  ASSERT_TRUE(_commands.Run("help"));
  std::vector<std::string> lines;
  for (const auto& line : ConsoleLogLines()) lines.push_back(line.message);

  const std::string programHelp = CommandListText();
  std::vector<std::string> names;
  for (const CommandRow& row : CommandTable()) {
    // Names holds the rows already visited, so a count above zero means that the current name was
    // declared before.
    EXPECT_EQ(std::count(names.begin(), names.end(), row.name), 0)
        << "declared twice: " << row.name;
    names.push_back(row.name);
    EXPECT_NE(row.places & (kInConsole | kInScript), 0u) << row.name << " is typed nowhere";
    EXPECT_FALSE(row.help.empty()) << row.name;
    // With a start position of 0, rfind looks at the beginning only, which makes this a prefix
    // test.
    EXPECT_EQ(row.usage.rfind(row.name, 0), 0u) << "the usage starts with the name: " << row.name;
    EXPECT_NE(programHelp.find("  " + row.usage + "  ("), std::string::npos) << row.name;
    EXPECT_NE(programHelp.find("      " + row.help + "\n"), std::string::npos) << row.name;
    const std::string consoleLine = row.name + " - " + row.help;
    // A console row must be listed exactly once and a script-only row not at all, so both a
    // missing and a doubled line fail.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), consoleLine), row.In(kInConsole) ? 1 : 0)
        << consoleLine;
  }
}

TEST_F(ConsoleTest, ADeclaredCommandTakesItsHelpAndAccessFromTheTable) {
  int wins = 0;
  const auto handle = _commands.Register("win", [&wins](const ConsoleArgs&) { ++wins; });
  ASSERT_EQ(_commands.List().size(), 1u);
  EXPECT_EQ(_commands.List()[0].description, FindCommandRow("win")->help);
  EXPECT_EQ(_commands.List()[0].access, CommandAccess::DebugOnly);
  // No debug gate has been set yet, and the command is refused. The final count of one win shows
  // that neither this attempt nor the Call below reached the handler.
  EXPECT_FALSE(_commands.Run("win")) << "a test aid runs only in debug mode";
  EXPECT_EQ(_commands.Call("win", {}).error(), "win is only available in debug mode");
  _commands.SetDebugGate([] { return true; });
  EXPECT_TRUE(_commands.Run("win"));
  EXPECT_EQ(wins, 1);

  // A name the table does not declare for the console: a script command, or none at all.
  for (const char* name : {"move", "fly"}) {
    // A refused registration returns a handle that is already disposed and logs an error with the
    // name, so a caller can notice the failure without an exception.
    EXPECT_TRUE(_commands.Register(name, [](const ConsoleArgs&) {}).IsDisposed()) << name;
    EXPECT_FALSE(_commands.Has(name)) << name;
    EXPECT_NE(LastError().find(name), std::string::npos) << name;
  }
}

TEST_F(ConsoleTest, AHandlerThatFailsIsReportedByRunAndCall) {
  std::vector<ConsoleArgs> calls;
  const auto handle = _commands.Register("board", [&calls](const ConsoleArgs& args) {
    calls.push_back(args);
    return args.size() == 1 && args[0] == "Wood" ? Result<Done>::Ok({})
                                                 : Result<Done>::Fail("no such board");
  });
  EXPECT_TRUE(_commands.Run("board Wood"));
  EXPECT_FALSE(_commands.Run("board Paper"));
  // Run puts the command's name before the handler's error in the log, while Call returns the bare
  // text.
  EXPECT_EQ(ConsoleLogLines().back().message, "board: no such board");
  EXPECT_TRUE(_commands.Call("board", {"Wood"}));
  const Result<Done> failed = _commands.Call("board", {"Paper"});
  EXPECT_EQ(failed.error(), "no such board");
  // Both Run lines and both Call lines reached the handler, including the two it rejected.
  EXPECT_EQ(calls.size(), 4u);
  EXPECT_EQ(_commands.Call("room", {"Office"}).error(), "no command room");
}

}  // namespace
