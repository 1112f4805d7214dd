// The base of every screen and popup: shown or hidden by its state machine, with a Draw that
// declares its widgets (and, in a window, draws them). A screen keeps its own state; Draw only
// reads it and the game, and every change happens in the widgets' actions.
#pragma once

#include <cstdint>
#include <string>

#include "app/ui/ui_services.h"
#include "app/ui/ui_state_machine.h"
#include "app/ui/widgets.h"
#include "platform/platform_context.h"
#include "platform/scene.h"

namespace ui {

// A screen (UIViewState).
class Screen : public IView {
 public:
  Screen(platform::SceneObject& object, UIViewState type, UiServices& services);

  UIViewState Type() const override { return _type; }
  // Shows the screen, runs its showing steps, then hands `callback` its object.
  void Fire(ActiveObjectCallback callback) override;
  void Close() override;
  bool IsShown() const { return _object.ActiveSelf(); }
  std::string Name() const { return UIViewStateName(_type); }
  platform::SceneObject& Owner() { return _object; }

  virtual void Draw(UiFrame& ui) = 0;
  // True while the screen animates (the window keeps drawing frames).
  virtual bool Animating() const { return false; }
  // A key the router does not handle itself ("Left", "Right", ...); true when it was used.
  virtual bool OnKey(const std::string&) { return false; }
  // The arrows, Space and Return move between the widgets and press them (a menu); false
  // while the keys belong to the board.
  virtual bool KeyboardNavigation() const { return true; }

 protected:
  virtual void OnFire() {}
  virtual void OnClose() {}
  UiServices& _services;

 private:
  platform::SceneObject& _object;
  UIViewState _type;
};

// A popup (PopupType).
class Popup : public IPopup {
 public:
  Popup(platform::SceneObject& object, PopupType type, UiServices& services);

  PopupType Type() const override { return _type; }
  platform::SceneObject& Fire() override;
  void Close() override;
  bool IsShown() const { return _object.ActiveSelf(); }
  std::string Name() const { return PopupTypeName(_type); }

  virtual void Draw(UiFrame& ui) = 0;
  virtual bool Animating() const { return false; }
  // As Screen::OnKey, for the popup on top.
  virtual bool OnKey(const std::string&) { return false; }

 protected:
  virtual void OnFire() {}
  virtual void OnClose() {}
  UiServices& _services;

 private:
  platform::SceneObject& _object;
  PopupType _type;
};

// A tournament game is on the board.
bool TournamentGameOn(const UiServices& services);

// The GL texture of a picture in the assets folder ("portraits/...", "flags/..."); 0 headless or
// when there is no such picture.
std::uintptr_t AssetTexture(const UiServices& services, const std::string& assetPath);

}  // namespace ui
