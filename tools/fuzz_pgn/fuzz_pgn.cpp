// libFuzzer entry for the PGN reader: any text must split and read without a crash or a
// sanitizer report, and every game that reads must write and read back to the same position.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "rules/cg_notation.h"

namespace {

void Require(bool condition) {
  if (!condition) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  for (const std::string& game : cgNotation::SplitPgn(text)) {
    auto read = cgNotation::ReadPgn(game);
    if (!read) {
      Require(!read.error().empty());
      continue;
    }
    const std::string again = cgNotation(*read->board).WritePgn(cgPgnTags{});
    auto back = cgNotation::ReadPgn(again);
    Require(back.ok());
    Require(back->board->GetFullFen() == read->board->GetFullFen());
    Require(back->board->moves.size() == read->board->moves.size());
  }
  return 0;
}
