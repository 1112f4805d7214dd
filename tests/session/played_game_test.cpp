// The game as the player sees it: squares, moves, positions and scores of a game shown with
// the colours exchanged and the ranks mirrored, and the whole game rebuilt that way.
#include <gtest/gtest.h>

#include "rules/cg_notation.h"
#include "session/played_game.h"

namespace {

struct FenCase {
  const char* abstract;
  const char* played;
};

class PlayedFen : public testing::TestWithParam<FenCase> {};

TEST_P(PlayedFen, MirrorsAndReadsBack) {
  const PlayedGame mirrored(true);
  EXPECT_EQ(mirrored.Fen(GetParam().abstract), GetParam().played);
  EXPECT_EQ(mirrored.AbstractFen(GetParam().played), GetParam().abstract);
  EXPECT_EQ(PlayedGame(false).Fen(GetParam().abstract), GetParam().abstract);
  EXPECT_EQ(PlayedGame(false).AbstractFen(GetParam().abstract), GetParam().abstract);
}

INSTANTIATE_TEST_SUITE_P(
    Positions, PlayedFen,
    testing::Values(
        // The black player's start: the engine (abstract black) to move is White to move.
        FenCase{"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1",
                "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"},
        // After 1. e4 on the screen: black to move in move 1 (the abstract game is a ply on).
        FenCase{"rnbqkbnr/pppp1ppp/8/4p3/8/8/PPPPPPPP/RNBQKBNR w KQkq e6 0 2",
                "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1"},
        // Partial castling rights and an en-passant square change sides with the pieces; the
        // number counts from White's moves on the screen.
        FenCase{"r3k2r/8/8/3pP3/8/8/8/R3K3 w Qk d6 0 12", "r3k3/8/8/8/3Pp3/8/8/R3K2R b Kq d3 0 11"},
        FenCase{"4k3/8/8/8/8/8/8/4K3 b - - 7 40", "4k3/8/8/8/8/8/8/4K3 w - - 7 40"}));

TEST(PlayedGame, SquaresMovesAndScores) {
  const PlayedGame mirrored(true);
  EXPECT_EQ(mirrored.Square(52), 12);  // e2 <-> e7
  EXPECT_EQ(mirrored.Square(mirrored.Square(3)), 3);
  EXPECT_EQ(mirrored.Move("e2e4"), "e7e5");
  EXPECT_EQ(mirrored.Move("b2b1q"), "b7b8q");
  EXPECT_EQ(mirrored.SquareName("-"), "-");
  EXPECT_EQ(mirrored.Score("1-0"), "0-1");
  EXPECT_EQ(mirrored.Score("0-1"), "1-0");
  EXPECT_EQ(mirrored.Score("1/2-1/2"), "1/2-1/2");
  EXPECT_EQ(PlayedGame(false).Move("e2e4"), "e2e4");
  EXPECT_EQ(PlayedGame(false).Score("1-0"), "1-0");
  // Not a FEN: passed through rather than mangled.
  EXPECT_EQ(mirrored.Fen("not a fen"), "not a fen");
}

TEST(PlayedGame, BlackFirstAbstractGameBecomesOrdinaryChessWithCastlingAndEnPassant) {
  // Abstract: black (the engine) moves first from the start; both sides castle short and white
  // takes en passant.
  auto start = cgBoard::FromFen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1");
  ASSERT_TRUE(start);
  cgBoard& abstract = **start;
  for (const char* m : {"e7e5", "g1f3", "g8f6", "e2e4", "f8e7", "f1c4", "e8g8", "e1g1", "d7d5",
                        "e4d5", "c7c5", "d5c6"}) {
    auto move = cgNotation::ParseCoordinateMove(abstract, m);
    ASSERT_TRUE(move) << m << ": " << move.error();
    abstract.move(*move);
  }
  const PlayedGame played(true);
  std::unique_ptr<cgBoard> game = played.Board(abstract);
  ASSERT_TRUE(game);
  EXPECT_EQ(game->GetFullFen(), played.Fen(abstract.GetFullFen()));
  EXPECT_EQ(played.CoordinateMoves(abstract),
            "e2e4 g8f6 g1f3 e7e5 f1e2 f8c5 e1g1 e8g8 d2d4 e5d4 c2c4 d4c3");
  EXPECT_EQ(played.EngineLine(abstract),
            "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1 moves e2e4 g8f6 g1f3 e7e5 "
            "f1e2 f8c5 e1g1 e8g8 d2d4 e5d4 c2c4 d4c3");
  cgNotation notation(*game);
  const std::string pgn = notation.WritePgn({});
  EXPECT_NE(pgn.find("1. e4 Nf6 2. Nf3 e5 3. Be2 Bc5 4. O-O O-O 5. d4 exd4 6. c4 dxc3"),
            std::string::npos)
      << pgn;
  EXPECT_EQ(pgn.find("SetUp"), std::string::npos);
}

}  // namespace
