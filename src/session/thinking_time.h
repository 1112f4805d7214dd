// "Natural thinking time": how long the opponent seems to think before a reply, from the
// position, inside the bounds the session uses for its reply delay.
#pragma once

#include <random>

#include "rules/cg_board.h"

struct ThinkingFactors {
  int legalMoves = 20;     // the replying side's legal moves
  bool recapture = false;  // the reply takes back on the square of the last move
  bool bookMove = false;
  int tactics = 0;          // captures and checks the replying side has
  bool middlegame = false;  // both sides still have most of their pieces, past the opening
};

// Reads the factors for `reply`, to be played by the side to move on `board`.
ThinkingFactors ReadThinkingFactors(cgBoard& board, const cgSimpleMove& reply, bool bookMove);

// The delay in [minSeconds, maxSeconds]: forced moves, recaptures and book moves quick; many
// candidates, tactics and the middlegame longer; with a spread of noise so that replies never
// look timed.
float NaturalThinkingDelay(const ThinkingFactors& factors, float minSeconds, float maxSeconds,
                           std::mt19937& random);
