/*
 * Keeps a stored counter that is above zero while the game is in the foreground and is reset to
 * zero by a pause or a quit. The constructor reads it before changing it, so a value left above
 * zero shows that the last run stopped without either event. Lifecycle events then keep it current
 * until the destructor unsubscribes.
 */
#include "services/crash_checker.h"

#include <string>

#include <spdlog/spdlog.h>

#include "platform/chess_extensions.h"

CrashChecker::CrashChecker(platform::FrameLoop& loop, PrefsStore& prefs, ConsoleCommands& console,
                           std::function<void()> crash)
    : _prefs(prefs), _console(console) {
  const int count = CountOpen();
  // A clean quit leaves 0, so this start stores 1. After a crash the 1 is still there and the else
  // branch runs.
  if (count <= 0) {
    _openedAfterCrash = false;
    SetCountOpen(count + 1);
  } else {
    spdlog::warn("{}",
                 ChessExtensions::Color("The previous run ended without a pause or quit (Crash = " +
                                            std::to_string(count) + ")",
                                        LogColor::Red()));
    _openedAfterCrash = true;
    // Restarts at 1 for this run instead of adding to the leftover count.
    SetCountOpen(1);
  }
  _lifecycle = loop.OnLifecycle([this](platform::LifecycleEvent event) {
    switch (event) {
      case platform::LifecycleEvent::Background:
        spdlog::info("Pause");
        SetCountOpen(0);
        break;
      case platform::LifecycleEvent::Foreground:
        spdlog::info("Play");
        // Undoes the reset made by the pause, so a crash after resuming is noticed too.
        SetCountOpen(CountOpen() + 1);
        break;
      case platform::LifecycleEvent::Quit:
        spdlog::info("Quit");
        SetCountOpen(0);
        break;
    }
  });
  // Ends the game at once, so it asks first; and it is no command for every player.
  _commands.Add(
      _console.Register("crash", [crash = std::move(crash)](const ConsoleArgs& args) {
        if (args.size() != 1 || args[0] != "confirm") {
          spdlog::info("{}", ChessExtensions::Color(
                                 "\"crash\" ends the game at once with a crash report; type "
                                 "\"crash confirm\" to do it.",
                                 LogColor::Yellow()));
          return;
        }
        if (crash) crash();
      }));
}

CrashChecker::~CrashChecker() {
  _lifecycle.Dispose();
  _commands.Dispose();
}

int CrashChecker::CountOpen() const {
  // A missing key reads as 0, so a first start counts as clean.
  return _prefs.GetInt(kCrashKey, 0);
}

void CrashChecker::SetCountOpen(int value) {
  _prefs.SetInt(kCrashKey, value);
  // A red line in the console, logged at info: it is bookkeeping, not a failure.
  spdlog::info(
      "{}", ChessExtensions::Color("Set count crash: " + std::to_string(value), LogColor::Red()));
}
