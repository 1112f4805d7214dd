#include "app/tournament_wiring.h"

#include <spdlog/spdlog.h>

#include "app/cg_menu_script.h"
#include "app/session_adapters.h"
#include "platform/prefs.h"
#include "services/analytics.h"
#include "session/cg_chess_board_script.h"
#include "session/uci_provider.h"

void TournamentMenuPort::ResetTournamentBoard(bool hasTournamentKey) {
  _menu.ResetTournamentBoard(hasTournamentKey);
}
void TournamentMenuPort::SetRandomColorPlayer(bool ignoreFirst) {
  _menu.SetRandomColorPlayer(ignoreFirst);
}
void TournamentMenuPort::PlayTournament() {
  _menu.PlayTournament();
}
void TournamentMenuPort::OpenMainPanel() {
  _menu.OpenMainPanel();
}
void TournamentMenuPort::SetStateBackground(bool state) {
  _menu.SetStateBackground(state);
}
void TournamentMenuPort::SetActiveMenu() {
  _menu.flags.ActiveMenu = true;
}

std::vector<OpponentData> TournamentCatalogue() {
  if (Prefs().HasKey(kOpponentsKey)) {
    auto stored = ParseHelperAiData(Prefs().GetString(kOpponentsKey));
    if (stored && !stored->Data.empty()) return stored->Data;
    if (!stored) spdlog::error("Tournament: the stored catalogue does not read: {}", stored.error);
  }
  // The characters of the game until the gallery's catalogue is stored.
  struct Entry {
    const char* name;
    AiPersonality personality;
    AiBook book;
    const char* gender;
  };
  static constexpr Entry kCharacters[] = {
      {"Mira Holt", AiPersonality::Beginner, AiBook::Begginer, "Female"},
      {"Tomas Brenner", AiPersonality::Default, AiBook::Classical, "Male"},
      {"Ilse Varga", AiPersonality::Defensive, AiBook::Positional, "Female"},
      {"Jonah Pike", AiPersonality::Aggressive, AiBook::Gambit, "Male"},
      {"Sana Okafor", AiPersonality::Positional, AiBook::Balanced, "Female"},
      {"Pavel Dreyer", AiPersonality::Active, AiBook::Winger, "Male"},
      {"Lucia Marsh", AiPersonality::Endgame, AiBook::Offbeat, "Female"},
      {"Emil Sato", AiPersonality::Human, AiBook::QuickQueen, "Male"},
      {"Greta Lund", AiPersonality::Default, AiBook::Fpawner, "Female"},
      {"Rafael Cruz", AiPersonality::Aggressive, AiBook::Indian, "Male"},
      {"Hana Kowal", AiPersonality::Positional, AiBook::Aggressive, "Female"},
      {"Oskar Weiss", AiPersonality::Defensive, AiBook::Classical, "Male"},
      {"Noor Haddad", AiPersonality::Active, AiBook::Positional, "Female"},
      {"Viktor Stahl", AiPersonality::Endgame, AiBook::Balanced, "Male"},
      {"Alba Ferri", AiPersonality::Human, AiBook::Gambit, "Female"},
      {"Kenji Mori", AiPersonality::Default, AiBook::Winger, "Male"},
      {"Edda Rask", AiPersonality::Positional, AiBook::Offbeat, "Female"},
      {"Milan Horak", AiPersonality::Aggressive, AiBook::QuickQueen, "Male"},
      {"Zofia Nowak", AiPersonality::Defensive, AiBook::Indian, "Female"},
      {"Arjun Rao", AiPersonality::Active, AiBook::Aggressive, "Male"},
  };
  std::vector<OpponentData> catalogue;
  for (const Entry& e : kCharacters)
    catalogue.emplace_back(e.name, e.personality, e.book, 5, OpponentPicture(), OpponentPicture(),
                           e.gender);
  return catalogue;
}

void TournamentParts::Create(platform::SceneObject& screens, platform::SceneObject& popupsParent) {
  auto view = std::make_unique<TournamentView>(screens.CreateChild("Tournament"),
                                               TournamentCatalogue());
  this->view = view.get();
  auto result = std::make_unique<ResultTournamentScreen>(screens.CreateChild("ResultTournament"),
                                                         *view, resultModel);
  this->result = result.get();
  auto fresh =
      std::make_unique<NewTournamentView>(screens.CreateChild("NewTournament"), *view);
  newTournament = fresh.get();
  auto choose = std::make_unique<ChooseLocationTournamentView>(
      screens.CreateChild("ChooseLocationTournament"), *view);
  chooseLocation = choose.get();
  auto world = std::make_unique<ResultWorldTournamentView>(
      popupsParent.CreateChild("ResultWorldTournament"), *view);
  this->world = world.get();
  views.push_back(std::move(view));
  views.push_back(std::move(result));
  views.push_back(std::move(fresh));
  views.push_back(std::move(choose));
  popups.push_back(std::move(world));
  platform::SceneObject& question = popupsParent.CreateChild("Warning");
  warning = &question.AddComponent<Warning>();
  question.SetActive(false);
}

void TournamentParts::Connect(cgChessBoardScript& board, cgMenuScript& menu, SessionUi& ui,
                              platform::FrameLoop& loop, UciProvider* engine,
                              IAnalytics& analytics, ISoundPlayer& sound,
                              std::function<void(TournamentSize)> putRoom) {
  menuPort = std::make_unique<TournamentMenuPort>(menu);
  menu.tournament = view;
  menu.sound = &sound;
  TournamentServices& s = view->services;
  s.board = &board;
  s.menu = menuPort.get();
  s.views = &ui.Views();
  s.popups = &ui.Popups();
  s.warning = warning;
  s.result = &resultModel;
  if (engine)
    s.setEngineOptions = [engine](int level, AiPersonality personality, AiBook book) {
      engine->SetEngineOptions(level, true, personality, book);
    };
  s.putRoom = [putRoom = std::move(putRoom)](TournamentSize size) {
    spdlog::info("Tournament room: {}", TournamentRoomName(size));
    if (putRoom) putRoom(size);
  };
  s.playerName = [] { return Prefs().GetString("Name", ""); };
  s.logEvent = [&analytics](std::string_view event) { analytics.LogEvent(event); };
  resultModel.openMainPanel = [&menu] { menu.OpenMainPanel(); };
  resultModel.showTournament = [&ui] { ui.Views().Fire(UIViewState::Tournament); };
  // The career clock runs while a tournament game is on and the game is not paused.
  subscriptions.push_back(loop.GetTimers().Every(1.0, [this] {
    if (view->IsStarted()) view->GameTimer.Tick();
  }));
}
