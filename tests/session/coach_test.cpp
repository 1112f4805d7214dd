/*
 * Feeds the coach hand-written evaluations, so no engine runs and each remark depends only on the
 * table. A case gives a position, the move played and the scores before and after it; JudgeMove
 * must answer with the expected kind and the exact text. A second table checks StaticExchange, the
 * count of what a series of captures on one square wins.
 */
#include "session/coach.h"

#include <gtest/gtest.h>

namespace {

// Scores are in centipawns from White's side, whoever is to move. The 0 in the middle says that no
// mate is in sight.
PositionEval Cp(int cp, std::string best = "") { return {cp, 0, std::move(best)}; }
// The sign tells who mates: Mate(1) is White mating in one and scores +kMateCp, Mate(-1) is Black
// mating and scores -kMateCp. Zero must not be passed, since it would take Black's score.
PositionEval Mate(int mateIn, std::string best = "") {
  return {mateIn > 0 ? PositionEval::kMateCp : -PositionEval::kMateCp, mateIn, std::move(best)};
}

struct CoachCase {
  const char* title;
  const char* fen;
  const char* played;
  PositionEval before;  // with the best move
  // Its best move is the opponent's answer to the played move, which is where a threat shows: in
  // ForkAllowed it is d4c2, the forking move itself.
  PositionEval after;   // with the opponent's best reply
  CoachKind kind;
  const char* text;
};

class CoachRemarks : public testing::TestWithParam<CoachCase> {};

TEST_P(CoachRemarks, SaysWhyTheMoveFails) {
  const CoachCase& c = GetParam();
  auto board = cgBoard::FromFen(c.fen);
  ASSERT_TRUE(board) << board.error();
  // Kept as text to compare after the call, so that a move tried on the board and not taken back
  // would show.
  const std::string fenBefore = board.value()->GetFullFen();
  const CoachRemark remark = JudgeMove(*board.value(), c.played, c.before, c.after);
  EXPECT_EQ(remark.kind, c.kind) << CoachKindName(remark.kind) << ": " << remark.text;
  EXPECT_EQ(remark.text, c.text);
  EXPECT_EQ(board.value()->GetFullFen(), fenBefore) << "judging changed the board";
}

// PlainLoss falls from 30 to -180, a loss of 210, told as about 2 pawns; SmallLossIsNoRemark loses
// 120 and stays silent. TheBestMoveIsNoRemark drops by 1150 yet gets no remark, because the move
// played is the best one. Titles become test names, so they must be unique and hold only letters
// and digits.
INSTANTIATE_TEST_SUITE_P(
    Moves, CoachRemarks,
    testing::Values(
        CoachCase{"PieceLeftEnPrise", "4k3/8/8/4p3/8/3N4/8/4K3 w - - 0 1", "d3f4",
                  Cp(250, "e1e2"), Cp(-50, "e5f4"), CoachKind::EnPrise,
                  "Your knight on f4 can be taken for nothing."},
        CoachCase{"CaptureMissed", "4k3/8/8/4r3/8/3N4/8/6K1 w - - 0 1", "g1h1",
                  Cp(250, "d3e5"), Cp(-250, "e5e6"), CoachKind::MissedCapture,
                  "You could win a rook: Nxe5."},
        CoachCase{"MateMissed", "6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", "a1a2", Mate(1, "a1a8"),
                  Cp(500, "g8f8"), CoachKind::MissedMate, "You had mate in 1: Ra8#."},
        CoachCase{"MateAllowed", "r5k1/5ppp/8/8/8/8/5PPP/6K1 w - - 0 1", "g1h1",
                  Cp(-20, "h2h3"), Mate(-1, "a8a1"), CoachKind::AllowsMate,
                  "This allows mate in 1."},
        CoachCase{"ForkAllowed", "4k3/8/8/8/3n4/8/8/R3K2Q w - - 0 1", "h1h2", Cp(600, "e1f2"),
                  Cp(100, "d4c2"), CoachKind::Fork, "Your rook can be forked by Nc2+."},
        CoachCase{"PinAllowed", "4kb2/8/8/8/8/2N5/7P/4K3 w - - 0 1", "h2h3", Cp(300, "e1e2"),
                  Cp(100, "f8b4"), CoachKind::Pin, "Your knight can be pinned by Bb4."},
        CoachCase{"SkewerAllowed", "7r/4k3/8/3K4/8/8/P2Q4/8 w - - 0 1", "a2a3", Cp(900, "d2d3"),
                  Cp(100, "h8d8"), CoachKind::Skewer, "Your king can be skewered by Rd8+."},
        CoachCase{"PlainLoss", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
                  "a2a3", Cp(30, "e2e4"), Cp(-180, "e7e5"), CoachKind::Loss,
                  "This loses about 2 pawns. A better move was e4."},
        CoachCase{"SmallLossIsNoRemark",
                  "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "a2a3",
                  Cp(30, "e2e4"), Cp(-90, "e7e5"), CoachKind::None, ""},
        CoachCase{"TheBestMoveIsNoRemark", "4k3/8/8/4r3/8/3N4/8/6K1 w - - 0 1", "d3e5",
                  Cp(250, "d3e5"), Cp(-900, "e8e7"), CoachKind::None, ""},
        // From black's side the signs turn.
        CoachCase{"BlackLeavesAPiece", "4k3/8/3n4/8/4P3/8/8/4K3 b - - 0 1", "d6c4",
                  Cp(-250, "e8e7"), Cp(50, "e1e2"), CoachKind::Loss,
                  "This loses about 3 pawns. A better move was Ke7."}),
    [](const auto& info) { return std::string(info.param.title); });

TEST(CoachDetectors, StaticExchangeCountsDefenders) {
  const struct {
    const char* fen;
    const char* square;
    // What the side to move wins in centipawns, or 0 when capturing does not pay. In the third
    // case the pawn takes a knight for 300 and is retaken for 100, which leaves 200. In the fourth
    // the queen would be lost for a rook, so the capture is not made.
    int gain;
  } cases[] = {
      {"4k3/8/8/3p4/4P3/8/8/4K3 w - - 0 1", "d5", 100},       // a free pawn
      {"4k3/8/2p5/3p4/4P3/8/8/4K3 w - - 0 1", "d5", 0},       // pawn for pawn
      {"4k3/8/2p5/3n4/4P3/8/8/4K3 w - - 0 1", "d5", 200},     // pawn takes a defended knight
      {"4k3/8/2b5/3r4/8/8/8/3QK3 w - - 0 1", "d5", 0},        // queen takes a defended rook: no
  };
  for (const auto& c : cases) {
    auto board = cgBoard::FromFen(c.fen);
    ASSERT_TRUE(board) << c.fen;
    // Squares count from a8 = 0 along the ranks to h1 = 63, so d5 is (8 - 5) * 8 + 3 = 27.
    const int square = ('8' - c.square[1]) * 8 + (c.square[0] - 'a');
    EXPECT_EQ(StaticExchange(*board.value(), square), c.gain) << c.fen;
  }
}

}  // namespace
