/*
 * Moves the program between menu, single game, tournament game and customisation by changing the
 * board, the menu flags and the router's screen together. Colour, mode and start position are
 * chosen first and only recorded; ResetBoard or ResetTournamentBoard turns them into a fresh
 * board, and Play or PlayTournament shows it and lets it run. The saved game, its opponent, the
 * assisted mark and the volumes go through the preference store, so they survive a restart. Init
 * must run before the toggles have any effect, because it subscribes their handlers and loads
 * their values.
 */
#include "app/cg_menu_script.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <random>

#include "app/session_adapters.h"
#include "app/ui/router.h"
#include "app/ui/warning.h"
#include "platform/chess_extensions.h"
#include "platform/chess_utils_prefs.h"
#include "platform/prefs.h"
#include "session/cg_chess_board_script.h"
#include "session/cg_square_script.h"
#include "session/review_board_view.h"
#include "session/saver_board.h"
#include "session/uci_provider.h"

namespace {

constexpr const char* kSoundVolume = "SoundVolume";
constexpr const char* kMusicVolume = "MusicVolume";
constexpr int kRoomMenu = 0;  // TypeEnvironment Room

float ClampVolume(float v) {
  // NaN fails every ordered comparison, so std::clamp would hand it straight back; it has to be
  // caught before the clamp.
  if (!(v == v)) return cgMenuScript::kDefaultVolume;  // NaN from a damaged store
  return std::clamp(v, cgMenuScript::kVolumeMin, cgMenuScript::kVolumeMax);
}

}  // namespace

// The toggles are bound to the board's preference store here, so the board needs its platform by
// now; their stored values are loaded later, from Init. Of the collaborators only the engine
// provider may be null.
cgMenuScript::cgMenuScript(cgChessBoardScript& board, SessionUi& ui, ui::Router& router,
                           platform::FrameLoop& loop, UciProvider* engineProvider,
                           ReviewBoardView& reviewBoard, OpponentData& activeOpponent,
                           IMenuSurroundings& surroundings)
    : activeOpponent(activeOpponent),
      ShowLegalMoves(board.Platform().Prefs(), "ShowLegalMoves", true),
      EnabledHints(board.Platform().Prefs(), "EnabledHints", true),
      ShowLastMoves(board.Platform().Prefs(), "ShowLastMoves", true),
      _board(board),
      _ui(ui),
      _loop(loop),
      _router(router),
      _engine(engineProvider),
      _reviewBoard(reviewBoard),
      _around(surroundings) {}

PrefsStore& cgMenuScript::Store() const {
  return _board.Platform().Prefs();
}

// [SECTION] Start-up

void cgMenuScript::Init() {
  // The toggles are the menu's own: the subscriptions end with them.
  ShowLegalMoves.OnValueChanged.Add([this](bool on) { ShowLegalMovesHandler(on); });
  ShowLastMoves.OnValueChanged.Add([this](bool on) { ShowLastMoveHandler(on); });
  EnabledHints.OnValueChanged.Add([this](bool on) { EnabledHintHandler(on); });
  OpenMainPanel();
  // Fired after OpenMainPanel, which itself asks for no popup and the plain menu and would
  // otherwise replace the start options.
  FirePopup(StartOptionPopup);
  FireScreen(StartOptionState);
  const bool returning =
      StartOptionPopup != PopupType::None || StartOptionState != UIViewState::Menu;
  if (returning) _around.PlayBlackOut();
  _around.RateFirstRun();
  // The toggles apply their stored values at the end of the first frame; the volumes and the
  // start sound two frames later.
  _loop.NextFrame([this] {
    ShowLegalMoves.Load();
    ShowLastMoves.Load();
    EnabledHints.Load();
  });
  _loop.NextFrame([this] {
    _loop.NextFrame([this] {
      LoadVolume();
      const bool back =
          StartOptionPopup != PopupType::None || StartOptionState != UIViewState::Menu;
      if (back)
        _around.PlayBlackOut();
      else
        _around.PlaySound(SoundType::GameStart);
      // Cleared only here, because the deferred test above still reads them; from now on they no
      // longer count as a return from elsewhere.
      StartOptionPopup = PopupType::None;
      StartOptionState = UIViewState::Menu;
    });
  });
}

void cgMenuScript::FireScreen(UIViewState state) {
  _router.Views().Fire(state);
}

void cgMenuScript::FirePopup(PopupType type) {
  _router.Popups().Fire(type);
}

// The engine is told in the same step, so its level, personality and book do not lag behind the
// opponent on show.
void cgMenuScript::SetActiveOpponent(const OpponentData& opponent) {
  activeOpponent = opponent;
  RestoreEngineOptions();
}

void cgMenuScript::RestoreEngineOptions() {
  if (_engine)
    _engine->SetEngineOptions(activeOpponent.Level, true, activeOpponent.Personality,
                              activeOpponent.Book);
}

// [SECTION] Main menu and new game

void cgMenuScript::OpenMainPanel() {
  _board.ResetThreadMove();
  // A start position picked for a game that was never begun is dropped, so the next new game
  // starts from the usual setup.
  _startPosition.clear();
  _around.PlayRoomMusic(kRoomMenu);
  flags.IsCustomization = false;
  flags.ActiveMenu = true;
  flags.IsPaused = false;
  SetStateBackground(true);
  // The win is used up by asking, so coming back to the menu again does not prompt a second time
  // for it.
  if (_board.WonOneGame()) {
    _around.TryShowRatePrompt(true);
    _board.SetWonOneGame(false);
  }
  FirePopup(PopupType::None);
  FireScreen(UIViewState::Menu);
  _board.Pause();
  flags.IsPreCustomization = false;
}

bool cgMenuScript::ContinueButtonShown() const {
  // Only the key's presence counts; the stored text is not read until the game is loaded.
  return Store().HasKey(SaverBoard::Board);
}

// Starting a new game deletes the stored one, so the player is asked first when there is one.
void cgMenuScript::PlayNewGame() {
  if (Store().HasKey(SaverBoard::Board))
    WarningBeforePlay();
  else
    OpenNewGamePanel();
}

void cgMenuScript::WarningBeforePlay() {
  Warning& warning = _router.Question();
  // The first answer keeps a pending start position for ResetBoard to set up; the second goes
  // through Play(true), which drops it.
  warning.SetData("Warning", "Are you sure you want to start a new game?",
                  Answer([this] { OpenNewGamePanel(); }, "Play new game"),
                  Answer([this] { Play(true); }, "Continue last game"));
  warning.ClearBackListener();
  warning.Fire();
}

void cgMenuScript::OpenNewGamePanel() {
  FireScreen(UIViewState::NewGame);
  SetStateBackground(true);
}

void cgMenuScript::OpenPreGameCustomization() {
  _around.CameraDistance(20);
  _around.CameraPreset("precustom");
  SetStateBackground(false);
  _board.RevertStartColorSquares(false);
  flags.IsPreCustomization = true;
  // With init false the pieces are not set up anew: the game is saved, the review moves are
  // cleared and the board is unpaused.
  ResetBoard(true, false);
  FireScreen(UIViewState::PreGameCustomize);
}

void cgMenuScript::OpenCustomizationPanel() {
  _board.RevertStartColorSquares(false);
  _around.CameraPreset("custom");
  flags.IsCustomization = true;
  ResetBoard(false, true);
  SetStateBackground(false);
  FireScreen(UIViewState::Customize);
  // Has to follow ResetBoard, which unpauses the board on its way.
  _board.Pause();
}

void cgMenuScript::OpenSettingPanel() {
  FirePopup(PopupType::Settings);
}

void cgMenuScript::DisableAllPopup() {
  FirePopup(PopupType::None);
}

namespace {

// The opponent of the stored game, so that a game continued (after a restart too) is played on
// at the level it was begun with, whatever the gallery shows.
constexpr const char* kStoredGameOpponent = "StoredGameOpponent";

std::optional<OpponentData> StoredGameOpponent(const PrefsStore& store) {
  const std::string text = store.GetString(kStoredGameOpponent);
  if (text.empty()) return std::nullopt;
  // The last argument turns parse exceptions off: broken text gives a discarded value, which is no
  // object and so falls out at the next test.
  nlohmann::json json = nlohmann::json::parse(text, nullptr, false);
  if (!json.is_object()) return std::nullopt;
  // Text that parses to an object can still lack a field or hold the wrong type, and the
  // conversion throws for that.
  try {
    return json.get<OpponentData>();
  } catch (const nlohmann::json::exception& e) {
    spdlog::warn("the stored game's opponent cannot be read: {}", e.what());
    return std::nullopt;
  }
}

}  // namespace

// Continuing loads the stored game, its assisted mark and its opponent; a new game clears those
// marks and builds a fresh board. Both paths then turn the board to the player's colour, taking
// white when none is set, and unpause it after the gameplay screen is up.
void cgMenuScript::Play(bool continueGame) {
  _board.Effects().thinking.Stop();
  flags.ActiveMenu = false;
  flags.IsPreCustomization = false;
  if (continueGame) {
    _startPosition.clear();  // the stored game knows where it began
    // The game's room, or the player's room for a game stored by an earlier run.
    const std::optional<int> room =
        TypeEnvironmentInDefaultGame ? TypeEnvironmentInDefaultGame : _around.ChosenRoom();
    if (room) {
      _around.ShowRoom(*room);
      _around.PlayRoomMusic(*room);
    }
    // The stored game is replayed on pieces standing in the initial position.
    if (_board.MovesMade() != 0)
      _board.Init(false, std::make_shared<cgBoard>(), BoardMode::Undefined, PieceColor::White,
                  false, false);
    SaverBoard::LoadBoard(_board, false);
    assistedGame = Store().GetInt(AssistedKey(false)) != 0;
    // A missing or unreadable entry leaves the opponent as currently chosen.
    if (std::optional<OpponentData> opponent = StoredGameOpponent(Store()))
      SetActiveOpponent(*opponent);
    SetStateBackground(false);
  } else {
    assistedGame = false;
    Store().DeleteKey(AssistedKey(false));
    spdlog::debug("DELETED BOARD KEY");
    Store().DeleteKey(SaverBoard::Board);
    // A single game stands in the player's room, also after a tournament game left its level's
    // room on the screen; the room is up before its music starts.
    if (const std::optional<int> room = _around.ChosenRoom()) {
      if (_around.ShownRoom() != room) _around.ShowRoom(*room);
      TypeEnvironmentInDefaultGame = room;
    }
    ResetBoard(false, true);
    // ResetBoard stores the game it replaces; a new game must not leave that one behind to be
    // continued after a crash.
    Store().DeleteKey(SaverBoard::Board);
    // With no room chosen, the one on screen is remembered, so that continuing later in the same
    // run returns to it.
    if (!TypeEnvironmentInDefaultGame) TypeEnvironmentInDefaultGame = _around.ShownRoom();
    // Written only for a new game; the continue path reads it back, even if another opponent was
    // picked in between.
    Store().SetString(kStoredGameOpponent, nlohmann::json(activeOpponent).dump());
  }
  _around.PlayOpponent(activeOpponent);
  if (!activeOpponent.Played) activeOpponent.Played = true;
  _board.TwistColorTo(
      _board.FirstMoveGame() == PieceColor::None ? PieceColor::White : _board.FirstMoveGame(),
      true);
  FireScreen(UIViewState::Gameplay);
  _board.Unpause();
  // A game from a position holds something before its first move: the position itself.
  if (!continueGame && !_startPosition.empty()) SaverBoard::SaveBoard(_board, false);
}

// changeColor matters only together with init, since it is just handed to the board's Init.
// Without init the position stays, and only the surrounding state is reset.
void cgMenuScript::ResetBoard(bool changeColor, bool init) {
  _board.ResetThreadMove();
  // Saved before Init replaces the position. A caller that wants no trace of the old game must
  // delete the key afterwards, as Play does.
  SaverBoard::SaveBoard(_board, false);
  auto fresh = std::make_shared<cgBoard>();
  _reviewBoard.ResetMoves();
  _board.Unpause();
  SetStateBackground(false);
  if (std::optional<int> room = _around.ShownRoom()) _around.PlayRoomMusic(*room);
  const bool engineMayMove = ChessUtils::GetBool(Store(), "Tutorial", false);
  if (init) {
    // With a start position pending, Init is told not to let the engine move, or it could answer
    // the initial setup. The engine gets its turn below, once the position stands.
    const bool fromPosition = !_startPosition.empty();
    _board.Init(false, fresh, currentBoardMode, _board.FirstMoveGame(),
                engineMayMove && !fromPosition, changeColor);
    // Set up once the colours are settled: the player's side is the abstract white one.
    if (fromPosition) {
      const Result<Done> set = _board.SetUpPlayedPosition(_startPosition);
      if (set) {
        if (engineMayMove) _board.TryMoveEngine();
      } else {
        spdlog::error("The start position {} does not read: {}", _startPosition, set.error());
      }
    }
  }
  _board.RevertStartColorSquares(false);
  _board.Effects().thinking.Stop();
}

// [SECTION] A game from a position

bool cgMenuScript::PlayFromPosition(const std::string& fen) {
  auto read = cgBoard::FromFen(fen);
  if (!read) {
    spdlog::warn("No game from {}: {}", fen, read.error());
    return false;
  }
  cgBoard& position = *read.value();
  // With white to move, white needs at least one strict legal move and black must not be in check;
  // with black to move the two sides swap roles.
  const bool whiteToMove = position.whiteTurnToMove();
  // A finished position (mate, stalemate) or one where the side that just moved is in check
  // cannot be played on.
  if (position.findStrictLegalMoves(whiteToMove).empty() || position.isChecked(!whiteToMove)) {
    spdlog::warn("No game from {}: nothing to play there", fen);
    return false;
  }
  // Stored only after the checks, so a refused position leaves an earlier choice untouched.
  _startPosition = fen;
  // The player takes the side to move. changeColor is false, so colour and mode are only recorded
  // now, and the board is turned later, in Play.
  if (whiteToMove)
    SetWhiteColorPlayer(false, false, true);
  else
    SetBlackColorPlayer(false, false);
  if (Store().HasKey(SaverBoard::Board))
    WarningBeforePlay();
  else
    OpenNewGamePanel();
  // True means the position was accepted and a question or the new game panel is up; the game
  // itself begins with Play.
  return true;
}

// [SECTION] Tournament games

void cgMenuScript::PlayTournament() {
  // A tournament game has its own assisted key, so a single game waiting in the store cannot lend
  // it its mark. Nothing is set up here: the board is shown as it stands.
  assistedGame = Store().GetInt(AssistedKey(true)) != 0;
  _board.Effects().thinking.Stop();
  flags.ActiveMenu = false;
  SetStateBackground(false);
  _board.TwistColorTo(_board.FirstMoveTournament() == PieceColor::None
                          ? PieceColor::White
                          : _board.FirstMoveTournament(),
                      true);
  _board.Unpause();
  FireScreen(UIViewState::Gameplay);
  if (std::optional<int> room = _around.ShownRoom()) _around.PlayRoomMusic(*room);
}

void cgMenuScript::ResetTournamentBoard(bool hasTournamentKey) {
  // Without a stored tournament game to resume, an old mark would be read by PlayTournament and
  // stick to the new game.
  if (!hasTournamentKey) Store().DeleteKey(AssistedKey(true));
  _board.ResetThreadMove();
  // Unlike ResetBoard, this does not save the board it replaces; LeaveTournamentBoard does the
  // saving.
  auto fresh = std::make_shared<cgBoard>();
  _board.Unpause();
  _board.Init(hasTournamentKey, fresh, currentBoardMode, _board.FirstMoveTournament(),
              ChessUtils::GetBool(Store(), "TutorialTournament", false), false);
  _board.RevertStartColorSquares(false);
  _board.Effects().thinking.Stop();
  _board.ResetThreadMove();
}

// Board and tournament are both stored before LeaveBoard, so what is kept is the game as the
// player left it. The tournament service must be set, as it is dereferenced without a test.
void cgMenuScript::LeaveTournamentBoard() {
  SaverBoard::SaveBoard(_board, true);
  ITournamentHooks& tournament = *_board.Services().tournament;
  tournament.Save(false);
  tournament.LeaveBoard();
}

void cgMenuScript::OpenNewTournament() {
  FireScreen(UIViewState::NewTournament);
}

void cgMenuScript::OpenTournament() {
  FireScreen(UIViewState::Tournament);
  _around.PlaySound(SoundType::NewTournament);
}

// [SECTION] Colour

void cgMenuScript::ApplyFirstMoveColour(PieceColor colour, bool toTournament, bool changeColor) {
  // Choosing a colour this way also returns to play against the engine, undoing an earlier
  // two-player choice.
  currentBoardMode = BoardMode::PlayerVsEngine;
  if (toTournament)
    _board.SetFirstMoveTournament(colour);
  else
    _board.SetFirstMoveGame(colour);
  if (changeColor) {
    _board.TwistColorTo(colour, true);
    _board.SetPieceColor_(colour);
  }
}

void cgMenuScript::SetWhiteColorPlayer(bool toTournament, bool changeColor, bool ignoreFirstOpen) {
  // firstOpen drops with the first white choice that does not ask to leave it alone; choosing
  // black does not touch it.
  if (firstOpen && !ignoreFirstOpen) firstOpen = false;
  ApplyFirstMoveColour(PieceColor::White, toTournament, changeColor);
}

void cgMenuScript::SetBlackColorPlayer(bool toTournament, bool changeColor) {
  ApplyFirstMoveColour(PieceColor::Black, toTournament, changeColor);
}

// The two-player choices write only the single game's colour, so a tournament's colour is
// unaffected.
void cgMenuScript::SetBlackAndWhiteColorPlayer() {
  currentBoardMode = BoardMode::PlayerVsPlayer;
  _board.SetFirstMoveGame(PieceColor::Black);
  _board.TwistColorTo(PieceColor::Black, true);
}

void cgMenuScript::SetWhiteAndBlackColorPlayer() {
  currentBoardMode = BoardMode::PlayerVsPlayer;
  _board.SetFirstMoveGame(PieceColor::White);
  _board.TwistColorTo(PieceColor::White, true);
}

void cgMenuScript::SetRandomColorPlayer(bool ignoreFirst) {
  // PlayerBlack decides unless IsRandomColor is set. Either way the result goes to the
  // tournament's colour, not the single game's.
  bool white = !PlayerBlack;
  if (IsRandomColor) {
    // Static, so the generator is seeded once and later draws continue its sequence. A draw of 1
    // gives white, 0 gives black.
    static std::mt19937 rng{std::random_device{}()};
    white = std::uniform_int_distribution<int>(0, 1)(rng) == 1;
  }
  if (white)
    SetWhiteColorPlayer(true, true, ignoreFirst);
  else
    SetBlackColorPlayer(true, true);
}

// [SECTION] In a game

const char* cgMenuScript::AssistedKey(bool tournament) {
  return tournament ? "TournamentGameAssisted" : "StoredGameAssisted";
}

void cgMenuScript::MarkAssisted() {
  assistedGame = true;
  // Kept beside the saved game, so that a game continued after a restart is still marked.
  Store().SetInt(AssistedKey(_board.Services().tournament->IsStarted()), 1);
}

// Once the result is recorded the mark has done its work; left in place, it would pass to the next
// game.
void cgMenuScript::GameRecorded(bool tournament) {
  assistedGame = false;
  Store().DeleteKey(AssistedKey(tournament));
}

void cgMenuScript::RevertLastMove() {
  if (!_canRevert) return;
  // Further presses are dropped at the first test until the timer below runs out, half a second
  // later.
  _canRevert = false;
  // White here is the player's side. On the player's turn two half-moves go back, the engine's
  // reply and the player's own move, so after e4 e5 the player chooses a first move again. While
  // the engine is to move, only the player's last move goes back.
  const int count = _board.WhiteTurnToMove() ? 2 : 1;
  MarkAssisted();
  for (int i = 0; i < count; ++i) LogicRevertMove();
  _loop.After(0.5, [this] { _canRevert = true; });
}

void cgMenuScript::LogicRevertMove() {
  // Only the call that disabled the button enables it again. When two moves go back in a row, the
  // first call locks it and schedules the unlock, and the second finds it locked and leaves it. A
  // button already disabled for another reason stays so.
  bool locked = false;
  if (_ui.UndoInteractable()) {
    _ui.SetUndoInteractable(false);
    locked = true;
  }
  cgMovePtr record = _board.AbstractBoard().revert();
  // Null when there is no move left to take back; the board is then untouched.
  if (record) {
    spdlog::debug("from {} to {}", record->from, record->to);
    // The record is turned round so that the undo runs from the target to the origin: a move from
    // 12 to 28 becomes 28 to 12. Castling moves a second piece, whose squares need the same swap.
    std::swap(record->from, record->to);
    if (auto* castling = const_cast<cgCastlingMove*>(record->AsCastling()))
      std::swap(castling->secondFrom, castling->secondTo);
    _board.UndoMove(record, false, false);
  }
  if (locked) _loop.After(0.3, [this] { _ui.SetUndoInteractable(true); });
}

void cgMenuScript::Pause() {
  flags.ActiveMenu = true;
  _board.Pause();
  FireScreen(UIViewState::Pause);
  flags.IsPaused = true;
  SetStateBackground(true);
  _board.ResetThreadMove();
}

void cgMenuScript::Continue() {
  flags.ActiveMenu = false;
  flags.IsPaused = false;
  _board.Unpause();
  FireScreen(UIViewState::Gameplay);
  SetStateBackground(false);
  // Asked only after Unpause, so that a game paused on the engine's turn goes on without a move
  // from the player.
  _board.TryMoveEngine();
}

void cgMenuScript::Resign() {
  // Pause set both flags, so they are cleared before the board ends the game as a loss.
  flags.IsPaused = false;
  flags.ActiveMenu = false;
  _board.Loose();
}

void cgMenuScript::SuggestMove(std::function<void()> onShown) {
  if (!_board.WhiteTurnToMove()) return;
  // Nothing is started when the player may not move now, so nothing is left paused.
  if (!_board.playerCanMove() || !HintButtonInteractable) return;
  _board.Effects().thinkingPlayer.Play();
  // While the hint is sought the board is paused, taking back is blocked and a second request is
  // refused.
  _board.Pause();
  _board.Unselect();
  _canRevert = false;
  spdlog::debug("{}", ChessExtensions::Color("Suggest", LogColor::Red()));
  HintButtonInteractable = false;
  // The game counts as assisted from the request on, not from the moment the hint shows.
  MarkAssisted();
  // The callback releases what was locked above, so the locks last until Hint calls it. It
  // captures this object, which must still exist by then; onShown may be empty.
  _board.Hint([this, onShown] {
    _canRevert = true;
    HintButtonInteractable = true;
    _board.Unpause();
    _board.Effects().thinkingPlayer.Stop();
    if (onShown) onShown();
  });
}

void cgMenuScript::RestartGame(bool changeColor) {
  ResetBoard(changeColor, true);
  // Supplies what ResetBoard leaves out: the menu flags, the gameplay screen and the engine's
  // turn.
  Continue();
}

void cgMenuScript::EnableGameOverScreen() {
  SetStateBackground(false);
  FireScreen(UIViewState::GameOver);
}

void cgMenuScript::LockCamera() {
  // In the 2D view the request is ignored and the rotation setting keeps its value.
  if (_ui.CurrentDimension() == GameDimension::TwoD) return;
  _around.SetRotationEnabled(!_around.RotationEnabled());
  _board.SetLastColor(_board.CurrentColor());
}

// [SECTION] Settings

void cgMenuScript::ShowLegalMovesHandler(bool active) {
  _board.ShowLegalMoves(active);
}

void cgMenuScript::ShowLastMoveHandler(bool active) {
  _board.ShowLastMove(active);
}

void cgMenuScript::EnabledHintHandler(bool active) {
  // This is the player's setting; HintButtonInteractable is separate and only locks the button
  // while a hint is being sought.
  StateHintButton = active;
}

void cgMenuScript::SetVolumeFX(float value) {
  // Clamped first, so the sound output and the store both get a value within the limits.
  VolumeFX = ClampVolume(value);
  _around.SetSfxVolume(VolumeFX);
  SaveSFX();
}

void cgMenuScript::SetVolumeMusic(float value) {
  VolumeMuisc = ClampVolume(value);
  _around.SetMusicVolume(VolumeMuisc);
  SaveMusic();
}

void cgMenuScript::SaveSFX() {
  Store().SetFloat(kSoundVolume, VolumeFX);
}
void cgMenuScript::SaveMusic() {
  Store().SetFloat(kMusicVolume, VolumeMuisc);
}

// Going through the setters clamps what was stored and writes it back, so a damaged value is
// replaced in the store and a first run stores the defaults.
void cgMenuScript::LoadVolume() {
  SetVolumeMusic(Store().GetFloat(kMusicVolume, kDefaultVolume));
  SetVolumeFX(Store().GetFloat(kSoundVolume, kDefaultVolume));
}
