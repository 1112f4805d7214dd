// How the player is doing: his Glicko-2 rating over the rated games of the library, and the
// opening names the game, the review and the library show.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "opponents/opponent_data.h"
#include "opponents/player_rating.h"
#include "rules/opening_names.h"
#include "session/game_library.h"

class GameSession;

class PlayerProgress {
 public:
  // Reads the opening table from the assets (the library then names the games it stores).
  explicit PlayerProgress(GameLibrary& library);

  const OpeningNames& Openings() const { return _openings; }

  // The rating after the latest rated game (1200 +- 350 before the first).
  PlayerRating Rating() const { return Read().rating; }
  // The ratings after the last 50 rated games, oldest first.
  const std::vector<LibraryRating>& History() const { return Read().history; }
  // Rated games that had take-backs or hints.
  int AssistedGames() const { return Read().assisted; }

  // What a finished game against `opponent` adds to the rating, or nothing when the game is not
  // rated (two players, an opponent without a rating, an unfinished result). `score` is the
  // player's: 1, 0.5 or 0.
  std::optional<LibraryRating> RateGame(const OpponentData& opponent, double score,
                                        bool assisted) const;
  // The change the last finished game made, when it was rated; set when the game is stored.
  std::optional<double> LastChange() const { return _lastChange; }
  void SetLastChange(std::optional<double> change) {
    _lastChange = change;
    _read.reset();
  }

  // The opening of the game on the board as played ("" before any named position).
  std::string OpeningOf(const GameSession& session);

 private:
  // What the screens show, read from the library once and again after each stored game.
  struct Snapshot {
    PlayerRating rating;
    std::vector<LibraryRating> history;
    int assisted = 0;
  };
  const Snapshot& Read() const;

  GameLibrary& _library;
  mutable std::optional<Snapshot> _read;
  OpeningNames _openings;
  std::optional<double> _lastChange;
  // The last board state named, so a frame that asks again costs nothing.
  std::string _namedMoves;
  std::string _namedLabel;
};

// "+14", "-9", "+0".
std::string RatingChangeText(double change);
