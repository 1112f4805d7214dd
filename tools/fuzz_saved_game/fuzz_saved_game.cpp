// libFuzzer entry for the saved-game reader: any text must load without a crash or a sanitizer
// report, and whatever it restores must be a sound game of its own.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "session/saved_game.h"

namespace {

void Require(bool condition) {
  if (!condition) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);

  SavedGameLoad load = ReadSavedGame(text);
  Require(load.headerRead || load.replay.empty());
  Require(load.replay.size() == load.data.Moves.size());
  Require(load.replay.size() <= load.storedMoves);
  Require(!load.ok() || load.replay.size() == load.storedMoves);
  Require(load.ok() || !load.error.empty());
  if (load.headerRead) {
    // The restored game, written again, must read back in full and unchanged.
    SavedGameLoad again = ReadSavedGame(WriteSavedGame(load.data));
    Require(again.ok());
    Require(again.replay.size() == load.replay.size());
    Require(again.data.BlackFirstMove == load.data.BlackFirstMove);
    Require(again.data.Mode == load.data.Mode);
  }

  if (auto span = ParseSavedTimeSpan(text)) {
    Require(ParseSavedTimeSpan(FormatSavedTimeSpan(*span)) == span);
  }
  return 0;
}
