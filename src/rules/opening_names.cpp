/*
 * Finds the opening name of a position or a game through a table keyed by a hash of the position.
 * Loading replays each table line from the standard start and files its name under the final
 * position. Looking up a game walks its positions from the start and keeps the last one with a
 * name, either on a copied board or, for generated moves, on a bit position. Both ways hash
 * through the same function, so a change to the key applies to loading and lookup alike.
 */
#include "rules/opening_names.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>

#include "rules/bit_position.h"
#include "rules/board_internals.h"
#include "rules/cg_notation.h"

namespace {

// Splits `line` at tabs into exactly three fields.
bool SplitFields(std::string_view line, std::string_view out[3]) {
  // Only the first two tabs split; the rest of the line, which may be empty, becomes the moves
  // field.
  for (int i = 0; i < 2; ++i) {
    const auto tab = line.find('\t');
    if (tab == std::string_view::npos) return false;
    out[i] = line.substr(0, tab);
    line.remove_prefix(tab + 1);
  }
  out[2] = line;
  return !out[0].empty() && !out[1].empty();
}

// A move-number token ("1.", "12...") carries no move.
bool IsMoveNumber(std::string_view token) {
  // "1.e4" without a blank does not end in a dot, so it is not skipped and goes to the SAN parser
  // whole.
  return !token.empty() && std::isdigit(static_cast<unsigned char>(token.front())) &&
         token.back() == '.';
}

// The key of a bit board: the squares, the side, the castling rights and the en-passant square
// when a pawn stands to take there (the pieces' legal-move test is not needed to tell positions
// of the table apart).
std::uint64_t BitsKey(const rules_internal::BitPosition& pos) {
  using namespace rules_internal;
  // The explicit length takes in all 64 bytes whatever their values; without it a zero byte would
  // end the string.
  std::string key(reinterpret_cast<const char*>(pos.board), 64);
  key += static_cast<char>(pos.side);
  key += static_cast<char>(pos.castling);
  uint8_t ep = kNoSquare;
  // The squares a pawn of the other side would attack from the en-passant square are those from
  // which the side to move can take there. With white to move and d6 as the square, these are c5
  // and e5. Without such a pawn the square is left out, so the position equals one reached without
  // the double step.
  if (pos.ep < 64 && (PawnAttacks(pos.side ^ 1, pos.ep) & pos.Pieces(pos.side, kPawn)) != 0)
    ep = pos.ep;
  key += static_cast<char>(ep);
  return std::hash<std::string>{}(key);
}

}  // namespace

std::uint64_t OpeningNames::PositionKey(const cgBoard& board) {
  return BitsKey(cgBoardInternals::ToBits(board, board.whiteTurnToMove()));
}

void OpeningNames::AddTable(std::string_view text, std::string_view label,
                            std::vector<std::string>* problems) {
  auto problem = [&](int lineNumber, const std::string& what) {
    if (problems)
      problems->push_back(std::string(label) + " line " + std::to_string(lineNumber) + ": " + what);
  };
  int lineNumber = 0;
  while (!text.empty()) {
    const auto end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // A last line without a line end uses up the whole rest, which ends the loop.
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    ++lineNumber;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // Skipped lines are counted too, so the numbers in the messages match the file.
    if (line.empty() || line.rfind("eco\t", 0) == 0) continue;
    std::string_view fields[3];
    if (!SplitFields(line, fields)) {
      problem(lineNumber, "not three tab-separated fields");
      continue;
    }
    cgBoard board;
    std::istringstream moves{std::string(fields[2])};
    std::string token;
    int plies = 0;
    bool ok = true;
    while (moves >> token) {
      if (IsMoveNumber(token)) continue;
      auto move = cgNotation::ParseSan(board, token);
      if (!move) {
        problem(lineNumber, "'" + token + "': " + move.error());
        ok = false;
        break;
      }
      // Each SAN text is resolved against the position before it, so the move must be played
      // before the next token is parsed.
      board.move(move.value());
      ++plies;
    }
    if (!ok) continue;
    const auto index = static_cast<std::uint32_t>(_names.size());
    // The index is that of the entry about to be appended. If the position is already filed,
    // emplace changes nothing and the line is left out, so the earlier name stays.
    const auto [it, added] = _byPosition.emplace(PositionKey(board), index);
    if (!added) continue;
    _names.push_back({std::string(fields[0]), std::string(fields[1])});
    _longestLine = std::max(_longestLine, plies);
  }
}

std::size_t OpeningNames::LoadFolder(const std::filesystem::path& folder,
                                     std::vector<std::string>* problems) {
  std::error_code ec;
  std::vector<std::filesystem::path> files;
  // With the error code, a folder that cannot be opened gives an empty loop and a message instead
  // of an exception.
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
    if (entry.path().extension() == ".tsv") files.push_back(entry.path());
  if (ec && problems) problems->push_back(folder.string() + ": " + ec.message());
  // The directory's own order is unspecified. Sorting makes it repeatable which file names a
  // position that several of them contain.
  std::sort(files.begin(), files.end());
  const std::size_t before = _names.size();
  for (const auto& file : files) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
      if (problems) problems->push_back(file.string() + ": cannot be read");
      continue;
    }
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    AddTable(text, file.filename().string(), problems);
  }
  return _names.size() - before;
}

// The pointer leads into the name list, so it holds only until more names are added.
const OpeningName* OpeningNames::Find(const cgBoard& position) const {
  const auto it = _byPosition.find(PositionKey(position));
  return it == _byPosition.end() ? nullptr : &_names[it->second];
}

const OpeningName* OpeningNames::Classify(const cgBoard& game) const {
  if (_names.empty()) return nullptr;
  auto replay = game.duplicate();
  replay->revertToStart();
  const OpeningName* found = Find(*replay);
  // A named position lies within the table's longest line; a few plies more let a game that
  // wandered off and back (a knight out and home again) still be named.
  const std::size_t last =
      std::min(game.moves.size(), static_cast<std::size_t>(_longestLine) + 8);
  // A position without a name keeps the earlier find, so the latest named one wins. With a longest
  // line of 30, at most 38 half-moves are replayed.
  for (std::size_t i = 0; i < last; ++i) {
    replay->move(game.moves[i]);
    if (const OpeningName* name = Find(*replay)) found = name;
  }
  return found;
}

const OpeningName* OpeningNames::ClassifyLine(const std::string& startFen,
                                              const std::vector<std::uint16_t>& moves) const {
  if (_names.empty()) return nullptr;
  // Built on the first call and then reused, so games from the standard start need no board.
  static const rules_internal::BitPosition kStart = cgBoardInternals::ToBits(cgBoard(), true);
  static const std::string kStartFen = cgBoard().GetFullFen();
  rules_internal::BitPosition pos = kStart;
  // The texts are compared, not the positions. The same start written differently just takes the
  // slower way through FromFen, and a FEN that cannot be read gives null.
  if (startFen != kStartFen) {
    auto start = cgBoard::FromFen(startFen);
    if (!start) return nullptr;
    pos = cgBoardInternals::ToBits(*start.value(), start.value()->whiteTurnToMove());
  }
  auto find = [this](const rules_internal::BitPosition& p) -> const OpeningName* {
    const auto it = _byPosition.find(BitsKey(p));
    return it == _byPosition.end() ? nullptr : &_names[it->second];
  };
  const OpeningName* found = find(pos);
  const std::size_t last = std::min(moves.size(), static_cast<std::size_t>(_longestLine) + 8);
  for (std::size_t i = 0; i < last; ++i) {
    pos.Make(moves[i]);
    if (const OpeningName* name = find(pos)) found = name;
  }
  return found;
}
