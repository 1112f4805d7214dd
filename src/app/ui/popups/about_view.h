// The about popup: what the game is, its credits, and the rate button.
#pragma once

#include <functional>

#include "app/ui/screen.h"

namespace ui {

class AboutView : public Popup {
 public:
  AboutView(platform::SceneObject& object, UiServices& services)
      : Popup(object, PopupType::About, services) {}
  void Draw(UiFrame& ui) override;
  // The rate prompt's GoRate (the services set it).
  std::function<void()> goRate;
  // There is a store page to rate the game on (this build was given one).
  bool rateAvailable = false;
};

}  // namespace ui
