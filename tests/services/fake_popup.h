// A question popup that remembers what it was asked to show, and presses its answers.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "services/connectivity.h"
#include "services/question_popup.h"

// A verifier's address that is set but never asked (the tests give it no HTTP client): the
// status stays where a test puts it.
inline VerifierOptions NeverAskedAddress() {
  VerifierOptions options;
  options.url = "http://127.0.0.1:9/generate_204";
  return options;
}

// Fire() and Close() switch `shown` and count their calls; SetData() touches neither. The fields
// are public so that a test can set `shown` itself before waiting for a change.
class FakePopup final : public IQuestionPopup {
 public:
  std::string title;
  std::string text;
  std::vector<PopupAnswer> answers;
  std::function<void()> back;
  bool shown = false;
  int fired = 0;
  int closed = 0;

  void SetData(std::string t, std::string body, PopupAnswer first,
               std::optional<PopupAnswer> second, std::optional<PopupAnswer> third) override {
    title = std::move(t);
    text = std::move(body);
    // Assigning drops the answers of an earlier SetData(), so the list holds one to three entries.
    answers = {std::move(first)};
    if (second) answers.push_back(std::move(*second));
    if (third) answers.push_back(std::move(*third));
  }
  void Fire() override {
    shown = true;
    ++fired;
  }
  void Close() override {
    shown = false;
    ++closed;
  }
  void AddListenerToBack(std::function<void()> onBack) override { back = std::move(onBack); }
  void ClearBackListener() override { back = nullptr; }

  std::vector<std::string> AnswerTexts() const {
    std::vector<std::string> out;
    for (const auto& a : answers) out.push_back(a.Text);
    return out;
  }
  // Runs the answer labelled `label`; false when there is none.
  bool Press(const std::string& label) {
    for (auto& a : answers)
      if (a.Text == label) {
        // Copied because the action may call SetData() again, which replaces `answers` and would
        // destroy the function while it runs.
        auto action = a.OnAnswer;
        action();
        return true;
      }
    return false;
  }
  void PressBack() {
    // Copied for the same reason: the listener may clear or replace `back`. Without a listener
    // nothing happens.
    auto action = back;
    if (action) action();
  }
};

// Collects the log's messages, colour markup removed.
#include "platform/chess_extensions.h"
#include "platform/log.h"

inline void QuietLog() {
  LogOptions options;
  options.toStderr = false;
  InitLog(options);
  ClearConsoleLog();
}

// Markup is stripped so that tests can compare plain text whatever colours a message was logged
// with.
inline std::vector<std::string> LogMessages() {
  std::vector<std::string> out;
  for (const auto& line : ConsoleLogLines())
    out.push_back(ChessExtensions::StripColorMarkup(line.message));
  return out;
}

// Counts whole-message matches only; LogHas accepts a part.
inline int CountLog(const std::string& message) {
  int n = 0;
  for (const auto& m : LogMessages())
    if (m == message) ++n;
  return n;
}

inline bool LogHas(const std::string& part) {
  for (const auto& m : LogMessages())
    if (m.find(part) != std::string::npos) return true;
  return false;
}
