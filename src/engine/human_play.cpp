#include "engine/human_play.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "rules/piece_types.h"

namespace kt {

namespace {

// Scores beyond this count as a won (or lost) game; mates lie beyond them, a pawn and more a move
// nearer the nearest, so a winning player plays the mate it sees rather than a longer one.
constexpr int kScoreCap = 3000;
constexpr int kMateStepCp = 100;
// What a mate wins: more than any material, so a mate not seen leaves the move looking as good
// as the best.
constexpr int kMateCp = 100000;
// Below this a tactic wins too little to count as one (a trade scores near even).
constexpr int kTacticLossCp = 150;
// A pawn taken that costs at least this much is one a player may drop.
constexpr int kPawnLossCp = 60;
// The engine's first choices are always considered, plausible or not.
constexpr size_t kAlwaysConsidered = 3;
// The look before playing: the choices looked at, and what counts as material left.
constexpr size_t kChecked = 4;
constexpr int kLeftCp = 150;
// In the first moves of a game, with (nearly) every piece still on the board, a person picks
// among the sound moves by taste more than by their small differences, and so varies from game
// to game where the book has run out: its judgement is this uneven there, or as uneven as it
// is later where that is more.
constexpr double kOpeningNoiseCp = 30.0;
constexpr int kOpeningPlies = 16;
constexpr int kOpeningPieces = 28;

bool InTheOpening(const ChessPosition& position) {
  if (position.Ply() >= kOpeningPlies) return false;
  const BoardState state = position.State();
  return std::count_if(state.squares.begin(), state.squares.end(),
                       [](int8_t code) { return code != 0; }) >= kOpeningPieces;
}

int PieceCp(int kind) {
  static constexpr int kValues[7] = {0, 100, 500, 320, 330, 900, 0};
  return kValues[std::clamp(kind, 0, 6)];
}

int Capped(int score) {
  if (std::abs(score) >= 20000) {
    const int toMate = std::clamp(30000 - std::abs(score), 1, 20);
    return (score > 0 ? 1 : -1) * (kScoreCap + kMateStepCp * (21 - toMate));
  }
  return std::clamp(score, -kScoreCap, kScoreCap);
}

int Distance(int a, int b) {
  return std::max(std::abs(SquareFile(a) - SquareFile(b)), std::abs(SquareRank(a) - SquareRank(b)));
}

// Whether the piece on `from` attacks `target` on `squares`.
bool Attacks(const std::array<int8_t, 64>& squares, int from, int target) {
  const int code = squares[static_cast<size_t>(from)];
  const int kind = std::abs(code);
  const int df = SquareFile(target) - SquareFile(from);
  const int dr = SquareRank(target) - SquareRank(from);
  if (from == target || kind == 0) return false;
  switch (kind) {
    case kPawn:
      return std::abs(df) == 1 && dr == (code > 0 ? 1 : -1);
    case kKnight:
      return std::abs(df * dr) == 2;
    case kKing:
      return Distance(from, target) == 1;
    default:
      break;
  }
  const bool straight = df == 0 || dr == 0;
  const bool diagonal = std::abs(df) == std::abs(dr);
  if (!(straight && (kind == kRook || kind == kQueen)) &&
      !(diagonal && (kind == kBishop || kind == kQueen)))
    return false;
  const int sf = (df > 0) - (df < 0), sr = (dr > 0) - (dr < 0);
  int file = SquareFile(from) + sf, rank = SquareRank(from) + sr;
  for (; file != SquareFile(target) || rank != SquareRank(target); file += sf, rank += sr)
    if (squares[static_cast<size_t>((7 - rank) * 8 + file)] != 0) return false;
  return true;
}

struct Move {
  int from = -1, to = -1;
};

Move ParseMove(const std::string& move) {
  if (move.size() < 4) return {};
  return {ParseSquare(move.substr(0, 2)), ParseSquare(move.substr(2, 2))};
}

// The piece `move` takes on `state` (en passant included), 0 for none.
int TakenKind(const BoardState& state, const Move& m) {
  const int taken = std::abs(state.squares[static_cast<size_t>(m.to)]);
  if (taken) return taken;
  if (std::abs(state.squares[static_cast<size_t>(m.from)]) == kPawn &&
      m.to == state.enPassantSquare && SquareFile(m.from) != SquareFile(m.to))
    return kPawn;
  return 0;
}

// A long-range piece's move over three squares or more, or a move back toward its own side:
// the captures a weak player overlooks most.
bool HardToSee(const BoardState& state, const Move& m) {
  const int code = state.squares[static_cast<size_t>(m.from)];
  const int kind = std::abs(code);
  const int forward =
      code > 0 ? SquareRank(m.to) - SquareRank(m.from) : SquareRank(m.from) - SquareRank(m.to);
  const bool slider = kind == kRook || kind == kBishop || kind == kQueen;
  return (slider && Distance(m.from, m.to) >= 3) || (kind != kPawn && forward < 0);
}

bool Mated(const ChessPosition& position) {
  return position.InCheck() && position.LegalMoves().empty();
}

int FindKing(const BoardState& s, bool white) {
  for (int sq = 0; sq < 64; ++sq)
    if (s.squares[static_cast<size_t>(sq)] == (white ? kKing : -kKing)) return sq;
  return -1;
}

// What a capturer is worth in an exchange: the king may take only where nothing takes it back.
int ExchangeCp(int kind) {
  return kind == kKing ? 100000 : PieceCp(kind);
}

// The least valuable piece of `white` attacking `target`, -1 for none.
int LeastAttacker(const std::array<int8_t, 64>& squares, int target, bool white) {
  int found = -1, least = 0;
  for (int sq = 0; sq < 64; ++sq) {
    const int code = squares[static_cast<size_t>(sq)];
    if (code == 0 || (code > 0) != white || !Attacks(squares, sq, target)) continue;
    const int value = ExchangeCp(std::abs(code));
    if (found < 0 || value < least) {
      found = sq;
      least = value;
    }
  }
  return found;
}

// What `white` wins by exchanging on `target`, free to stop before any capture.
int Exchange(std::array<int8_t, 64> squares, int target, bool white) {
  const int from = LeastAttacker(squares, target, white);
  if (from < 0) return 0;
  const int taken = ExchangeCp(std::abs(squares[static_cast<size_t>(target)]));
  squares[static_cast<size_t>(target)] = squares[static_cast<size_t>(from)];
  squares[static_cast<size_t>(from)] = 0;
  return std::max(0, taken - Exchange(squares, target, !white));
}

}  // namespace

int MaterialLeft(const ChessPosition& position, const std::string& move) {
  ChessPosition after = position;
  if (!after.Play(move)) return 0;
  if (Mated(after)) return 0;
  const BoardState next = after.State();
  int most = 0;
  for (int sq = 0; sq < 64; ++sq) {
    const int code = next.squares[static_cast<size_t>(sq)];
    if (code == 0 || (code > 0) == next.whiteToMove || std::abs(code) == kKing) continue;
    // The first capture must be legal (a pinned piece or a king in check may not take); the
    // exchange after it is counted as if every capture were.
    int from = -1;
    for (int a = 0; a < 64; ++a) {
      const int taker = next.squares[static_cast<size_t>(a)];
      if (taker == 0 || (taker > 0) != next.whiteToMove || !Attacks(next.squares, a, sq)) continue;
      const int rank = SquareRank(sq);
      const std::string capture = SquareName(a) + SquareName(sq) +
                                  (std::abs(taker) == kPawn && (rank == 0 || rank == 7) ? "q" : "");
      if (!after.IsLegal(capture)) continue;
      if (from < 0 || ExchangeCp(std::abs(taker)) <
                          ExchangeCp(std::abs(next.squares[static_cast<size_t>(from)])))
        from = a;
    }
    if (from < 0) continue;
    std::array<int8_t, 64> squares = next.squares;
    squares[static_cast<size_t>(sq)] = squares[static_cast<size_t>(from)];
    squares[static_cast<size_t>(from)] = 0;
    most = std::max(most, PieceCp(std::abs(code)) - Exchange(squares, sq, !next.whiteToMove));
  }
  return most - PieceCp(TakenKind(position.State(), ParseMove(move)));
}

double MissChance(const HumanVision& vision, const TacticSeen& seen) {
  if (seen.tactic == Tactic::None) return 0;
  if (seen.tactic == Tactic::OwnMate) return std::clamp(vision.mateMiss, 0.0, 1.0);
  // How much more (or less) often each kind is overlooked than a piece taken by a short
  // forward move, in the order of Tactic.
  static constexpr double kFactors[] = {0, 1.0, 1.3, 1.2, 1.6, 0.8, 1.4, 0, 0.6};
  const double factor = kFactors[static_cast<size_t>(seen.tactic)] * (seen.hardToSee ? 1.6 : 1.0);
  return std::clamp(vision.miss * factor, 0.0, 0.95);
}

TacticSeen ReplyTactic(const ChessPosition& position, const std::string& move,
                       const std::string& reply, int lastMoveTo) {
  TacticSeen seen;
  ChessPosition after = position;
  if (!after.Play(move)) return seen;
  const BoardState state = after.State();
  const Move m = ParseMove(move), r = ParseMove(reply);
  if (r.from < 0 || r.to < 0 || !after.IsLegal(reply)) return seen;
  ChessPosition answered = after;
  answered.Play(reply);
  const int moverKing = FindKing(state, !state.whiteToMove);
  if (Mated(answered)) {
    const int mover = std::abs(state.squares[static_cast<size_t>(r.from)]);
    const int backRank = state.whiteToMove ? 7 : 0;  // the mover's own back rank
    const bool backRankMate = (mover == kRook || mover == kQueen) && moverKing >= 0 &&
                              SquareRank(moverKing) == backRank && SquareRank(r.to) == backRank;
    seen.tactic = backRankMate ? Tactic::BackRankMate : Tactic::MateAgainst;
    seen.valueCp = kMateCp;
    return seen;
  }
  const int taken = TakenKind(state, r);
  if (taken) {
    seen.tactic = r.to == m.to           ? Tactic::TakesMovedPiece
                  : r.from == lastMoveTo ? Tactic::LastMoveThreat
                                         : Tactic::TakesLeftPiece;
    seen.valueCp = PieceCp(taken);
    seen.hardToSee = HardToSee(state, r);
    return seen;
  }
  if (std::abs(state.squares[static_cast<size_t>(r.from)]) == kKnight) {
    const BoardState next = answered.State();
    int targets = 0, least = 100000;
    for (int sq = 0; sq < 64; ++sq) {
      const int code = next.squares[static_cast<size_t>(sq)];
      const int kind = std::abs(code);
      // The mover's pieces: the side to move after the reply.
      if ((code > 0) != next.whiteToMove || !(kind == kKing || kind == kQueen || kind == kRook))
        continue;
      if (!Attacks(next.squares, r.to, sq)) continue;
      ++targets;
      if (kind != kKing) least = std::min(least, PieceCp(kind));
    }
    if (targets >= 2 && least < 100000) {
      seen.tactic = Tactic::KnightFork;
      seen.valueCp = least;
    }
  }
  return seen;
}

TacticSeen OwnTactic(const ChessPosition& position, const std::string& move) {
  TacticSeen seen;
  ChessPosition after = position;
  if (!after.Play(move)) return seen;
  if (Mated(after)) {
    seen.tactic = Tactic::OwnMate;
    seen.valueCp = kMateCp;
    return seen;
  }
  const BoardState state = position.State();
  const Move m = ParseMove(move);
  const int taken = TakenKind(state, m);
  if (taken && taken != kPawn && HardToSee(state, m)) {
    seen.tactic = Tactic::OwnCapture;
    seen.valueCp = PieceCp(taken);
    seen.hardToSee = true;
  }
  return seen;
}

bool IsPlausible(const ChessPosition& position, const std::string& move, int lastMoveTo) {
  const Move m = ParseMove(move);
  if (m.from < 0 || m.to < 0) return false;
  const BoardState state = position.State();
  const int code = state.squares[static_cast<size_t>(m.from)];
  const int kind = std::abs(code);
  const bool white = code > 0;
  if (move.size() > 4 || TakenKind(state, m) || m.to == lastMoveTo) return true;
  if (kind == kKing && std::abs(SquareFile(m.to) - SquareFile(m.from)) == 2) return true;
  if ((kind == kKnight || kind == kBishop) && SquareRank(m.from) == (white ? 0 : 7)) return true;
  const int file = SquareFile(m.to), rank = SquareRank(m.to);
  if (kind != kKing && file >= 2 && file <= 5 && rank >= 2 && rank <= 5) return true;
  // The piece the opponent's last move attacks, and threats of one's own.
  if (lastMoveTo >= 0 && Attacks(state.squares, lastMoveTo, m.from)) return true;
  ChessPosition after = position;
  if (!after.Play(move)) return false;
  if (after.InCheck()) return true;
  const BoardState next = after.State();
  for (int sq = 0; sq < 64; ++sq) {
    const int target = next.squares[static_cast<size_t>(sq)];
    if (target == 0 || (target > 0) == white || std::abs(target) == kPawn) continue;
    if (Attacks(next.squares, m.to, sq) && PieceCp(std::abs(target)) > PieceCp(kind)) return true;
  }
  return false;
}

std::vector<double> PerceivedScores(const HumanVision& vision, const ChessPosition& position,
                                    const std::vector<Candidate>& candidates, int lastMoveTo,
                                    std::mt19937& random) {
  std::vector<double> values(candidates.size(), -1e9);
  if (candidates.empty()) return values;
  std::uniform_real_distribution<double> chance(0.0, 1.0);
  const int best = Capped(candidates.front().score);
  // The best the player can tell apart from a mate it does not see: the first candidate that
  // does not mate at once.
  int ordinary = -kScoreCap;
  for (const Candidate& c : candidates)
    if (c.score < 20000) ordinary = std::max(ordinary, Capped(c.score));
  for (size_t i = 0; i < candidates.size(); ++i) {
    const Candidate& c = candidates[i];
    if (!position.IsLegal(c.move)) continue;
    double value = Capped(c.score);
    // What a move looks like when its refutation goes unseen: as good as the best move that
    // does not mate, and better only by what it takes (a pawn grabbed with a piece left hanging
    // looks a pawn up); never like a mate the player sees.
    const Move m = ParseMove(c.move);
    const double lookCap = std::min(best, ordinary) + PieceCp(TakenKind(position.State(), m));
    const TacticSeen own = OwnTactic(position, c.move);
    if (own.tactic != Tactic::None && chance(random) < MissChance(vision, own))
      value = own.tactic == Tactic::OwnMate ? ordinary - 50 : value - own.valueCp;
    const TacticSeen reply = ReplyTactic(position, c.move, c.reply, lastMoveTo);
    // A capture that costs nothing is a trade, not a tactic.
    const int loss = best - Capped(c.score);
    if (reply.tactic != Tactic::None && loss >= kTacticLossCp &&
        chance(random) < MissChance(vision, reply)) {
      value = std::max(value, std::min(value + reply.valueCp, lookCap));
    } else if (vision.pawnMiss > 0 && loss >= kPawnLossCp && loss < kTacticLossCp &&
               reply.valueCp == PieceCp(kPawn) && chance(random) < vision.pawnMiss) {
      value = std::max(value, std::min(value + reply.valueCp, lookCap));
    }
    values[i] = value;
  }
  return values;
}

size_t ChooseLikeHuman(const HumanVision& vision, const ChessPosition& position,
                       const std::vector<Candidate>& candidates, int lastMoveTo,
                       std::mt19937& random,
                       const std::function<double(const std::string&)>& preferenceCp) {
  if (candidates.size() < 2) return 0;
  const std::vector<double> values =
      PerceivedScores(vision, position, candidates, lastMoveTo, random);
  const double spread =
      InTheOpening(position) ? std::max(vision.noiseCp, kOpeningNoiseCp) : vision.noiseCp;
  std::normal_distribution<double> noise(0.0, std::max(spread, 1e-6));
  std::vector<std::pair<double, size_t>> considered;
  for (size_t i = 0; i < candidates.size(); ++i) {
    if (values[i] <= -1e9) continue;
    if (i >= kAlwaysConsidered && !IsPlausible(position, candidates[i].move, lastMoveTo)) continue;
    // A mate it sees is no matter of judgement: the nearest one is played.
    const double error = noise(random);
    double value = values[i] + (values[i] > kScoreCap ? 0.0 : error);
    if (preferenceCp) value += preferenceCp(candidates[i].move);
    considered.emplace_back(value, i);
  }
  if (considered.empty()) return 0;
  std::stable_sort(considered.begin(), considered.end(),
                   [](const auto& a, const auto& b) { return a.first > b.first; });
  // The look before playing: the first few choices in turn, the first that neither leaves a
  // piece to a simple capture nor allows the reply the engine expects where that wins a piece
  // (a capture or a fork; a mate is a blind spot of its own); when every one fails (a piece
  // already attacked), the one that loses least.
  std::uniform_real_distribution<double> chance(0.0, 1.0);
  if (vision.check > 0 && chance(random) < vision.check) {
    const int best = Capped(candidates.front().score);
    auto left = [&](size_t i) {
      const Candidate& c = candidates[i];
      const TacticSeen reply = ReplyTactic(position, c.move, c.reply, lastMoveTo);
      const bool lost = best - Capped(c.score) >= kLeftCp && reply.valueCp > PieceCp(kPawn) &&
                        reply.valueCp < kMateCp;
      return std::max(MaterialLeft(position, c.move), lost ? reply.valueCp : 0);
    };
    size_t least = considered.front().second;
    int leastLeft = kMateCp;
    for (size_t k = 0; k < std::min(considered.size(), kChecked); ++k) {
      const int here = left(considered[k].second);
      if (here < kLeftCp) return considered[k].second;
      if (here < leastLeft) {
        least = considered[k].second;
        leastLeft = here;
      }
    }
    return least;
  }
  return considered.front().second;
}

}  // namespace kt
