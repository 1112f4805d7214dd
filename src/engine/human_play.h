#pragma once

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "engine/chess_position.h"
#include "engine/personality.h"

namespace kt {

// How the weaker levels choose: as a person of their strength does. The engine scores every
// move (with the reply it expects); the player weighs the plausible ones by those scores, but
// some tactics it does not see, and then it judges the move as if the tactic were not there.
// Its mistakes are what it overlooked, not centipawns handed over at random.

// The tactics a player may overlook, on either side of the board.
enum class Tactic {
  None,
  TakesMovedPiece,  // the reply takes the piece just moved
  TakesLeftPiece,   // the reply takes another piece, left hanging or no longer guarded
  LastMoveThreat,   // the reply carries out what the opponent's last move threatened
  KnightFork,       // the reply is a knight attacking two of the king, queen and rooks
  MateAgainst,      // the reply mates
  BackRankMate,     // the reply mates on the back rank
  OwnMate,          // the move itself mates
  OwnCapture,       // the move wins material by a long-range or backward capture
};

// What the reply to a move (or the move itself) carries out.
struct TacticSeen {
  Tactic tactic = Tactic::None;
  int valueCp = 0;         // the material it wins
  bool hardToSee = false;  // by a long-range piece or a backward move
};

// A level's eye: `miss` is the chance of not seeing a piece taken at once by a short forward
// move; the other tactics are missed more or less often in proportion. `noiseCp` is the spread
// of its judgement of moves it reads right. 0 miss: the level does not play this way.
struct HumanVision {
  double miss = 0;
  double noiseCp = 0;
  double mateMiss = 0;  // the chance of not seeing its own mate in one
  // The chance of looking once more at the move it is about to play, for a piece it leaves to
  // a simple capture or loses to the reply the engine expects; a move that fails the look gives
  // way to the next choice.
  double check = 0;
  // The chance of not seeing a pawn taken where that costs less than a tactic (a pawn and a
  // little more): the pawns a player of some strength drops while it minds its pieces.
  double pawnMiss = 0;
};

// A personality's taste where a level plays this way: centipawns per point of its style value.
constexpr double kHumanStyleCp = 10.0;

// The chance of not seeing `seen` with `vision`.
double MissChance(const HumanVision& vision, const TacticSeen& seen);

// The tactic `reply` carries out after `move` in `position` (None when the reply is not legal or
// wins nothing worth a pawn); `lastMoveTo` is where the opponent's last move landed, or -1.
TacticSeen ReplyTactic(const ChessPosition& position, const std::string& move,
                       const std::string& reply, int lastMoveTo);
// The tactic `move` itself carries out: a mate, or a long-range or backward capture.
TacticSeen OwnTactic(const ChessPosition& position, const std::string& move);

// What `move` leaves to be won at once: the most the opponent wins by an exchange on one
// square (counted piece by piece, least valuable capturer first, either side free to stop),
// less what the move itself took. 0 when the move mates or leaves nothing.
int MaterialLeft(const ChessPosition& position, const std::string& move);

// Captures, checks, promotions, castling, development, the centre, recaptures and the
// engine's own first choices: the moves a person considers at all.
bool IsPlausible(const ChessPosition& position, const std::string& move, int lastMoveTo);

// The value the player gives each candidate (capped scores, without noise), after drawing
// which tactics it sees. Candidates not legal here get a value far below every other.
std::vector<double> PerceivedScores(const HumanVision& vision, const ChessPosition& position,
                                    const std::vector<Candidate>& candidates, int lastMoveTo,
                                    std::mt19937& random);

// The player's choice among `candidates` (the engine's order, best first, each with its
// expected reply): the plausible move it values most, with noise and `preferenceCp` (a
// personality's taste, in centipawns) added. Returns an index into `candidates`.
size_t ChooseLikeHuman(const HumanVision& vision, const ChessPosition& position,
                       const std::vector<Candidate>& candidates, int lastMoveTo,
                       std::mt19937& random,
                       const std::function<double(const std::string&)>& preferenceCp = {});

}  // namespace kt
