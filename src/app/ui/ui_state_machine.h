// Which screen, popup, board model, piece set and room is shown. Each machine holds the
// elements found on the direct children of one parent object; firing a kind shows every
// element of that kind and hides all the others in one pass. There is no back stack: going
// back is an explicit Fire of a named kind. Main loop only.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/scene.h"

// The screens. `None` is carried by no screen: firing it hides them all.
enum class UIViewState : int {
  Menu = 0,
  Tournament = 1,
  ResultTournament = 2,
  NewTournament = 3,
  ChooseLocationTournament = 4,
  Gameplay = 5,
  Pause = 6,
  GameOver = 7,
  ReviewBoard = 8,
  NewGame = 9,
  PreGameCustomize = 10,
  Customize = 11,
  None = 12,
  // The finished games kept in the library, and the engine's review of one.
  Library = 13,
  GameReview = 14,
  // Practice on the positions of the player's own mistakes.
  Training = 15,
};

// The popups. 8 and 10 are unassigned; `None` is the empty popup whose showing hides the others.
enum class PopupType : int {
  Login = 0,
  Profile = 1,
  Promotion = 2,
  Settings = 3,
  About = 4,
  Loader = 5,
  Brackest = 6,
  VisualBrackest = 7,
  ResultWorldTournament = 9,
  None = 11,
  // The photo scene's camera preview, and its file chooser.
  PhotoScene = 12,
  FileChooser = 13,
};

// The name of the screen's or popup's row in the registry ("GameOver"; screen_registry.cpp), or
// the decimal value when no row has it.
std::string UIViewStateName(UIViewState state);
std::string PopupTypeName(PopupType type);

// The contract of every machine.
template <class TState, class TType>
class IStateMachine {
 public:
  virtual ~IStateMachine() = default;

  // The element shown by the latest Fire that matched one; null before the first.
  virtual TState* CurrentState() const = 0;
  virtual void SetCurrentState(TState* state) = 0;

  // Shows the element of kind `stateType` and hides every other; `activeObjectCallback`
  // (may be empty) receives the shown element's scene object as the machine defines.
  virtual void Fire(TType stateType, ActiveObjectCallback activeObjectCallback) = 0;
  void Fire(TType stateType) { Fire(stateType, ActiveObjectCallback{}); }
};

// Piece sets are also shown in a chosen dimension and orientation.
template <class TState, class TType, class TDimension, class TColor>
class IFigureStateMachine : public IStateMachine<TState, TType> {
 public:
  using IStateMachine<TState, TType>::Fire;
  virtual void Fire(TType stateType, TDimension dimension, TColor pieceColor) = 0;
};

// A screen.
class IView {
 public:
  virtual ~IView() = default;
  virtual UIViewState Type() const = 0;
  // Shows the screen. What it does with a non-empty callback is its own business: most call
  // it once with their own scene object after showing themselves.
  virtual void Fire(ActiveObjectCallback callback) = 0;
  virtual void Close() = 0;
};

// A popup.
class IPopup {
 public:
  virtual ~IPopup() = default;
  virtual PopupType Type() const = 0;
  // Shows the popup and returns its scene object.
  virtual platform::SceneObject& Fire() = 0;
  virtual void Close() = 0;
};

namespace state_machine_detail {
// Logs a child of a machine's parent that carries no element (it is left out of the list).
void LogMissingElement(const platform::SceneObject& child);
// Logs a Fire of a kind that no element carries.
void LogUnknownKind(int kind);
}  // namespace state_machine_detail

// The pass shared by all five machines. TState needs `Type()` and `Close()`; subclasses say
// how an element is shown.
template <class TState, class TType, class TInterface = IStateMachine<TState, TType>>
class ElementStateMachine : public TInterface {
 public:
  using TInterface::Fire;

  // The elements in the given order.
  explicit ElementStateMachine(std::vector<TState*> states) {
    for (TState* state : states)
      if (state) _states.push_back(state);
  }
  // The element component of each direct child of `viewParent`, in child order, read once.
  explicit ElementStateMachine(const platform::SceneObject& viewParent) {
    for (std::size_t i = 0; i < viewParent.ChildCount(); ++i) {
      platform::SceneObject* child = viewParent.Child(i);
      if (TState* state = child ? child->template GetComponent<TState>() : nullptr)
        _states.push_back(state);
      else if (child)
        state_machine_detail::LogMissingElement(*child);
    }
  }

  const std::vector<TState*>& States() const { return _states; }
  TState* CurrentState() const override { return _currentState; }
  void SetCurrentState(TState* state) override { _currentState = state; }

  void Fire(TType stateType, ActiveObjectCallback activeObjectCallback) override {
    FireWith(stateType, [&](TState& element) { Show(element, activeObjectCallback); });
  }

 protected:
  virtual void Show(TState& element, const ActiveObjectCallback& callback) = 0;

  // One pass in list order: an element of another kind is closed, one of this kind is shown
  // and becomes current. Elements before the shown one are closed before it opens. A kind no
  // element carries changes nothing (hiding everything would leave the current element named
  // but hidden): it is logged as an error. An element that fires the machine again while it is
  // being shown ends this pass: the later Fire has already closed and shown what it needs, and
  // going on would close what it showed.
  template <class ShowFn>
  void FireWith(TType stateType, ShowFn&& show) {
    bool carried = false;
    for (TState* element : _states) carried = carried || element->Type() == stateType;
    if (!carried) {
      state_machine_detail::LogUnknownKind(static_cast<int>(stateType));
      return;
    }
    const unsigned pass = ++_pass;
    for (TState* element : _states) {
      if (element->Type() != stateType) {
        element->Close();
        continue;
      }
      show(*element);
      if (_pass != pass) return;
      _currentState = element;
    }
  }

 private:
  std::vector<TState*> _states;
  TState* _currentState = nullptr;
  unsigned _pass = 0;
};

// Screens: the callback goes to the screen's own Fire.
class UIViewStateMachine final : public ElementStateMachine<IView, UIViewState> {
 public:
  using ElementStateMachine::ElementStateMachine;

 protected:
  void Show(IView& view, const ActiveObjectCallback& callback) override { view.Fire(callback); }
};

// Popups: the popup is shown, then the callback gets the object it returned.
class PopupStateMachine final : public ElementStateMachine<IPopup, PopupType> {
 public:
  using ElementStateMachine::ElementStateMachine;

 protected:
  void Show(IPopup& popup, const ActiveObjectCallback& callback) override {
    platform::SceneObject& shown = popup.Fire();
    if (callback) callback(shown);
  }
};

// Board models: TBoard has `Type()`, `Fire(ActiveObjectCallback)` and `Close()`; the callback
// goes to the model's Fire.
template <class TBoard, class TType>
class BoardTypeStateMachine final : public ElementStateMachine<TBoard, TType> {
 public:
  using ElementStateMachine<TBoard, TType>::ElementStateMachine;

 protected:
  void Show(TBoard& board, const ActiveObjectCallback& callback) override { board.Fire(callback); }
};

// Rooms: TEnvironment has `Type()`, `Fire(ActiveObjectCallback)` returning its scene object,
// and `Close()`; the room is shown with no callback, then the callback gets that object.
template <class TEnvironment, class TType>
class EnvironmentStateMachine final : public ElementStateMachine<TEnvironment, TType> {
 public:
  using ElementStateMachine<TEnvironment, TType>::ElementStateMachine;

 protected:
  void Show(TEnvironment& environment, const ActiveObjectCallback& callback) override {
    platform::SceneObject& shown = environment.Fire(ActiveObjectCallback{});
    if (callback) callback(shown);
  }
};

// Piece sets: TFigures has `Type()`, `Fire(TDimension, TColor)` and `Close()`. Without a
// dimension a set is shown in `defaultDimension` with `defaultColor`'s orientation (3D and
// white) and the callback is not called.
template <class TFigures, class TType, class TDimension, class TColor>
class FiguresTypeStateMachine final
    : public ElementStateMachine<TFigures, TType,
                                 IFigureStateMachine<TFigures, TType, TDimension, TColor>> {
  using Base = ElementStateMachine<TFigures, TType,
                                   IFigureStateMachine<TFigures, TType, TDimension, TColor>>;

 public:
  using Base::Fire;

  FiguresTypeStateMachine(std::vector<TFigures*> states, TDimension defaultDimension,
                          TColor defaultColor)
      : Base(std::move(states)), _defaultDimension(defaultDimension), _defaultColor(defaultColor) {}
  FiguresTypeStateMachine(const platform::SceneObject& viewParent, TDimension defaultDimension,
                          TColor defaultColor)
      : Base(viewParent), _defaultDimension(defaultDimension), _defaultColor(defaultColor) {}

  void Fire(TType stateType, TDimension dimension, TColor pieceColor) override {
    this->FireWith(stateType, [&](TFigures& figures) { figures.Fire(dimension, pieceColor); });
  }

 protected:
  void Show(TFigures& figures, const ActiveObjectCallback& /*callback*/) override {
    figures.Fire(_defaultDimension, _defaultColor);
  }

 private:
  TDimension _defaultDimension;
  TColor _defaultColor;
};
