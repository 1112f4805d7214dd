#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "rules/cg_board.h"
#include "rules/cg_notation.h"

// Test helpers for boards written as FEN and moves written as coordinates.
inline std::unique_ptr<cgBoard> FenBoard(const std::string& fen) {
  auto r = cgBoard::FromFen(fen);
  EXPECT_TRUE(r.ok()) << fen << ": " << r.error();
  if (!r.ok()) return std::make_unique<cgBoard>();
  return std::move(r.value());
}

inline std::string Coord(const cgBoard& b, const cgSimpleMove& m) {
  return cgNotation::ToCoordinate(b, m);
}

// The side to move's strict legal moves as sorted coordinate texts.
inline std::set<std::string> LegalSet(cgBoard& b, bool asWhite) {
  std::set<std::string> out;
  for (const auto& m : b.findStrictLegalMoves(asWhite)) out.insert(Coord(b, *m));
  return out;
}

inline bool HasMove(cgBoard& b, bool asWhite, const std::string& coord) {
  return LegalSet(b, asWhite).count(coord) == 1;
}

// Plays coordinate moves on the board as the session would (records resolved against the
// legal moves), failing the test on an illegal one.
inline void Play(cgBoard& b, const std::vector<std::string>& coords) {
  for (const auto& c : coords) {
    auto m = cgNotation::ParseCoordinateMove(b, c);
    ASSERT_TRUE(m.ok()) << c << ": " << m.error();
    b.move(m.value());
  }
}
