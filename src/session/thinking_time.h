// "Natural thinking time": how long the opponent seems to think before a reply, from the
// position, inside the bounds the session uses for its reply delay.
#pragma once

#include <random>

#include "rules/cg_board.h"

struct ThinkingFactors {
  int legalMoves = 20;     // the replying side's legal moves
  bool recapture = false;  // the reply takes back on the square of the last move
  bool bookMove = false;
  bool obviousCapture = false;  // the reply takes a piece worth more than the one taking it
  bool surprise = false;        // the last move took or checked, and this reply is no recapture
  int tactics = 0;              // captures and checks the replying side has
  bool middlegame = false;      // both sides still have most of their pieces, past the opening
};

// Reads the factors for `reply`, to be played by the side to move on `board`.
ThinkingFactors ReadThinkingFactors(cgBoard& board, const cgSimpleMove& reply, bool bookMove);

// How hard the reply looks, 0 (a book move, a forced move) to 1 (many candidates, tactics, the
// middlegame, a surprise to answer).
float ThinkingDifficulty(const ThinkingFactors& factors);

// The strongest level of the opponents' ladder (0 the weakest).
constexpr int kStrongestThinkingLevel = 25;

// How much of the delay's span a level uses: a weak player answers sooner than a strong one
// in a like position, who looks deeper before it moves (0.55 at level 0, 1 at the strongest).
float LevelThinkingScale(int level);

// The delay in [minSeconds, maxSeconds]: it follows the difficulty, so book moves, forced
// moves, recaptures and obvious captures come quickly and rich positions slowly, scaled by the
// replying level, with a spread of noise in proportion so that replies never look timed.
float NaturalThinkingDelay(const ThinkingFactors& factors, float minSeconds, float maxSeconds,
                           std::mt19937& random, int level = kStrongestThinkingLevel);
