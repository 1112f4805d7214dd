// The one question popup of the game: a title, a text and up to three answers, shown over any
// screen or popup. This is the popup's state and behaviour; drawing it belongs to the UI.
#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/event.h"
#include "platform/scene.h"

// One answer of the question popup: the action run when it is chosen, and its button label.
struct Answer {
  std::function<void()> OnAnswer;
  std::string Text;

  Answer() = default;
  Answer(std::function<void()> onAnswer, std::string text)
      : OnAnswer(std::move(onAnswer)), Text(std::move(text)) {}
};

// A button of the popup: its label, whether it is shown, and what a press runs.
class WarningButton {
 public:
  // Disposing the subscription removes the listener; an empty one is not added.
  platform::Disposable AddListener(std::function<void()> listener);
  void RemoveAllListeners() { _pressed = {}; }
  std::size_t ListenerCount() const { return _pressed.Count(); }

  // Runs the listeners in the order they were added. A hidden button cannot be pressed
  // (false). Listeners may change this button's listeners while it runs them.
  bool Press();

  bool IsShown() const { return _shown; }
  void SetShown(bool shown) { _shown = shown; }
  const std::string& Label() const { return _label; }
  void SetLabel(std::string label) { _label = std::move(label); }

 private:
  platform::Event<> _pressed;
  std::string _label;
  bool _shown = true;
};

// The question popup, a component on its own scene object; shown means that object is active.
class Warning : public platform::Component {
 public:
  Warning();

  std::string Title;
  std::string Text;
  Answer FirstAnswer;
  // Kept from the last SetData that gave them; a later SetData without one only hides its button.
  std::optional<Answer> SecondAnswer;
  std::optional<Answer> ThirdAnswer;

  // The click sound every answer plays after its action and the closing.
  void SetClickSound(std::function<void()> playClick) { _playClick = std::move(playClick); }

  // Stores the title, text and answers; the second and third buttons are shown only when their
  // answer is given. Refreshes the fields.
  void SetData(std::string title, std::string text, Answer firstAnswer,
               std::optional<Answer> secondAnswer = std::nullopt,
               std::optional<Answer> thirdAnswer = std::nullopt);
  // Refreshes the fields, shows the popup, lays the buttons out again, returns its object.
  platform::SceneObject& Fire();
  // Resets the spacing, drops the answer buttons' listeners, hides the popup.
  void Close();
  void SetSpaceInLayoutGroup(float value) { _spacing = value; }
  // The back and background buttons also run `onBack`.
  void AddListenerToBack(std::function<void()> onBack);
  // The back and background buttons only close the popup.
  void ClearBackListener();

  bool IsShown() const { return Owner().ActiveSelf(); }
  const std::string& TitleLabel() const { return _titleLabel; }
  const std::string& BodyLabel() const { return _bodyLabel; }
  // 0, 1, 2: the first, second and third answer's button.
  WarningButton& AnswerButton(std::size_t index) { return _answerButtons.at(index); }
  const WarningButton& AnswerButton(std::size_t index) const { return _answerButtons.at(index); }
  WarningButton& BackButton() { return _backButton; }
  // The dimmed area around the box.
  WarningButton& BackgroundButton() { return _backgroundButton; }
  float SpaceInLayoutGroup() const { return _spacing; }

 protected:
  // The first update refreshes the fields.
  void Update(const platform::Time& time) override;

 private:
  void RefreshFields();
  void BindAnswer(WarningButton& button, const Answer& answer);

  std::string _titleLabel;
  std::string _bodyLabel;
  std::array<WarningButton, 3> _answerButtons;
  WarningButton _backButton;
  WarningButton _backgroundButton;
  std::function<void()> _playClick;
  float _spacing = 0.0f;
  int _layoutVersion = 0;
  bool _started = false;
};
