#pragma once

#include <string>

namespace Uci {

// One engine reply.
struct Move {
  // The token after the best move in the reply (normally "ponder"); not read by the game.
  std::string figure;
  // The best move in coordinate notation, e.g. e2e4 or e7e8q.
  std::string whiteBestMove;
  // Always empty.
  std::string blackBestMove;
  // The engine library took the move from its opening book.
  bool fromBook = false;
};

}  // namespace Uci
