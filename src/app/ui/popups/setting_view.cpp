/*
 * Lays out the settings panel and passes each change straight to its owner: the menu script for
 * the board toggles and volumes, the graphics switch for shadows, and the player options for their
 * own rows. The menu's and the switch's values are read again at each draw, so the controls follow
 * changes made elsewhere.
 */
#include "app/ui/popups/setting_view.h"

#include "app/cg_menu_script.h"
#include "app/ui/router.h"
#include "services/analytics.h"

namespace ui {

SettingView::SettingView(platform::SceneObject& object, UiServices& services)
    : Popup(object, PopupType::Settings, services) {
  _graphics._musicManager = services.sound;
  // Declared after _graphics in the class, this is destroyed before it, so the switch outlives the
  // object built on it.
  _lowGraphics = std::make_unique<UI::LowGraphicsMode>(
      _graphics, [this](bool shadows) { _services.scene->Shadows(shadows); });
}

void SettingView::OnFire() {
  if (_services.analytics) _services.analytics->LogEvent("Visit Settings");
}

void SettingView::Back() {
  Router& router = *_services.router;
  // The popup is cleared before the screen is fired, so the screen that comes up has no settings
  // panel left over it.
  router.Popups().Fire(PopupType::None);
  router.Views().Fire(_services.menu->flags.IsPaused ? UIViewState::Pause : UIViewState::Menu);
}

void SettingView::Draw(UiFrame& ui) {
  cgMenuScript& menu = *_services.menu;
  ui.Backdrop();
  // Its top stays put: a line shown under "Speak moves" grows the panel downwards, never
  // moving the toggle away from the pointer.
  PanelPlacement placement;
  placement.width = 560;
  placement.y = 0.06f;
  // A pivot of 0 hangs the panel by its top edge: at y 0.06 that is 60 pixels down in a window
  // 1000 high.
  placement.pivotY = 0.0f;
  ui.BeginPanel("settings", placement);
  ui.Label("Title", "SETTINGS", TextStyle::Title, Align::Center);
  ui.Separator();
  ui.Label("BoardTitle", "BOARD", TextStyle::Dim);
  ui.Toggle("ShowLegalMoves", "Show legal moves", menu.ShowLegalMoves.isOn(),
            [&menu](bool on) { menu.ShowLegalMoves.SetIsOn(on); });
  ui.Toggle("ShowLastMoves", "Show the last move", menu.ShowLastMoves.isOn(),
            [&menu](bool on) { menu.ShowLastMoves.SetIsOn(on); });
  ui.Toggle("EnabledHints", "Hint button", menu.EnabledHints.isOn(),
            [&menu](bool on) { menu.EnabledHints.SetIsOn(on); });
  ui.Spacing(4);
  _playerOptions.Draw(ui, _services);
  ui.Spacing(4);
  ui.Label("SoundTitle", "SOUND", TextStyle::Dim);
  ui.Slider(
      "VolumeMuisc", "Music", menu.VolumeMuisc, cgMenuScript::kVolumeMin, cgMenuScript::kVolumeMax,
      [&menu](float v) { menu.SetVolumeMusic(v); }, SliderDisplay::Percent);
  ui.Slider(
      "VolumeFX", "Effects", menu.VolumeFX, cgMenuScript::kVolumeMin, cgMenuScript::kVolumeMax,
      [&menu](float v) { menu.SetVolumeFX(v); }, SliderDisplay::Percent);
  ui.Spacing(4);
  ui.Label("GraphicsTitle", "GRAPHICS", TextStyle::Dim);
  // The state is shown as it is, not inverted: on reads as shadows on, although the control is
  // named LowGraphicsMode.
  ui.Toggle("LowGraphicsMode", "Shadows", _graphics.State(),
            [this](bool on) { _graphics.SetState(on); });
  ui.Spacing(8);
  ButtonOptions primary;
  primary.style = ButtonStyle::Primary;
  ui.Button(
      "Back", "BACK", [this] { Back(); }, primary);
  ui.EndPanel();
}

}  // namespace ui
