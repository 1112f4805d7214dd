// The game as the player sees it. The player always has the abstract board's white side; when
// the player chose black, that side is drawn in black on black's home ranks, so the game on the
// screen is the abstract one with the colours exchanged and the ranks mirrored (white then moves
// first from the start position). Everything that leaves the session (the engine's position
// line, script mode, PGN, result texts) speaks of the game on the screen and is translated here;
// the abstract board and the stored game keep their own form.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "rules/cg_board.h"
#include "session/session_hooks.h"

class cgChessBoardScript;

class PlayedGame {
 public:
  // `mirrored`: the abstract game is shown with colours exchanged and ranks mirrored.
  explicit PlayedGame(bool mirrored) : _mirrored(mirrored) {}
  // The translation for the session's current game (mirrored when the player has black).
  static PlayedGame Of(const cgChessBoardScript& board);

  bool Mirrored() const { return _mirrored; }

  // A square index (0 = a8 ... 63 = h1) between the abstract board and the screen; the mapping
  // is its own inverse.
  int Square(int index) const { return _mirrored ? index ^ 56 : index; }
  // A square name ("e2" <-> "e7"); other text is returned as it is.
  std::string SquareName(std::string_view name) const;
  // A coordinate move ("e2e4" <-> "e7e5", a promotion letter kept); its own inverse.
  std::string Move(std::string_view uci) const;
  // A six-field FEN of the abstract board as the screen shows it: placement, side, castling
  // and en passant translated. The abstract game runs one ply ahead of the game on the screen
  // (its first mover is abstract black), so the full-move number of a position with black to
  // move on the screen is one less. Text that is not a FEN of six fields is returned as it is.
  std::string Fen(std::string_view fen) const;
  // The inverse of Fen: a position on the screen as the abstract board holds it.
  std::string AbstractFen(std::string_view fen) const;
  // A result from white's side ("1-0" <-> "0-1"; a draw and "*" unchanged).
  std::string Score(std::string_view score) const;

  // The game on the screen as a board of its own: the start position translated and every
  // move of `abstract` replayed on it. Null only if a move cannot be replayed (never for a
  // game the rules accepted).
  std::unique_ptr<cgBoard> Board(const cgBoard& abstract) const;
  // "position fen" text for an engine: the start position and the moves since, as played.
  std::string EngineLine(const cgBoard& abstract) const;
  // The coordinate moves of the game as played, separated by spaces.
  std::string CoordinateMoves(const cgBoard& abstract) const;

 private:
  // Fen and AbstractFen; `toScreen` tells the direction of the full-move shift.
  std::string Translate(std::string_view fen, bool toScreen) const;

  bool _mirrored = false;
};

// How the game ended, as the player sees it: the texts of the end screen and of script mode.
struct PlayedResult {
  std::optional<GameOutcome> outcome;
  // checkmate, stalemate, insufficient-material, fifty-move, threefold-repetition,
  // resignation, debug; empty while the game goes on.
  std::string reason;
  // 1-0, 0-1 or 1/2-1/2 with White the side that moved first on the screen; empty while the
  // game goes on.
  std::string score;

  // "You won!", "You lost!", "It's a draw!"; empty while the game goes on.
  std::string Headline() const;
  // The reason in words ("Checkmate", "Threefold repetition", ...).
  std::string ReasonWords() const;
  // Reason and score for one line of the end screen ("Checkmate · 0-1").
  std::string Detail() const;
};

// The result of the session's current (or last) game as the player sees it.
PlayedResult CurrentPlayedResult(const cgChessBoardScript& board);
