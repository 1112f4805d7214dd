// The tournament screen: the career's levels as a scrolling strip of five location cards (done,
// in progress with its games or matches, locked), each with a button for the standings; the next
// game's start, the restart question and the way back to the location choice. A press on a card,
// the wheel, the arrow keys or a drag of the strip selects a card.
#pragma once

#include "app/ui/card_strip.h"
#include "app/ui/screen.h"

class TournamentCareerModel;

namespace ui {

class TournamentView : public Screen {
 public:
  TournamentView(platform::SceneObject& object, UiServices& services);
  // The return from a finished game hands its callback to the career, which decides what is
  // shown next.
  void Fire(ActiveObjectCallback callback) override;
  void Close() override;
  void Draw(UiFrame& ui) override;
  bool Animating() const override;
  bool OnKey(const std::string& name) override;

  // Selects location card `index` (outside the strip: nothing), the strip gliding to it.
  void Select(int index);

 private:
  ::TournamentCareerModel& Career() const;
  // The card the strip stands on: the selected one, else the current level's.
  int StripCard() const;
  double Now() const;

  CardStrip _strip;
};

}  // namespace ui
