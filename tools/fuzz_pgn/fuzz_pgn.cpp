// libFuzzer entry for the PGN reader: any bytes must cut into games and read without a crash or
// a sanitizer report; every game that does not read says where, and every game that reads must
// write and read back to the same position.

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <string_view>

#include "rules/cg_notation.h"
#include "rules/pgn_reader.h"

namespace {

void Require(bool condition) {
  if (!condition) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  cgPgnSplitter splitter(in);
  cgPgnGameText game;
  int previousLine = 0;
  while (splitter.Next(game)) {
    Require(game.line >= previousLine);
    previousLine = game.line;
    cgPgnRecord record;
    const std::string error = ReadPgnRecord(game, record);
    if (!error.empty()) {
      Require(error.rfind("line ", 0) == 0 || error.rfind("game ", 0) == 0);
      continue;
    }
    auto read = cgNotation::ReadPgn(game.text);
    Require(read.ok());
    Require(read->board->moves.size() == record.moves.size());
    const std::string again = cgNotation(*read->board).WritePgn(cgPgnTags{});
    auto back = cgNotation::ReadPgn(again);
    Require(back.ok());
    Require(back->board->GetFullFen() == read->board->GetFullFen());
    Require(back->board->moves.size() == read->board->moves.size());
  }
  Require(splitter.BytesRead() <= size);
  return 0;
}
