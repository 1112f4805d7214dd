#include "app/library_recorder.h"

#include <spdlog/spdlog.h>

#include "platform/prefs.h"

std::string LibraryPlayerName() {
  std::string name = Prefs().GetString("Name");
  return name.empty() ? "Player" : name;
}

bool RecordFinishedGame(GameLibrary& library, cgChessBoardScript& board,
                        const OpponentData& opponent, bool tournament) {
  FinishedGameInfo info;
  const bool twoPlayers = board.Mode == BoardMode::PlayerVsPlayer;
  info.opponent = twoPlayers ? "Player 2" : (opponent.Name.empty() ? "Engine" : opponent.Name);
  info.opponentRating = twoPlayers ? 0 : opponent.Rating;
  info.playerName = LibraryPlayerName();
  info.playerIsWhite = board._humanPlayerIsWhite();
  info.tournament = tournament;
  info.event = tournament ? "Velmora tournament" : "Velmora";
  info.result = board.ResultText();
  info.reason = board.EndReason();
  LibraryGame game =
      LibraryGameFromPgn(FinishedGamePgn(board.AbstractBoard(), info), info.playerName);
  game.opponent = info.opponent;
  game.playerColor = info.playerIsWhite ? "white" : "black";
  game.tournament = tournament;
  game.playedAt.clear();  // now, to the second
  auto id = library.Add(game);
  if (!id) return false;
  spdlog::info("game library: stored game {} against {} ({} {})", id.value(), info.opponent,
               info.result, info.reason);
  return true;
}
