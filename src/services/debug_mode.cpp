/*
 * Keeps a single on/off flag and lends it to the console as a gate callback, which reads the flag
 * at the moment it is called. Turning the mode on or off also raises the matching listener list.
 */
#include "services/debug_mode.h"

#include <spdlog/spdlog.h>

DebugMode::DebugMode(ConsoleCommands& console) : _console(console) {
  _console.SetDebugGate([this] { return _active; });
  _commands.Add(_console.Register("DebugEnable", [this](const ConsoleArgs&) { Activate(); }));
  _commands.Add(_console.Register("DebugDisable", [this](const ConsoleArgs&) { Disable(); }));
}

DebugMode::~DebugMode() {
  // The gate lambda captures this object, so it is taken out before the flag goes away.
  _console.SetDebugGate({});
  _commands.Dispose();
}

void DebugMode::Activate() {
  _active = true;
  spdlog::info("debug mode on");
  // A listener may add listeners; the ones present now are raised.
  auto listeners = OnDebugActive;
  for (auto& listener : listeners)
    if (listener) listener();
}

void DebugMode::Disable() {
  _active = false;
  spdlog::info("debug mode off");
  auto listeners = OnDebugDisable;
  for (auto& listener : listeners)
    if (listener) listener();
}
