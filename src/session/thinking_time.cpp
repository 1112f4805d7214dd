/*
 * Turns a position and a chosen reply into a delay in seconds. ReadThinkingFactors needs the board
 * before the reply is played, since it takes the last listed move as the opponent's;
 * NaturalThinkingDelay then maps the factors to a share of the allowed range.
 */
#include "session/thinking_time.h"

#include <algorithm>
#include <cstdlib>

ThinkingFactors ReadThinkingFactors(cgBoard& board, const cgSimpleMove& reply, bool bookMove) {
  ThinkingFactors f;
  f.bookMove = bookMove;
  const bool white = board.whiteTurnToMove();
  const auto legal = board.findStrictLegalMoves(white);
  f.legalMoves = static_cast<int>(legal.size());
  for (const auto& m : legal)
    if (m->capturedType != 0) ++f.tactics;
  if (board.isChecked(white)) f.tactics += 3;
  if (!board.moves.empty()) {
    const cgSimpleMove& last = *board.moves.back();
    f.recapture = reply.to == last.to && last.capturedType != 0 && board.At(reply.to) != 0;
  }
  int pieces = 0;
  for (int i = 0; i < 64; ++i) {
    const int kind = std::abs(board.At(i));
    if (kind >= 2 && kind <= 5) ++pieces;
  }
  f.middlegame = board.moves.size() >= 16 && pieces >= 8;
  return f;
}

float NaturalThinkingDelay(const ThinkingFactors& f, float minSeconds, float maxSeconds,
                           std::mt19937& random) {
  // A maximum below the minimum is raised to it, which makes the delay exactly minSeconds.
  maxSeconds = std::max(minSeconds, maxSeconds);
  float share;
  if (f.bookMove || f.legalMoves <= 1) {
    share = 0.02f;
  } else if (f.recapture || f.legalMoves <= 3) {
    share = 0.1f;
  } else {
    // With 25 legal moves, 3 tactics and a middlegame this gives 0.2 + 0.15 + 0.1 + 0.15 = 0.6.
    share = 0.2f + 0.3f * std::clamp((f.legalMoves - 10) / 30.0f, 0.0f, 1.0f) +
            0.2f * std::clamp(f.tactics / 6.0f, 0.0f, 1.0f) + (f.middlegame ? 0.15f : 0.0f);
  }
  std::uniform_real_distribution<float> noise(-0.12f, 0.12f);
  share = std::clamp(share + noise(random), 0.0f, 1.0f);
  return minSeconds + share * (maxSeconds - minSeconds);
}
