// Notices that the previous run did not end cleanly: the preference "Crash" counts foreground
// starts not yet matched by a pause or a quit. Also registers the debug command "crash".
#pragma once

#include <functional>

#include "platform/console.h"
#include "platform/frame_loop.h"
#include "platform/prefs.h"

inline constexpr const char* kCrashKey = "Crash";

class CrashChecker {
 public:
  // Reads and bumps the counter and follows the loop's lifecycle. `crash` ends the process
  // (the "crash" command's action); it runs only in debug mode, after "crash confirm".
  CrashChecker(platform::FrameLoop& loop, PrefsStore& prefs, ConsoleCommands& console,
               std::function<void()> crash);
  ~CrashChecker();
  CrashChecker(const CrashChecker&) = delete;
  CrashChecker& operator=(const CrashChecker&) = delete;

  // True when this run started after one that ended without a pause or quit.
  bool OpenedAfterCrash() const { return _openedAfterCrash; }
  int CountOpen() const;
  // Stores the counter and logs "Set count crash: <value>".
  void SetCountOpen(int value);

 private:
  PrefsStore& _prefs;
  ConsoleCommands& _console;
  // This object's console commands, removed with it.
  platform::CompositeDisposable _commands;
  bool _openedAfterCrash = false;
  platform::Disposable _lifecycle;
};
