// The review of a finished game: previous and next walk through its moves, as does a press on
// a move of the move list beside the board; back returns to the end screen.
#pragma once

#include "app/ui/screen.h"

namespace ui {

class ReviewBoardScreen : public Screen {
 public:
  ReviewBoardScreen(platform::SceneObject& object, UiServices& services)
      : Screen(object, UIViewState::ReviewBoard, services) {}
  void Fire(ActiveObjectCallback callback) override;
  void Close() override;
  void Draw(UiFrame& ui) override;
};

}  // namespace ui
