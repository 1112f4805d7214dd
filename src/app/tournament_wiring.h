// The tournament career inside the composition root: the controller and its screens, the menu's
// side of a career, and the catalogue its fields are drawn from.
#pragma once

#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

#include "opponents/opponent_data.h"
#include "platform/frame_loop.h"
#include "platform/scene.h"
#include "session/ui_state_machine.h"
#include "session/warning.h"
#include "tournament/tournament_result.h"
#include "tournament/tournament_screens.h"
#include "tournament/tournament_view.h"

class cgMenuScript;
class cgChessBoardScript;
class SessionUi;
class UciProvider;
class IAnalytics;
class ISoundPlayer;

// The menu controller as the career sees it.
class TournamentMenuPort : public ITournamentMenu {
 public:
  explicit TournamentMenuPort(cgMenuScript& menu) : _menu(menu) {}
  void ResetTournamentBoard(bool hasTournamentKey) override;
  void SetRandomColorPlayer(bool ignoreFirst) override;
  void PlayTournament() override;
  void OpenMainPanel() override;
  void SetStateBackground(bool state) override;
  void SetActiveMenu() override;

 private:
  cgMenuScript& _menu;
};

// The career's screens and popups over the two machines.
class TournamentUiPort : public ITournamentUi {
 public:
  TournamentUiPort(IStateMachine<IView, UIViewState>& views,
                   IStateMachine<IPopup, PopupType>& popups)
      : _views(views), _popups(popups) {}
  void ShowScreen(TournamentScreen screen) override;
  bool IsScreenShown(TournamentScreen screen) const override;
  void ShowPopup(TournamentPopup popup) override;
  static UIViewState ToViewState(TournamentScreen screen);

 private:
  IStateMachine<IView, UIViewState>& _views;
  IStateMachine<IPopup, PopupType>& _popups;
};

// A career screen as an element of the screen machine: shown means its object is active.
template <class Model>
class TournamentScreenElement : public IView {
 public:
  TournamentScreenElement(platform::SceneObject& object, Model& model, UIViewState type)
      : _object(object), _model(model), _type(type) {
    _object.SetActive(false);
  }
  UIViewState Type() const override { return _type; }
  void Fire(ActiveObjectCallback callback) override {
    if constexpr (std::is_same_v<Model, TournamentView>) {
      // The return from a game hands its callback to the career.
      _model.Fire(callback ? std::function<void()>([this, callback] { callback(_object); })
                           : std::function<void()>());
    } else {
      _model.Fire();
      if (callback) callback(_object);
    }
    _object.SetActive(_model.IsShown());
  }
  void Close() override {
    _model.Close();
    _object.SetActive(false);
  }

 private:
  platform::SceneObject& _object;
  Model& _model;
  UIViewState _type;
};

// The champion's popup as an element of the popup machine.
class ChampionPopupElement : public IPopup {
 public:
  ChampionPopupElement(platform::SceneObject& object, ResultWorldTournamentView& model)
      : _object(object), _model(model) {
    _object.SetActive(false);
  }
  PopupType Type() const override { return PopupType::ResultWorldTournament; }
  platform::SceneObject& Fire() override {
    _model.Fire();
    _object.SetActive(true);
    return _object;
  }
  void Close() override {
    _model.Close();
    _object.SetActive(false);
  }

 private:
  platform::SceneObject& _object;
  ResultWorldTournamentView& _model;
};

// The characters a field is drawn from: the stored catalogue when there is one, else the
// characters that come with the game.
std::vector<OpponentData> TournamentCatalogue();

// The controller, its four other screens and the question popup, made under the UI's screens
// and popups objects.
struct TournamentParts {
  TournamentView* view = nullptr;
  NewTournamentView* newTournament = nullptr;
  ChooseLocationTournamentView* chooseLocation = nullptr;
  ResultTournamentScreen* result = nullptr;
  ResultWorldTournamentView* world = nullptr;
  Warning* warning = nullptr;
  Tournament::Logic::ResultTournamentView resultModel;
  std::unique_ptr<TournamentView> viewOwned;
  std::unique_ptr<NewTournamentView> newTournamentOwned;
  std::unique_ptr<ChooseLocationTournamentView> chooseLocationOwned;
  std::unique_ptr<ResultTournamentScreen> resultOwned;
  std::unique_ptr<ResultWorldTournamentView> worldOwned;
  std::unique_ptr<TournamentMenuPort> menuPort;
  std::unique_ptr<TournamentUiPort> uiPort;
  std::vector<std::unique_ptr<IView>> views;
  std::vector<std::unique_ptr<IPopup>> popups;
  std::vector<platform::Disposable> subscriptions;

  // Makes the controller and the screens (services still unset).
  void Create(platform::SceneObject& screens, platform::SceneObject& popupsParent);
  // Connects them to the rest of the game once the machines, the board and the menu exist.
  void Connect(cgChessBoardScript& board, cgMenuScript& menu, SessionUi& ui,
               platform::FrameLoop& loop, UciProvider* engine, IAnalytics& analytics,
               ISoundPlayer& sound, std::function<void(TournamentSize)> putRoom);
};
