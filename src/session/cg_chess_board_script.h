// The game session controller: one game of chess from set-up to result on the abstract board
// and on the scene's 64 squares and up to 32 pieces. A player's gesture or the engine's reply
// becomes one call of MakeMove; after every move the game-end rules run, the engine is asked
// when it is its turn, and the game in progress is stored.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "core/result.h"
#include "platform/frame_loop.h"
#include "platform/input.h"
#include "platform/math.h"
#include "platform/physics.h"
#include "platform/platform_context.h"
#include "platform/scene.h"
#include "platform/timers.h"
#include "rules/board_scene_hooks.h"
#include "rules/cg_board.h"
#include "rules/cg_simple_move.h"
#include "session/board_mode.h"
#include "session/cg_chess_piece_script.h"
#include "session/cg_square_script.h"
#include "session/draw_result.h"
#include "session/session_hooks.h"

class UciProvider;
class PromotionView;
class cgGameOverScript;
class ReviewBoardView;
namespace Uci {
struct Move;
}

// Ray-cast layers of the board scene.
constexpr int kSquareLayer = 1;
constexpr int kPieceLayer = 2;

// The collaborators the controller is built with. The engine may be null (AIMode Natural);
// a missing menu, tournament, record keeper, sound player or screens are replaced by ones that
// do nothing (no tournament: every game is a single game; no screens: the board is the game's
// screen, and an engine that gives no move is posted as a notice).
struct SessionServices {
  platform::PointerInput* input = nullptr;
  platform::Camera* camera = nullptr;
  UciProvider* engine = nullptr;
  IMenuHooks* menu = nullptr;
  ITournamentHooks* tournament = nullptr;
  ISessionUi* ui = nullptr;
  ISessionRecords* records = nullptr;
  ISoundPlayer* musicManager = nullptr;
  PromotionView* promotion = nullptr;
  cgGameOverScript* gameOver = nullptr;
  // Nothing holds the engine's turn when none is given.
  IEngineTurnHold* turnHold = nullptr;
};

// The board's effects and indicators: the session starts and stops them, presentation draws
// them.
struct SessionEffects {
  BoardEffect gameOver{"Checkmate", 2.0f};
  BoardEffect check{"Check", 1.0f};
  BoardEffect checkOpponent{"CheckOpponent", 1.0f};
  BoardEffect thinking{"Thinking", 0.0f};
  BoardEffect thinkingPlayer{"ThinkingPlayer", 0.0f};
  BoardEffect draw{"Draw", 2.0f};
  BoardEffect tieBreak{"TieBreak", 2.0f};
  BoardEffect armageddon{"Armageddon", 2.0f};
};

class cgChessBoardScript : public IBoardSceneHooks {
 public:
  // Builds the board scene (64 squares with colliders, the piece holder, the captured-piece
  // rows) under `boardRoot`, subscribes to the engine's replies, to the loop's update phase and
  // lifecycle, registers the debug console commands, then runs the creation steps: Init with
  // the standard board and Pause. The platform, the loop, the scene and the collaborators must
  // outlive the controller.
  cgChessBoardScript(PlatformContext& platform, platform::FrameLoop& loop, platform::Scene& scene,
                     platform::SceneObject& boardRoot, const SessionServices& services = {});
  ~cgChessBoardScript() override;
  cgChessBoardScript(const cgChessBoardScript&) = delete;
  cgChessBoardScript& operator=(const cgChessBoardScript&) = delete;

  // [SECTION] Collaborators
  const SessionServices& Services() const { return _services; }
  platform::FrameLoop& Loop() { return _loop; }
  // The preference store, console and notices the session uses.
  PlatformContext& Platform() { return _platform; }
  // The menu's flags; all false while no menu is bound.
  const MenuState& MenuFlags() const;

  // [SECTION] Derived values
  bool playerCanMove() const;
  bool _humanPlayerIsWhite() const;
  bool _humanPlayerIsBlack() const;
  PieceColor FirstMoveInCurrentGame() const override;
  PieceColor FirstMoveTournament() const { return _firstMoveTournament; }
  void SetFirstMoveTournament(PieceColor color);
  PieceColor FirstMoveGame() const { return _firstMoveGame; }
  void SetFirstMoveGame(PieceColor color);
  PieceColor PieceColor_() const { return _pieceColor; }
  void SetPieceColor_(PieceColor color);
  // The colour the player last chose, and the one the camera was last set for (stored).
  PieceColor CurrentColor() const;
  void SetCurrentColor(PieceColor color);
  PieceColor LastColor() const;
  void SetLastColor(PieceColor color);
  bool DragAndDrop() const { return _dragAndDrop; }
  const std::vector<cgChessPieceScript*>& LivePieces() const { return _livePieces; }
  const std::vector<cgChessPieceScript*>& DeadPieces() const { return _deadPieces; }
  // Every scene piece under the piece holder: on the board, captured, or spare.
  std::vector<cgChessPieceScript*> AllPieces() const;
  void SetAIMode(AIMode mode) { _aIMode = mode; }
  cgBoard& AbstractBoard() { return *_abstractBoard; }
  cgChessPieceScript* _chessPieceLast() const { return _chessPiece; }
  cgChessPieceScript* GetLastPiece() const { return _chessPiece; }
  const std::optional<DrawResult>& CurrentDrawResult() const { return _drawResult; }

  // [SECTION] State (the game's front reads it; the composition root and the menu set it up)
  // Half-moves made in this game.
  int32_t MovesMade() const { return _movesMade; }
  // The abstract board's side to move (true: the player's side in a game against the engine).
  bool WhiteTurnToMove() const { return _whiteTurnToMove; }
  BoardMode Mode() const { return _mode; }
  void SetMode(BoardMode mode) { _mode = mode; }
  // The game has ended (the end screen may show), or its end effects are playing.
  bool IsGameOver() const { return _isGameOver; }
  bool GameOverStarted() const { return _startGameOver; }
  bool IsPaused() const { return _paused; }
  // A screen over the board (the brackets, the tournament) takes the input.
  bool UiActive() const { return _isUiActive; }
  void SetUiActive(bool active) { _isUiActive = active; }
  // A held piece turns the camera with the pointer.
  bool Rotation() const { return _rotation; }
  void SetRotation(bool rotation) { _rotation = rotation; }
  // A game was won since the menu last looked (the rate prompt).
  bool WonOneGame() const { return _winOneGame; }
  void SetWonOneGame(bool won) { _winOneGame = won; }
  // The legal targets of a held piece light up; the last move's squares are marked.
  bool HintMoves() const { return _hintMoves; }
  void SetHintMoves(bool on) { _hintMoves = on; }
  // The player's setting: the legal targets of a held piece lit or not, at once.
  void ShowLegalMoves(bool on);
  // The player's setting: the last move's squares marked or not, at once.
  void ShowLastMove(bool on);
  // The piece picked up by the player; null when none.
  cgChessPieceScript* HeldPiece() const { return _downPiece; }
  SessionEffects& Effects() { return _effects; }
  const SessionEffects& Effects() const { return _effects; }
  // Seconds an engine reply waits before it is played, drawn between the two.
  void SetEngineMoveDelay(float min, float max) {
    _moveTimeMin = min;
    _moveTimeMax = max;
  }
  // Saves the game after every completed move (off for tests of the bare controller).
  bool SavesAfterEveryMove() const { return _saveAfterEveryMove; }
  void SetSaveAfterEveryMove(bool on) { _saveAfterEveryMove = on; }
  // Engine replies waiting for their delay before they are played.
  int QueuedEngineMoves() const { return _engineMoveTimers.ActiveCount(); }
  // Where the captured pieces of each colour line up.
  const platform::Vec3& WhiteCapturedRow() const { return _whiteDeadPiecesLocation; }
  const platform::Vec3& BlackCapturedRow() const { return _blackDeadPiecesLocation; }
  void SetCapturedRows(const platform::Vec3& white, const platform::Vec3& black) {
    _whiteDeadPiecesLocation = white;
    _blackDeadPiecesLocation = black;
  }
  platform::SceneObject* SquareHolder() const { return _chessSquareHolder; }
  platform::SceneObject* ModelsFigures() const { return _modelsFigures; }
  // The set's two materials are read again from the models at the next colour change.
  void ForgetPieceMaterials() { _isMaterialSetted = false; }
  std::shared_ptr<cgBoard> SharedBoard() const { return _abstractBoard; }
  // The review screen (its redo list is reset with every new board).
  ReviewBoardView* ReviewBoard() const { return _reviewBoard; }
  void SetReviewBoard(ReviewBoardView* review) { _reviewBoard = review; }
  // Playing time carried over from a saved game.
  std::chrono::duration<double> PlayedBefore() const { return _durationGame; }
  void SetPlayedBefore(std::chrono::duration<double> time) { _durationGame = time; }

  // [SECTION] Game set-up
  void Init(bool hasTournamentKey, std::shared_ptr<cgBoard> customBoard, BoardMode mode,
            PieceColor color, bool tryMoveBot, bool swapColor);
  void StartForBlackPlayer(bool tryMoveBot);
  // The side of the abstract board to move before the game's first move (a game set up from a
  // position of its own).
  void SetSideToMove(bool white);
  // Sets up a position given as a FEN of the game as played (after Init has settled the
  // colours); the error says why it does not read.
  Result<Done> SetUpPlayedPosition(const std::string& fen);
  void setBoardTo(std::shared_ptr<cgBoard> board, const std::vector<int>* deadPiecesType,
                  bool tryMove);
  void placePieces(const std::vector<int>* deadPiecesType);
  std::vector<cgSquareScript*> getSquares() const;
  void TwistColorTo(PieceColor pieceColor, bool saveColor);
  void Pause();
  void Unpause();
  void ResetThreadMove();
  std::string CurrentGame();
  void ShowLogs() const;
  // Stores the game in progress (app sent to the background, app quitting).
  void SaveBoard();
  // Stores the game after a completed move, a completed promotion or a take-back.
  void SaveAfterMove();

  // [SECTION] Moves
  void MovePiece(cgChessPieceScript* piece, cgSquareScript* closestSquare);
  void MakeMove(const cgMovePtr& move, bool deadEffect, bool isCheckingBoard, bool castling,
                bool review);

  // [SECTION] Commands (squares of the abstract board; the game's front is GameSession)
  // The player's move, as a drag released over the target square plays it. The error says
  // why it was refused ("the game is over", "no piece", "not accepted ...").
  Result<Done> PlayerMove(uint8_t from, uint8_t to);
  // Picks up the player's piece on `square`: it rises a little and its legal targets light
  // up. False when it may not move now.
  bool PickUp(uint8_t square);
  // A picked-up piece back on its square, the targets unlit.
  void PutBack();
  std::optional<platform::Vec3> SquarePosition(uint8_t square) const;
  const platform::SceneObject* PieceObject(uint8_t square) const;

  // [SECTION] Engine turns, hints, automatic move
  void TryMoveEngine();
  // Asks the engine for its move, unless the turn hold says to wait.
  void MakeUciMove();
  void MakeEngineMove();
  void OnBestMoveCalculated();
  void OnBestMoveCalculated(const Uci::Move& obj);
  // The position line sent to the engine after "position fen ": the game's initial position
  // (all six fields) followed by "moves" and the coordinate moves made, as played on the
  // screen (see PlayedGame).
  std::string BuildUciString();
  // An engine's coordinate reply (about the game as played) as a move of the abstract board.
  std::string EngineReplyMove(const std::string& reply) const;
  void Hint(std::function<void()> callback);
  void _suggestMove(const cgSimpleMove& move);
  void AutoMove();
  void LetMoveAfterBrackets();
  // The engine has been asked and its reply has not been played yet.
  bool EngineRequestPending() const { return _awaitingReply; }
  // The squares of the last suggestion, or nullopt when none was shown.
  std::optional<std::pair<uint8_t, uint8_t>> LastSuggestion() const { return _lastSuggestion; }

  // [SECTION] Game end
  bool _checkGameOver(bool effect);
  // Records a draw by insufficient material as the game end to come.
  void SetInsufficientMaterial();
  bool LeftKings();
  bool LeftKingsAndKnight();
  bool LeftKingsAndBishop();
  bool GetDrawMoves();
  bool GetThreeRepetition();
  static bool EqualsForRepetition(const cgSimpleMove& first, const cgSimpleMove& second);
  void _gameOver(bool whiteWins, bool blackWins, bool skipAnimation);
  void GameOverTournament(bool whiteWins, bool blackWins, bool skipAnimation);
  void DelayGameOverTournament();
  void Loose();
  void Win();
  void Draw();
  void UpdateStatistic();
  // Ends the game by the tournament rule (tournament started or not).
  void EndGame(bool whiteWins, bool blackWins);
  // The result of the finished (or ending) game from white's side: "1-0", "0-1", "1/2-1/2".
  const std::string& ResultText() const { return _resultText; }
  // The result of the game from the human player's side; nullopt while it goes on.
  const std::optional<GameOutcome>& Outcome() const { return _outcome; }
  // How it ended: checkmate, stalemate, insufficient-material, fifty-move,
  // threefold-repetition, resignation or debug.
  const std::string& EndReason() const { return _endReason; }

  // [SECTION] Undo and review
  void UndoMove(const cgMovePtr& move, bool isCheckingBoard, bool review);
  // Squares back to their own colours, then the last move of the record marked (when marks
  // are on).
  void MarkLastMove();
  void ReviewGame();

  // [SECTION] Promotion
  void PromotionInvoke(const cgMovePtr& move, bool white) override;
  // The promotion popup is waiting for the player's choice.
  bool PromotionOpen() const;

  // [SECTION] Board input
  void SetCallBacks();
  void RemoveCallBacks();
  void PieceUpDrag(cgChessPieceScript* piece);
  bool PressMovesSelectedPiece(cgChessPieceScript* piece);
  void PieceUp(cgChessPieceScript* piece);
  void PieceDown(cgChessPieceScript* piece);
  void DetectedSelectFigures(cgChessPieceScript* piece);
  void PieceSelect(cgChessPieceScript* piece);
  void VisualMoveFigures();
  void TryMoveToSquare(cgSquareScript* closestSquare);
  bool IsUnselect(cgChessPieceScript* piece) const;
  void Unselect();
  cgSquareScript* _findSquareAt(const platform::Vec3& position) const;
  void FindAndHintMoves(cgChessPieceScript* piece);
  std::vector<cgSquareScript*> LegalTargetsOf(const cgChessPieceScript* piece) const;
  void RevertStartColorSquares(bool onlyLastMove);
  void RevertStartColorSquares(const platform::Vec4& color);
  // The squares of a shown suggestion get their own colour back (the suggestion is kept).
  void ClearSuggestionColors() { RevertStartColorSquares(_suggestionColor); }
  void _setDeadPiece(cgChessPieceScript* cp, bool effect);
  void SortDeadPiece(std::vector<cgChessPieceScript*> deadPieces, cgChessPieceScript* deadPiece,
                     bool white, bool effect);
  static int NumberRow(int countDead);
  cgChessPieceScript* _getPieceOn(const std::string& name) const;
  cgSquareScript* _getSquareOnName(const std::string& name) const;
  // The frame's work: captured pieces leave the live list, the held piece follows the touch.
  void Update();

  // [SECTION] IBoardSceneHooks (the rules core's promotion steps)
  IScenePiece* GetPieceOn(const std::string& squareName) override;
  void SetPieceType(IScenePiece* piece, PieceType type, bool promoted, bool white) override;
  void PlayPromotionSound() override;

  // [SECTION] Time
  // Seconds on the session's clock (real elapsed time, background included).
  double Now() const;
  // now - _startTime + _durationGame.
  std::chrono::duration<double> PlayingTime() const;
  void OnBackground();
  void OnForeground();
  void OnQuit();

 private:
  // [SECTION] Fields
  SessionEffects _effects;
  int32_t _movesMade = 0;
  int32_t _movesMadeInLastGame = 0;
  platform::SceneObject* _chessPieceHolder = nullptr;
  platform::SceneObject* _chessSquareHolder = nullptr;
  bool _highlightLegalMoves = true;
  bool _highlightLastMove = true;
  bool _whiteTurnToMove = true;
  bool _winOneGame = false;
  CastilngType _castring = CastilngType::Soft;
  BoardMode _mode = BoardMode::PlayerVsEngine;
  platform::SceneObject* _modelsFigures = nullptr;
  bool _isGameOver = false;
  bool _startGameOver = false;
  platform::Vec3 _blackDeadPiecesLocation{4, -2, 0};
  platform::Vec3 _whiteDeadPiecesLocation{3, -2, 0};
  int32_t _minimumDragDistance = 10;
  bool _hintMoves = true;
  bool _fastMoveDebug = false;
  std::shared_ptr<cgBoard> _abstractBoard;
  std::vector<cgChessPieceScript*> _deadPieces;
  std::vector<cgChessPieceScript*> _livePieces;
  float _moveTimeMin = 1.0f;
  float _moveTimeMax = 5.0f;
  cgChessPieceScript* _downPiece = nullptr;
  int32_t _loggedMoves = 0;
  std::vector<cgSquareScript*> _squares;
  // Start of the timed part of the game, on the session clock (seconds).
  double _startTime = 0;
  // Playing time carried over from a saved game.
  std::chrono::duration<double> _durationGame{0};
  cgChessPieceScript* _chessPiece = nullptr;
  bool _isHint = false;
  std::function<void()> _hintCallback;
  bool _isUiActive = false;
  bool _dragAndDrop = true;
  bool _rotation = false;
  cgChessPieceScript* _trySelectPiece = nullptr;
  cgChessPieceScript* _selectedPiece = nullptr;
  platform::Vec2 _touchPosition{0, 0};
  std::optional<DrawResult> _drawResult;
  bool _paused = false;
  bool _isMaterialSetted = false;
  // The pending engine-move timers.
  platform::CompositeDisposable _engineMoveTimers;
  double _timeInPause = 0;
  // The review screen (its redo list is reset by the menu).
  ReviewBoardView* _reviewBoard = nullptr;
  // Saves the game after every completed move (off for tests of the bare controller).
  bool _saveAfterEveryMove = true;

  // The legal move of the side to move between two squares; null when there is none.
  cgMovePtr LegalPlayerMove(uint8_t from, uint8_t to);
  // Plays the player's move and hands the turn to the engine.
  void PlayPlayerMove(const cgMovePtr& move);
  void BuildScene(platform::SceneObject& boardRoot);
  cgChessPieceScript& CreatePiece();
  const cgChessPieceScript* AnyPiece(const platform::SceneObject* besides) const;
  // Gives each model of `to` the look of the model of the same name under `from`.
  static void CopyLooks(const platform::SceneObject& from, platform::SceneObject& to);
  void StartEngineDelay(const std::string& bestMove, bool fromBook = false);
  void PlayEngineReply(const std::string& bestMove);
  // Reads an engine reply against the current position; null when it is no legal move.
  cgMovePtr LegalEngineMove(const std::string& text);
  void AskEngineAgainOrGiveUp(const std::string& why);
  // A popup, the tutorial or a menu is up that an engine reply must wait for.
  bool EngineReplyHeldBack() const;
  // Once nothing holds the engine's turn back any more, asks again for the reply it dropped.
  void AskAgainAfterHeldBackReply();
  // The engine answered a request with no move (it refused its reply, stopped, or has none).
  void OnNoMoveCalculated();
  void Subscribe();
  void RegisterConsoleCommands();
  void PlaySound(SoundType sound);
  bool InputOpen() const;
  int TouchCount() const;
  void SetSquareColor(uint8_t index, const platform::Vec4& color);
  void ApplyPromotedLook(cgChessPieceScript* piece, int code);

  PlatformContext& _platform;
  platform::FrameLoop& _loop;
  platform::Scene& _scene;
  // Stands in for the screens when the controller is built without them.
  std::unique_ptr<ISessionUi> _noScreens;
  SessionServices _services;
  std::vector<platform::Disposable> _subscriptions;
  std::vector<platform::Disposable> _consoleCommands;
  AIMode _aIMode = AIMode::Engine;
  PieceColor _pieceColor = PieceColor::White;
  PieceColor _firstMoveTournament = PieceColor::None;
  PieceColor _firstMoveGame = PieceColor::None;
  std::mt19937 _random{std::random_device{}()};
  // A request was sent to the engine and no reply has arrived since.
  bool _awaitingReply = false;
  int _illegalReplies = 0;
  // An engine reply was dropped because something was up over the board.
  bool _replyHeldBack = false;
  // The engine's promotion piece set through the debug console, kept for every new board.
  bool _promotionTypeOverridden = false;
  int _promotionTypeEnemy = 5;
  int _cashedWhite = 1;
  int _cashedBlack = 2;
  std::optional<std::pair<uint8_t, uint8_t>> _lastSuggestion;
  std::string _resultText;
  std::optional<GameOutcome> _outcome;
  // Counts games set up by Init, so that an end sequence still running for the previous game
  // does not touch the next one.
  int _gameGeneration = 0;
  std::string _endReason;
  platform::Vec4 _suggestionColor{0.34f, 0.86f, 0.32f, 0.8f};
};
