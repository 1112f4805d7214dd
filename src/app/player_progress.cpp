/*
 * Holds the player's rating figures and the name of the opening on the board, and remembers both
 * because screens ask for them repeatedly. Ratings come from one snapshot of the library; RateGame
 * works out a finished game's row from it but stores nothing, and SetLastChange drops the snapshot
 * so the next reader fetches fresh figures. Openings are looked up again only when the session's
 * move text differs from the last one named.
 */
#include "app/player_progress.h"

#include <cmath>

#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include "platform/paths.h"
#include "session/cg_chess_board_script.h"
#include "session/game_session.h"

PlayerProgress::PlayerProgress(GameLibrary& library) : _library(library) {
  if (auto folder = FindAsset("openings")) {
    std::vector<std::string> problems;
    _openings.LoadFolder(*folder, &problems);
    for (const std::string& problem : problems) spdlog::warn("opening names: {}", problem);
  }
  if (_openings.Empty()) spdlog::warn("opening names: no table found; openings are not named");
  // The library gets the address of a member, so this object must stay alive and in place while
  // the library may use the table.
  _library.SetOpeningNames(&_openings);
}

const PlayerProgress::Snapshot& PlayerProgress::Read() const {
  if (_read) return *_read;
  Snapshot s;
  s.history = _library.RatingHistory(50);
  if (!s.history.empty()) {
    const LibraryRating& last = s.history.back();
    s.rating.rating = last.rating;
    s.rating.deviation = last.deviation;
    s.rating.volatility = last.volatility;
    s.rating.games = last.games;
  }
  s.assisted = _library.AssistedRatedGames();
  _read = std::move(s);
  return *_read;
}

std::optional<LibraryRating> PlayerProgress::RateGame(const OpponentData& opponent, double score,
                                                      bool assisted) const {
  if (opponent.Rating <= 0 || score < 0 || score > 1) return std::nullopt;
  const PlayerRating before = Rating();
  const PlayerRating after =
      UpdateRating(before, {{double(opponent.Rating), kOpponentRatingDeviation, score}});
  LibraryRating row;
  row.rating = after.rating;
  row.deviation = after.deviation;
  row.volatility = after.volatility;
  row.games = after.games;
  row.assisted = assisted;
  row.change = after.rating - before.rating;
  return row;
}

std::string PlayerProgress::OpeningOf(const GameSession& session) {
  std::string moves = session.PlayedMoves();
  if (moves == _namedMoves) return _namedLabel;
  _namedMoves = std::move(moves);
  _namedLabel.clear();
  if (std::unique_ptr<cgBoard> game = session.PlayedBoard())
    if (const OpeningName* name = _openings.Classify(*game)) _namedLabel = name->Label();
  return _namedLabel;
}

std::string RatingChangeText(double change) {
  // Rounding comes before the sign is chosen: -0.4 becomes 0 and reads "+0", while -8.6 becomes -9
  // and reads "-9".
  const long rounded = std::lround(change);
  return fmt::format("{}{}", rounded < 0 ? "-" : "+", std::labs(rounded));
}
