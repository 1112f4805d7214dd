// The one front of the game session. Everything outside session/ asks the game through these
// commands and reads it through a GameView, both in the squares and colours seen on the
// screen: square 0 is a8 and 63 is h1 of the game as played, White the side that moved first.
// The controller underneath keeps the player on the abstract board's white side and shows that
// board mirrored when the player has black; the translation happens here and nowhere else.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/result.h"
#include "platform/math.h"
#include "rules/cg_board.h"
#include "session/played_game.h"

class cgChessBoardScript;
class PromotionView;
namespace platform {
class SceneObject;
}

// The menu's side of the game's commands: the screens a pause, a take-back, a suggestion or a
// resignation pass through belong to the menu controller, which implements this.
class IGameFlow {
 public:
  virtual ~IGameFlow() = default;
  // Takes back the player's last move and the reply to it; false when that is not allowed.
  virtual bool TakeBack() = 0;
  // Asks the engine for a suggestion; `onShown` runs once it is on the board.
  virtual void Hint(std::function<void()> onShown) = 0;
  virtual bool Resign() = 0;
  virtual void Pause() = 0;
  virtual void Resume() = 0;
  // Offers a new game from a FEN of the game as played; false when the position cannot be
  // played on.
  virtual bool PlayFromPosition(const std::string& fen) = 0;
};

// A move of the game as played: from and to on the screen's squares.
struct ShownMove {
  int from = 0;
  int to = 0;
  bool operator==(const ShownMove&) const = default;
};

// A read-only picture of the game as the player sees it, taken at one moment.
struct GameView {
  // Signed piece codes by square (white positive, black negative, 0 empty; rules/piece_types.h).
  std::array<int8_t, 64> pieces{};
  PieceColor sideToMove = PieceColor::White;
  // The colour at the bottom of the screen: the player's in a game against the engine.
  PieceColor bottom = PieceColor::White;
  bool twoPlayers = false;
  // The player may make a move now (their turn in a game that runs, nothing over the board).
  bool playerToMove = false;
  // Every legal move of the side to move.
  std::vector<ShownMove> legal;
  std::optional<ShownMove> lastMove;
  // The side to move is in check.
  bool check = false;
  // Pieces taken off the board, by their colour, in the order they were taken.
  std::vector<int8_t> capturedWhite;
  std::vector<int8_t> capturedBlack;
  // Half-moves made in this game, and the time played (saved time carried over included).
  int movesMade = 0;
  double playingSeconds = 0;
  bool paused = false;
  // The game-end effects are playing (ending) or the game has ended (over).
  bool ending = false;
  bool over = false;
  bool promotionOpen = false;
  // The engine has been asked, or its reply is about to be played.
  bool enginePending = false;
  // The squares of the last suggestion shown.
  std::optional<ShownMove> suggestion;
  // How the game ended as the player sees it; empty while it goes on.
  PlayedResult result;
  // The score from White's side as played and the end's reason, as soon as the end is decided
  // (a tournament game's too, whose outcome the tournament records).
  std::string score;
  std::string endReason;
  // The position as six FEN fields.
  std::string fen;

  // The squares the piece on `from` may go to.
  std::vector<int> LegalTargets(int from) const;
  // The game has ended or its end is playing out.
  bool Finished() const { return ending || over; }
};

class GameSession {
 public:
  GameSession(cgChessBoardScript& board, PromotionView& promotion, IGameFlow& flow);

  // [SECTION] Reading
  GameView View() const;
  // The view's cheapest parts, for callers that ask every frame.
  int MovesMade() const;
  bool Finished() const;
  bool Over() const;
  // The engine has been asked, or its reply is about to be played.
  bool EngineBusy() const;
  // A game against the engine in which the engine is to move.
  bool EnginesTurn() const;
  // It is the player's turn (whatever is over the board).
  bool PlayersTurn() const;
  // The engine has been asked and has not answered yet.
  bool EngineThinking() const;
  // Half-moves on the board now (fewer than MovesMade while a review has stepped back).
  int PliesOnBoard() const;
  // The game on the board is a game of a running tournament.
  bool TournamentGame() const;
  // The colour the player has in the tournament's games (None before it is settled).
  PieceColor TournamentColor() const;
  // The game as played, its moves included, as a board of its own (a copy).
  std::unique_ptr<cgBoard> PlayedBoard() const;
  // The coordinate moves made, as played, separated by spaces.
  std::string PlayedMoves() const;
  // A move the session recorded (the review's taken-back moves), on the screen's squares.
  ShownMove Shown(const cgSimpleMove& move) const;
  // The six-field FEN of the position as played.
  std::string Fen() const;
  // The player has black at the bottom of the screen (the camera looks from black's side).
  bool BlackAtBottom() const;
  // The colour the camera was last set for, and the colour it should look from now.
  PieceColor CameraColor() const;
  PieceColor LastCameraColor() const;
  void SetLastCameraColor(PieceColor color);
  // Where a square of the board, and the piece on it, stand in the scene; nullopt / null
  // when there is none.
  std::optional<platform::Vec3> SquarePosition(int square) const;
  const platform::SceneObject* PieceObject(int square) const;

  // [SECTION] Commands
  // The board shows `played`, a game as played (the review of a stored game).
  void ShowGame(const cgBoard& played);
  // The game on the board, kept aside while another is shown, and put back.
  std::shared_ptr<cgBoard> KeepGame() const;
  void RestoreGame(std::shared_ptr<cgBoard> kept);
  // The player's move from `from` to `to`. A pawn reaching the last rank is promoted to
  // `promotion` (q, r, b, n); with 0 the promotion popup stays open for the player's choice.
  // The error says why the move was not made ("the game is over", "no piece on e2", ...).
  Result<Done> Move(int from, int to, char promotion = 0);
  // "e2e4" or "e7e8q" on the screen.
  Result<Done> Move(std::string_view uci);
  // The promotion popup's answer: q, r, b or n.
  Result<Done> Promote(char piece);
  // Picks up the player's piece on `square` (its legal targets light up); false when it may
  // not move now.
  bool PickUp(int square);
  // Puts a picked-up piece back on its square.
  void PutBack();
  bool TakeBack();
  // Asks for a suggestion (nothing starts when the player may not ask now); `onShown` runs
  // once it is on the board.
  void Hint(std::function<void()> onShown = {});
  bool Resign();
  void Pause();
  void Resume();
  bool PlayFromPosition(const std::string& fen) { return _flow.PlayFromPosition(fen); }
  // Asks the engine for its move when it is its turn (after the tutorial, after the coach).
  void LetEngineMove();
  // The engine's thinking mark goes off (the gameplay screen closes).
  void StopThinkingMark();
  // The pieces drawn flat (2D) or as models.
  void ShowDimension(GameDimension dimension);
  // The finished game's review begins: the board can step back through it.
  void StartReview();
  // The engine may move again once the tournament's brackets have been shown.
  void LetMoveAfterBrackets();
  // A screen over the board (the brackets, the tournament table) takes the input while up.
  void SetScreenOverBoard(bool over);
  // Brings back the stored game (the tournament's own when `tournament`).
  void LoadStoredGame(bool tournament);
  // Marks a move ("e2e4") as the suggestion, as a hint does; false when it is no legal move.
  bool Suggest(std::string_view uci);

 private:
  PlayedGame Played() const;

  cgChessBoardScript& _board;
  PromotionView& _promotion;
  IGameFlow& _flow;
};

// A square's index from its name ("e2" -> 52); -1 for anything else.
int SquareOfName(std::string_view name);
// The name of a square index ("e2"); empty when out of range.
std::string NameOfSquare(int square);
