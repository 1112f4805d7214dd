/*
 * Screens and popups share one life cycle here: built hidden, then switched through the active
 * flag of their scene object, which IsShown reads back. Fire activates the object before the
 * OnFire hook runs, so the hook already sees the element as shown. Two helpers answer questions
 * the views have about services.
 */
#include "app/ui/screen.h"

#include "app/ui/ui_services.h"
#include "platform/paths.h"
#include "session/game_session.h"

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
  // OnClose runs only for a shown element, so closing a hidden one repeats no teardown.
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

bool TournamentGameOn(const UiServices& services) {
  return services.session && services.session->TournamentGame();
}

std::uintptr_t AssetTexture(const UiServices& services, const std::string& assetPath) {
  if (assetPath.empty()) return 0;
  auto file = FindAsset(assetPath);
  return file ? services.scene->Texture(file->string()) : 0;
}

}  // namespace ui
