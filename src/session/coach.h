// The coach: after the player's move, before the opponent answers, it compares the move with the
// engine's best and, when the move throws away 150 centipawns or more (or allows a mate, or
// misses one), says why in one sentence, from a few detectors on the board.
#pragma once

#include <string>
#include <string_view>

#include "rules/cg_board.h"
#include "session/review_analysis.h"

enum class CoachKind {
  None,
  MissedMate,
  AllowsMate,
  EnPrise,
  MissedCapture,
  Fork,
  Pin,
  Skewer,
  Loss
};
// "none", "missed-mate", "allows-mate", "en-prise", "missed-capture", "fork", "pin", "skewer",
// "loss".
const char* CoachKindName(CoachKind kind);

struct CoachRemark {
  CoachKind kind = CoachKind::None;
  std::string text;    // "Your knight on f6 can be taken for nothing."
  std::string better;  // the engine's move before the player's, coordinates and SAN
  std::string betterSan;
};

// What a move must give away for the coach to speak.
inline constexpr int kCoachThresholdCp = 150;
// Mates up to this many moves count as missed when the move lets them go.
inline constexpr int kCoachMissedMateMoves = 3;

// Judges `played` (coordinates), a legal move of the side to move on `before`, from the
// engine's verdicts on the position before it (with the best move) and after it (with the
// opponent's best reply), both from white's side.
CoachRemark JudgeMove(const cgBoard& before, std::string_view played, const PositionEval& evalBefore,
                      const PositionEval& evalAfter);

// [SECTION] The board detectors, on their own for tests
// What the side to move wins by the best sequence of captures on `square` (static exchange
// evaluation: each side takes with its least valuable piece, and may stop), in centipawns.
int StaticExchange(cgBoard& board, int square);
// The most valuable piece of `white` (not the king) that the other side, to move, wins outright
// by captures on its square; its square, or -1.
int HangingPiece(cgBoard& board, bool white);
