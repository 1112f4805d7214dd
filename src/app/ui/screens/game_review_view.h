// The engine's review of a finished game: a progress bar while the engine works (with cancel),
// then the evaluation graph over the moves (white's advantage up, clamped at +-10, mate at the
// edge), the marked moves with the engine's better move drawn as an arrow, each side's
// accuracy, and the moves to step through. The review is stored with the game, so opening it
// again is instant.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/ui/screen.h"
#include "platform/timers.h"
#include "session/review_analysis.h"

namespace ui {

class GameReviewView : public Screen {
 public:
  GameReviewView(platform::SceneObject& object, UiServices& services);
  ~GameReviewView() override;
  void Draw(UiFrame& ui) override;
  bool Animating() const override { return _analysis != nullptr; }

  // Opens a stored game; `back` is the screen the Back button returns to. False when the
  // library has no such game or its PGN does not read.
  bool OpenLibraryGame(std::int64_t id, UIViewState back);
  // Opens the game that has just ended on the board (the library's newest game).
  bool OpenFinishedGame();
  // Left and Right step through the moves.
  bool Key(const std::string& name);

  // [SECTION] What the screen shows (tests read these)
  bool Analysing() const { return _analysis != nullptr; }
  const std::optional<GameReview>& Review() const { return _review; }
  const std::string& Error() const { return _error; }
  int Ply() const { return _ply; }
  int Plies() const { return static_cast<int>(_moves.size()); }
  // Moves to the position after `ply` moves; the board follows (the game just played steps
  // through its moves, a game of the library is set up on it).
  void GoTo(int ply);
  void Cancel();
  // The position after `ply` moves as a six-field FEN.
  std::string FenAt(int ply) const;
  // A new game from the position shown, against an opponent picked in the gallery; false when
  // nothing can be played there (the game is over in it).
  bool PlayFromHere();
  // The evaluation the graph shows at a position, in pawns clamped to +-10.
  static float GraphValue(const PositionEval& eval);

 private:
  void OnClose() override;
  void Update();
  void StartAnalysis();
  void DrawGraph(UiFrame& ui);
  void DrawArrow(UiFrame& ui);
  std::unique_ptr<cgBoard> BoardAt(int ply) const;
  // Sets the position after `ply` moves up on the board, in the board's own colours.
  void ShowOnBoard(int ply);
  // Gives the board back the game it held before a library game was set up on it.
  void RestoreBoard();
  // The engine's better moves in SAN, as every other move on the screen.
  void NameBetterMoves();
  // The camera a little farther back than in play while the panel stands beside the board, so
  // that the files next to it stay in view; the view of play again when the review closes.
  void FrameBoard();
  void UnframeBoard();

  std::int64_t _gameId = 0;
  UIViewState _back = UIViewState::Menu;
  bool _boardFollows = false;
  // The board's game while a library game is shown on it.
  std::shared_ptr<cgBoard> _boardBefore;
  bool _playable = false;
  std::string _startFen;
  std::vector<std::string> _moves;
  std::vector<std::string> _sans;
  // By move: the better move's SAN where the review marked one.
  std::vector<std::string> _betterSans;
  platform::Disposable _framing;
  bool _framed = false;
  std::unique_ptr<ReviewAnalysis> _analysis;
  std::optional<GameReview> _review;
  std::string _error;
  int _ply = 0;
  // The opening named at the shown position, and the game and ply it was named for.
  std::string _opening;
  std::pair<std::int64_t, int> _openingAt{0, -1};
  // A click on the graph, taken up after the frame like any widget action.
  std::optional<int> _graphClick;
  platform::Disposable _tick;
};

}  // namespace ui
