#include "session/coach.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include <fmt/format.h>

#include "rules/cg_notation.h"

namespace {

int Value(int code) {
  switch (KindOf(code)) {
    case kPawn:
      return 100;
    case kKnight:
    case kBishop:
      return 300;
    case kRook:
      return 500;
    case kQueen:
      return 900;
    case kKing:
      return 10000;
    default:
      return 0;
  }
}

const char* PieceName(int code) {
  switch (KindOf(code)) {
    case kPawn:
      return "pawn";
    case kKnight:
      return "knight";
    case kBishop:
      return "bishop";
    case kRook:
      return "rook";
    case kQueen:
      return "queen";
    default:
      return "king";
  }
}

std::string SquareName(int square) {
  return {static_cast<char>('a' + square % 8), static_cast<char>('8' - square / 8)};
}

// The captures onto `square` the side to move can make, least valuable capturer first.
std::vector<cgMovePtr> CapturesOn(cgBoard& board, int square) {
  std::vector<cgMovePtr> out;
  for (const cgMovePtr& m : board.findStrictLegalMoves(board.whiteTurnToMove()))
    if (m->to == square) out.push_back(m);
  std::sort(out.begin(), out.end(), [&board](const cgMovePtr& a, const cgMovePtr& b) {
    return Value(board.At(a->from)) < Value(board.At(b->from));
  });
  return out;
}

// Mate distance for the mover from a verdict from white's side: > 0 the mover mates in that many
// moves, < 0 the mover is mated, 0 none.
int MoverMate(const PositionEval& eval, bool moverWhite) {
  return moverWhite ? eval.mateIn : -eval.mateIn;
}

// Two pieces of one side lined up on a ray of the slider on `from`: the front one and the one
// behind it. The pair with the most valuable piece behind the front one (a pin) is preferred,
// else one whose front piece is worth more than the one behind (a skewer); -1s when none.
struct LineUp {
  int front = -1;
  int back = -1;
};

LineUp LinedUp(const cgBoard& board, int from, bool sideWhite) {
  static constexpr int kRays[8][2] = {{0, 1}, {0, -1}, {1, 0},  {-1, 0},
                                      {1, 1}, {1, -1}, {-1, 1}, {-1, -1}};
  const int kind = KindOf(board.At(from));
  LineUp found;
  for (int d = 0; d < 8; ++d) {
    const bool straight = d < 4;
    if (kind != kQueen && kind != (straight ? kRook : kBishop)) continue;
    int pieces[2] = {-1, -1}, n = 0;
    for (int r = from / 8 + kRays[d][0], c = from % 8 + kRays[d][1];
         r >= 0 && r < 8 && c >= 0 && c < 8 && n < 2; r += kRays[d][0], c += kRays[d][1]) {
      const int code = board.At(r * 8 + c);
      if (code == 0) continue;
      if (IsWhiteCode(code) != sideWhite || (n == 0 && KindOf(code) == kPawn)) break;
      pieces[n++] = r * 8 + c;
    }
    if (n < 2) continue;
    const int front = Value(board.At(pieces[0])), back = Value(board.At(pieces[1]));
    if (front == back || (back < front && front < 500)) continue;
    // A pin over a skewer; among pins the most valuable piece behind.
    const bool pin = back > front;
    const bool havePin = found.front >= 0 && Value(board.At(found.back)) > Value(board.At(found.front));
    if (found.front < 0 || (pin && !havePin) ||
        (pin == havePin && Value(board.At(pieces[pin ? 1 : 0])) >
                               Value(board.At(pin ? found.back : found.front))))
      found = {pieces[0], pieces[1]};
  }
  return found;
}

}  // namespace

const char* CoachKindName(CoachKind kind) {
  switch (kind) {
    case CoachKind::MissedMate:
      return "missed-mate";
    case CoachKind::AllowsMate:
      return "allows-mate";
    case CoachKind::EnPrise:
      return "en-prise";
    case CoachKind::MissedCapture:
      return "missed-capture";
    case CoachKind::Fork:
      return "fork";
    case CoachKind::Pin:
      return "pin";
    case CoachKind::Skewer:
      return "skewer";
    case CoachKind::Loss:
      return "loss";
    default:
      return "none";
  }
}

int StaticExchange(cgBoard& board, int square) {
  const int target = board.At(square);
  if (target == 0) return 0;
  std::vector<cgMovePtr> captures = CapturesOn(board, square);
  if (captures.empty()) return 0;
  board.move(captures.front());
  const int gain = Value(target) - StaticExchange(board, square);
  board.revert();
  return std::max(0, gain);
}

int HangingPiece(cgBoard& board, bool white) {
  int best = -1;
  for (int square = 0; square < 64; ++square) {
    const int code = board.At(square);
    if (code == 0 || IsWhiteCode(code) != white || KindOf(code) == kKing || KindOf(code) == kPawn)
      continue;
    if (best >= 0 && Value(code) <= Value(board.At(best))) continue;
    // Won outright: the exchange on its square gains at least the piece's worth of a minor.
    if (StaticExchange(board, square) >= std::min(Value(code), 300)) best = square;
  }
  return best;
}

CoachRemark JudgeMove(const cgBoard& before, std::string_view played,
                      const PositionEval& evalBefore, const PositionEval& evalAfter) {
  CoachRemark remark;
  std::unique_ptr<cgBoard> board = before.duplicate();
  const bool moverWhite = board->whiteTurnToMove();
  auto move = cgNotation::ParseCoordinateMove(*board, played);
  if (!move) return remark;
  auto better = evalBefore.best.empty()
                    ? cgParseResult<cgMovePtr>::Fail("none")
                    : cgNotation::ParseCoordinateMove(*board, evalBefore.best);
  if (better) {
    remark.better = evalBefore.best;
    remark.betterSan = cgNotation::ToSan(*board, **better);
  }
  if (evalBefore.best == played) return remark;
  const int mateBefore = MoverMate(evalBefore, moverWhite);
  const int mateAfter = MoverMate(evalAfter, moverWhite);
  const int sign = moverWhite ? 1 : -1;
  const int loss = sign * evalBefore.cp - sign * evalAfter.cp;

  // A mate in a few moves let go, or a mate allowed: the engine's scores say so directly.
  if (mateBefore > 0 && mateBefore <= kCoachMissedMateMoves && mateAfter <= 0 && better) {
    remark.kind = CoachKind::MissedMate;
    remark.text = fmt::format("You had mate in {}: {}.", mateBefore, remark.betterSan);
    return remark;
  }
  if (mateAfter < 0 && mateBefore >= 0) {
    remark.kind = CoachKind::AllowsMate;
    remark.text = fmt::format("This allows mate in {}.", -mateAfter);
    return remark;
  }
  if (loss < kCoachThresholdCp) return remark;

  // A piece of the player's left to be taken.
  std::unique_ptr<cgBoard> after = board->duplicate();
  after->move(*move);
  if (const int hanging = HangingPiece(*after, moverWhite); hanging >= 0) {
    remark.kind = CoachKind::EnPrise;
    remark.text = fmt::format("Your {} on {} can be taken for nothing.",
                              PieceName(after->At(hanging)), SquareName(hanging));
    return remark;
  }
  // The best move won material at once.
  if (better && board->At((*better)->to) != 0) {
    std::unique_ptr<cgBoard> probe = board->duplicate();
    const int captured = probe->At((*better)->to);
    probe->move(*better);
    const int won = Value(captured) - StaticExchange(*probe, (*better)->to);
    if (won >= 300) {
      remark.kind = CoachKind::MissedCapture;
      remark.text = fmt::format("You could win a {}: {}.", PieceName(captured), remark.betterSan);
      return remark;
    }
  }
  // The opponent's best reply attacks two pieces at once.
  if (!evalAfter.best.empty()) {
    auto reply = cgNotation::ParseCoordinateMove(*after, evalAfter.best);
    if (reply) {
      const std::string replySan = cgNotation::ToSan(*after, **reply);
      const int attacker = after->At((*reply)->from);
      after->move(*reply);
      // Whom the moved piece would take next, were it its turn again.
      after->setWhiteTurnToMove(!moverWhite);
      int targets = 0, prize = -1;
      for (const cgMovePtr& m : after->findStrictLegalMoves(!moverWhite)) {
        if (m->from != (*reply)->to) continue;
        const int code = after->At(m->to);
        if (code == 0 || KindOf(code) == kPawn) continue;
        if (KindOf(code) != kKing && Value(code) <= Value(attacker)) continue;
        ++targets;
        if (KindOf(code) != kKing && (prize < 0 || Value(code) > Value(after->At(prize))))
          prize = m->to;
      }
      // A check is no capture of the king; count it as a target.
      if (after->isChecked(moverWhite)) ++targets;
      after->setWhiteTurnToMove(moverWhite);
      if (targets >= 2 && prize >= 0) {
        remark.kind = CoachKind::Fork;
        remark.text = fmt::format("Your {} can be forked by {}.", PieceName(after->At(prize)),
                                  replySan);
        return remark;
      }
      // Or lines two of them up for a long-range piece: a pin or a skewer.
      const LineUp line = LinedUp(*after, (*reply)->to, moverWhite);
      if (line.front >= 0) {
        const bool pin = Value(after->At(line.back)) > Value(after->At(line.front));
        remark.kind = pin ? CoachKind::Pin : CoachKind::Skewer;
        remark.text = fmt::format("Your {} can be {} by {}.", PieceName(after->At(line.front)),
                                  pin ? "pinned" : "skewered", replySan);
        return remark;
      }
    }
  }
  remark.kind = CoachKind::Loss;
  const long pawns = std::max(1L, std::lround(loss / 100.0));
  remark.text = better ? fmt::format("This loses about {} pawn{}. A better move was {}.", pawns,
                                     pawns == 1 ? "" : "s", remark.betterSan)
                       : fmt::format("This loses about {} pawn{}.", pawns, pawns == 1 ? "" : "s");
  return remark;
}
