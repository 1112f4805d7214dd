/*
 * Keeps the popup's stored texts and answers apart from what its buttons currently run. SetData
 * and Fire both go through RefreshFields, which binds the answer buttons anew from the stored
 * answers. Close drops those bindings, so a closed popup needs a Fire before its answers work
 * again, while the back and background buttons keep their listeners.
 */
#include "app/ui/warning.h"

#include <utility>

platform::Disposable WarningButton::AddListener(std::function<void()> listener) {
  return listener ? _pressed.Add(std::move(listener)) : platform::Disposable();
}

bool WarningButton::Press() {
  if (!_shown) return false;
  // An answer's listeners close the popup, which clears the listeners while they are run.
  _pressed.Raise();
  return true;
}

Warning::Warning() {
  ClearBackListener();
}

void Warning::SetData(std::string title, std::string text, Answer firstAnswer,
                      std::optional<Answer> secondAnswer, std::optional<Answer> thirdAnswer) {
  Title = std::move(title);
  Text = std::move(text);
  FirstAnswer = std::move(firstAnswer);
  _answerButtons[1].SetShown(secondAnswer.has_value());
  if (secondAnswer) SecondAnswer = std::move(secondAnswer);
  _answerButtons[2].SetShown(thirdAnswer.has_value());
  if (thirdAnswer) ThirdAnswer = std::move(thirdAnswer);
  RefreshFields();
}

platform::SceneObject& Warning::Fire() {
  RefreshFields();
  Owner().SetActive(true);
  ++_layoutVersion;
  return Owner();
}

void Warning::Close() {
  _spacing = 0.0f;
  for (auto& button : _answerButtons) button.RemoveAllListeners();
  Owner().SetActive(false);
}

void Warning::AddListenerToBack(std::function<void()> onBack) {
  // A copy goes to the first button because the move on the next line empties `onBack`.
  _backButton.AddListener(onBack);
  _backgroundButton.AddListener(std::move(onBack));
}

void Warning::ClearBackListener() {
  for (WarningButton* button : {&_backButton, &_backgroundButton}) {
    button->RemoveAllListeners();
    button->AddListener([this] { Close(); });
  }
}

void Warning::Update(const platform::Time& /*time*/) {
  if (_started) return;
  _started = true;
  RefreshFields();
}

void Warning::RefreshFields() {
  // Without this, SetData followed by Fire would bind each answer twice and one press would run
  // its action twice.
  for (auto& button : _answerButtons) button.RemoveAllListeners();
  _titleLabel = Title;
  _bodyLabel = Text;
  BindAnswer(_answerButtons[0], FirstAnswer);
  if (SecondAnswer) BindAnswer(_answerButtons[1], *SecondAnswer);
  if (ThirdAnswer) BindAnswer(_answerButtons[2], *ThirdAnswer);
}

void Warning::BindAnswer(WarningButton& button, const Answer& answer) {
  button.AddListener(answer.OnAnswer);
  button.AddListener([this] { Close(); });
  // `_playClick` is looked up at the press, so a sound set after binding is still heard.
  button.AddListener([this] {
    if (_playClick) _playClick();
  });
  button.SetLabel(answer.Text);
}
