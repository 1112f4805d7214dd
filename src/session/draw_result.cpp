/*
 * Builds the four fixed draw reasons, each call returning a fresh value that pairs a short title
 * with a longer explanation. Equality is defaulted over both strings, so a comparison with one of
 * these depends on title and wording together, and editing either changes what matches.
 */
#include "session/draw_result.h"

#include "session/board_mode.h"

DrawResult DrawResult::Stalemate() {
  return {"Stalemate",
          "Stalemate \u2013 if the player on turn has no legal move but is not in check, this is "
          "stalemate and the game is automatically a draw."};
}

DrawResult DrawResult::FiftyMove() {
  return {"Fifty-move rule",
          "Fifty-move rule \u2013 if in the previous 50 moves by each side, no pawn has moved and "
          "no capture has been made."};
}

DrawResult DrawResult::ThreefoldRepetition() {
  return {"Threefold repetition rule",
          "Threefold repetition rule \u2013 the game is a draw if a position occurs (at least) "
          "three times during the game."};
}

DrawResult DrawResult::ByInsufficientMaterial() {
  return {"Draw by Insufficient Material",
          "Draw by \u201cInsufficient Material\u201d \u2013 meaning there are no longer enough "
          "pieces for a checkmate."};
}
