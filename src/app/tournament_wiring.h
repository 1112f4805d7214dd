// The tournament career inside the composition root: the controller and its screens, the menu's
// side of a career, and the catalogue its fields are drawn from.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "opponents/opponent_data.h"
#include "platform/frame_loop.h"
#include "platform/scene.h"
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
  std::unique_ptr<TournamentMenuPort> menuPort;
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
