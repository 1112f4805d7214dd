// The new-game screen: the opponent gallery. A strip of portrait cards, one per catalogue
// entry, with the selected opponent's details beside it; a press, the wheel, the arrow keys or a
// drag of the strip picks a card, and the continue button leads to the pre-game customisation.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "app/ui/card_strip.h"
#include "app/ui/screen.h"

namespace ui {

class NewGameView : public Screen {
 public:
  NewGameView(platform::SceneObject& object, UiServices& services);
  void Draw(UiFrame& ui) override;
  bool Animating() const override;
  bool OnKey(const std::string& name) override;
  // The continue button runs a click sound and then `action` (the gallery sets it).
  void SetContinueButton(std::function<void()> action);

  // Picks the card `steps` away from the selected one (clamped to the strip).
  void Step(int steps);
  // Picks card `index` as a press on it does.
  void Pick(int index);

 private:
  void OnFire() override;
  // The strip's position in cards (fractional while it glides to the selection).
  float StripPosition() const;

  std::function<void()> _continue;
  CardStrip _strip;
};

}  // namespace ui
