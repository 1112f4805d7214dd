/*
 * Reads a Polyglot opening book into memory, finds the moves it holds for a position, draws one by
 * weight, and writes books back out. A lookup hashes the board with PolyglotKey, takes the run of
 * records with that key through Find, and turns their packed moves into coordinate text, which
 * Moves filters by legality before Pick draws. Load leaves the records sorted by key, and the
 * binary search in Find depends on that. Board squares count from a8 = 0 while book ranks count
 * from the first, so squares are converted through SquareAt, SquareFile and SquareRank.
 */
#include "engine/polyglot_book.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace kt {

namespace {

// Polyglot numbers pieces black pawn 0, white pawn 1, black knight 2, ... white king 11.
int PolyglotPieceKind(int code) {
  // Indexed by the absolute piece code; the -1 fills the slot of the empty square, which callers
  // must skip. Code 2, a white rook, gives 3 * 2 + 1 = 7, and code -3, a black knight, gives 1 * 2
  // + 0 = 2.
  static constexpr int kKindOrder[7] = {-1, 0, 3, 1,
                                        2,  4, 5};  // pawn rook knight bishop queen king
  int kind = kKindOrder[std::abs(code)];
  return kind * 2 + (code > 0 ? 1 : 0);
}

uint64_t ReadBig(const unsigned char* p, int bytes) {
  uint64_t v = 0;
  for (int i = 0; i < bytes; ++i) v = (v << 8) | p[i];
  return v;
}

// Fills from the last byte backwards, so the lowest eight bits land at the end; bits above the
// given width are dropped.
void WriteBig(unsigned char* p, uint64_t v, int bytes) {
  for (int i = bytes - 1; i >= 0; --i) {
    p[i] = static_cast<unsigned char>(v & 0xff);
    v >>= 8;
  }
}

constexpr uintmax_t kMaxBookBytes = 256ull << 20;

// Row 0 of the board array is the eighth rank: e1, file 4 and rank 0, gives 7 * 8 + 0 + 4 = 60.
int SquareAt(int file, int rank) {
  return (7 - rank) * 8 + file;
}

}  // namespace

uint64_t PolyglotKey(const BoardState& s) {
  uint64_t key = 0;
  for (int sq = 0; sq < 64; ++sq) {
    int code = s.squares[sq];
    if (code == 0) continue;
    // A piece kind owns 64 consecutive numbers, starting at a1, so a white rook on a1 uses 64 * 7
    // + 0 = 448.
    int offset = 64 * PolyglotPieceKind(code) + 8 * SquareRank(sq) + SquareFile(sq);
    key ^= kPolyglotRandom[offset];
  }
  if (s.whiteShort) key ^= kPolyglotRandom[768];
  if (s.whiteLong) key ^= kPolyglotRandom[769];
  if (s.blackShort) key ^= kPolyglotRandom[770];
  if (s.blackLong) key ^= kPolyglotRandom[771];
  if (s.enPassantSquare >= 0) {
    int file = SquareFile(s.enPassantSquare);
    // The pawn that advanced stands on the fifth rank (white to move) or the fourth.
    int pawnRank = s.whiteToMove ? 4 : 3;
    int own = s.whiteToMove ? 1 : -1;
    bool capturable = false;
    for (int df : {-1, 1}) {
      int f = file + df;
      // Without the file bounds, file -1 beside an a-file pawn would read the h-file square of the
      // row before.
      if (f >= 0 && f < 8 && s.squares[SquareAt(f, pawnRank)] == own) capturable = true;
    }
    if (capturable) key ^= kPolyglotRandom[772 + file];
  }
  if (s.whiteToMove) key ^= kPolyglotRandom[780];
  return key;
}

// The packed move holds three-bit fields, lowest first: to file, to rank, from file, from rank,
// promotion. 796 is 4 + 3 * 8 + 4 * 64 + 1 * 512 and reads as e2e4. Legality is left to the
// caller.
std::string DecodeBookMove(uint16_t move, const BoardState& s) {
  int toFile = move & 7;
  int toRank = (move >> 3) & 7;
  int fromFile = (move >> 6) & 7;
  int fromRank = (move >> 9) & 7;
  int promotion = (move >> 12) & 7;
  int from = SquareAt(fromFile, fromRank);
  int to = SquareAt(toFile, toRank);
  // An own rook on the target square tells castling from an ordinary king move: e1h1 becomes e1g1,
  // e1a1 becomes e1c1.
  if (std::abs(s.squares[from]) == 6 && fromFile == 4 && (fromRank == 0 || fromRank == 7) &&
      s.squares[to] == (s.squares[from] > 0 ? 2 : -2)) {
    to = SquareAt(toFile == 7 ? 6 : 2, toRank);
  }
  std::string text = SquareName(from) + SquareName(to);
  static constexpr char kPromotions[] = " nbrq";
  if (promotion >= 1 && promotion <= 4) text += kPromotions[promotion];
  return text;
}

// Needs at least two characters, because substr throws past the end. Squares that do not parse
// give 0, which is also the code of a1a1 and so of no legal move.
uint16_t EncodeBookMove(const std::string& move, const BoardState& s) {
  int from = ParseSquare(move.substr(0, 2));
  int to = ParseSquare(move.substr(2, 2));
  if (from < 0 || to < 0) return 0;
  if (std::abs(s.squares[from]) == 6 && std::abs(SquareFile(to) - SquareFile(from)) == 2)
    to = SquareAt(SquareFile(to) == 6 ? 7 : 0, SquareRank(to));
  int promotion = 0;
  if (move.size() >= 5) {
    static const std::string kPromotions = " nbrq";
    // The leading space makes n, b, r and q positions 1 to 4; another letter counts as no
    // promotion.
    size_t at = kPromotions.find(move[4]);
    promotion = at == std::string::npos ? 0 : static_cast<int>(at);
  }
  return static_cast<uint16_t>(SquareFile(to) | SquareRank(to) << 3 | SquareFile(from) << 6 |
                               SquareRank(from) << 9 | promotion << 12);
}

Result<Done> PolyglotBook::Load(const std::string& path) {
  // Cleared before the checks, so a failed load leaves an empty book instead of the previous one.
  _entries.clear();
  // Only a plain file of sensible size is read: a device or a huge file must not stall the engine.
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec))
    return Result<Done>::Fail("book file '" + path + "' is not a readable file");
  // With an error code, file_size returns the largest value on failure instead of throwing, so a
  // failed size query is refused here too.
  if (std::filesystem::file_size(path, ec) > kMaxBookBytes || ec)
    return Result<Done>::Fail("book file '" + path + "' is too large for a book");
  std::ifstream in(path, std::ios::binary);
  if (!in) return Result<Done>::Fail("cannot open book file '" + path + "'");
  std::vector<unsigned char> data((std::istreambuf_iterator<char>(in)),
                                  std::istreambuf_iterator<char>());
  if (data.empty() || data.size() % 16 != 0)
    return Result<Done>::Fail("book file '" + path + "' is not a Polyglot book");
  _entries.reserve(data.size() / 16);
  for (size_t i = 0; i < data.size(); i += 16) {
    BookEntry e;
    e.key = ReadBig(&data[i], 8);
    e.move = static_cast<uint16_t>(ReadBig(&data[i + 8], 2));
    e.weight = static_cast<uint16_t>(ReadBig(&data[i + 10], 2));
    e.learn = static_cast<uint32_t>(ReadBig(&data[i + 12], 4));
    _entries.push_back(e);
  }
  // Lookups rely on the order; a book written unsorted is still usable.
  if (!std::is_sorted(_entries.begin(), _entries.end(),
                      [](const BookEntry& a, const BookEntry& b) { return a.key < b.key; }))
    std::stable_sort(_entries.begin(), _entries.end(),
                     [](const BookEntry& a, const BookEntry& b) { return a.key < b.key; });
  return Result<Done>::Ok({});
}

std::vector<BookEntry> PolyglotBook::Find(uint64_t key) const {
  // Lands on the first record whose key is not below the wanted one; if that key differs, the loop
  // ends at once and the result is empty.
  auto lo = std::lower_bound(_entries.begin(), _entries.end(), key,
                             [](const BookEntry& e, uint64_t k) { return e.key < k; });
  std::vector<BookEntry> found;
  for (auto it = lo; it != _entries.end() && it->key == key; ++it) found.push_back(*it);
  return found;
}

std::vector<std::pair<std::string, int>> PolyglotBook::Moves(const ChessPosition& position) const {
  BoardState state = position.State();
  std::vector<std::pair<std::string, int>> moves;
  for (const BookEntry& e : Find(PolyglotKey(state))) {
    std::string move = DecodeBookMove(e.move, state);
    // Dropping zero weights guarantees Pick a positive total whenever the list is not empty.
    if (e.weight > 0 && position.IsLegal(move)) moves.emplace_back(move, e.weight);
  }
  return moves;
}

std::optional<std::string> PolyglotBook::Pick(const ChessPosition& position, std::mt19937& random,
                                              double leaveChance) const {
  std::vector<std::pair<std::string, int>> moves = Moves(position);
  if (moves.empty()) return std::nullopt;
  // The generator is used here only for a single move with a positive chance; otherwise the
  // weighted draw gets its next number.
  if (moves.size() == 1 && leaveChance > 0 &&
      std::uniform_real_distribution<double>(0.0, 1.0)(random) < leaveChance)
    return std::nullopt;
  long long total = 0;
  for (const auto& m : moves) total += m.second;
  std::uniform_int_distribution<long long> draw(0, total - 1);
  // With weights 3 and 1 the draw is 0 to 3: 0, 1 and 2 fall to the first move, and 3 becomes 0
  // after the subtraction and falls to the second.
  long long at = draw(random);
  for (const auto& m : moves) {
    if (at < m.second) return m.first;
    at -= m.second;
  }
  return moves.back().first;
}

Result<Done> PolyglotBook::Write(const std::string& path, std::vector<BookEntry> entries) {
  // Within one key the heavier moves come first, and equal weights keep the caller's order.
  std::stable_sort(entries.begin(), entries.end(), [](const BookEntry& a, const BookEntry& b) {
    return a.key < b.key || (a.key == b.key && a.weight > b.weight);
  });
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) return Result<Done>::Fail("cannot write book file '" + path + "'");
  for (const BookEntry& e : entries) {
    unsigned char record[16];
    WriteBig(record, e.key, 8);
    WriteBig(record + 8, e.move, 2);
    WriteBig(record + 10, e.weight, 2);
    WriteBig(record + 12, e.learn, 4);
    out.write(reinterpret_cast<const char*>(record), 16);
  }
  // Closing flushes what is still buffered, so a write that fails only then is caught by the check
  // below.
  out.close();
  if (!out) return Result<Done>::Fail("writing book file '" + path + "' failed");
  return Result<Done>::Ok({});
}

}  // namespace kt
