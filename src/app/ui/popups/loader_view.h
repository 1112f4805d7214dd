// The loading popup and the start-up loader's bar: the fill follows real work and a minimum
// display time, (progress + elapsed / delay) x 0.5, and the scene shows once both are done.
#pragma once

#include "app/ui/screen.h"

namespace ui {

class Loader {
 public:
  explicit Loader(float delay = 1.0f) : delay(delay) {}
  // One frame: `progress` of the work (0..1, reported at most 0.9 while held back). True when
  // the board scene may show.
  bool Step(float progress, float frameSeconds);
  float Fill() const { return _fill; }
  float delay;

 private:
  float _elapsed = 0;
  float _fill = 0;
};

class LoaderView : public Popup {
 public:
  LoaderView(platform::SceneObject& object, UiServices& services)
      : Popup(object, PopupType::Loader, services) {}
  void Draw(UiFrame& ui) override;
  void SetProgress(float fill) { _fill = fill; }

 private:
  float _fill = 0;
};

}  // namespace ui
