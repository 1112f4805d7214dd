// The tournament screen: the career's level as a strip of five location cards (done, in
// progress with its games or matches, locked), each with a button for the standings; the next
// game's start, the restart question and the way back to the location choice.
#pragma once

#include "app/ui/screen.h"

class TournamentView;

namespace ui {

class TournamentView : public Screen {
 public:
  TournamentView(platform::SceneObject& object, UiServices& services)
      : Screen(object, UIViewState::Tournament, services) {}
  // The return from a finished game hands its callback to the career, which decides what is
  // shown next.
  void Fire(ActiveObjectCallback callback) override;
  void Close() override;
  void Draw(UiFrame& ui) override;

 private:
  ::TournamentView& Career() const;
};

}  // namespace ui
