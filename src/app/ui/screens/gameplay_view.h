// The screen during a game: pause, take-back, hint, the camera lock, the 2D/3D switch, the zoom
// buttons (shown while the camera turns, faded out three seconds after), the opponent's
// portrait and name, the tutorial overlay at the first game, and the tournament clock.
#pragma once

#include <string>

#include "app/ui/screen.h"
#include "app/ui/screens/move_list_panel.h"
#include "platform/timers.h"
#include "session/board_mode.h"

namespace ui {

class GameplayView : public Screen {
 public:
  GameplayView(platform::SceneObject& object, UiServices& services);
  void Draw(UiFrame& ui) override;
  bool Animating() const override { return _zoomFading; }
  // The board owns the keys (while the tutorial is up, Escape, Space and Return close it).
  bool KeyboardNavigation() const override { return false; }

  void SetButtonState(bool state);
  void SetOpponent(const std::string& sprite, const std::string& name);
  // The next-round banner, then `onEndAnim`, buttons off meanwhile.
  void ShowNextRound(std::function<void()> onEndAnim);

  void SwitchDimension2D(bool save);
  void SwitchDimension3D(bool save, bool ignore);
  void LoadDimension();
  void SetCameraToCurrentColor();
  void OpenZoom();
  void CloseZoom(double delay);
  void KillThread();
  bool IsShowingTutorial() const;
  // The tutorial's button: stores the key, buttons on, the engine may move.
  void CloseTutorial();
  GameDimension CurrentDimension() const;
  // The zoom group's alpha (0..1) and whether it takes presses.
  float ZoomAlpha() const { return _zoomAlpha; }
  bool ZoomInteractable() const { return _zoomInteractable; }
  static std::string ClockText(long long totalSeconds);

  std::string _key = "Tutorial";

 private:
  void OnFire() override;
  void OnClose() override;
  void OnEnable();
  void Fade(float to, double seconds);

  std::string _iconEnemy;
  std::string _nameEnemy;
  std::string _timer;
  float _zoomAlpha = 0;
  bool _zoomInteractable = false;
  bool _zoomFading = false;
  platform::CompositeDisposable threadForZoom;
  platform::Disposable _fade;
  platform::Disposable _clock;
  MoveListPanel _moveList;
};

}  // namespace ui
