// Every screen and popup of the game, one row each, in the order the machines hold them. A new
// screen is one enumeration value, one file pair under screens/ or popups/, and one row here.
#include "app/ui/popups/about_view.h"
#include "app/ui/popups/brackest_view.h"
#include "app/ui/popups/file_chooser_view.h"
#include "app/ui/popups/loader_view.h"
#include "app/ui/popups/login_view.h"
#include "app/ui/popups/none_popup_view.h"
#include "app/ui/popups/photo_scene_view.h"
#include "app/ui/popups/promotion_popup.h"
#include "app/ui/popups/result_world_tournament_view.h"
#include "app/ui/popups/setting_view.h"
#include "app/ui/popups/statistic_view.h"
#include "app/ui/popups/visual_brackest_view.h"
#include "app/ui/router.h"
#include "app/ui/screens/choose_location_tournament_view.h"
#include "app/ui/screens/customize_view.h"
#include "app/ui/screens/game_over_view.h"
#include "app/ui/screens/game_review_view.h"
#include "app/ui/screens/gameplay_view.h"
#include "app/ui/screens/library_view.h"
#include "app/ui/screens/main_screen_view.h"
#include "app/ui/screens/new_game_view.h"
#include "app/ui/screens/new_tournament_view.h"
#include "app/ui/screens/pause_view.h"
#include "app/ui/screens/pre_game_customize_view.h"
#include "app/ui/screens/result_tournament_view.h"
#include "app/ui/screens/review_board_screen.h"
#include "app/ui/screens/tournament_view.h"
#include "app/ui/screens/training_view.h"

namespace ui {

namespace {

// Builds a screen's row without building the screen: the lambda runs later, when the router hands
// it a scene object. T must derive from Screen and take the object and the services. The row keeps
// only a view of the name, so pass a literal or other text that outlives the registry.
template <class T>
ScreenRow ScreenOf(UIViewState state, std::string_view name) {
  ScreenRow row;
  row.screen = state;
  row.name = name;
  row.makeScreen = [](platform::SceneObject& o, UiServices& s) {
    return std::make_unique<T>(o, s);
  };
  // The popup kind stays None and isPopup false, so lookups must test isPopup before they trust
  // either kind.
  return row;
}

// The popup counterpart of ScreenOf, with T derived from Popup. T passes its own kind to the Popup
// constructor, as VisualBrackestView does, and that kind must equal the row's: the scene object is
// named from the row, while Popup::Name looks its name up by T's kind.
template <class T>
ScreenRow PopupOf(PopupType type, std::string_view name) {
  ScreenRow row;
  row.popup = type;
  row.name = name;
  row.isPopup = true;
  row.makePopup = [](platform::SceneObject& o, UiServices& s) { return std::make_unique<T>(o, s); };
  return row;
}

}  // namespace

// The table is built on the first call and lives until the program ends, so references to it stay
// valid. Building it only stores factories; a view made here could ask for its name and re-enter
// the unfinished initialization. The router creates, draws and offers keys to elements in row
// order, within screens and popups separately.
const std::vector<ScreenRow>& ScreenRegistry() {
  static const std::vector<ScreenRow> rows = {
      ScreenOf<MainScreenView>(UIViewState::Menu, "Menu"),
      ScreenOf<TournamentView>(UIViewState::Tournament, "Tournament"),
      ScreenOf<ResultTournamentView>(UIViewState::ResultTournament, "ResultTournament"),
      ScreenOf<NewTournamentView>(UIViewState::NewTournament, "NewTournament"),
      ScreenOf<ChooseLocationTournamentView>(UIViewState::ChooseLocationTournament,
                                             "ChooseLocationTournament"),
      ScreenOf<GameplayView>(UIViewState::Gameplay, "Gameplay"),
      ScreenOf<PauseView>(UIViewState::Pause, "Pause"),
      ScreenOf<GameOverView>(UIViewState::GameOver, "GameOver"),
      ScreenOf<ReviewBoardScreen>(UIViewState::ReviewBoard, "ReviewBoard"),
      ScreenOf<NewGameView>(UIViewState::NewGame, "NewGame"),
      ScreenOf<PreGameCustomizeView>(UIViewState::PreGameCustomize, "PreGameCustomize"),
      ScreenOf<CustomizeView>(UIViewState::Customize, "Customize"),
      ScreenOf<LibraryView>(UIViewState::Library, "Library"),
      ScreenOf<GameReviewView>(UIViewState::GameReview, "GameReview"),
      ScreenOf<TrainingView>(UIViewState::Training, "Training"),

      PopupOf<LoginView>(PopupType::Login, "Login"),
      PopupOf<StatisticView>(PopupType::Profile, "Profile"),
      PopupOf<PromotionPopup>(PopupType::Promotion, "Promotion"),
      PopupOf<SettingView>(PopupType::Settings, "Settings"),
      PopupOf<AboutView>(PopupType::About, "About"),
      PopupOf<LoaderView>(PopupType::Loader, "Loader"),
      PopupOf<BrackestView>(PopupType::Brackest, "Brackest"),
      PopupOf<VisualBrackestView>(PopupType::VisualBrackest, "VisualBrackest"),
      PopupOf<ResultWorldTournamentView>(PopupType::ResultWorldTournament, "ResultWorldTournament"),
      PopupOf<PhotoSceneView>(PopupType::PhotoScene, "PhotoScene"),
      PopupOf<FileChooserView>(PopupType::FileChooser, "FileChooser"),
      PopupOf<NonePoopupView>(PopupType::None, "None"),
  };
  return rows;
}

}  // namespace ui

// The names come from the registry's rows.
std::string UIViewStateName(UIViewState state) {
  // None has no screen row, so without this test it would come out as a number.
  if (state == UIViewState::None) return "None";
  for (const ui::ScreenRow& row : ui::ScreenRegistry())
    if (!row.isPopup && row.screen == state) return std::string(row.name);
  // A state without a row still gets a distinct name, its number: a value of 40 would give "40".
  return std::to_string(static_cast<int>(state));
}

std::string PopupTypeName(PopupType type) {
  // The isPopup test matters for None: screen rows keep popup at None, so without it
  // PopupTypeName(PopupType::None) would stop at the first row and return "Menu" instead of
  // reaching the row named "None".
  for (const ui::ScreenRow& row : ui::ScreenRegistry())
    if (row.isPopup && row.popup == type) return std::string(row.name);
  return std::to_string(static_cast<int>(type));
}
