/*
 * Translates between the squares and colours on the screen and the controller's own board, in both
 * directions, and forwards the game's commands. Queries read the board and pass indices, moves and
 * FENs through a PlayedGame; View gathers such reads into one snapshot. Commands that name a
 * square run the same translation before they reach the board, while take-back, hint, resignation
 * and pause go to the menu's flow. The session stores nothing but references to the board, the
 * popup and the flow, so what it answers follows their current state. Promotion takes two steps:
 * the move, then Promote.
 */
#include "session/game_session.h"

#include <algorithm>

#include "rules/cg_notation.h"
#include "session/cg_chess_board_script.h"
#include "session/promotion_view.h"
#include "session/saver_board.h"

int SquareOfName(std::string_view name) {
  // The length is tested first, so an empty or short name fails before its characters are read.
  if (name.size() != 2 || name[0] < 'a' || name[0] > 'h' || name[1] < '1' || name[1] > '8')
    return -1;
  // Rank 8 comes first: "e2" gives ('8' - '2') * 8 + 4 = 52.
  return ('8' - name[1]) * 8 + (name[0] - 'a');
}

std::string NameOfSquare(int square) {
  if (square < 0 || square >= 64) return {};
  // The way back: 52 % 8 = 4 gives 'e', and 52 / 8 = 6 gives '2'.
  return {static_cast<char>('a' + square % 8), static_cast<char>('8' - square / 8)};
}

// Targets keep the order of `legal` and appear once; the list is empty when nothing may move from
// that square.
std::vector<int> GameView::LegalTargets(int from) const {
  std::vector<int> out;
  for (const ShownMove& m : legal)
    if (m.from == from && std::find(out.begin(), out.end(), m.to) == out.end()) out.push_back(m.to);
  return out;
}

// The three objects are held by reference and must outlive the session.
GameSession::GameSession(cgChessBoardScript& board, PromotionView& promotion, IGameFlow& flow)
    : _board(board), _promotion(promotion), _flow(flow) {}

// Built anew on each call from the side that moved first, so a translation is not carried over
// from one game to the next.
PlayedGame GameSession::Played() const {
  return PlayedGame::Of(_board);
}

// [SECTION] Reading

GameView GameSession::View() const {
  GameView view;
  const PlayedGame played = Played();
  cgBoard& abstract = _board.AbstractBoard();
  const bool mirrored = played.Mirrored();
  // The colours exchange with the ranks: the abstract white side is black on the screen.
  auto shownCode = [mirrored](int code) { return static_cast<int8_t>(mirrored ? -code : code); };
  // Unequal flags mean White: abstract white unmirrored, or abstract black mirrored.
  auto shownColor = [mirrored](bool abstractWhite) {
    return abstractWhite != mirrored ? PieceColor::White : PieceColor::Black;
  };
  // `i` counts the board's own squares; the index written to is the translated one.
  for (int i = 0; i < 64; ++i)
    view.pieces[static_cast<std::size_t>(played.Square(i))] = shownCode(abstract.At(i));
  const bool white = abstract.whiteTurnToMove();
  view.sideToMove = shownColor(white);
  view.twoPlayers = _board.Mode() == BoardMode::PlayerVsPlayer;
  view.bottom = BlackAtBottom() ? PieceColor::Black : PieceColor::White;
  view.over = _board.IsGameOver();
  view.ending = _board.GameOverStarted();
  view.paused = _board.IsPaused();
  view.promotionOpen = _promotion.IsOpen();
  view.enginePending = EngineBusy();
  view.playerToMove = !view.Finished() && !view.paused && !view.promotionOpen &&
                      !_board.UiActive() && _board.playerCanMove();
  // A ShownMove holds no promotion piece, so moves that differ only in that become one entry.
  for (const cgMovePtr& m : abstract.findStrictLegalMoves(white)) {
    const ShownMove shown{played.Square(m->from), played.Square(m->to)};
    if (std::find(view.legal.begin(), view.legal.end(), shown) == view.legal.end())
      view.legal.push_back(shown);
  }
  // A last move that is null or whose target lies outside the 64 squares leaves lastMove empty.
  if (!abstract.moves.empty() && abstract.moves.back() && abstract.moves.back()->to < 64)
    view.lastMove = ShownMove{played.Square(abstract.moves.back()->from),
                              played.Square(abstract.moves.back()->to)};
  view.check = abstract.isChecked(white);
  for (const cgChessPieceScript* piece : _board.DeadPieces()) {
    // The code is translated before its sign picks the list, so a mirrored game's abstract white
    // piece lands in capturedBlack.
    const int8_t code = shownCode(piece->Code());
    (code > 0 ? view.capturedWhite : view.capturedBlack).push_back(code);
  }
  view.movesMade = _board.MovesMade();
  view.playingSeconds = _board.PlayingTime().count();
  if (auto s = _board.LastSuggestion())
    view.suggestion = ShownMove{played.Square(s->first), played.Square(s->second)};
  view.result = CurrentPlayedResult(_board);
  // Score and reason are read without waiting for an outcome, unlike those in `result`, which stay
  // empty until there is one.
  if (!_board.ResultText().empty()) view.score = played.Score(_board.ResultText());
  view.endReason = _board.EndReason();
  view.fen = Fen();
  return view;
}

int GameSession::MovesMade() const {
  return _board.MovesMade();
}

bool GameSession::Finished() const {
  return _board.IsGameOver() || _board.GameOverStarted();
}

bool GameSession::Over() const {
  return _board.IsGameOver();
}

bool GameSession::EngineBusy() const {
  // A reply that has arrived but still waits in the queue counts as busy too; EngineThinking
  // leaves that part out.
  return _board.EngineRequestPending() || _board.QueuedEngineMoves() > 0;
}

bool GameSession::EnginesTurn() const {
  // The engine holds the abstract board's black side, so this needs no translation even when the
  // player has black on the screen.
  return _board.Mode() == BoardMode::PlayerVsEngine && !_board.WhiteTurnToMove();
}

bool GameSession::PlayersTurn() const {
  return _board.playerCanMove();
}

bool GameSession::EngineThinking() const {
  return _board.EngineRequestPending();
}

int GameSession::PliesOnBoard() const {
  return static_cast<int>(_board.AbstractBoard().moves.size());
}

bool GameSession::TournamentGame() const {
  return _board.Services().tournament->IsStarted();
}

PieceColor GameSession::TournamentColor() const {
  return _board.FirstMoveTournament();
}

std::unique_ptr<cgBoard> GameSession::PlayedBoard() const {
  return Played().Board(_board.AbstractBoard());
}

std::string GameSession::PlayedMoves() const {
  return Played().CoordinateMoves(_board.AbstractBoard());
}

ShownMove GameSession::Shown(const cgSimpleMove& move) const {
  const PlayedGame played = Played();
  return {played.Square(move.from), played.Square(move.to)};
}

std::string GameSession::Fen() const {
  return Played().Fen(_board.AbstractBoard().GetFullFen());
}

bool GameSession::BlackAtBottom() const {
  // Mirroring alone puts black at the bottom; unmirrored, the side the human plays decides.
  return Played().Mirrored() || !_board._humanPlayerIsWhite();
}

PieceColor GameSession::CameraColor() const { return _board.CurrentColor(); }
PieceColor GameSession::LastCameraColor() const { return _board.LastColor(); }
void GameSession::SetLastCameraColor(PieceColor color) { _board.SetLastColor(color); }

std::optional<platform::Vec3> GameSession::SquarePosition(int square) const {
  // The range is tested before the cast, since -1 would turn into 255 as a uint8_t.
  if (square < 0 || square >= 64) return std::nullopt;
  return _board.SquarePosition(static_cast<uint8_t>(Played().Square(square)));
}

const platform::SceneObject* GameSession::PieceObject(int square) const {
  if (square < 0 || square >= 64) return nullptr;
  return _board.PieceObject(static_cast<uint8_t>(Played().Square(square)));
}

// [SECTION] Commands

void GameSession::ShowGame(const cgBoard& played) {
  // The translation is its own inverse: the game as played becomes the board's own form.
  std::unique_ptr<cgBoard> own = Played().Board(played);
  // The board takes over the translated copy and `played` is left alone. When the translation
  // fails, the game on the board stays.
  if (own) _board.setBoardTo(std::shared_ptr<cgBoard>(std::move(own)), nullptr, false);
}

std::shared_ptr<cgBoard> GameSession::KeepGame() const {
  return _board.SharedBoard();
}

void GameSession::RestoreGame(std::shared_ptr<cgBoard> kept) {
  // A kept game is already in the board's own form, so it goes back without the translation
  // ShowGame makes.
  if (kept) _board.setBoardTo(std::move(kept), nullptr, false);
}

Result<Done> GameSession::Move(int from, int to, char promotion) {
  if (from < 0 || from >= 64 || to < 0 || to >= 64) return Result<Done>::Fail("no such square");
  const PlayedGame played = Played();
  Result<Done> made = _board.PlayerMove(static_cast<uint8_t>(played.Square(from)),
                                        static_cast<uint8_t>(played.Square(to)));
  if (!made) {
    // The board's text is matched exactly and must stay in step with PlayerMove. The new message
    // names the square as the caller gave it, not the translated one.
    if (made.error() == "no piece") return Result<Done>::Fail("no piece on " + NameOfSquare(from));
    return made;
  }
  // The letter is used only if the move opened the popup; with any other move it is ignored.
  if (promotion && _promotion.IsOpen()) return Promote(promotion);
  return made;
}

Result<Done> GameSession::Move(std::string_view uci) {
  const int from = uci.size() >= 4 ? SquareOfName(uci.substr(0, 2)) : -1;
  const int to = uci.size() >= 4 ? SquareOfName(uci.substr(2, 2)) : -1;
  // Four or five characters pass. A fifth goes on unchecked as the promotion letter, which Promote
  // judges.
  if (from < 0 || to < 0 || uci.size() > 5) return Result<Done>::Fail("not a move");
  return Move(from, to, uci.size() == 5 ? uci[4] : 0);
}

Result<Done> GameSession::Promote(char piece) {
  if (!_promotion.IsOpen()) return Result<Done>::Fail("the promotion popup is not open");
  PieceType figure = PieceType::WhiteQueen;
  switch (piece) {
    case 'q':
      figure = PieceType::WhiteQueen;
      break;
    case 'r':
      figure = PieceType::WhiteRook;
      break;
    case 'b':
      figure = PieceType::WhiteBishop;
      break;
    case 'n':
      figure = PieceType::WhiteKnight;
      break;
    default:
      // An unknown letter, capitals included, fails before the popup is given a figure.
      return Result<Done>::Fail(std::string("no promotion piece ") + piece);
  }
  _promotion.SetFigure(figure, _promotion.WhitePromotion);
  return Result<Done>::Ok({});
}

bool GameSession::PickUp(int square) {
  if (square < 0 || square >= 64) return false;
  return _board.PickUp(static_cast<uint8_t>(Played().Square(square)));
}

void GameSession::PutBack() {
  _board.PutBack();
}

bool GameSession::TakeBack() {
  return _flow.TakeBack();
}

void GameSession::Hint(std::function<void()> onShown) {
  _flow.Hint(std::move(onShown));
}

bool GameSession::Resign() {
  return _flow.Resign();
}

void GameSession::Pause() {
  _flow.Pause();
}

void GameSession::Resume() {
  _flow.Resume();
}

void GameSession::LetEngineMove() {
  _board.TryMoveEngine();
}

void GameSession::StopThinkingMark() {
  _board.Effects().thinking.Stop();
}

void GameSession::ShowDimension(GameDimension dimension) {
  // Each piece is set to the code it already has, so only the way it is drawn changes.
  for (cgChessPieceScript* piece : _board.LivePieces())
    piece->SetType(piece->Code(), false, true, dimension);
}

void GameSession::StartReview() {
  _board.ReviewGame();
}

void GameSession::LetMoveAfterBrackets() {
  _board.LetMoveAfterBrackets();
}

void GameSession::SetScreenOverBoard(bool over) {
  _board.SetUiActive(over);
}

void GameSession::LoadStoredGame(bool tournament) {
  SaverBoard::LoadBoard(_board, tournament);
}

bool GameSession::Suggest(std::string_view uci) {
  cgNotation notation(_board.AbstractBoard());
  // The text is turned into the board's own squares first, because the notation is read against
  // the abstract position.
  cgMovePtr move = notation.MoveToCgMove(Played().Move(uci), NotationType::Coordinate);
  if (!move) return false;
  _board._suggestMove(*move);
  return true;
}
