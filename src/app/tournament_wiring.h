// The tournament career inside the composition root: the controller and its screens, the menu's
// side of a career, and the catalogue its fields are drawn from.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "app/ui/ui_state_machine.h"
#include "app/ui/warning.h"
#include "opponents/opponent_data.h"
#include "platform/platform_context.h"
#include "tournament/tournament_career_model.h"
#include "tournament/tournament_result.h"
#include "tournament/tournament_screens.h"

class cgMenuScript;
class GameSession;
class SessionUi;
class UciProvider;
class IAnalytics;
class ISoundPlayer;
namespace ui {
class GameplayView;
}
namespace platform {
class FrameLoop;
}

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
  void Ask(const std::string& title, const std::string& text, const std::string& yes,
           std::function<void()> onYes, const std::string& no, std::function<void()> onNo) override;
  Warning* question = nullptr;
  static UIViewState ToViewState(TournamentScreen screen);

 private:
  IStateMachine<IView, UIViewState>& _views;
  IStateMachine<IPopup, PopupType>& _popups;
};

// The characters a field is drawn from: the gallery's catalogue; the stored one, else a built-in
// list, when it cannot be read.
std::vector<OpponentData> TournamentCatalogue(PrefsStore& store);

// The menu, the tournament screen and the sounds the result screens reach; unset: nothing.
class TournamentResultPort final : public Tournament::Logic::IResultTournamentHost {
 public:
  void OpenMainPanel() override;
  void ShowTournament() override;
  void PlayRoomMusic() override;
  void PlayWorldChampion() override;
  void StopWorldChampion() override;

  cgMenuScript* menu = nullptr;
  ITournamentUi* ui = nullptr;
  ISoundPlayer* sound = nullptr;
};

// The career's controller and the models of its screens; the router's screens draw them.
struct TournamentParts {
  TournamentCareerModel* view = nullptr;
  NewTournamentModel* newTournament = nullptr;
  ChooseLocationTournamentModel* chooseLocation = nullptr;
  ResultTournamentScreen* result = nullptr;
  ResultWorldTournamentModel* world = nullptr;
  Warning* warning = nullptr;
  TournamentResultPort resultPort;
  Tournament::Logic::ResultTournamentModel resultModel{&resultPort};
  std::unique_ptr<TournamentCareerModel> viewOwned;
  std::unique_ptr<NewTournamentModel> newTournamentOwned;
  std::unique_ptr<ChooseLocationTournamentModel> chooseLocationOwned;
  std::unique_ptr<ResultTournamentScreen> resultOwned;
  std::unique_ptr<ResultWorldTournamentModel> worldOwned;
  std::unique_ptr<TournamentMenuPort> menuPort;
  std::unique_ptr<TournamentUiPort> uiPort;
  std::unique_ptr<ITournamentGame> gamePort;

  // Makes the controller (reading the stored career) and the models; services still unset.
  void Create(PlatformContext& platform);
  // Connects them to the rest of the game once the machines, the board and the menu exist.
  void Connect(GameSession& session, cgMenuScript& menu, SessionUi& ui, Warning& question,
               UciProvider* engine, IAnalytics& analytics, ISoundPlayer& sound,
               platform::FrameLoop& loop, ui::GameplayView* gameplay,
               std::function<void(TournamentSize)> putRoom);
  // A career the player has begun is stored.
  bool HasSavedCareer() const;
};
