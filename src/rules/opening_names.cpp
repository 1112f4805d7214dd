#include "rules/opening_names.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>
#include <sstream>

#include "rules/cg_notation.h"

namespace {

// Splits `line` at tabs into exactly three fields.
bool SplitFields(std::string_view line, std::string_view out[3]) {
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
  return !token.empty() && std::isdigit(static_cast<unsigned char>(token.front())) &&
         token.back() == '.';
}

}  // namespace

std::string OpeningNames::PositionKey(const cgBoard& board) {
  std::string key = board.GetFen();
  key += board.whiteTurnToMove() ? " w " : " b ";
  key += board.CastlingField();
  key += ' ';
  key += std::to_string(board.EnPassantTarget());
  return key;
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
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    ++lineNumber;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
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
      board.move(move.value());
      ++plies;
    }
    if (!ok) continue;
    const auto [it, added] = _byPosition.emplace(PositionKey(board), _names.size());
    if (!added) continue;
    _names.push_back({std::string(fields[0]), std::string(fields[1])});
    _longestLine = std::max(_longestLine, plies);
  }
}

std::size_t OpeningNames::LoadFolder(const std::filesystem::path& folder,
                                     std::vector<std::string>* problems) {
  std::error_code ec;
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
    if (entry.path().extension() == ".tsv") files.push_back(entry.path());
  if (ec && problems) problems->push_back(folder.string() + ": " + ec.message());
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
  for (std::size_t i = 0; i < last; ++i) {
    replay->move(game.moves[i]);
    if (const OpeningName* name = Find(*replay)) found = name;
  }
  return found;
}
