// The switchable debug mode: off at every start, turned on and off from the console. Commands
// registered as debug-only run (and are listed) only while it is on.
#pragma once

#include <functional>
#include <vector>

#include "platform/console.h"

class DebugMode {
 public:
  // Registers "DebugEnable" and "DebugDisable" and becomes the console's debug gate.
  explicit DebugMode(ConsoleCommands& console);
  ~DebugMode();
  DebugMode(const DebugMode&) = delete;
  DebugMode& operator=(const DebugMode&) = delete;

  bool Active() const { return _active; }
  // Sets the flag and raises nothing.
  void SetActive(bool active) { _active = active; }

  // Sets the flag, then raises OnDebugActive (every call, also when already on).
  void Activate();
  // Clears the flag, then raises OnDebugDisable.
  void Disable();

  std::vector<std::function<void()>> OnDebugActive;
  std::vector<std::function<void()>> OnDebugDisable;

 private:
  ConsoleCommands& _console;
  // This object's console commands, removed with it.
  platform::CompositeDisposable _commands;
  bool _active = false;
};
