// The question popup as the services see it: a title, a text and up to three answers, shown
// over any screen. The app hands in the game's one question popup behind this interface.
#pragma once

#include <functional>
#include <optional>
#include <string>

struct PopupAnswer {
  std::function<void()> OnAnswer;
  std::string Text;
};

class IQuestionPopup {
 public:
  virtual ~IQuestionPopup() = default;
  virtual void SetData(std::string title, std::string text, PopupAnswer first,
                       std::optional<PopupAnswer> second = std::nullopt,
                       std::optional<PopupAnswer> third = std::nullopt) = 0;
  virtual void Fire() = 0;
  virtual void Close() = 0;
  // The back action (back button, a press beside the box) also runs `onBack`.
  virtual void AddListenerToBack(std::function<void()> onBack) = 0;
  virtual void ClearBackListener() = 0;
};

// The shared connection warning.
namespace ConnectionWarning {
inline constexpr const char* Title = "Warning";
inline constexpr const char* Message =
    "Internet connection was lost. \nPlease try again or check internet settings on your device";
inline constexpr const char* TryAgain = "Try again";
}  // namespace ConnectionWarning
