/*
 * Checks the opening book from single values up to whole files. Position keys and packed moves are
 * compared with known numbers first, since a lookup needs the right key and a played move the
 * right decoding. A book is then written to a temporary directory, loaded back and asked for moves
 * with fixed random seeds, so the counts repeat from run to run. Last come files that must fail to
 * load.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>

#include "engine/polyglot_book.h"

namespace kt {
namespace {

// Uses EXPECT because ASSERT can't be used in a function that returns a value; a refused move is
// reported by name and the remaining ones are still tried.
ChessPosition After(const std::vector<std::string>& moves) {
  ChessPosition p = ChessPosition::Start();
  for (const std::string& m : moves) EXPECT_TRUE(p.Play(m)) << m;
  return p;
}

// The published test positions of the book format.
TEST(PolyglotBookTest, KeysMatchThePublishedValues) {
  // The cases reach double pawn steps with and without an enemy pawn beside them, lost castling
  // rights and an en passant capture (b4c3), each of which affects the key in its own way.
  const std::vector<std::pair<std::vector<std::string>, uint64_t>> cases = {
      {{}, 0x463b96181691fc9cULL},
      {{"e2e4"}, 0x823c9b50fd114196ULL},
      {{"e2e4", "d7d5"}, 0x0756b94461c50fb0ULL},
      {{"e2e4", "d7d5", "e4e5"}, 0x662fafb965db29d4ULL},
      {{"e2e4", "d7d5", "e4e5", "f7f5"}, 0x22a48b5a8e47ff78ULL},
      {{"e2e4", "d7d5", "e4e5", "f7f5", "e1e2"}, 0x652a607ca3f242c1ULL},
      {{"e2e4", "d7d5", "e4e5", "f7f5", "e1e2", "e8f7"}, 0x00fdd303c946bdd9ULL},
      {{"a2a4", "b7b5", "h2h4", "b5b4", "c2c4"}, 0x3c8123ea7b067637ULL},
      {{"a2a4", "b7b5", "h2h4", "b5b4", "c2c4", "b4c3", "a1a3"}, 0x5c3f9b829b279560ULL},
  };
  for (const auto& [moves, key] : cases)
    EXPECT_EQ(PolyglotKey(After(moves).State()), key) << moves.size() << " moves";
}

TEST(PolyglotBookTest, MovesRoundTripIncludingCastlingAndPromotion) {
  std::string error;
  auto castle = ChessPosition::FromFen("r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", error);
  ASSERT_TRUE(castle) << error;
  auto promote = ChessPosition::FromFen("4k3/1P6/8/8/8/8/8/4K3 w - - 0 1", error);
  ASSERT_TRUE(promote) << error;
  // The entries point into `castle` and `promote`, which must outlive the loop. a1a8 is a plain
  // rook capture beside intact castling rights and must not come back as castling.
  const std::vector<std::pair<const ChessPosition*, std::string>> cases = {{&*castle, "e1g1"},
                                                                           {&*castle, "e1c1"},
                                                                           {&*castle, "a1a8"},
                                                                           {&*promote, "b7b8q"},
                                                                           {&*promote, "b7b8n"}};
  for (const auto& [position, move] : cases) {
    BoardState s = position->State();
    EXPECT_EQ(DecodeBookMove(EncodeBookMove(move, s), s), move);
  }
  // Castling is stored as the king taking its rook.
  BoardState s = castle->State();
  // Three bits each, from the lowest: target file 7 (h), target rank 0, source file 4 (e), source
  // rank 0. That makes 7 + 256 = 263, which is e1h1.
  EXPECT_EQ(EncodeBookMove("e1g1", s), (7) | (0 << 3) | (4 << 6) | (0 << 9));
}

TEST(PolyglotBookTest, WrittenBooksReadBackAndPickByWeightAmongLegalMoves) {
  // The process id keeps runs at the same time out of each other's files.
  auto dir = std::filesystem::temp_directory_path() / ("velmora_book_" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  ChessPosition start = ChessPosition::Start();
  BoardState s = start.State();
  uint64_t key = PolyglotKey(s);
  std::vector<BookEntry> entries = {
      {key, EncodeBookMove("e2e4", s), 3, 0},     {key, EncodeBookMove("d2d4", s), 1, 0},
      {key, EncodeBookMove("a2a3", s), 0, 0},   // weight 0: never played
      {key, EncodeBookMove("e2e5", s), 50, 0},  // not legal: never played
      {key ^ 1, EncodeBookMove("g1f3", s), 9, 0},
  };
  std::string path = (dir / "book").string();
  auto written = PolyglotBook::Write(path, entries);
  ASSERT_TRUE(written) << written.error();
  EXPECT_EQ(std::filesystem::file_size(path), entries.size() * 16);
  PolyglotBook book;
  auto loaded = book.Load(path);
  ASSERT_TRUE(loaded) << loaded.error();
  // Find returns the raw entries, four of the five here, including the unplayable ones; Pick does
  // the filtering.
  EXPECT_EQ(book.Find(key).size(), 4u);
  std::mt19937 random(7);
  std::map<std::string, int> seen;
  // Weights 3 and 1 make about 300 and 100 picks out of 400, so the bound of 40 below leaves ample
  // room for chance.
  for (int i = 0; i < 400; ++i) ++seen[*book.Pick(start, random)];
  EXPECT_EQ(seen.size(), 2u);
  EXPECT_GT(seen["e2e4"], seen["d2d4"]);
  EXPECT_GT(seen["d2d4"], 40);
  EXPECT_FALSE(book.Pick(After({"e2e4"}), random));
  // With a chance to leave the book: never where it knows two moves, that often where it knows
  // one (the book after 1.Nf3... is the start position's key flipped, so use a book of one move).
  for (int i = 0; i < 400; ++i) EXPECT_TRUE(book.Pick(start, random, 0.35));
  std::string single = (dir / "single").string();
  ASSERT_TRUE(PolyglotBook::Write(single, {{key, EncodeBookMove("e2e4", s), 5, 0}}));
  PolyglotBook one;
  auto loadedOne = one.Load(single);
  ASSERT_TRUE(loadedOne) << loadedOne.error();
  int left = 0;
  for (int i = 0; i < 2000; ++i) {
    std::optional<std::string> move = one.Pick(start, random, 0.35);
    if (!move)
      ++left;
    else
      EXPECT_EQ(*move, "e2e4");
  }
  // 700 expected; four standard deviations either way.
  EXPECT_NEAR(left, 700, 4 * std::sqrt(2000 * 0.35 * 0.65));

  // The temporary stream closes at the end of this statement, so the ten bytes are on disk before
  // Load reads them.
  std::ofstream(dir / "odd", std::ios::binary) << "not a book";
  for (const char* name : {"odd", "missing"}) {
    loaded = book.Load((dir / name).string());
    EXPECT_FALSE(loaded) << name;
    EXPECT_NE(loaded.error().find(name), std::string::npos) << loaded.error();
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace kt
