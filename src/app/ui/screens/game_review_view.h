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
  // Moves to the position after `ply` moves (the board follows for the game just played).
  void GoTo(int ply);
  void Cancel();
  // The evaluation the graph shows at a position, in pawns clamped to +-10.
  static float GraphValue(const PositionEval& eval);

 private:
  void OnClose() override;
  void Update();
  void StartAnalysis();
  void DrawGraph(UiFrame& ui);
  void DrawArrow(UiFrame& ui);

  std::int64_t _gameId = 0;
  UIViewState _back = UIViewState::Menu;
  bool _boardFollows = false;
  std::string _startFen;
  std::vector<std::string> _moves;
  std::vector<std::string> _sans;
  std::unique_ptr<ReviewAnalysis> _analysis;
  std::optional<GameReview> _review;
  std::string _error;
  int _ply = 0;
  // A click on the graph, taken up after the frame like any widget action.
  std::optional<int> _graphClick;
  platform::Disposable _tick;
};

}  // namespace ui
