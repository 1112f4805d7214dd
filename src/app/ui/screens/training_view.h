// Practice on the positions of the player's own mistakes, one due position at a time: the
// board from the player's side, the move to improve on, and the engine's verdict on the answer
// (a move played on the board or typed).
#pragma once

#include <optional>
#include <string>

#include "app/training.h"
#include "app/ui/screen.h"

namespace ui {

class TrainingView : public Screen {
 public:
  TrainingView(platform::SceneObject& object, UiServices& services);
  ~TrainingView() override;
  void Draw(UiFrame& ui) override;
  bool Animating() const override;

  // [SECTION] The operations behind the board and the buttons (tests call them too)
  // Shows the next due position (none: the screen says so).
  void Next();
  // Answers with a move, coordinates or SAN; false (with a message) when it is not legal.
  bool AnswerMove(const std::string& move);
  const std::optional<TrainingPosition>& Position() const { return _position; }
  const std::optional<TrainingVerdict>& Verdict() const { return _verdict; }

 private:
  void OnFire() override;
  void Update();
  void DrawBoard(UiFrame& ui);
  // A click on a square of the board (0 = a8 .. 63 = h1).
  void Click(int square);

  std::optional<TrainingPosition> _position;
  std::optional<TrainingVerdict> _verdict;
  std::string _typed;
  std::string _message;
  int _selected = -1;
  platform::Disposable _tick;
};

}  // namespace ui
