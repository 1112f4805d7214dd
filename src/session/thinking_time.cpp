/*
 * Turns a reply on a given board into a waiting time. ReadThinkingFactors gathers facts from the
 * board before the reply is played, ThinkingDifficulty condenses them to a share between 0 and 1,
 * and NaturalThinkingDelay adds noise and the level's scale and maps that share onto the caller's
 * range.
 */
#include "session/thinking_time.h"

#include <algorithm>
#include <cstdlib>

namespace {

int PieceValue(int kind) {
  static constexpr int kValues[7] = {0, 1, 5, 3, 3, 9, 0};
  return kValues[std::clamp(kind, 0, 6)];
}

}  // namespace

ThinkingFactors ReadThinkingFactors(cgBoard& board, const cgSimpleMove& reply, bool bookMove) {
  ThinkingFactors f;
  f.bookMove = bookMove;
  const bool white = board.whiteTurnToMove();
  const auto legal = board.findStrictLegalMoves(white);
  f.legalMoves = static_cast<int>(legal.size());
  // (A move records what it took only once played; the board says what it would take.)
  for (const auto& m : legal)
    if (board.At(m->to) != 0) ++f.tactics;
  const bool checked = board.isChecked(white);
  if (checked) f.tactics += 3;
  const int taken = std::abs(board.At(reply.to));
  const int taker = std::abs(board.At(reply.from));
  // A king has value 0 in the table, so without the last test its capture of even a pawn would
  // count as obvious.
  f.obviousCapture = taken != 0 && PieceValue(taken) > PieceValue(taker) && taker != 6;
  if (!board.moves.empty()) {
    const cgSimpleMove& last = *board.moves.back();
    f.recapture = reply.to == last.to && last.capturedType != 0 && taken != 0;
    f.surprise = (last.capturedType != 0 || checked) && !f.recapture;
  }
  int pieces = 0;
  for (int i = 0; i < 64; ++i) {
    const int kind = std::abs(board.At(i));
    if (kind >= 2 && kind <= 5) ++pieces;
  }
  f.middlegame = board.moves.size() >= 16 && pieces >= 8;
  return f;
}

float ThinkingDifficulty(const ThinkingFactors& f) {
  if (f.bookMove || f.legalMoves <= 1) return 0.02f;
  if (f.recapture || f.legalMoves <= 3) return 0.06f;
  if (f.obviousCapture) return 0.1f;
  // With 28 legal moves, 3 tactics and a middlegame without surprise this gives 0.15 + 0.3125 +
  // 0.075 + 0.1 = 0.6375.
  return std::clamp(0.15f + 0.5f * std::clamp((f.legalMoves - 8) / 32.0f, 0.0f, 1.0f) +
                        0.15f * std::clamp(f.tactics / 6.0f, 0.0f, 1.0f) +
                        (f.middlegame ? 0.1f : 0.0f) + (f.surprise ? 0.1f : 0.0f),
                    0.0f, 1.0f);
}

float LevelThinkingScale(int level) {
  const float strength =
      static_cast<float>(std::clamp(level, 0, kStrongestThinkingLevel)) / kStrongestThinkingLevel;
  return 0.55f + 0.45f * strength;
}

float NaturalThinkingDelay(const ThinkingFactors& f, float minSeconds, float maxSeconds,
                           std::mt19937& random, int level) {
  maxSeconds = std::max(minSeconds, maxSeconds);
  std::uniform_real_distribution<float> noise(0.8f, 1.2f);
  // Noise multiplies the difficulty, so 0.02 varies only between 0.016 and 0.024. The clamp comes
  // before the level's scale, which keeps level 0 within 55% of the span.
  const float share =
      std::clamp(ThinkingDifficulty(f) * noise(random), 0.0f, 1.0f) * LevelThinkingScale(level);
  return minSeconds + share * (maxSeconds - minSeconds);
}
