// The in-game log console: the log's ring buffer with its colour markup, a line to type
// commands into, and the list of registered commands with their descriptions.
#pragma once

#include <string>
#include <vector>

class ConsoleCommands;

namespace platform {

class ConsoleWindow {
 public:
  explicit ConsoleWindow(ConsoleCommands& commands) : _commands(commands) {}
  bool open = false;
  // Opening puts the keyboard in the command line.
  void Toggle() {
    open = !open;
    if (open) _focusInput = _focusWindow = true;
  }
  // Draws the window when open (inside an ImGui frame).
  void Draw();
  // Runs a typed line (also what pressing Enter does); kept in the history.
  void Submit(const std::string& line);
  const std::vector<std::string>& History() const { return _history; }

 private:
  ConsoleCommands& _commands;
  char _input[512] = {};
  std::vector<std::string> _history;
  bool _scrollToBottom = true;
  bool _focusInput = true;
  bool _focusWindow = true;
};

}  // namespace platform
