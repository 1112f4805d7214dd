// The player's own rating: the Glicko-2 system (a rating, its deviation and a volatility), one
// rating period per finished rated game.
#pragma once

#include <string>
#include <vector>

struct PlayerRating {
  double rating = 1200.0;
  double deviation = 350.0;
  double volatility = 0.06;
  int games = 0;  // rated games counted so far

  // "RATING 1430 +- 85".
  std::string Label() const;
};

// One game of a rating period: the opponent's rating and deviation, and the player's score
// (1 win, 0.5 draw, 0 loss).
struct RatedResult {
  double opponentRating = 1500.0;
  double opponentDeviation = 50.0;
  double score = 0.0;
};

// The deviation a catalogue opponent is rated with: about the error of its measured rating.
inline constexpr double kOpponentRatingDeviation = 50.0;
// The system constant: how much the volatility may change in a period.
inline constexpr double kGlickoTau = 0.5;

// The rating after one period of games (Glickman's Glicko-2 steps 2-8). A period with no
// games only widens the deviation.
PlayerRating UpdateRating(const PlayerRating& before, const std::vector<RatedResult>& games,
                          double tau = kGlickoTau);

// The score the player is expected to make against `opponent` (the Glicko E of the period).
double ExpectedScore(const PlayerRating& player, double opponentRating,
                     double opponentDeviation = kOpponentRatingDeviation);

// True when an opponent of that rating is a fair match for the player (within 100 points).
bool AboutYourStrength(const PlayerRating& player, int opponentRating);
