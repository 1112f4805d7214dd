#include "app/ui/screen.h"

namespace ui {

Screen::Screen(platform::SceneObject& object, UIViewState type, UiServices& services)
    : _services(services), _object(object), _type(type) {
  _object.SetActive(false);
}

void Screen::Fire(ActiveObjectCallback callback) {
  _object.SetActive(true);
  OnFire();
  if (callback) callback(_object);
}

void Screen::Close() {
  if (_object.ActiveSelf()) OnClose();
  _object.SetActive(false);
}

Popup::Popup(platform::SceneObject& object, PopupType type, UiServices& services)
    : _services(services), _object(object), _type(type) {
  _object.SetActive(false);
}

platform::SceneObject& Popup::Fire() {
  _object.SetActive(true);
  OnFire();
  return _object;
}

void Popup::Close() {
  if (_object.ActiveSelf()) OnClose();
  _object.SetActive(false);
}

void DrawStandIn(UiFrame& ui, const std::string& title, const std::string& text,
                 const std::string& backLabel, std::function<void()> back) {
  ui.Backdrop();
  PanelPlacement placement;
  placement.width = 640;
  ui.BeginPanel("standin", placement);
  ui.Label("Title", title, TextStyle::Title, Align::Center);
  ui.Separator();
  ui.Label("Text", text, TextStyle::Dim, Align::Center);
  ui.Spacing();
  ButtonOptions options;
  options.style = ButtonStyle::Primary;
  ui.Button("Back", backLabel, std::move(back), options);
  ui.EndPanel();
}

}  // namespace ui
