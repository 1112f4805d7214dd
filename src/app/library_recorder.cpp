/*
 * Turns the game that has just ended into a library record. The board's moves are replayed into a
 * game of their own, written as PGN together with the players, result and reason, and read back
 * into a record for the library. The opponent, colour and tournament fields are then set directly
 * from the same values that went into the PGN.
 */
#include "app/library_recorder.h"

#include <spdlog/spdlog.h>

#include "platform/prefs.h"
#include "session/played_game.h"

std::string LibraryPlayerName() {
  std::string name = Prefs().GetString("Name");
  return name.empty() ? "Player" : name;
}

bool RecordFinishedGame(GameLibrary& library, cgChessBoardScript& board,
                        const OpponentData& opponent, bool tournament) {
  // The game as it was played on the screen: a player on black sees the abstract game
  // mirrored with the colours exchanged.
  const PlayedGame played = PlayedGame::Of(board);
  std::unique_ptr<cgBoard> game = played.Board(board.AbstractBoard());
  if (!game) {
    spdlog::error("game library: the finished game does not replay; not stored");
    return false;
  }
  FinishedGameInfo info;
  const bool twoPlayers = board.Mode == BoardMode::PlayerVsPlayer;
  info.opponent = twoPlayers ? "Player 2" : (opponent.Name.empty() ? "Engine" : opponent.Name);
  info.opponentRating = twoPlayers ? 0 : opponent.Rating;
  info.playerName = LibraryPlayerName();
  // With two players the first one counts as White; against the engine, a mirrored game means the
  // player had Black.
  info.playerIsWhite = twoPlayers || !played.Mirrored();
  info.tournament = tournament;
  info.event = tournament ? "Velmora tournament" : "Velmora";
  info.result = board.ResultText().empty() ? "" : played.Score(board.ResultText());
  info.reason = board.EndReason();
  LibraryGame record = LibraryGameFromPgn(FinishedGamePgn(*game, info), info.playerName);
  record.opponent = info.opponent;
  record.playerColor = info.playerIsWhite ? "white" : "black";
  record.tournament = tournament;
  record.playedAt.clear();  // now, to the second
  // An empty id means the library did not take the record.
  auto id = library.Add(record);
  if (!id) return false;
  spdlog::info("game library: stored game {} against {} ({} {})", id.value(), info.opponent,
               info.result, info.reason);
  return true;
}
