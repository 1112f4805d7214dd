/*
 * Turns a game that has just ended into a library record. The session's game is replayed on a
 * board, written as PGN and parsed back into a record, which is then stored together with the
 * player's rating change, if there is one. A game that does not replay stops here, before the
 * rating is touched.
 */
#include "app/library_recorder.h"

#include <spdlog/spdlog.h>

#include "app/player_progress.h"
#include "platform/prefs.h"

std::string LibraryPlayerName(const PrefsStore& store) {
  std::string name = store.GetString("Name");
  return name.empty() ? "Player" : name;
}

namespace {

// The player's score in a PGN result of the game as played, or -1 when it has none.
double PlayerScore(const std::string& result, bool playerIsWhite) {
  // The score is counted from the player's side: "0-1" gives 1.0 when the player had Black and 0.0
  // when they had White.
  if (result == "1/2-1/2") return 0.5;
  if (result == "1-0") return playerIsWhite ? 1.0 : 0.0;
  if (result == "0-1") return playerIsWhite ? 0.0 : 1.0;
  return -1.0;
}

}  // namespace

std::optional<std::int64_t> RecordFinishedGame(GameLibrary& library, const GameSession& session,
                                               const OpponentData& opponent,
                                               const std::string& playerName, bool tournament,
                                               PlayerProgress* progress, bool assisted) {
  // The game as it was played on the screen.
  std::unique_ptr<cgBoard> game = session.PlayedBoard();
  if (!game) {
    spdlog::error("game library: the finished game does not replay; not stored");
    return std::nullopt;
  }
  FinishedGameInfo info;
  const GameView view = session.View();
  const bool twoPlayers = view.twoPlayers;
  info.opponent = twoPlayers ? "Player 2" : (opponent.Name.empty() ? "Engine" : opponent.Name);
  info.opponentRating = twoPlayers ? 0 : opponent.Rating;
  info.playerName = playerName;
  // In a game on one device the named player is recorded as White, whichever side is at the
  // bottom.
  info.playerIsWhite = twoPlayers || view.bottom == PieceColor::White;
  info.tournament = tournament;
  info.event = tournament ? "Velmora tournament" : "Velmora";
  info.result = view.score;
  info.reason = view.endReason;
  LibraryGame record = LibraryGameFromPgn(FinishedGamePgn(*game, info), info.playerName,
                                          progress ? &progress->Openings() : nullptr);
  record.opponent = info.opponent;
  record.playerColor = info.playerIsWhite ? "white" : "black";
  record.tournament = tournament;
  record.playedAt.clear();  // now, to the second
  std::optional<LibraryRating> rating;
  // Rated before the record is added, because Add takes the new rating along with the game. A game
  // on one device is never rated.
  if (progress && !twoPlayers)
    rating = progress->RateGame(opponent, PlayerScore(info.result, info.playerIsWhite), assisted);
  auto id = library.Add(record, rating ? &*rating : nullptr);
  // Set to nothing when the game was unrated or could not be stored, so an earlier game's change
  // is not left standing.
  if (progress)
    progress->SetLastChange(id && rating ? std::optional<double>(rating->change) : std::nullopt);
  if (!id) return std::nullopt;
  spdlog::info("game library: stored game {} against {} ({} {})", id.value(), info.opponent,
               info.result, info.reason);
  return id.value();
}
