#include "session/saver_board.h"

#include <chrono>
#include <string>
#include <vector>

#include "platform/chess_utils_prefs.h"
#include "platform/frame_loop.h"
#include "platform/log.h"
#include "platform/player_notices.h"
#include "platform/prefs.h"
#include "platform/tween.h"
#include "rules/cg_board.h"
#include "session/cg_chess_board_script.h"
#include "session/cg_chess_piece_script.h"
#include "session/cg_square_script.h"
#include "session/saved_game.h"
#include "session/saved_game_store.h"
#include "session/session_hooks.h"

namespace {

// Gives a replayed promotion its piece's look the way the game gave it when the move was made:
// the player's choice through the promotion popup, the engine's pawn through the rules core.
void ShowPromotion(cgChessBoardScript& board, const cgSimpleMove& move) {
  cgChessPieceScript* piece = board.GetLastPiece();
  if (!piece) return;
  PieceColor first = board.FirstMoveInCurrentGame();
  const int kind = KindOf(move.PromotedType == 0 ? kQueen : move.PromotedType);
  bool moverWhite = move.PromotedType > 0 || (move.PromotedType == 0 && move.to < 8);
  if (moverWhite) {
    bool white = first == PieceColor::White;
    board.SetPieceType(piece, MakePiece(kind, white), true, white);
  } else {
    bool black = first == PieceColor::Black;
    board.SetPieceType(piece, MakePiece(kind, black), black, first == PieceColor::White);
  }
}

// Captured pieces of a replay may still be on their way to the rows beside the board.
void FinishCapturedPieceTweens(cgChessBoardScript& board) {
  for (cgChessPieceScript* dead : board.DeadPieces()) {
    if (!dead || !dead->tweens) continue;
    // Completing a tween may start the next leg of its path; a few rounds finish any chain.
    for (int round = 0; round < 4 && dead->tweens->Count(&dead->Owner()) > 0; ++round) {
      dead->tweens->KillTarget(&dead->Owner(), true);
    }
  }
}

}  // namespace

void SaverBoard::SaveBoard(cgChessBoardScript& board, bool isTournament) {
  PlatformContext& platform = board.Platform();
  if ((board.MenuFlags().ActiveMenu && !board.MenuFlags().IsPaused) ||
      board.MenuFlags().IsCustomization || board.MenuFlags().IsPreCustomization) {
    return;
  }
  const SessionServices& services = board.Services();
  if (isTournament && services.ui->CurrentPopup() == SessionPopup::SwissTable) {
    return;
  }
  std::string_view key = KeyFor(isTournament);
  spdlog::debug(isTournament ? "TOUR" : "BOARD");
  if (board.IsGameOver()) {
    platform.Prefs().DeleteKey(key);
    return;
  }
  if (!board.SharedBoard()) return;

  std::vector<int> deadFigures;
  for (const cgChessPieceScript* dead : board.DeadPieces()) {
    if (dead) deadFigures.push_back(dead->Code());
  }
  // The whole playing time: what this sitting has run plus what a restored game brought along.
  auto played = std::chrono::duration_cast<TimeSpan>(board.PlayingTime());
  SaveData data = MakeSaveData(board.AbstractBoard().moves, static_cast<int>(board.Mode()),
                               board.WhiteTurnToMove(), deadFigures,
                               board.FirstMoveInCurrentGame() == PieceColor::Black, played);
  data.StartFen = NonStandardStartFen(board.AbstractBoard(), data.BlackFirstMove);
  if (!StoreSavedGame(platform.Prefs(), key, data)) {
    const std::string& why = platform.Prefs().LastWriteError();
    platform.Notices().PostOnce(
        NoticeKind::SavingFailed,
        "Your games cannot be saved: " +
            (why.empty() ? std::string("the data folder cannot be written") : why));
  }
}

void SaverBoard::LoadBoard(cgChessBoardScript& board, bool isTournament) {
  PlatformContext& platform = board.Platform();
  const bool stored = platform.Prefs().HasKey(KeyFor(isTournament));
  SavedGameLoad load = LoadStoredGame(platform.Prefs(), KeyFor(isTournament));
  const SessionServices& services = board.Services();
  if (stored && !load.ok()) {
    platform.Notices().Post(NoticeKind::SavedGameDamaged,
                            load.headerRead
                                ? "The saved game was damaged; restored up to move " +
                                      std::to_string(load.replay.size())
                                : std::string("The saved game was damaged and could not be "
                                              "restored"));
  }

  if (load.headerRead) {
    const SaveData& data = load.data;
    std::shared_ptr<cgBoard> fresh = std::make_shared<cgBoard>();
    if (!data.StartFen.empty())
      if (auto start = cgBoard::FromFen(data.StartFen)) fresh = std::move(start.value());
    // Through setBoardTo, so that the pieces stand in the initial position, the move count
    // starts again from the empty list (MakeMove indexes the list by it) and the board gets the
    // controller's promotion hooks.
    board.setBoardTo(fresh, nullptr, false);
    board.SetMode(static_cast<BoardMode>(data.Mode));
    if (data.BlackFirstMove) {
      services.menu->SetBlackColorPlayer(isTournament, true);
    } else {
      services.menu->SetWhiteColorPlayer(isTournament, true, true);
    }
    board.SetPlayedBefore(std::chrono::duration<double>(data.DurationGame()));
    // A game from a position of its own has its side to move there.
    board.SetSideToMove(data.StartFen.empty() ? !data.BlackFirstMove : fresh->whiteTurnToMove());

    // Replayed moves are stored moves already; writing after each would only repeat them.
    bool saveEachMove = board.SavesAfterEveryMove();
    board.SetSaveAfterEveryMove(false);
    for (const cgMovePtr& move : load.replay) {
      board.MakeMove(move, false, true, false, false);
      if (move->queened) ShowPromotion(board, *move);
    }
    board.SetSaveAfterEveryMove(saveEachMove);

    if (!load.replay.empty()) {
      FinishCapturedPieceTweens(board);
      board.MarkLastMove();
    }
    spdlog::info("Restored {} of {} stored moves", load.replay.size(), load.storedMoves);
  }

  board.Effects().thinking.Stop();
  bool engineMayMove = isTournament
                           ? ChessUtils::GetBool(platform.Prefs(), "TutorialTournament", false) &&
                                 !board.WhiteTurnToMove()
                           : ChessUtils::GetBool(platform.Prefs(), "Tutorial", false);
  if (engineMayMove) {
    board.TryMoveEngine();
  } else {
    // The tutorial is up; the engine waits until it is closed.
    board.Loop().NextFrame([&board] { board.Effects().thinking.Stop(); });
  }
}
