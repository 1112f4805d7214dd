/*
 * Replays a stored game, has the engine evaluate it on a worker, and shows the result beside the
 * board. Opening a game reads its PGN into a start FEN and coordinate moves, from which every
 * shown position is rebuilt. A stored review is used if it fits; otherwise an analysis starts, and
 * Update collects it once it is done, stores it and names the better moves. GoTo is the one place
 * that changes the shown ply, whether from buttons, slider, list, keys or graph. Closing cancels
 * the work and gives back the camera and any game taken off the board.
 */
#include "app/ui/screens/game_review_view.h"

#include "app/player_progress.h"
#include "app/training.h"

#include <imgui.h>

#include <fmt/format.h>
#include <algorithm>

#include "app/cg_menu_script.h"
#include "app/session_adapters.h"
#include "app/ui/router.h"
#include "app/ui/screens/move_list_panel.h"
#include "app/ui/ui_services.h"
#include "platform/frame_loop.h"
#include "rules/cg_notation.h"
#include "session/game_library.h"
#include "session/game_session.h"

namespace ui {

namespace {

// The camera's distance from the board's centre while a review is shown (farther than in play).
constexpr float kReviewCameraDistance = 16.0f;

const char* Mark(MoveClass c) {
  switch (c) {
    case MoveClass::Inaccuracy:
      return "?!";
    case MoveClass::Mistake:
      return "?";
    case MoveClass::Blunder:
      return "??";
    default:
      return "";
  }
}

// Turns a zero-based move index into its printed number. When white starts, indexes 0 and 1 give
// "1. " and "1... "; when black starts, everything shifts by one ply and they give "1... " and "2.
// ".
std::string MoveNumber(int index, bool blackFirst) {
  const int ply = index + (blackFirst ? 1 : 0);
  return std::to_string(ply / 2 + 1) + (ply % 2 ? "... " : ". ");
}

}  // namespace

GameReviewView::GameReviewView(platform::SceneObject& object, UiServices& services)
    : Screen(object, UIViewState::GameReview, services) {
  // Update takes up finished reviews and graph clicks, so both depend on this subscription.
  if (_services.loop) _tick = _services.loop->OnUpdate([this] { Update(); });
}

GameReviewView::~GameReviewView() {
  // The subscription's callback holds this object, so it must end before the members go.
  _tick.Dispose();
}

float GameReviewView::GraphValue(const PositionEval& eval) {
  // A mate outranks the centipawn score and goes straight to the edge. Otherwise a cp of 250 gives
  // 2.5, and 1500 is held at 10.
  if (eval.mateIn != 0) return eval.mateIn > 0 ? 10.0f : -10.0f;
  return std::clamp(static_cast<float>(eval.cp) / 100.0f, -10.0f, 10.0f);
}

bool GameReviewView::OpenLibraryGame(std::int64_t id, UIViewState back) {
  if (!_services.library) return false;
  std::optional<LibraryGame> game = _services.library->Get(id);
  if (!game) return false;
  // Up to here nothing has changed, so a game that cannot be read leaves the current review in
  // place and only sets the error.
  auto read = cgNotation::ReadPgn(game->pgn);
  if (!read) {
    _error = read.error();
    return false;
  }
  // Has to come before _gameId changes: Update stores a finished result under the current id, so
  // an old analysis left running could be saved to the wrong game.
  Cancel();
  _gameId = id;
  _back = back;
  auto [fen, moves] = ReviewAnalysis::GameOf(*read->board);
  _startFen = fen;
  _moves = moves;
  _sans.clear();
  auto replay = cgBoard::FromFen(fen);
  for (const std::string& m : _moves) {
    auto move = cgNotation::ParseCoordinateMove(*replay.value(), m);
    if (!move) break;
    // SAN depends on the position before the move, so the name is taken first and the move played
    // after. If a move does not read, _sans stays shorter than _moves, which is why its readers
    // check the size.
    _sans.push_back(cgNotation::ToSan(*replay.value(), **move));
    replay.value()->move(*move);
  }
  // Also clears the message that Cancel leaves behind when it stopped an earlier analysis.
  _error.clear();
  _review.reset();
  // The board follows when it holds this very game, finished; from the library the game is
  // set up on it (the board keeps the game it held, which comes back when the review closes).
  GameSession* session = _services.session;
  // When one library game is opened after another, the original game must be back on the board
  // first; otherwise KeepGame below would keep the previous library game instead.
  RestoreBoard();
  _boardFollows = false;
  std::unique_ptr<cgBoard> played = session && session->Over() ? session->PlayedBoard() : nullptr;
  if (played) {
    auto [boardFen, boardMoves] = ReviewAnalysis::GameOf(*played);
    // The board follows if it has the same start and its moves are the beginning of the stored
    // ones. The size test comes first so that std::equal cannot read past the end of the stored
    // moves.
    _boardFollows = boardFen == fen && boardMoves.size() <= moves.size() &&
                    std::equal(boardMoves.begin(), boardMoves.end(), moves.begin());
  }
  if (session && !_boardFollows && back == UIViewState::Library) {
    _boardBefore = session->KeepGame();
    // Seen from the player's side, as in a game.
    _services.scene->CameraPreset(session->BlackAtBottom() ? "black" : "white");
  }
  // Needs _boardFollows and _boardBefore to be settled, as they decide how the board is moved. The
  // review opens at the end of the game.
  GoTo(static_cast<int>(_moves.size()));
  if (!game->analysis.empty()) {
    auto stored = GameReview::FromJson(game->analysis);
    // Verdicts are matched to moves by index, so a stored review with another number of moves is
    // dropped and a new analysis starts.
    if (stored && stored->moves.size() == _moves.size()) _review = std::move(stored.value());
  }
  if (!_review) StartAnalysis();
  NameBetterMoves();
  if (_services.router) _services.router->Views().Fire(UIViewState::GameReview);
  FrameBoard();
  return true;
}

bool GameReviewView::OpenFinishedGame() {
  if (!_services.library) return false;
  std::vector<LibraryGame> games = _services.library->List();
  if (games.empty()) return false;
  // Relies on the library listing its newest game first.
  return OpenLibraryGame(games.front().id, UIViewState::GameOver);
}

// Works from _startFen and _moves, so a game must have been opened before; the retry button runs
// it again on the same data.
void GameReviewView::StartAnalysis() {
  _analysis = std::make_unique<ReviewAnalysis>(MakeEngineEvaluator(_services.enginePath), _startFen,
                                               _moves);
  _analysis->Start();
}

void GameReviewView::Cancel() {
  // Without a running analysis nothing happens, and the error text is left alone.
  if (!_analysis) return;
  _analysis->Cancel();
  _analysis.reset();  // joins the worker
  _error = "The review was cancelled";
}

void GameReviewView::OnClose() {
  if (_analysis) Cancel();
  UnframeBoard();
  RestoreBoard();
}

void GameReviewView::FrameBoard() {
  // Drops a camera move still pending from an earlier opening, so only one timer is ever waiting.
  UnframeBoard();
  // Without a session UI the board is taken to be three-dimensional.
  const bool threeD = !_services.sessionUi || _services.sessionUi->dimension != GameDimension::TwoD;
  if (!threeD || !_services.loop) return;
  _framed = true;
  // After the camera's flight to the side (which starts from the distance of play).
  _framing = _services.loop->After(0.8, [this] {
    _services.scene->CameraDistance(kReviewCameraDistance);
  });
}

void GameReviewView::UnframeBoard() {
  // Closing within the 0.8 seconds must stop the timer, or the camera would still be pulled back
  // after the review has gone.
  _framing.Dispose();
  if (!_framed) return;
  _framed = false;
  // Back to the game's own view, at the distance of play.
  if (_back == UIViewState::GameOver && _services.session)
    _services.scene->CameraPreset(_services.session->BlackAtBottom() ? "black" : "white");
}

void GameReviewView::NameBetterMoves() {
  _betterSans.assign(_moves.size(), "");
  if (!_review) return;
  auto start = cgBoard::FromFen(_startFen);
  if (!start) return;
  std::unique_ptr<cgBoard> board = std::move(start.value());
  // The better move is an alternative to move i, so it is named on the position before that move;
  // only then is the played move made. A move that cannot be parsed keeps its coordinate form.
  for (size_t i = 0; i < _moves.size() && i < _review->moves.size(); ++i) {
    const std::string& better = _review->moves[i].better;
    if (!better.empty()) {
      auto move = cgNotation::ParseCoordinateMove(*board, better);
      _betterSans[i] = move ? cgNotation::ToSan(*board, **move) : better;
    }
    auto played = cgNotation::ParseCoordinateMove(*board, _moves[i]);
    if (!played) break;
    board->move(*played);
  }
}

// Replays the game from its start on every call, so the caller owns a fresh board. A ply beyond
// the end gives the final position, an unreadable move ends the replay early, and null means the
// start FEN did not read.
std::unique_ptr<cgBoard> GameReviewView::BoardAt(int ply) const {
  auto start = cgBoard::FromFen(_startFen);
  if (!start) return nullptr;
  std::unique_ptr<cgBoard> board = std::move(start.value());
  for (int i = 0; i < ply && i < Plies(); ++i) {
    auto move = cgNotation::ParseCoordinateMove(*board, _moves[static_cast<size_t>(i)]);
    if (!move) break;
    board->move(*move);
  }
  return board;
}

std::string GameReviewView::FenAt(int ply) const {
  std::unique_ptr<cgBoard> board = BoardAt(ply);
  return board ? board->GetFullFen() : std::string();
}

void GameReviewView::ShowOnBoard(int ply) {
  std::unique_ptr<cgBoard> game = BoardAt(ply);
  if (game) _services.session->ShowGame(*game);
}

void GameReviewView::RestoreBoard() {
  if (!_boardBefore || !_services.session) return;
  _services.session->RestoreGame(std::move(_boardBefore));
  // An empty _boardBefore tells GoTo that no library game is on the board any more.
  _boardBefore.reset();
  _services.scene->CameraPreset("precustom");
}

bool GameReviewView::PlayFromHere() {
  if (!_playable || !_services.session) return false;
  const std::string fen = FenAt(_ply);
  Cancel();
  // Cancel may just have set its message, which does not belong to a game being started.
  _error.clear();
  return _services.session->PlayFromPosition(fen);
}

void GameReviewView::Update() {
  // The click was noted while drawing; the ply changes here, outside the drawing of the graph.
  if (_graphClick) {
    GoTo(*_graphClick);
    _graphClick.reset();
  }
  if (!_analysis || !_analysis->Done()) return;
  auto result = _analysis->Result();
  // Released on failure too: with neither an analysis nor a review, Draw shows the error and the
  // retry button.
  _analysis.reset();
  if (!result) {
    _error = "The review could not be made: " + result.error();
    return;
  }
  _review = std::move(result.value());
  NameBetterMoves();
  // An id of 0 is the initial value, before any game has been opened.
  if (_services.library && _gameId) _services.library->SetAnalysis(_gameId, _review->ToJson());
  if (_services.training && _gameId) _services.training->Reviewed(_gameId, *_review);
}

void GameReviewView::GoTo(int ply) {
  // The clamp lets callers pass _ply - 1 or _ply + 1 at either end without a test of their own.
  _ply = std::clamp(ply, 0, Plies());
  if (_boardFollows) StepBoardToPly(_services, _ply);
  if (_boardBefore) ShowOnBoard(_ply);
  std::unique_ptr<cgBoard> position = BoardAt(_ply);
  const bool white = position && position->whiteTurnToMove();
  // Only a position in which the side to move has a legal move can be played on, which rules out
  // mate and stalemate.
  _playable = position && !position->findStrictLegalMoves(white).empty();
}

// Returns whether the key was used; a step at either end of the game still counts.
bool GameReviewView::Key(const std::string& name) {
  if (name == "Left") {
    GoTo(_ply - 1);
    return true;
  }
  if (name == "Right") {
    GoTo(_ply + 1);
    return true;
  }
  return false;
}

void GameReviewView::DrawGraph(UiFrame& ui) {
  const GameReview& review = *_review;
  const int points = static_cast<int>(review.positions.size());
  int marks = 0;
  // Counts by the order of MoveClass: Inaccuracy and everything above it is a marked move.
  for (const ReviewedMove& m : review.moves) marks += m.verdict >= MoveClass::Inaccuracy;
  ui.Label("Graph", fmt::format("Evaluation over {} positions, {} marked moves", points, marks),
           TextStyle::Dim);
  // At least two positions are needed, since the horizontal scale divides by points - 1.
  if (!ui.Drawing() || points < 2) return;
  const float width = ui.AvailableWidth();
  const float height = ui.GetTheme().Px(170);
  const ImVec2 origin = ImGui::GetCursorScreenPos();
  ImGui::InvisibleButton("graph", ImVec2(width, height));
  if (ImGui::IsItemClicked()) {
    const float t = (ImGui::GetIO().MousePos.x - origin.x) / width;
    // Picks the nearest position: with 41 positions, a click in the middle gives 0.5 * 40 = ply
    // 20.
    _graphClick = static_cast<int>(std::lround(std::clamp(t, 0.0f, 1.0f) * (points - 1)));
  }
  ImDrawList* draw = ImGui::GetWindowDrawList();
  const ImVec2 end(origin.x + width, origin.y + height);
  draw->AddRectFilled(origin, end, IM_COL32(30, 30, 34, 255), 6);
  auto at = [&](int i, float v) {
    // Maps +10 to the top edge, 0 to the middle and -10 to the bottom, because screen y grows
    // downwards.
    return ImVec2(origin.x + width * static_cast<float>(i) / static_cast<float>(points - 1),
                  origin.y + height * (0.5f - v / 20.0f));
  };
  // White's share of the graph below the line, as the board's colours.
  for (int i = 0; i + 1 < points; ++i) {
    const ImVec2 a = at(i, GraphValue(review.positions[static_cast<size_t>(i)]));
    const ImVec2 b = at(i + 1, GraphValue(review.positions[static_cast<size_t>(i + 1)]));
    draw->AddQuadFilled(ImVec2(a.x, end.y), a, b, ImVec2(b.x, end.y), IM_COL32(225, 222, 210, 255));
  }
  draw->AddLine(ImVec2(origin.x, origin.y + height / 2), ImVec2(end.x, origin.y + height / 2),
                IM_COL32(120, 120, 120, 255), 1);
  for (size_t i = 0; i < review.moves.size(); ++i) {
    const MoveClass c = review.moves[i].verdict;
    if (c < MoveClass::Inaccuracy) continue;
    const ImU32 color = c == MoveClass::Blunder   ? IM_COL32(215, 60, 50, 255)
                        : c == MoveClass::Mistake ? IM_COL32(230, 140, 40, 255)
                                                  : IM_COL32(230, 200, 60, 255);
    // Position 0 is the start, so the effect of move i shows at position i + 1, where its mark is
    // drawn.
    const int p = static_cast<int>(i) + 1;
    draw->AddCircleFilled(at(p, GraphValue(review.positions[i + 1])), ui.GetTheme().Px(5), color);
  }
  const float x = origin.x + width * static_cast<float>(_ply) / static_cast<float>(points - 1);
  draw->AddLine(ImVec2(x, origin.y), ImVec2(x, end.y), IM_COL32(215, 187, 117, 255), 2);
}

void GameReviewView::DrawArrow(UiFrame& ui) {
  if (!ui.Drawing() || !_review || !_services.squareScreenPoint) return;
  // The arrow only makes sense while the board shows the reviewed position, either by following
  // the game or by having it set up.
  if (!_boardFollows && !_boardBefore) return;
  // At the end of the game there is no next move to improve on.
  if (_ply >= static_cast<int>(_review->moves.size())) return;
  const ReviewedMove& next = _review->moves[static_cast<size_t>(_ply)];
  // A coordinate move needs two squares of two characters: "e7e8q" runs from e7 to e8, and the
  // promotion letter is not used.
  if (next.better.size() < 4) return;
  const auto [ax, ay] = _services.squareScreenPoint(SquareOfName(next.better.substr(0, 2)));
  const auto [bx, by] = _services.squareScreenPoint(SquareOfName(next.better.substr(2, 2)));
  // Over the board and under every panel: a question popup covers it.
  ImDrawList* draw = ImGui::GetBackgroundDrawList();
  const ImU32 green = IM_COL32(80, 190, 110, 220);
  const float thick = ui.GetTheme().Px(9);
  draw->AddLine(ImVec2(ax, ay), ImVec2(bx, by), green, thick);
  const float dx = bx - ax, dy = by - ay;
  // The lower limit of 1 avoids a division by zero when both squares fall on the same point.
  const float len = std::max(1.0f, std::sqrt(dx * dx + dy * dy));
  const float ux = dx / len, uy = dy / len, head = ui.GetTheme().Px(26);
  // The tip lies 0.4 of a head length beyond the target point; the base lies one length behind it
  // and reaches 0.6 to each side.
  draw->AddTriangleFilled(
      ImVec2(bx + ux * head * 0.4f, by + uy * head * 0.4f),
      ImVec2(bx - ux * head - uy * head * 0.6f, by - uy * head + ux * head * 0.6f),
      ImVec2(bx - ux * head + uy * head * 0.6f, by - uy * head - ux * head * 0.6f), green);
}

void GameReviewView::Draw(UiFrame& ui) {
  PanelPlacement place;
  place.x = 0.008f;
  place.y = 0.5f;
  place.pivotX = 0;
  place.pivotY = 0.5f;
  place.width = 460;
  ui.BeginPanel("analysis", place);
  ui.Label("Title", "GAME REVIEW", TextStyle::Title, Align::Center);
  if (_services.progress && !_moves.empty()) {
    // Classifying means replaying the game, so the name is worked out again only when the game or
    // ply changes. The initial ply of -1 never matches a shown one, so the first draw always fills
    // it.
    if (_openingAt != std::make_pair(_gameId, _ply)) {
      _openingAt = {_gameId, _ply};
      std::unique_ptr<cgBoard> board = BoardAt(_ply);
      const OpeningName* name = board ? _services.progress->Openings().Classify(*board) : nullptr;
      _opening = name ? name->Label() : "";
    }
    if (!_opening.empty()) ui.Label("Opening", _opening, TextStyle::Dim, Align::Center);
  }
  ui.Separator();
  if (_analysis) {
    ui.Label("Progress",
             fmt::format("The engine is looking at position {} of {}", _analysis->Evaluated(),
                         _analysis->Total()),
             TextStyle::Body);
    ui.Progress("ProgressBar", _analysis->Progress());
    ui.Button("Cancel", "CANCEL", [this] { Cancel(); });
  } else if (!_review) {
    ui.Label("Error", _error.empty() ? "No review yet" : _error, TextStyle::Dim);
    ui.Button("Retry", "REVIEW AGAIN", [this] {
      _error.clear();
      StartAnalysis();
    });
  } else {
    DrawGraph(ui);
    ui.Label("Accuracy",
             fmt::format("Accuracy: white {:.1f}, black {:.1f}", _review->whiteAccuracy,
                         _review->blackAccuracy),
             TextStyle::Gold);
    const bool blackFirst = _startFen.find(" b ") != std::string::npos;
    std::vector<std::string> rows;
    std::vector<int> plies;
    for (size_t i = 0; i < _review->moves.size(); ++i) {
      const ReviewedMove& m = _review->moves[i];
      if (m.verdict < MoveClass::Inaccuracy) continue;
      const std::string san = i < _sans.size() ? _sans[i] : m.played;
      const std::string better =
          i < _betterSans.size() && !_betterSans[i].empty() ? _betterSans[i] : m.better;
      rows.push_back(MoveNumber(static_cast<int>(i), blackFirst) + san + Mark(m.verdict) + "  " +
                     MoveClassName(m.verdict) + (better.empty() ? "" : ", better " + better));
      // Going to ply i shows the position before the marked move, so the arrow can point out the
      // better one.
      plies.push_back(static_cast<int>(i));
    }
    int selected = -1;
    for (size_t r = 0; r < plies.size(); ++r)
      if (plies[r] == _ply) selected = static_cast<int>(r);
    // The row list is a local, so the callback takes its own copy of plies.
    ui.List(
        "Marks", rows, selected, [this, plies](int row) { GoTo(plies[static_cast<size_t>(row)]); },
        200);
  }
  if (!_moves.empty()) {
    const std::string at =
        _ply == 0
            ? "Start"
            : MoveNumber(_ply - 1, _startFen.find(" b ") != std::string::npos) +
                  (_ply - 1 < static_cast<int>(_sans.size()) ? _sans[static_cast<size_t>(_ply - 1)]
                                                             : std::string());
    ui.Label("Position", at, TextStyle::Large, Align::Center);
    ui.Slider(
        "Move", "Move", static_cast<float>(_ply), 0, static_cast<float>(Plies()),
        [this](float v) { GoTo(static_cast<int>(std::lround(v))); }, SliderDisplay::Whole);
    ButtonOptions step;
    step.width = 160;
    step.enabled = _ply > 0;
    ui.Button(
        "Previous", "< PREVIOUS", [this] { GoTo(_ply - 1); }, step);
    ui.SameLine();
    step.enabled = _ply < Plies();
    ui.Button(
        "Next", "NEXT >", [this] { GoTo(_ply + 1); }, step);
    ButtonOptions play;
    play.enabled = _playable && _services.menu;
    ui.Button(
        "PlayFromHere", "PLAY FROM HERE", [this] { PlayFromHere(); }, play);
  }
  ui.Spacing(6);
  ButtonOptions back;
  back.style = ButtonStyle::Primary;
  ui.Button(
      "Back", "BACK",
      [this] {
        Cancel();
        GoTo(Plies());  // the board shows the game's end again
        _services.router->Views().Fire(_back);
      },
      back);
  ui.EndPanel();
  DrawArrow(ui);
}

}  // namespace ui
