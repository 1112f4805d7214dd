/*
 * Joins the tournament career to the rest of the game through small ports that turn its calls into
 * calls on the menu, the state machines, the sounds, the engine and the gameplay screen. The parts
 * are built in two steps: Create makes the controller and its screen models, then Connect fills in
 * the controller's services and the pointers of the result port. Until Connect has run, the result
 * port's calls do nothing. The catalogue of opponents is picked from three sources in turn, and
 * the saved-career test reads the stored tournament together with the board key.
 */
#include "app/tournament_wiring.h"

#include <spdlog/spdlog.h>

#include <algorithm>

#include "app/cg_menu_script.h"
#include "app/session_adapters.h"
#include "app/ui/screens/gameplay_view.h"
#include "app/ui/warning.h"
#include "opponents/opponent_catalogue.h"
#include "platform/prefs.h"
#include "profile/portrait_file.h"
#include "services/analytics.h"
#include "session/cg_chess_board_script.h"
#include "session/saver_board.h"
#include "session/uci_provider.h"

// There is no default case, so a compiler can warn when a new screen is left out; a value outside
// the enumeration gives None.
UIViewState TournamentUiPort::ToViewState(TournamentScreen screen) {
  switch (screen) {
    case TournamentScreen::Tournament:
      return UIViewState::Tournament;
    case TournamentScreen::NewTournament:
      return UIViewState::NewTournament;
    case TournamentScreen::ChooseLocationTournament:
      return UIViewState::ChooseLocationTournament;
    case TournamentScreen::ResultTournament:
      return UIViewState::ResultTournament;
    case TournamentScreen::Gameplay:
      return UIViewState::Gameplay;
  }
  return UIViewState::None;
}

void TournamentUiPort::ShowScreen(TournamentScreen screen) {
  _views.Fire(ToViewState(screen));
}

bool TournamentUiPort::IsScreenShown(TournamentScreen screen) const {
  // The machine may have no current state yet, which counts as the screen not being shown.
  const IView* current = _views.CurrentState();
  return current && current->Type() == ToViewState(screen);
}

void TournamentUiPort::ShowPopup(TournamentPopup popup) {
  switch (popup) {
    case TournamentPopup::None:
      _popups.Fire(PopupType::None);
      return;
    case TournamentPopup::Login:
      _popups.Fire(PopupType::Login);
      return;
    case TournamentPopup::Brackest:
      _popups.Fire(PopupType::Brackest);
      return;
    case TournamentPopup::VisualBrackest:
      _popups.Fire(PopupType::VisualBrackest);
      return;
    case TournamentPopup::ResultWorldTournament:
      _popups.Fire(PopupType::ResultWorldTournament);
      return;
  }
}

void TournamentUiPort::Ask(const std::string& title, const std::string& text,
                           const std::string& yes, std::function<void()> onYes,
                           const std::string& no, std::function<void()> onNo) {
  // Without a question popup the call is dropped and neither answer's callback runs.
  if (!question) return;
  // Each callback is paired with its own button text, the yes answer first; the data is set before
  // the popup is fired, so it opens with this question.
  question->SetData(title, text, Answer(std::move(onYes), yes), Answer(std::move(onNo), no));
  question->Fire();
}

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

// Tries the authored catalogue, then the stored list, then the built-in characters, and returns
// the first that has members. An authored catalogue that reads but is empty also falls through,
// without the error line, which is kept for one that does not read.
std::vector<OpponentData> TournamentCatalogue(PrefsStore& store) {
  // The gallery's characters, with their portraits and flags.
  if (auto authored = LoadCatalogue(); authored && !authored->Opponents.empty())
    return authored->Opponents;
  else if (!authored)
    spdlog::error("Tournament: the opponent catalogue does not read: {}", authored.error());
  if (store.HasKey(kOpponentsKey)) {
    // Read as the gallery reads it (which keeps the original of a damaged list and says what did
    // not read): a member that does not read keeps the authored value. Pictures are not taken.
    auto authored = LoadCatalogue();
    // The authored opponents serve as the fallback values for the stored list; when they did not
    // read, an empty list takes their place.
    auto stored = ReadHelperAiData(store.RawBytes(kOpponentsKey).value_or(""),
                                   authored ? authored->Opponents : std::vector<OpponentData>());
    std::vector<OpponentData> players;
    for (const OpponentData& d : stored.value.Data) players.push_back(d.Copy());
    // A stored list with no members is passed over, so the built-in characters are used instead of
    // an empty field.
    if (!players.empty()) return players;
  }
  // The characters of the game when neither reads.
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
  // Every built-in character gets the same number 5 and two empty pictures; only name,
  // personality, book and gender differ.
  for (const Entry& e : kCharacters)
    catalogue.emplace_back(e.name, e.personality, e.book, 5, OpponentPicture(), OpponentPicture(),
                           e.gender);
  return catalogue;
}

// The controller comes first because each of the models takes a reference to it. The plain
// pointers are views of the objects held by the owning pointers beside them. After this the struct
// must stay where it is: the result model and the world model hold the address of its result port,
// and Connect's clock callbacks hold the struct's own address.
void TournamentParts::Create(PlatformContext& platform) {
  TournamentServices services;
  // The only service set here; Connect adds the others to the same structure inside the
  // controller.
  services.console = &platform.Console();
  viewOwned = std::make_unique<TournamentCareerModel>(
      platform.Prefs(), TournamentCatalogue(platform.Prefs()), std::move(services));
  view = viewOwned.get();
  resultOwned = std::make_unique<ResultTournamentScreen>(*view, resultModel);
  result = resultOwned.get();
  newTournamentOwned = std::make_unique<NewTournamentModel>(*view);
  newTournament = newTournamentOwned.get();
  chooseLocationOwned = std::make_unique<ChooseLocationTournamentModel>(*view);
  chooseLocation = chooseLocationOwned.get();
  worldOwned = std::make_unique<ResultWorldTournamentModel>(*view, &resultPort);
  world = worldOwned.get();
}

void TournamentResultPort::OpenMainPanel() {
  // Each pointer of this port is null until Connect sets it, so the calls here test it first.
  if (menu) menu->OpenMainPanel();
}

void TournamentResultPort::ShowTournament() {
  if (ui) ui->ShowScreen(TournamentScreen::Tournament);
}

void TournamentResultPort::PlayRoomMusic() {
  if (menu) menu->PlayRoomMusic(5);  // the cafe's music
}

void TournamentResultPort::PlayWorldChampion() {
  if (sound) sound->PlaySound(SoundType::WorldChampion);
}

void TournamentResultPort::StopWorldChampion() {
  if (sound) sound->StopSound(SoundType::WorldChampion);
}

namespace {

// The engine, the board's room, the gameplay screen, the profile's name and the analytics, as a
// career reaches them.
class TournamentGamePort final : public ITournamentGame {
 public:
  TournamentGamePort(UciProvider* engine, ui::GameplayView* gameplay, PrefsStore& store,
                     IAnalytics& analytics, std::function<void(TournamentSize)> putRoom)
      : _engine(engine),
        _gameplay(gameplay),
        _store(store),
        _analytics(analytics),
        _putRoom(std::move(putRoom)) {}

  // The engine may be null, and then the choice is dropped. The second argument is fixed to true
  // for a career's games.
  void SetEngineOptions(int level, AiPersonality personality, AiBook book) override {
    if (_engine) _engine->SetEngineOptions(level, true, personality, book);
  }
  void PutRoom(TournamentSize size) override {
    // The room is logged even when no callback is there to put it up.
    spdlog::info("Tournament room: {}", TournamentRoomName(size));
    if (_putRoom) _putRoom(size);
  }
  void SetOpponent(const OpponentPicture& icon, const std::string& name) override {
    if (_gameplay) _gameplay->SetOpponent(icon, name);
  }
  // Read from the store on each call, so a name changed during a career shows at the next request.
  std::string PlayerName() const override { return _store.GetString("Name", ""); }
  void LogEvent(std::string_view event) override { _analytics.LogEvent(event); }

 private:
  UciProvider* _engine;
  ui::GameplayView* _gameplay;
  PrefsStore& _store;
  IAnalytics& _analytics;
  std::function<void(TournamentSize)> _putRoom;
};

}  // namespace

// Needs Create to have run, as it writes through the controller's pointer. The session, menu,
// question, sound, loop and analytics are kept as plain pointers or references, so they must
// outlive their use by the career; the engine and gameplay screen may be null.
void TournamentParts::Connect(GameSession& session, cgMenuScript& menu, SessionUi& ui,
                              Warning& question, UciProvider* engine, IAnalytics& analytics,
                              ISoundPlayer& sound, platform::FrameLoop& loop,
                              ui::GameplayView* gameplay,
                              std::function<void(TournamentSize)> putRoom) {
  menuPort = std::make_unique<TournamentMenuPort>(menu);
  uiPort = std::make_unique<TournamentUiPort>(ui.Views(), ui.Popups());
  warning = &question;
  uiPort->question = &question;
  // A reference, so the assignments below reach the controller's own services and not a copy.
  TournamentServices& s = view->services;
  s.session = &session;
  s.menu = menuPort.get();
  s.ui = uiPort.get();
  s.result = &resultModel;
  gamePort = std::make_unique<TournamentGamePort>(engine, gameplay, view->Store(), analytics,
                                                  std::move(putRoom));
  s.game = gamePort.get();
  // The player's place in the knock-out tree shows the profile's portrait.
  s.playerPhoto = std::string(kProfilePhotoPath);
  resultPort.menu = &menu;
  // Shares the port made above, so the result screens and the controller change screens through
  // the same object; it must be created before this line.
  resultPort.ui = uiPort.get();
  resultPort.sound = &sound;
  resultModel.loop = &loop;
  // Both callbacks look up the controller when they are called, and they need this struct to be
  // alive whenever the session screens use the clock.
  ui.tournamentClockTick = [this] { view->GameTimer.Tick(); };
  ui.tournamentClockSeconds = [this] { return static_cast<long long>(view->GameTimer.Seconds()); };
}

// The controller makes a local level as soon as it is created (and stores it), so a stored level
// alone does not tell: one past its start counts, or one with a game of it left on the board; a
// fresh install's first press shows the new career.
bool TournamentParts::HasSavedCareer() const {
  const std::optional<BaseTournament> stored = view->Load();
  if (!stored) return false;
  // A mark other than zero proves that a game was scored: {0, 0.5} counts, while {} and {0, 0} do
  // not. A row of zeros therefore leaves the decision to the round number, the other players or
  // the board key.
  auto scored = [](const std::vector<float>& points) {
    return std::any_of(points.begin(), points.end(), [](float p) { return p != 0; });
  };
  // One sign is enough, and the key lookup comes last. A Local level at round 0 with no marks and
  // no stored board gives false; the same level at round 1 gives true, as does any level above it
  // in the career, whatever its marks.
  return stored->Location != TournamentSize::Local || stored->CurrentRound > 0 ||
         scored(stored->Point) ||
         std::any_of(stored->Players.begin(), stored->Players.end(),
                     [&](const OpponentData& p) { return scored(p.TournamentPoints); }) ||
         view->Store().HasKey(SaverBoard::TournamentBoard);
}
