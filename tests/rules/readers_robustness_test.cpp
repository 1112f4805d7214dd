/*
 * Feeds randomly damaged FEN, coordinate, SAN and PGN texts to the readers and requires either a
 * success or a non-empty error. Mutate makes the damage from a seeded generator. A FEN that is
 * still accepted goes further: one legal move is played on it, if there is one, and the written
 * position must be readable again.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "rules/cg_board.h"
#include "rules/cg_notation.h"

namespace {

// Mutations of valid texts: every reader either succeeds or says why, and never throws.
std::string Mutate(std::string s, std::mt19937& rng) {
  const std::string alphabet = "KQRBNPkqrbnp12345678/ -wbxO=+#.abcdefgh0{}()[]\";$9";
  std::uniform_int_distribution<int> kind(0, 2);
  const int edits = 1 + static_cast<int>(rng() % 3);
  for (int i = 0; i < edits; ++i) {
    // An earlier erase may have removed everything, and the modulo by size() below needs a
    // non-empty string. The last edit can still leave the result empty, so readers meet that case
    // too.
    if (s.empty()) s.assign(1, 'x');
    const size_t at = rng() % s.size();
    const char c = alphabet[rng() % alphabet.size()];
    switch (kind(rng)) {
      case 0:
        s[at] = c;
        break;
      case 1:
        s.insert(s.begin() + static_cast<long>(at), c);
        break;
      default:
        // The erase stops at the end of the string, so a count beyond it is harmless.
        s.erase(at, 1 + rng() % 3);
        break;
    }
  }
  return s;
}

TEST(Readers, MalformedTextGivesAnErrorNotACrash) {
  // The fixed seed repeats the same texts on each run with the same standard library, so a failure
  // can be reproduced.
  std::mt19937 rng(20261223);
  const std::string fens[] = {
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
      "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
      "8/8/8/2k5/3Pp3/8/8/4K3 b - d3 0 1",
  };
  const std::string pgn =
      "[Event \"x\"]\n[FEN \"8/8/8/2k5/3Pp3/8/8/4K3 b - d3 0 1\"]\n\n1... exd3 {c} 2. Kd2 (2. Kf2) "
      "Kd4 *";
  int accepted = 0;
  for (int i = 0; i < 3000; ++i) {
    const std::string fen = Mutate(fens[i % 3], rng);
    auto r = cgBoard::FromFen(fen);
    if (r.ok()) {
      ++accepted;
      // Whatever is accepted can be played on and written back.
      auto& b = *r.value();
      const auto moves = b.findStrictLegalMoves(b.whiteTurnToMove());
      if (!moves.empty()) {
        // A pawn reaching the last rank waits for the player's choice of piece; take a queen.
        const int piece = b.At(moves.front()->from);
        // Squares are numbered 0 to 63, eight to a rank, so below 8 or from 56 up is an end rank.
        // The piece's sign tells the sides apart, and the promoted type must carry the same sign.
        if (std::abs(piece) == 1 && (moves.front()->to < 8 || moves.front()->to >= 56))
          moves.front()->PromotedType = piece > 0 ? 5 : -5;
        b.move(moves.front());
      }
      EXPECT_TRUE(cgBoard::FromFen(b.GetFullFen()).ok()) << fen << " -> " << b.GetFullFen();
    } else {
      EXPECT_FALSE(r.error().empty()) << fen;
    }
    cgBoard start;
    const std::string coord = Mutate("e7e8q", rng);
    auto c = cgNotation::ParseCoordinateMove(start, coord);
    EXPECT_TRUE(c.ok() || !c.error().empty()) << coord;
    const std::string san = Mutate("Nbxd2+", rng);
    auto s = cgNotation::ParseSan(start, san);
    EXPECT_TRUE(s.ok() || !s.error().empty()) << san;
    const std::string game = Mutate(pgn, rng);
    auto g = cgNotation::ReadPgn(game);
    EXPECT_TRUE(g.ok() || !g.error().empty()) << game;
    cgNotation n(start);
    n.AddMove(Mutate("e2e4", rng), NotationType::Coordinate);
    // Even a text that is no move must leave exactly one entry.
    EXPECT_EQ(n.moves.size(), 1u);
  }
  // Without an accepted FEN the play-on branch above would never have run.
  EXPECT_GT(accepted, 0);
}

}  // namespace
