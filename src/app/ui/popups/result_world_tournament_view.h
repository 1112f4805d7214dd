// The champion's popup: the player's name, the career's difficulty and its total playing time,
// over a background fitted to the screen's shape, with the win banner sliding across above it.
#pragma once

#include "app/ui/screen.h"

namespace presentation {
class WinEffect;
}

namespace ui {

class ResultWorldTournamentView : public Popup {
 public:
  ResultWorldTournamentView(platform::SceneObject& object, UiServices& services);
  ~ResultWorldTournamentView() override { _winShown.Dispose(); }
  void Draw(UiFrame& ui) override;
  bool Animating() const override;
  // B fits the background to the window again.
  bool OnKey(const std::string& name) override;

  const presentation::WinEffect& Win() const { return *_win; }

 private:
  void OnFire() override;
  void OnClose() override;
  void FitBackground();

  presentation::WinEffect* _win = nullptr;
  platform::Disposable _refit;
  platform::Disposable _winShown;
};

}  // namespace ui
