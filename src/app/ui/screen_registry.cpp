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

template <class T>
ScreenRow ScreenOf(UIViewState state) {
  ScreenRow row;
  row.screen = state;
  row.makeScreen = [](platform::SceneObject& o, UiServices& s) {
    return std::make_unique<T>(o, s);
  };
  return row;
}

template <class T>
ScreenRow PopupOf(PopupType type) {
  ScreenRow row;
  row.popup = type;
  row.isPopup = true;
  row.makePopup = [](platform::SceneObject& o, UiServices& s) { return std::make_unique<T>(o, s); };
  return row;
}

}  // namespace

const std::vector<ScreenRow>& ScreenRegistry() {
  static const std::vector<ScreenRow> rows = {
      ScreenOf<MainScreenView>(UIViewState::Menu),
      ScreenOf<TournamentView>(UIViewState::Tournament),
      ScreenOf<ResultTournamentView>(UIViewState::ResultTournament),
      ScreenOf<NewTournamentView>(UIViewState::NewTournament),
      ScreenOf<ChooseLocationTournamentView>(UIViewState::ChooseLocationTournament),
      ScreenOf<GameplayView>(UIViewState::Gameplay),
      ScreenOf<PauseView>(UIViewState::Pause),
      ScreenOf<GameOverView>(UIViewState::GameOver),
      ScreenOf<ReviewBoardScreen>(UIViewState::ReviewBoard),
      ScreenOf<NewGameView>(UIViewState::NewGame),
      ScreenOf<PreGameCustomizeView>(UIViewState::PreGameCustomize),
      ScreenOf<CustomizeView>(UIViewState::Customize),
      ScreenOf<LibraryView>(UIViewState::Library),
      ScreenOf<GameReviewView>(UIViewState::GameReview),
      ScreenOf<TrainingView>(UIViewState::Training),

      PopupOf<LoginView>(PopupType::Login),
      PopupOf<StatisticView>(PopupType::Profile),
      PopupOf<PromotionPopup>(PopupType::Promotion),
      PopupOf<SettingView>(PopupType::Settings),
      PopupOf<AboutView>(PopupType::About),
      PopupOf<LoaderView>(PopupType::Loader),
      PopupOf<BrackestView>(PopupType::Brackest),
      PopupOf<VisualBrackestView>(PopupType::VisualBrackest),
      PopupOf<ResultWorldTournamentView>(PopupType::ResultWorldTournament),
      PopupOf<PhotoSceneView>(PopupType::PhotoScene),
      PopupOf<FileChooserView>(PopupType::FileChooser),
      PopupOf<NonePoopupView>(PopupType::None),
  };
  return rows;
}

}  // namespace ui
