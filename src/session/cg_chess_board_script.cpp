/*
 * Runs one game on the scene's board and keeps the scene pieces, the abstract board and the
 * controller's turn and colour in step. The constructor builds the squares, subscribes to the
 * engine and the frame loop, and calls Init, which picks a board and passes it through setBoardTo
 * to placePieces. An accepted drop goes from MovePiece to MakeMove, which updates the abstract
 * board first, then the scene, and then checks for the end of the game and saves. Lifecycle events
 * save the game as well and keep background time out of the playing time.
 */
#include "session/cg_chess_board_script.h"

#include <spdlog/spdlog.h>
#include <algorithm>

#include "platform/chess_extensions.h"
#include "platform/console.h"
#include "platform/player_notices.h"
#include "platform/prefs.h"
#include "rules/cg_notation.h"
#include "rules/chess_utils.h"
#include "session/played_game.h"
#include "session/promotion_view.h"
#include "session/review_board_view.h"
#include "session/saver_board.h"
#include "session/uci_provider.h"

namespace {

// The stand-ins for collaborators the composition root leaves out (tests of the bare
// controller): no menu, no records, no sound, no screens, no turn hold. No tournament is
// session_hooks' NoTournament.
class NoMenu : public IMenuHooks {
 public:
  void SetWhiteColorPlayer(bool, bool, bool) override {}
  void SetBlackColorPlayer(bool, bool) override {}
  void RevertLastMove() override {}
  void RestartGame(bool) override {}
  void ResetBoard(bool, bool) override {}
  void ResetTournamentBoard(bool) override {}
  void OpenMainPanel() override {}
  void SetStateBackground(bool) override {}
  void SetAlreadyPlayed(bool) override {}
  void RestoreEngineOptions() override {}
  // Default flags that nothing here changes, so the menu never blocks input.
  const MenuState& Flags() const override { return _flags; }

 private:
  MenuState _flags;
};

class NoRecords : public ISessionRecords {
 public:
  void Count(Metric) override {}
  void AddGameplayTime(double) override {}
  OpponentSummary ActiveOpponent() const override { return {}; }
  void RecordOpponentResult(GameOutcome) override {}
  void GameComplete(bool, const std::string&) override {}
};

class NoSound : public ISoundPlayer {
 public:
  void PlaySound(SoundType) override {}
};

class NoTurnHold : public IEngineTurnHold {
 public:
  bool HoldsEngineTurn() override { return false; }
};

// No screens: the board itself is the game's screen (so the game in progress is stored), no
// popup or tutorial is ever up, and the player learns of an engine that gave no move through
// the notices.
class NoScreens : public ISessionUi {
 public:
  explicit NoScreens(PlayerNotices& notices) : _notices(notices) {}
  void ShowScreen(SessionScreen) override {}
  void ShowScreenWith(SessionScreen, std::function<void()>) override {}
  // Reporting Gameplay as shown is what lets SaveBoard get past its screen check.
  bool IsScreenShown(SessionScreen screen) const override {
    return screen == SessionScreen::Gameplay;
  }
  void ShowPopup(SessionPopup) override {}
  SessionPopup CurrentPopup() const override { return SessionPopup::None; }
  bool TutorialShowing() const override { return false; }
  void SetGameButtonsInteractable(bool) override {}
  bool UndoInteractable() const override { return true; }
  void SetUndoInteractable(bool) override {}
  GameDimension CurrentDimension() const override { return GameDimension::ThreeD; }
  void ShowNextRoundBanner() override {}
  void CloseZoom() override {}
  void HideDimensionHint() override {}
  // The callback is dropped without being called; only the reason reaches the player.
  void ShowEngineFailure(const std::string& reason, std::function<void()>) override {
    _notices.Post(NoticeKind::EngineFailed, reason);
  }

 private:
  PlayerNotices& _notices;
};

// `services` with the stand-ins where a collaborator is missing; `noScreens` is the one for the
// screens.
SessionServices WithStandIns(SessionServices services, ISessionUi& noScreens) {
  static NoMenu noMenu;
  static NoRecords noRecords;
  static NoSound noSound;
  static NoTournament noTournament;
  static NoTurnHold noTurnHold;
  if (!services.menu) services.menu = &noMenu;
  if (!services.records) services.records = &noRecords;
  if (!services.musicManager) services.musicManager = &noSound;
  if (!services.tournament) services.tournament = &noTournament;
  if (!services.ui) services.ui = &noScreens;
  if (!services.turnHold) services.turnHold = &noTurnHold;
  return services;
}

// Where a square stands on the board: files along x, ranks along z (rank 8 at
// -z); mirrored puts rank 1 at -z instead.
platform::Vec3 SquareLocalPosition(int index, bool mirrored) {
  // Index 0 gives (-3.5, 0, -3.5) and index 63 gives (3.5, 0, 3.5). Mirrored, only z changes sign,
  // so index 0 moves to z = 3.5 while files keep their x.
  const float row = static_cast<float>(index / 8) - 3.5f;
  const float column = static_cast<float>(index % 8) - 3.5f;
  return {column, 0.0f, mirrored ? -row : row};
}

const char* ColorName(PieceColor color) {
  switch (color) {
    case PieceColor::White:
      return "White";
    case PieceColor::Black:
      return "Black";
    case PieceColor::None:
      return "None";
  }
  return "None";
}

// Reads back what ColorName writes; unknown text counts as White.
PieceColor ParseColor(const std::string& text) {
  if (text == "Black") return PieceColor::Black;
  if (text == "None") return PieceColor::None;
  return PieceColor::White;
}

const platform::Vec4 kLightSquare{0.93f, 0.87f, 0.74f, 1.0f};
const platform::Vec4 kDarkSquare{0.46f, 0.31f, 0.21f, 1.0f};
constexpr int kWhiteMaterial = 1;
constexpr int kBlackMaterial = 2;

}  // namespace

// [SECTION] Construction and wiring

cgChessBoardScript::cgChessBoardScript(PlatformContext& platform, platform::FrameLoop& loop,
                                       platform::Scene& scene, platform::SceneObject& boardRoot,
                                       const SessionServices& services)
    : _platform(platform),
      _loop(loop),
      _scene(scene),
      _noScreens(std::make_unique<NoScreens>(platform.Notices())),
      _services(WithStandIns(services, *_noScreens)) {
  // The squares and holders must exist before Init, which places pieces on them.
  BuildScene(boardRoot);
  Subscribe();
  RegisterConsoleCommands();
  // An Undefined mode leaves _mode at its initial value.
  Init(false, nullptr, BoardMode::Undefined, PieceColor::White, true, false);
  // Comes after Init because it disables the pieces that Init has just placed. The board stays
  // paused until Unpause is called.
  Pause();
  _timeInPause = Now();
}

cgChessBoardScript::~cgChessBoardScript() {
  // The subscribed lambdas hold this object's address, so they must go before its members do.
  for (auto& s : _subscriptions) s.Dispose();
  _engineMoveTimers.Dispose();
  // The board is shared and may outlive the controller, so it must not keep a pointer to it.
  if (_abstractBoard) _abstractBoard->SetSceneHooks(nullptr);
  for (auto& command : _consoleCommands) command.Dispose();
}

void cgChessBoardScript::BuildScene(platform::SceneObject& boardRoot) {
  _chessSquareHolder = &boardRoot.CreateChild("chessSquareHolder");
  _chessPieceHolder = &boardRoot.CreateChild("chessPieceHolder");
  // Mirrors the piece models for the black look; the pieces and their colliders stay as they are.
  _modelsFigures = &boardRoot.CreateChild("modelsFigures");
  // A default board, used only for its square names.
  const cgBoard names;
  // The order of creation matters: TwistColorTo takes a square's place in _squares as its board
  // index.
  for (int index = 0; index < kBoardSquares; ++index) {
    const int row = index / 8;
    const int column = index % 8;
    auto& object =
        _scene.CreateObject(names.SquareNames[static_cast<size_t>(index)], _chessSquareHolder);
    object.SetLayer(kSquareLayer);
    object.SetLocalPosition(SquareLocalPosition(index, false));
    // An even sum is a light square: a8 is 0 + 0 and h1 is 7 + 7, both light.
    const bool light = (row + column) % 2 == 0;
    auto& sprite = object.AddComponent<platform::Renderable>();
    sprite.color = light ? kLightSquare : kDarkSquare;
    sprite.meshId = 0;
    auto& collider = object.AddComponent<platform::BoxCollider>();
    collider.size = {1.0f, 0.1f, 1.0f};
    // The box is 0.1 thick and centred 0.05 down, so its top face lies at the square's own height,
    // where a ray meets the board.
    collider.center = {0.0f, -0.05f, 0.0f};
    auto& square = object.AddComponent<cgSquareScript>();
    // The name is the key by which _getSquareOnName and the abstract board's SquareNames meet.
    square.uniqueName = object.Name();
    square.SquareColor = light ? SquareColor::White : SquareColor::Black;
    square._board = this;
  }
  _squares = getSquares();
}

cgChessPieceScript& cgChessBoardScript::CreatePiece() {
  auto& object = _scene.CreateObject("Piece", _chessPieceHolder);
  object.SetLayer(kPieceLayer);
  auto& collider = object.AddComponent<platform::SphereCollider>();
  // Centre height equals radius, so the sphere rests on the square.
  collider.center = {0.0f, 0.35f, 0.0f};
  collider.radius = 0.35f;
  auto& holder = object.CreateChild("Models");
  // Makes 24 models, six kinds in two colours and two looks, all switched off at first. Their
  // names matter, since CopyLooks and TwistColorTo find models by name.
  for (int kind = 1; kind <= 6; ++kind) {
    for (int sign : {1, -1}) {
      for (const char* suffix : {"", "2D"}) {
        auto& model = holder.CreateChild(PieceTypeName(MakePiece(kind, sign > 0)) + suffix);
        auto& look = model.AddComponent<platform::Renderable>();
        look.meshId = kind;
        look.materialId = sign > 0 ? kWhiteMaterial : kBlackMaterial;
        model.SetActive(false);
      }
    }
  }
  // A new piece wears what the pieces on the board wear (the piece set shown, the colours of
  // the player's side), or it would stand out among them.
  if (const cgChessPieceScript* model = AnyPiece(&object))
    CopyLooks(*model->threeDPieceHolder, holder);
  // Added after the looks are copied, and the holder is set right away because AllPieces skips a
  // piece without one.
  auto& piece = object.AddComponent<cgChessPieceScript>();
  piece.threeDPieceHolder = &holder;
  piece.tweens = &_loop.GetTweens();
  return piece;
}

// Covers captured and inactive pieces as well, since it walks the holder's children and not
// _livePieces.
std::vector<cgChessPieceScript*> cgChessBoardScript::AllPieces() const {
  std::vector<cgChessPieceScript*> out;
  for (std::size_t i = 0; _chessPieceHolder && i < _chessPieceHolder->ChildCount(); ++i)
    if (auto* piece = _chessPieceHolder->Child(i)->GetComponent<cgChessPieceScript>())
      if (!piece->Owner().IsDestroyed() && piece->threeDPieceHolder) out.push_back(piece);
  return out;
}

const cgChessPieceScript* cgChessBoardScript::AnyPiece(const platform::SceneObject* besides) const {
  for (const cgChessPieceScript* piece : AllPieces())
    if (&piece->Owner() != besides) return piece;
  return nullptr;
}

void cgChessBoardScript::CopyLooks(const platform::SceneObject& from, platform::SceneObject& to) {
  for (std::size_t i = 0; i < to.ChildCount(); ++i) {
    platform::SceneObject* child = to.Child(i);
    for (std::size_t j = 0; j < from.ChildCount(); ++j) {
      const platform::SceneObject* source = from.Child(j);
      // Models are paired by name, so the two holders may list them in different orders. A model
      // with no counterpart keeps its own look.
      if (source->Name() != child->Name()) continue;
      auto* look = child->GetComponent<platform::Renderable>();
      const auto* sourceLook = source->GetComponent<platform::Renderable>();
      if (look && sourceLook) {
        look->meshId = sourceLook->meshId;
        look->materialId = sourceLook->materialId;
        look->color = sourceLook->color;
        look->sortingOrder = sourceLook->sortingOrder;
        look->castShadows = sourceLook->castShadows;
      }
      child->SetLocalScale(source->LocalScale());
      break;
    }
  }
}

// The pointer is never null, as WithStandIns has filled it.
const MenuState& cgChessBoardScript::MenuFlags() const {
  return _services.menu->Flags();
}

void cgChessBoardScript::Subscribe() {
  // The engine mode is read once, at construction; a later change of mode adds no subscription.
  if (_aIMode == AIMode::Engine && _services.engine) {
    _subscriptions.push_back(_services.engine->SubscribeBestMove(
        [this](const Uci::Move& m) { OnBestMoveCalculated(m); }));
    _subscriptions.push_back(_services.engine->SubscribeNoMove([this] { OnNoMoveCalculated(); }));
  }
  _subscriptions.push_back(_loop.OnUpdate([this] { Update(); }));
  _subscriptions.push_back(_loop.OnUpdate([this] { AskAgainAfterHeldBackReply(); }));
  _subscriptions.push_back(_loop.OnLifecycle([this](platform::LifecycleEvent e) {
    switch (e) {
      case platform::LifecycleEvent::Background:
        OnBackground();
        break;
      case platform::LifecycleEvent::Foreground:
        OnForeground();
        break;
      case platform::LifecycleEvent::Quit:
        OnQuit();
        break;
    }
  }));
}

void cgChessBoardScript::RegisterConsoleCommands() {
  // A new registration replaces the old one in place (the console's listing keeps its order), so
  // the old handles are dropped without disposing them.
  _consoleCommands.clear();
  const auto add = [this](std::string_view name, ConsoleHandler handler) {
    _consoleCommands.push_back(_platform.Console().Register(name, std::move(handler)));
  };
  // The result cheats are test aids: the command table lets them run only in debug mode.
  add("wint", [this](const ConsoleArgs&) { Win(); });
  add("drawt", [this](const ConsoleArgs&) { Draw(); });
  // In a tournament game these count as "wint" and "drawt": the result reaches the standings
  // and the record instead of only the banner.
  const auto tournamentGame = [this] { return _services.tournament->IsStarted(); };
  add("win", [this, tournamentGame](const ConsoleArgs&) {
    if (tournamentGame())
      Win();
    else
      _gameOver(true, false, false);
  });
  add("draw", [this, tournamentGame](const ConsoleArgs&) {
    if (tournamentGame())
      Draw();
    else
      _gameOver(false, false, false);
  });
  // The engine's promotion piece outlives one board: it is applied to every new game.
  add("ChangePromotedBotType", [this](const ConsoleArgs& args) {
    int type = 0;
    try {
      // A missing, unreadable or too large argument counts as 0. Trailing text is ignored by stoi,
      // so "3x" is read as 3.
      type = args.empty() ? 0 : std::stoi(args[0]);
    } catch (const std::exception&) {
      type = 0;
    }
    _abstractBoard->ChangePromotedBotType(type);
    // Kept for the next games only when the board took it.
    if (_abstractBoard->PromotionTypeEnemy() == type) {
      _promotionTypeOverridden = true;
      _promotionTypeEnemy = type;
    }
  });
}

// [SECTION] Derived values and properties

bool cgChessBoardScript::playerCanMove() const {
  // White is the human's side in PlayerVsEngine and black in EngineVsPlayer. With two players the
  // result is always true, and with two engines always false. Pause and game end are not
  // considered, so callers test them separately.
  const bool pvp = _mode == BoardMode::PlayerVsPlayer;
  return ((pvp || _mode == BoardMode::EngineVsPlayer) && !_whiteTurnToMove) ||
         ((pvp || _mode == BoardMode::PlayerVsEngine) && _whiteTurnToMove);
}

bool cgChessBoardScript::_humanPlayerIsWhite() const {
  return _mode == BoardMode::PlayerVsPlayer || _mode == BoardMode::PlayerVsEngine;
}

bool cgChessBoardScript::_humanPlayerIsBlack() const {
  return _mode == BoardMode::PlayerVsPlayer || _mode == BoardMode::EngineVsPlayer;
}

// Tournament and ordinary games keep separate first-move colours, so starting one does not
// overwrite the other's.
PieceColor cgChessBoardScript::FirstMoveInCurrentGame() const {
  return _services.tournament->IsStarted() ? _firstMoveTournament : _firstMoveGame;
}

void cgChessBoardScript::SetFirstMoveTournament(PieceColor color) {
  spdlog::debug("FirstMoveTournament: {}", ColorName(color));
  _firstMoveTournament = color;
}

void cgChessBoardScript::SetFirstMoveGame(PieceColor color) {
  spdlog::debug("FirstMoveGame: {}", ColorName(color));
  _firstMoveGame = color;
}

void cgChessBoardScript::SetPieceColor_(PieceColor color) {
  spdlog::debug("Set piece color: {}", ColorName(color));
  _pieceColor = color;
}

PieceColor cgChessBoardScript::CurrentColor() const {
  return ParseColor(_platform.Prefs().GetString("CurrentColor", "White"));
}

void cgChessBoardScript::SetCurrentColor(PieceColor color) {
  _platform.Prefs().SetString("CurrentColor", ColorName(color));
}

PieceColor cgChessBoardScript::LastColor() const {
  // Unlike CurrentColor, the default here is None, which tells "never stored" apart from White.
  return ParseColor(_platform.Prefs().GetString("LastColor", "None"));
}

void cgChessBoardScript::SetLastColor(PieceColor color) {
  _platform.Prefs().SetString("LastColor", ColorName(color));
}

// [SECTION] Game set-up

void cgChessBoardScript::Init(bool hasTournamentKey, std::shared_ptr<cgBoard> customBoard,
                              BoardMode mode, PieceColor color, bool tryMoveBot, bool swapColor) {
  // A custom board wins, then the current one is used again with whatever moves it holds, and a
  // new one is made only if there is neither.
  std::shared_ptr<cgBoard> board = customBoard ? customBoard : _abstractBoard;
  if (!board) board = std::make_shared<cgBoard>();
  _downPiece = nullptr;
  _isGameOver = false;
  _startGameOver = false;
  ++_gameGeneration;
  _resultText.clear();
  _outcome.reset();
  _endReason.clear();
  _drawResult.reset();
  // The end of the last game disabled the in-game buttons (take-back among them); a new game
  // gets them back.
  _services.ui->SetGameButtonsInteractable(true);
  _squares = getSquares();
  // Undefined means "keep the mode of the last game".
  if (mode != BoardMode::Undefined) _mode = mode;
  SetPieceColor_(color);
  spdlog::debug("{}", board->boardToNeatString());
  // Must come before StartForBlackPlayer below, because setBoardTo takes the turn from the board
  // and would overwrite the one set there.
  setBoardTo(board, nullptr, tryMoveBot);
  if (swapColor) {
    const PieceColor first = hasTournamentKey ? _firstMoveTournament : _firstMoveGame;
    if (first != PieceColor::White)
      _services.menu->SetWhiteColorPlayer(hasTournamentKey, true, true);
    else
      _services.menu->SetBlackColorPlayer(hasTournamentKey, true);
  }
  const bool tournamentStarted = _services.tournament->IsStarted();
  if (_mode == BoardMode::PlayerVsEngine && _pieceColor == PieceColor::Black &&
      (!tournamentStarted || !hasTournamentKey))
    StartForBlackPlayer(tryMoveBot);
  // Two players with black first: black opens, and only black's pieces can be picked up (the
  // engine is not asked).
  if (_mode == BoardMode::PlayerVsPlayer && _pieceColor == PieceColor::Black &&
      _abstractBoard->moves.empty())
    StartForBlackPlayer(false);
  // With no move made and white opening, no engine move is due, so pending engine timers and the
  // thinking effect are stopped.
  if (_movesMade == 0 && FirstMoveInCurrentGame() == PieceColor::White) {
    ResetThreadMove();
    _effects.thinking.Stop();
  }
}

void cgChessBoardScript::StartForBlackPlayer(bool tryMoveBot) {
  spdlog::debug("Init move 2");
  // The controller's turn flag, the board's flag and the piece colour have to change together:
  // move search, input checks and legality each read a different one.
  _whiteTurnToMove = false;
  _abstractBoard->setWhiteTurnToMove(false);
  SetPieceColor_(PieceColor::Black);
  if (tryMoveBot && _aIMode == AIMode::Engine && !_isGameOver) MakeUciMove();
}

void cgChessBoardScript::SetSideToMove(bool white) {
  _whiteTurnToMove = white;
  _abstractBoard->setWhiteTurnToMove(white);
  SetPieceColor_(white ? PieceColor::White : PieceColor::Black);
}

Result<Done> cgChessBoardScript::SetUpPlayedPosition(const std::string& fen) {
  // The player's side is the abstract white one: the position is read as the board holds it.
  auto start = cgBoard::FromFen(PlayedGame::Of(*this).AbstractFen(fen));
  // The text is parsed before anything is changed, so a bad position leaves the game on the board
  // as it was.
  if (!start) return Result<Done>::Fail(start.error());
  std::shared_ptr<cgBoard> board = std::move(start.value());
  const bool whiteToMove = board->whiteTurnToMove();
  setBoardTo(board, nullptr, false);
  // setBoardTo has taken over the turn but not the colour, which must match it or the player could
  // not pick up a piece.
  SetSideToMove(whiteToMove);
  return Result<Done>::Ok({});
}

void cgChessBoardScript::setBoardTo(std::shared_ptr<cgBoard> board,
                                    const std::vector<int>* deadPiecesType, bool tryMove) {
  // The old board lets go of the scene first, so that it cannot change pieces that now belong to
  // another game. The same board set again keeps its hooks.
  if (_abstractBoard && _abstractBoard != board) _abstractBoard->SetSceneHooks(nullptr);
  _abstractBoard = std::move(board);
  _abstractBoard->SetSceneHooks(this);
  // Each board has its own promotion setting, so the console's choice is applied again to every
  // one.
  if (_promotionTypeOverridden) _abstractBoard->ChangePromotedBotType(_promotionTypeEnemy);
  // Only the lists are emptied; the scene pieces stay and serve placePieces as its pool.
  _livePieces.clear();
  _deadPieces.clear();
  // Records of another game must not be replayed on this one.
  if (_reviewBoard) _reviewBoard->ResetMoves();
  _startTime = Now();
  _loggedMoves = 0;
  // A board that comes with moves goes on counting: after 12 stored moves the next one is number
  // 13.
  _movesMade = static_cast<int32_t>(_abstractBoard->moves.size());
  _whiteTurnToMove = _abstractBoard->whiteTurnToMove();
  _illegalReplies = 0;
  _awaitingReply = false;
  _lastSuggestion.reset();
  placePieces(deadPiecesType);
  // Marks of the position shown before would point at squares of another game.
  MarkLastMove();
  if (tryMove) TryMoveEngine();
}

void cgChessBoardScript::placePieces(const std::vector<int>* /*deadPiecesType*/) {
  // Active pieces of the last game are used again, captured ones included. New ones are made only
  // when these run out: the first full position creates 32, a second one none.
  std::vector<cgChessPieceScript*> pool;
  for (std::size_t i = 0; i < _chessPieceHolder->ChildCount(); ++i) {
    platform::SceneObject* child = _chessPieceHolder->Child(i);
    if (!child || !child->ActiveSelf()) continue;
    if (auto* piece = child->GetComponent<cgChessPieceScript>()) pool.push_back(piece);
  }
  std::vector<cgChessPieceScript*> placed;
  const GameDimension dimension = _services.ui->CurrentDimension();
  for (int index = 0; index < kBoardSquares; ++index) {
    const int code = _abstractBoard->At(index);
    if (code == 0) continue;
    if (pool.empty()) {
      cgChessPieceScript& created = CreatePiece();
      created.Owner().SetActive(true);
      pool.push_back(&created);
    }
    cgChessPieceScript* piece = pool.back();
    piece->StartAtSquare(_getSquareOnName(_abstractBoard->SquareNames[static_cast<size_t>(index)]));
    _livePieces.push_back(piece);
    // A piece from the pool may have been captured or promoted in the last game, so both marks are
    // cleared.
    piece->dead = false;
    piece->PieceData.Promoted = false;
    piece->SetType(code, false, true, dimension);
    pool.pop_back();
    placed.push_back(piece);
  }
  // Leftover pieces of a larger previous game go at once.
  for (cgChessPieceScript* piece : _scene.FindComponents<cgChessPieceScript>(true)) {
    // The search covers the whole scene, so pieces under another parent are skipped.
    if (!piece->Owner().ActiveSelf() || piece->Owner().Parent() != _chessPieceHolder) continue;
    if (!piece->dead && piece->PieceData.Square == nullptr)
      piece->Owner().Destroy();
    else if (std::find(placed.begin(), placed.end(), piece) == placed.end())
      piece->Owner().Destroy();
  }
  // Pieces used again still carry the callbacks of the last game, so these are removed before new
  // ones are set.
  RemoveCallBacks();
  SetCallBacks();
}

// Returns squares in the order they were created, on which TwistColorTo relies.
std::vector<cgSquareScript*> cgChessBoardScript::getSquares() const {
  std::vector<cgSquareScript*> out;
  if (!_chessSquareHolder) return out;
  for (std::size_t i = 0; i < _chessSquareHolder->ChildCount(); ++i)
    if (auto* square = _chessSquareHolder->Child(i)->GetComponent<cgSquareScript>())
      out.push_back(square);
  return out;
}

void cgChessBoardScript::TwistColorTo(PieceColor pieceColor, bool saveColor) {
  if (saveColor) SetCurrentColor(pieceColor);
  // Both captured rows start at the same z, which changes sign with the side shown.
  const float z = pieceColor == PieceColor::Black ? -3.0f : 3.0f;
  _whiteDeadPiecesLocation.z = z;
  _blackDeadPiecesLocation.z = z;
  if (_modelsFigures)
    _modelsFigures->SetLocalScale(pieceColor != PieceColor::White ? platform::Vec3(1, -1, 1)
                                                                  : platform::Vec3(1, 1, 1));
  // The player always has the abstract white side. For the black look the board
  // is shown as its mirror image across the ranks, so the player's pieces stand
  // on black's home ranks with the king on e8 as seen from black's side; only the
  // squares' places change, so colliders, names and the models' shapes stay sound.
  const bool mirrored = pieceColor != PieceColor::White;
  // The squares were created in index order (a8 first).
  for (std::size_t index = 0; index < _squares.size(); ++index)
    _squares[index]->Owner().SetLocalPosition(
        SquareLocalPosition(static_cast<int>(index), mirrored));
  // Pieces are not children of the squares, so they must be set down again once the squares have
  // moved.
  for (cgChessPieceScript* piece : _livePieces)
    if (!piece->dead && piece->Square()) piece->StartAtSquare(piece->Square());
  if (_livePieces.empty()) return;
  // The set's two materials, read from the models named for each colour: which piece happens
  // to stand first or last depends on the position, not on the set.
  auto materialOf = [](cgChessPieceScript* piece, const char* color) {
    platform::SceneObject* holder = piece->threeDPieceHolder;
    for (std::size_t i = 0; holder && i < holder->ChildCount(); ++i) {
      const std::string& name = holder->Child(i)->Name();
      if (name.find(color) == std::string::npos || name.find("2D") != std::string::npos) continue;
      if (auto* r = holder->Child(i)->GetComponent<platform::Renderable>()) return r->materialId;
    }
    return -1;
  };
  // Read once only, because the loop below overwrites these materials. With white 1 and black 2,
  // the black look leaves the White models wearing 2; reading them again would take 2 for white,
  // and the next switch would go wrong.
  if (!_isMaterialSetted) {
    _cashedBlack = materialOf(_livePieces.front(), "Black");
    _cashedWhite = materialOf(_livePieces.back(), "White");
    _isMaterialSetted = true;
  }
  const bool flip = pieceColor != PieceColor::White;
  // Every piece, captured and spare ones too: a piece that comes back into play later must
  // wear the same colours as the others.
  for (cgChessPieceScript* piece : AllPieces()) {
    platform::SceneObject* holder = piece->threeDPieceHolder;
    for (std::size_t i = 0; holder && i < holder->ChildCount(); ++i) {
      platform::SceneObject* child = holder->Child(i);
      auto* look = child->GetComponent<platform::Renderable>();
      if (!look) continue;
      const std::string& name = child->Name();
      if (name.find("2D") != std::string::npos) continue;
      // The assignment is absolute and not a swap, so calling this twice with the same colour
      // changes nothing further.
      if (name.find("White") != std::string::npos)
        look->materialId = flip ? _cashedBlack : _cashedWhite;
      else
        look->materialId = flip ? _cashedWhite : _cashedBlack;
    }
  }
}

void cgChessBoardScript::Pause() {
  // A second call does nothing, so Pause and Unpause need not be counted in pairs.
  if (_paused) return;
  for (cgChessPieceScript* piece : _livePieces) piece->Disable = true;
  _paused = true;
  _effects.gameOver.Stop();
}

void cgChessBoardScript::Unpause() {
  if (!_paused) return;
  for (cgChessPieceScript* piece : _livePieces) piece->Disable = false;
  _paused = false;
  // The thinking effect comes back only if it is not white's turn and no tutorial is up.
  if (!_whiteTurnToMove && !_services.ui->TutorialShowing()) _effects.thinking.Play();
}

void cgChessBoardScript::ResetThreadMove() {
  _engineMoveTimers.Dispose();
  // Replaced after disposal, so timers started later go into a fresh container.
  _engineMoveTimers = platform::CompositeDisposable();
}

std::string cgChessBoardScript::CurrentGame() {
  cgNotation notation(*_abstractBoard);
  return notation.writeFullNotation(NotationType::Algebraic, FormatType::None);
}

void cgChessBoardScript::ShowLogs() const {
  _abstractBoard->ShowLogs();
}

// [SECTION] Moves

void cgChessBoardScript::MovePiece(cgChessPieceScript* piece, cgSquareScript* closestSquare) {
  if (!piece) return;
  const bool allowed = (_mode == BoardMode::PlayerVsPlayer || playerCanMove()) && !piece->dead;
  cgMovePtr found;
  // The start square is that of _downPiece, while the argument is the piece to set back if the
  // move is refused. They differ when a piece is held and the release comes from another one, as
  // in PieceDown.
  if (allowed && _downPiece && _downPiece->Square() && closestSquare)
    found = LegalPlayerMove(_abstractBoard->IndexFromCellName(_downPiece->Square()->uniqueName),
                            _abstractBoard->IndexFromCellName(closestSquare->uniqueName));
  if (found) {
    PlayPlayerMove(found);
    return;
  }
  // _downPiece is kept, so the piece stays selected after a refused drop and another square can be
  // tried.
  piece->moveToSquare(piece->Square(), true);
  _trySelectPiece = nullptr;
}

// deadEffect turns on animation and sound. isCheckingBoard and review mark moves that are not
// play, so they neither save nor count promotions. castling flips the board's turn and leaves the
// controller's turn and colour alone.
void cgChessBoardScript::MakeMove(const cgMovePtr& move, bool deadEffect, bool isCheckingBoard,
                                  bool castling, bool review) {
  RevertStartColorSquares(false);
  _movesMade += 1;
  bool isPromotion = false;
  const std::string fromName = _abstractBoard->SquareNames[move->from];
  const std::string toName =
      move->to < kBoardSquares ? _abstractBoard->SquareNames[move->to] : std::string();
  // Both pieces are looked up while the scene still shows the old position. Afterwards the moving
  // piece would be found on the target square as well.
  cgChessPieceScript* moving = _getPieceOn(fromName);
  cgChessPieceScript* onTarget = toName.empty() ? nullptr : _getPieceOn(toName);
  _abstractBoard->move(move, isPromotion, isCheckingBoard, false, review);
  move->MovingPieceType = moving ? moving->Code() : 0;
  bool soundPlayed = false;
  const cgCastlingMove* castlingRecord = move->AsCastling();
  // In castling a piece on the target square is not a capture, so it is left to the castling
  // branch.
  if (onTarget && onTarget != moving && !castlingRecord) {
    move->KilledPiece = onTarget;
    _setDeadPiece(onTarget, deadEffect);
    if (deadEffect) {
      PlaySound(SoundType::Capture);
      soundPlayed = true;
    }
  }
  if (castlingRecord) {
    spdlog::debug("Castling");
    cgChessPieceScript* rook = _getPieceOn(_abstractBoard->SquareNames[castlingRecord->secondFrom]);
    if (rook)
      rook->moveToSquare(_getSquareOnName(_abstractBoard->SquareNames[castlingRecord->secondTo]),
                         deadEffect);
    move->CastlingPiece = rook;
    move->CastlingFrom = castlingRecord->secondFrom;
    move->CastlingTo = castlingRecord->secondTo;
    // _movesMade has already been raised, so the first move belongs at index 0. The bounds check
    // covers a counter that does not match the board's list.
    if (_movesMade >= 1 && static_cast<std::size_t>(_movesMade) <= _abstractBoard->moves.size())
      _abstractBoard->moves[static_cast<std::size_t>(_movesMade - 1)] = move;
    if (deadEffect) {
      PlaySound(SoundType::Castle);
      soundPlayed = true;
    }
  } else if (const cgEnPassantMove* ep = move->AsEnPassant()) {
    // The pawn taken en passant does not stand on the target square, so the capture test above has
    // not seen it.
    cgChessPieceScript* captured = _getPieceOn(_abstractBoard->SquareNames[ep->attackingSquare]);
    if (captured) {
      captured->dead = true;
      move->KilledPiece = captured;
      _setDeadPiece(captured, deadEffect);
    }
    _services.records->Count(ISessionRecords::Metric::EnPassant);
  }
  // Runs after any capture, so the target square has been cleared of the taken piece.
  if (moving && !toName.empty()) moving->moveToSquare(_getSquareOnName(toName), deadEffect);
  if (castling) {
    _abstractBoard->setWhiteTurnToMove(!_abstractBoard->whiteTurnToMove());
  } else {
    if (moving) _chessPiece = moving;
    _whiteTurnToMove = _abstractBoard->whiteTurnToMove();
    SetPieceColor_(_whiteTurnToMove ? PieceColor::White : PieceColor::Black);
  }
  if (deadEffect && !soundPlayed)
    PlaySound(_whiteTurnToMove ? SoundType::MoveSelf : SoundType::MoveOpponent);
  move->numberMove = _movesMade;
  move->fen = _abstractBoard->GetFen();
  // Rights are read after the move. From the usual start a pawn move gives "KQkq"; once the white
  // king has moved it is "kq", and with no rights left it is empty.
  std::string rights;
  if (_abstractBoard->ShortCastlingRights(true)) rights += "K";
  if (_abstractBoard->LongCastlingRights(true)) rights += "Q";
  if (_abstractBoard->ShortCastlingRights(false)) rights += "k";
  if (_abstractBoard->LongCastlingRights(false)) rights += "q";
  move->castling = rights;
  // With a promotion still waiting the position is not final, so the end of the game is not tested
  // yet.
  if (!_isGameOver && !_startGameOver && !isPromotion) _checkGameOver(deadEffect);
  // A pawn promoted in play (the player's waits for the popup; the engine's is made at once).
  if (!review && !isCheckingBoard && (isPromotion || move->queened))
    _services.records->Count(ISessionRecords::Metric::Promotion);
  if (move->queened && review && moving) ApplyPromotedLook(moving, move->PromotedType);
  if (_highlightLastMove && !toName.empty()) {
    cgSquareScript* to = _getSquareOnName(toName);
    cgSquareScript* from = _getSquareOnName(fromName);
    if (to) to->highlightTemporarily(to->recentMoveColor);
    if (from && to) from->highlightTemporarily(to->recentMoveColor);
  }
  // A promotion waiting for its piece is stored once the choice is made.
  if (!isCheckingBoard && !review && !isPromotion) SaveAfterMove();
  // Each engine move asks for the next, so a game between two engines keeps itself going until it
  // is over.
  if (_mode == BoardMode::EngineVsEngine && _aIMode == AIMode::Engine && !_isGameOver &&
      !_startGameOver)
    MakeUciMove();
}

void cgChessBoardScript::ApplyPromotedLook(cgChessPieceScript* piece, int code) {
  // Code 0 means that no piece was chosen, and the pawn's look is left as it is.
  if (!piece || code == 0) return;
  const GameDimension dimension = _services.ui->CurrentDimension();
  piece->SetType(code, false, true, dimension);
  piece->PieceData.Promoted = true;
}

bool cgChessBoardScript::PromotionOpen() const {
  // The promotion view decides when there is one; the popup state is asked only without it.
  if (_services.promotion) return _services.promotion->IsOpen();
  return _services.ui->CurrentPopup() == SessionPopup::Promotion;
}

void cgChessBoardScript::PlaySound(SoundType sound) {
  _services.musicManager->PlaySound(sound);
}

// [SECTION] IBoardSceneHooks

IScenePiece* cgChessBoardScript::GetPieceOn(const std::string& squareName) {
  return _getPieceOn(squareName);
}

void cgChessBoardScript::SetPieceType(IScenePiece* piece, PieceType type, bool promoted,
                                      bool white) {
  auto* scenePiece = dynamic_cast<cgChessPieceScript*>(piece);
  // Null, or a piece of another type, fails the cast and is ignored.
  if (!scenePiece) return;
  const GameDimension dimension = _services.ui->CurrentDimension();
  scenePiece->SetType(Code(type), promoted, white, dimension);
}

void cgChessBoardScript::PlayPromotionSound() {
  PlaySound(SoundType::Promote);
}

// [SECTION] Time, lifecycle and saving

double cgChessBoardScript::Now() const {
  return _loop.GetTime().realtimeSinceStartup;
}

std::chrono::duration<double> cgChessBoardScript::PlayingTime() const {
  // Adds the time from earlier sittings: started at 100, now 160 and 30 carried over make 90
  // seconds.
  return std::chrono::duration<double>(Now() - _startTime) + _durationGame;
}

void cgChessBoardScript::OnBackground() {
  _services.tournament->PauseTimer();
  SaveBoard();
  _timeInPause = Now();
}

void cgChessBoardScript::OnForeground() {
  _services.tournament->ResumeTimer();
  // Real elapsed time in the background, whatever the calendar did meanwhile.
  const double away = Now() - _timeInPause;
  // Moves the start forward by the time away. A game started at 100 that was in the background
  // from 200 to 260 now counts from 160, so at 260 it has run 100 seconds.
  if (away > 0) _startTime += away;
}

void cgChessBoardScript::OnQuit() {
  _services.tournament->Save(false);
  SaveBoard();
}

void cgChessBoardScript::SaveAfterMove() {
  // One store transaction per completed move; a game that just ended has deleted its key.
  if (!_saveAfterEveryMove || _startGameOver || _isGameOver) return;
  SaverBoard::SaveBoard(*this, _services.tournament->IsStarted());
}

void cgChessBoardScript::SaveBoard() {
  ISessionUi& ui = *_services.ui;
  const bool inGame =
      ui.IsScreenShown(SessionScreen::Gameplay) || ui.IsScreenShown(SessionScreen::Pause);
  // On other screens there is no game in progress to store.
  if (!inGame) return;
  const bool tournamentStarted = _services.tournament->IsStarted();
  if (!_startGameOver) {
    _services.tournament->Save(false);
    if (!_isGameOver) {
      // A pawn waiting for its promotion is half a move. The choice is closed and the move taken
      // back before the store below, so the saved game holds only complete moves.
      if (PromotionOpen()) {
        spdlog::info("Promotion is open");
        if (_services.promotion) _services.promotion->Close();
        ui.ShowPopup(SessionPopup::None);
        ui.SetGameButtonsInteractable(true);
        _services.menu->RevertLastMove();
      }
    }
    SaverBoard::SaveBoard(*this, tournamentStarted);
    return;
  }
  const bool effectPlaying = _effects.gameOver.IsPlaying() || _effects.draw.IsPlaying();
  // The game has ended but its closing effect is still running, so the tournament is saved and its
  // delayed ending is called from here. Once the effects have stopped, this branch stores nothing.
  if (effectPlaying) {
    _services.tournament->Save(false);
    if (tournamentStarted) DelayGameOverTournament();
  }
}
