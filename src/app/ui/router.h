// The router of the screens: owns every screen and popup (built from the registry), the view
// and popup machines over them, and the question popup; draws what is shown and answers the
// script commands that press, set and read widgets.
//
// Firing a kind on a machine shows that element and hides the rest; there is no back stack.
// The question popup stands over everything while it is shown.
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "app/ui/screen.h"
#include "app/ui/theme.h"
#include "app/ui/ui_services.h"
#include "app/ui/ui_state_machine.h"
#include "app/ui/widgets.h"
#include "core/result.h"
#include "platform/timers.h"

class Warning;

namespace ui {

// One row of the registry: a screen or a popup and how it is made.
struct ScreenRow {
  // The name is the screen's widget scope ("Gameplay/...") and what scripts expect.
  std::string_view name;
  UIViewState screen = UIViewState::None;
  PopupType popup = PopupType::None;
  bool isPopup = false;
  std::function<std::unique_ptr<Screen>(platform::SceneObject&, UiServices&)> makeScreen;
  std::function<std::unique_ptr<Popup>(platform::SceneObject&, UiServices&)> makePopup;
};
// Every screen and popup of the game, in the machines' order.
const std::vector<ScreenRow>& ScreenRegistry();

class Router {
 public:
  // Builds every registered screen and popup under `uiRoot` ("Screens", "Popups", "Warning")
  // and the two machines. `services` must outlive the router.
  Router(platform::SceneObject& uiRoot, UiServices& services);
  ~Router();
  Router(const Router&) = delete;
  Router& operator=(const Router&) = delete;

  UIViewStateMachine& Views() { return *_views; }
  ::PopupStateMachine& Popups() { return *_popups; }
  ::Warning& Question() { return *_warning; }
  Theme& GetTheme() { return _theme; }
  UiServices& Services() { return _services; }

  // The element of a kind (null when none is registered).
  Screen* FindScreen(UIViewState state) const;
  Popup* FindPopup(PopupType type) const;
  template <class T>
  T* ScreenAs(UIViewState state) const {
    return dynamic_cast<T*>(FindScreen(state));
  }
  template <class T>
  T* PopupAs(PopupType type) const {
    return dynamic_cast<T*>(FindPopup(type));
  }
  // The machines' current kinds ("None" before any Fire).
  UIViewState CurrentScreen() const;
  PopupType CurrentPopup() const;
  bool QuestionShown() const;

  // Declares (and, with `drawing` in a window, draws) what is shown: the screen, the popup,
  // the question popup and the notices. Clicked actions run after the pass.
  void Frame(bool drawing, IClickSound* sound = nullptr);
  // The widgets of the latest pass, or of a fresh headless pass when `fresh`.
  std::vector<Widget> VisibleWidgets(bool fresh = true);
  // The widget's rectangle from the latest drawn frame (empty when not drawn there).
  Rect DrawnRect(const std::string& id) const;

  // A script's press / set: the widget must be visible and enabled.
  Result<bool> Press(const std::string& id);
  Result<bool> Set(const std::string& id, const std::string& value);
  // Desktop keys: Escape pauses a game or closes the open popup, Return answers the question
  // popup's first answer. True when the key did something.
  bool Key(const std::string& name);
  // The widgets take the arrows, Space and Return: a question, a popup or a menu screen is up
  // (during a game the board has them).
  bool KeyboardNavigation() const;

  // The black-out fade: a black veil from half opacity to nothing over half a second.
  void PlayBlackOut();

  // A short notice shown over the game for a few seconds.
  void Notify(const std::string& text);
  const std::deque<std::string>& Notices() const { return _notices; }
  // True while a screen animates or a notice is up.
  bool Animating() const;

 private:
  void Declare(UiFrame& frame);
  void DeclareQuestion(UiFrame& frame);
  void DeclareNotices(UiFrame& frame);
  std::optional<Widget> Find(const std::string& id);
  bool Dispatch(const std::string& name);

  UiServices& _services;
  Theme _theme;
  std::vector<std::unique_ptr<Screen>> _screens;
  std::vector<std::unique_ptr<Popup>> _popupElements;
  std::unique_ptr<UIViewStateMachine> _views;
  std::unique_ptr<::PopupStateMachine> _popups;
  ::Warning* _warning = nullptr;
  std::vector<Widget> _lastWidgets;
  // What was shown at the last drawn frame (screen, popup, question).
  std::tuple<UIViewState, PopupType, bool> _navigationShown{UIViewState::None, PopupType::None,
                                                            false};
  bool _navigationChanged = false;
  std::deque<std::string> _notices;
  float _blackOut = 0;
  platform::Disposable _blackOutFade;
};

}  // namespace ui
