/*
 * Computes Glicko-2 updates and expected scores for the player. UpdateRating converts to the
 * internal scale, sums the evidence of the games, has NewVolatility solve for the volatility, and
 * converts the new rating and deviation back. It works on a copy, so the caller has to keep the
 * returned record.
 */
#include "opponents/player_rating.h"

#include <cmath>

#include <fmt/format.h>

namespace {

// The Glicko-2 scale: ratings are stored on the Glicko scale and converted for the update.
constexpr double kScale = 173.7178;
constexpr double kPi = 3.14159265358979323846;
constexpr double kConvergence = 0.000001;

// Weight of a result: 1 for an exactly known opponent, less as phi grows; a deviation of 50 gives
// about 0.988.
double G(double phi) { return 1.0 / std::sqrt(1.0 + 3.0 * phi * phi / (kPi * kPi)); }

double E(double mu, double muJ, double phiJ) {
  return 1.0 / (1.0 + std::exp(-G(phiJ) * (mu - muJ)));
}

// Step 5: the new volatility, by the Illinois variant of regula falsi on f(x) = 0.
double NewVolatility(double sigma, double phi, double v, double delta, double tau) {
  // The search runs over the logarithm of the variance, so sigma must be above zero and the result
  // stays positive.
  const double a = std::log(sigma * sigma);
  auto f = [&](double x) {
    const double ex = std::exp(x);
    const double d = phi * phi + v + ex;
    return ex * (delta * delta - phi * phi - v - ex) / (2.0 * d * d) - (x - a) / (tau * tau);
  };
  double A = a;
  double B;
  if (delta * delta > phi * phi + v) {
    // Here the first term of f vanishes, which gives the other end of the bracket directly.
    B = std::log(delta * delta - phi * phi - v);
  } else {
    // Otherwise steps down from a by tau until f is no longer negative; sigma 0.06 and tau 0.5 try
    // -6.13 first.
    int k = 1;
    while (f(a - k * tau) < 0 && k < 1000) ++k;
    B = a - k * tau;
  }
  double fA = f(A);
  double fB = f(B);
  for (int i = 0; i < 1000 && std::fabs(B - A) > kConvergence; ++i) {
    const double C = A + (A - B) * fA / (fB - fA);
    const double fC = f(C);
    // A sign change between B and C means the root lies there, so B becomes the far end.
    if (fC * fB <= 0) {
      A = B;
      fA = fB;
    } else {
      // Halving the kept end's value stops the search from creeping in from one side.
      fA /= 2.0;
    }
    B = C;
    fB = fC;
  }
  return std::exp(A / 2.0);
}

}  // namespace

std::string PlayerRating::Label() const {
  return fmt::format("RATING {} +- {}", std::lround(rating), std::lround(deviation));
}

double ExpectedScore(const PlayerRating& player, double opponentRating,
                     double opponentDeviation) {
  return E((player.rating - 1500.0) / kScale, (opponentRating - 1500.0) / kScale,
           opponentDeviation / kScale);
}

// Compares the unrounded rating, bounds included: 1429.6 against 1530 is false, although the label
// shows 1430.
bool AboutYourStrength(const PlayerRating& player, int opponentRating) {
  return std::fabs(player.rating - opponentRating) <= 100.0;
}

PlayerRating UpdateRating(const PlayerRating& before, const std::vector<RatedResult>& games,
                          double tau) {
  const double mu = (before.rating - 1500.0) / kScale;
  const double phi = before.deviation / kScale;
  PlayerRating after = before;
  if (games.empty()) {
    // Rating, volatility and game count stay; a deviation of 50 with volatility 0.06 grows to
    // about 51.1.
    after.deviation = std::sqrt(phi * phi + before.volatility * before.volatility) * kScale;
    return after;
  }
  double vInverse = 0.0;
  double improvement = 0.0;
  for (const RatedResult& game : games) {
    const double muJ = (game.opponentRating - 1500.0) / kScale;
    const double phiJ = game.opponentDeviation / kScale;
    const double g = G(phiJ);
    // Uses the rating from before the period for each game, so the order of the games carries no
    // weight.
    const double e = E(mu, muJ, phiJ);
    vInverse += g * g * e * (1.0 - e);
    improvement += g * (game.score - e);
  }
  const double v = 1.0 / vInverse;
  const double sigma = NewVolatility(before.volatility, phi, v, v * improvement, tau);
  const double phiStar = std::sqrt(phi * phi + sigma * sigma);
  const double phiNew = 1.0 / std::sqrt(1.0 / (phiStar * phiStar) + 1.0 / v);
  // A new player (1200, deviation 350) who beats a 1200 opponent of deviation 50 lands near 1375,
  // with the deviation down to about 248.
  after.rating = 1500.0 + kScale * (mu + phiNew * phiNew * improvement);
  after.deviation = kScale * phiNew;
  after.volatility = sigma;
  after.games = before.games + static_cast<int>(games.size());
  return after;
}
