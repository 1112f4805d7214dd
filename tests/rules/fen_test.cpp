#include <gtest/gtest.h>

#include "rules/cg_board.h"
#include "rules/chess_utils.h"
#include "test_util.h"

namespace {

TEST(Placement, WritesRanksWithTheirTrailingSlash) {
  cgBoard b;
  // GetFen ends every rank with a slash, the last one included, so it is not the first field of
  // GetFullFen character for character.
  EXPECT_EQ(b.GetFen(), "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR/");
  Play(b, {"e2e4"});
  EXPECT_EQ(b.GetFen(), "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR/");
  EXPECT_EQ(ChessUtils::BoardToFen(std::vector<int8_t>(64, 0)), "8/8/8/8/8/8/8/8/");
  // Side to move is not part of the placement.
  b.setWhiteTurnToMove(true);
  EXPECT_EQ(b.GetFen(), "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR/");
  EXPECT_EQ(ChessUtils::BoardAssociationByte[6], '0');
  // The sign of the code picks the case: negative codes give Black's lower-case letters, positive
  // ones White's capitals.
  EXPECT_EQ(ChessUtils::LetterOf(-3), 'n');
  EXPECT_EQ(ChessUtils::LetterOf(4), 'B');
}

TEST(Fen, RoundTripsInTheStandardForm) {
  // The rows with f6 and d3 have a pawn able to take there, so the square survives the round trip;
  // the last row covers a single right and clocks other than the defaults.
  const char* fens[] = {
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
      "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
      "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
      "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10",
      "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3",
      "8/8/8/2k5/3Pp3/8/8/4K3 b - d3 0 1",
      "4k2r/8/8/8/8/8/8/4K3 b k - 57 90",
  };
  for (const char* fen : fens) {
    auto b = FenBoard(fen);
    EXPECT_EQ(b->GetFullFen(), fen);
    // A duplicate has to carry side, rights, en-passant square and both counters, not just the
    // squares.
    EXPECT_EQ(b->duplicate()->GetFullFen(), fen);
  }
  // An en-passant square no pawn can use is accepted and written as "-".
  auto b = FenBoard("rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq e6 0 2");
  EXPECT_EQ(b->GetFullFen(), "rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 0 2");
  // Four fields are enough; the clocks default.
  EXPECT_EQ(FenBoard("4k3/8/8/8/8/8/8/4K3 b - -")->GetFullFen(), "4k3/8/8/8/8/8/8/4K3 b - - 0 1");
}

TEST(Fen, PlayedGameWritesEveryField) {
  cgBoard b;
  Play(b, {"e2e4"});
  // The double step passes e3, but no black pawn can capture there, so the field stays "-".
  EXPECT_EQ(b.GetFullFen(), "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1");
  Play(b, {"g8f6", "e4e5", "d7d5"});
  // Here d6 is written, because the white pawn on e5 can take it. Two full moves are complete, so
  // the number is 3.
  EXPECT_EQ(b.GetFullFen(), "rnbqkb1r/ppp1pppp/5n2/3pP3/8/8/PPPP1PPP/RNBQKBNR w KQkq d6 0 3");
  // Four knight moves without a capture or pawn move raise the half-move clock from 0 to 4, and
  // two black replies raise the move number from 3 to 5.
  Play(b, {"g1f3", "b8c6", "f3g1", "c6b8"});
  EXPECT_EQ(b.HalfMoveClock(), 4);
  EXPECT_EQ(b.FullMoveNumber(), 5);
  // The pawn takes the knight on f6, which resets the clock; revert has to bring back the 4 and
  // not merely subtract one.
  Play(b, {"e5f6"});
  EXPECT_EQ(b.HalfMoveClock(), 0);
  b.revert();
  EXPECT_EQ(b.HalfMoveClock(), 4);

  // Black moving first from the start position.
  cgBoard black;
  // The move number grows after Black's move whoever began, so a single black move already gives
  // 2.
  black.setWhiteTurnToMove(false);
  Play(black, {"e7e5"});
  EXPECT_EQ(black.GetFullFen(), "rnbqkbnr/pppp1ppp/8/4p3/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 2");
}

TEST(Fen, ReaderSetsTheStateAGameWouldHave) {
  // Only the king-side right: O-O yes, O-O-O no, and the rights survive a duplicate.
  auto b = FenBoard("r3k2r/8/8/8/8/8/8/R3K2R w Kq - 0 1");
  auto moves = LegalSet(*b, true);
  EXPECT_EQ(moves.count("e1g1"), 1u);
  EXPECT_EQ(moves.count("e1c1"), 0u);
  EXPECT_TRUE(b->ShortCastlingRights(true));
  EXPECT_FALSE(b->LongCastlingRights(true));
  // A quiet rook move hands the turn to Black, whose only right is on the queen's side.
  Play(*b, {"a1a2"});
  EXPECT_EQ(LegalSet(*b, false).count("e8c8"), 1u);
  EXPECT_EQ(LegalSet(*b, false).count("e8g8"), 0u);
  // En passant from the FEN is offered before any move is made, and only then.
  auto ep = FenBoard("4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1");
  EXPECT_EQ(LegalSet(*ep, true).count("e5d6"), 1u);
  // One move by each side leaves both pawns in place, yet the chance to capture has lapsed.
  Play(*ep, {"e1e2", "e8e7"});
  EXPECT_EQ(LegalSet(*ep, true).count("e5d6"), 0u);
  // The side to move comes from the FEN.
  auto black = FenBoard("4k3/8/8/8/8/8/8/4K3 b - - 0 1");
  EXPECT_FALSE(black->whiteTurnToMove());
}

TEST(Fen, ReaderExplainsWhatIsWrong) {
  const struct {
    const char* fen;
    const char* error;
  } cases[] = {
      {"", "six fields"},
      {"8/8/8/8/8/8/8/8 w", "six fields"},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP w KQkq - 0 1", "7 ranks"},
      {"rnbqkbnr/pppppppp/8/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "9 ranks"},
      {"rnbqkbnr/pppppppp/6p2/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "rank 6 has 9 squares"},
      {"rnbqkbnr/ppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "rank 7 has 7 squares"},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNX w KQkq - 0 1", "unknown letter 'X' in rank 1"},
      {"rnbq1bnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQ - 0 1", "black has no king"},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBKKBNR w kq - 0 1", "white has 2 kings"},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR x KQkq - 0 1", "'w' or 'b'"},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkz - 0 1", "unknown letter 'z'"},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KKkq - 0 1", "repeats 'K'"},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq e3 0 1", "en-passant square e3"},
      {"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e4 0 1", "en-passant square e4"},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq e6 0 1", "en-passant square e6"},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq z9 0 1", "not a square"},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - x 1", "half-move clock 'x'"},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 -1", "full-move number '-1'"},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1 extra", "at most six"},
      {"4k3/8/8/8/8/8/8/P3K3 w - - 0 1", "pawn stands on a1"},
      {"4k3/4Q3/8/8/8/8/8/4K3 w - - 0 1", "side not to move is in check"},
  };
  for (const auto& c : cases) {
    auto r = cgBoard::FromFen(c.fen);
    ASSERT_FALSE(r.ok()) << c.fen;
    EXPECT_NE(r.error().find(c.error), std::string::npos) << c.fen << " -> " << r.error();
  }
}

// Rights the placement cannot have are dropped with one warning each; the rest of the FEN reads
// as written (the impossible placements above stay refused).
TEST(Fen, StaleCastlingRightsAreDroppedWithAWarning) {
  const struct {
    const char* fen;
    const char* castling;  // the field as the board has it afterwards
    std::vector<std::string> warnings;
  } cases[] = {
      {"r2r3k/p7/3p4/8/8/P6P/8/R3K2R b KQq - 0 1",
       "KQ",
       {"FEN castling right 'q' dropped: the black king is not on e8"}},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBN1 w KQkq - 0 1",
       "Qkq",
       {"FEN castling right 'K' dropped: no white rook on h1"}},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQ1KNR w KQ - 0 1",
       "-",
       {"FEN castling right 'K' dropped: the white king is not on e1",
        "FEN castling right 'Q' dropped: the white king is not on e1"}},
      {"1nbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w q - 0 1",
       "-",
       {"FEN castling right 'q' dropped: no black rook on a8"}},
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "KQkq", {}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> warnings;
    auto r = cgBoard::FromFen(c.fen, &warnings);
    ASSERT_TRUE(r.ok()) << c.fen << " -> " << r.error();
    EXPECT_EQ(r.value()->CastlingField(), c.castling) << c.fen;
    EXPECT_EQ(warnings, c.warnings) << c.fen;
  }
  // Without a place for warnings the reading is the same.
  auto quiet = cgBoard::FromFen("r2r3k/p7/3p4/8/8/P6P/8/R3K2R b KQq - 0 1");
  ASSERT_TRUE(quiet.ok());
  EXPECT_EQ(quiet.value()->CastlingField(), "KQ");
}

// The one-line form of the warning, as velmora-perft and velmora-uci print it.
// Other programs write rights that the placement no longer allows; they are dropped with a
// warning, and every right the placement allows is kept.
TEST(Fen, CastlingRightsThePlacementCannotHaveAreDroppedWithAWarning) {
  const struct {
    const char* fen;
    const char* castling;  // the rights kept
    const char* warning;   // empty: none
  } cases[] = {
      {"r2r3k/p7/3p4/8/8/P6P/8/R3K2R b KQq - 0 1", "KQ", "'q' (the black king is not on e8)"},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBN1 w KQkq - 0 1", "Qkq",
       "'K' (no white rook on h1)"},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQ1KNR w Qk - 0 1", "k",
       "'Q' (the white king is not on e1)"},
      {"1nbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w q - 0 1", "-", "'q' (no black rook on a8)"},
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "KQkq", ""},
  };
  for (const auto& c : cases) {
    std::string warning = "unset";
    auto r = cgBoard::FromFen(c.fen, &warning);
    ASSERT_TRUE(r.ok()) << c.fen << " -> " << r.error();
    EXPECT_EQ((*r)->CastlingField(), c.castling) << c.fen;
    if (*c.warning == '\0')
      EXPECT_EQ(warning, "") << c.fen;
    else
      EXPECT_NE(warning.find(c.warning), std::string::npos) << c.fen << " -> " << warning;
  }
}

}  // namespace
