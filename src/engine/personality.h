#pragma once

#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "engine/chess_position.h"

namespace kt {

// The eight personalities the game may set, in the order of its catalogue.
enum class Personality {
  Beginner,
  Default,
  Defensive,
  Positional,
  Aggressive,
  Active,
  Endgame,
  Human
};

std::optional<Personality> ParsePersonality(const std::string& name);
const char* PersonalityName(Personality personality);
std::vector<std::string> PersonalityNames();

// One move the engine reported, with its score from the mover's side in
// centipawns (mates as +-(30000 - plies)).
struct Candidate {
  Candidate() = default;
  Candidate(std::string m, int s, std::string r = {})
      : move(std::move(m)), score(s), reply(std::move(r)) {}
  std::string move;
  int score = 0;
  std::string reply;  // the answer the engine expects, when it reported one
};

// How a personality weighs the features of a move; see kPersonalityStyles.
struct PersonalityStyle {
  int marginCp;        // candidates this close to the engine's choice are "near-equal"
  double capture;      // any capture
  double captureGain;  // per pawn of value taken
  double check;
  double towardKing;    // per square the piece comes nearer the enemy king
  double kingSafety;    // castling, pieces coming home, no pawn moves before the king
  double exchange;      // captures of a piece of like value
  double center;        // pieces and pawns reaching the four centre squares
  double development;   // minor pieces leaving the back rank
  double advance;       // per rank gained toward the enemy
  double kingActivity;  // the king walking toward the centre when few pieces are left
  double recapture;     // taking back on the square of the opponent's last move
  double queenMove;
  double noise;         // random spread added to each candidate's value
  double lossShare;     // what it gives away over a game, as a share of what its level gives away
  double lossOffsetCp;  // and this much more (or, below 0, less) a move
};

const PersonalityStyle& StyleOf(Personality personality);

// Picks among `candidates` (engine's order, best first) the move this personality
// prefers of those scored within its margin of `engineChoice` (the level's choice), on
// either side of it; the margin shrinks to what the level's choice gives away against the
// first candidate (at least 10 centipawns), so the window never leans to the worse side.
// `lastMoveTo` is the square the opponent's last move landed on, or -1.
std::string ChooseByPersonality(Personality personality, const ChessPosition& position,
                                const std::vector<Candidate>& candidates,
                                const std::string& engineChoice, int lastMoveTo,
                                std::mt19937& random);

// The value a style gives one move (without noise); exposed for tests.
double StyleValue(const PersonalityStyle& style, const ChessPosition& position,
                  const std::string& move, int lastMoveTo);

}  // namespace kt
