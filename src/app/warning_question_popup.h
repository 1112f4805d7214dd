// The game's question popup as the services ask it: their answers become the popup's answers.
#pragma once

#include "app/ui/warning.h"
#include "services/question_popup.h"

// Thin adapter that forwards each call to the Warning it was given. It holds only a reference, so
// that Warning must outlive it.
class WarningQuestionPopup final : public IQuestionPopup {
 public:
  explicit WarningQuestionPopup(Warning& warning) : _warning(warning) {}

  void SetData(std::string title, std::string text, PopupAnswer first,
               std::optional<PopupAnswer> second, std::optional<PopupAnswer> third) override {
    // Converts an optional answer, keeping an absent one absent: with a second but no third
    // answer, the popup receives two answers and a nullopt. Callback and text are moved, so the
    // arguments are spent afterwards.
    auto answer = [](std::optional<PopupAnswer> a) -> std::optional<Answer> {
      if (!a) return std::nullopt;
      return Answer(std::move(a->OnAnswer), std::move(a->Text));
    };
    _warning.SetData(std::move(title), std::move(text),
                     Answer(std::move(first.OnAnswer), std::move(first.Text)),
                     answer(std::move(second)), answer(std::move(third)));
  }
  void Fire() override { _warning.Fire(); }
  void Close() override { _warning.Close(); }
  void AddListenerToBack(std::function<void()> onBack) override {
    _warning.AddListenerToBack(std::move(onBack));
  }
  void ClearBackListener() override { _warning.ClearBackListener(); }

 private:
  Warning& _warning;
};
