/*
 * Converts a game between the controller's abstract board and the form seen on the screen, where
 * the side that moved first is White. When the abstract black side moved first, the ranks are
 * flipped and the colours exchanged; otherwise text passes through unchanged. Board is the base
 * for whole games: it replays the moves one by one on a translated start position, and EngineLine
 * and CoordinateMoves write their text from its result. PlayedResult words the ending for the
 * player.
 */
#include "session/played_game.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <limits>
#include <sstream>
#include <vector>

#include "rules/cg_notation.h"
#include "session/cg_chess_board_script.h"

namespace {

bool IsSquare(std::string_view s) {
  return s.size() == 2 && s[0] >= 'a' && s[0] <= 'h' && s[1] >= '1' && s[1] <= '8';
}

// Files are untouched: '2' becomes '7', and applying it twice gives the rank back.
char MirrorRank(char rank) {
  return static_cast<char>('1' + ('8' - rank));
}

char SwapCase(char c) {
  const unsigned char u = static_cast<unsigned char>(c);
  if (std::isupper(u)) return static_cast<char>(std::tolower(u));
  if (std::islower(u)) return static_cast<char>(std::toupper(u));
  return c;
}

std::vector<std::string> Fields(std::string_view text) {
  std::vector<std::string> out;
  std::istringstream in{std::string(text)};
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

}  // namespace

PlayedGame PlayedGame::Of(const cgChessBoardScript& board) {
  // This one flag decides every translation the object makes.
  return PlayedGame(board.FirstMoveInCurrentGame() == PieceColor::Black);
}

std::string PlayedGame::SquareName(std::string_view name) const {
  std::string out(name);
  // Text that is no square, such as the "-" of an empty en passant field, is returned as it came.
  if (_mirrored && IsSquare(name)) out[1] = MirrorRank(out[1]);
  return out;
}

std::string PlayedGame::Move(std::string_view uci) const {
  if (!_mirrored || uci.size() < 4) return std::string(uci);
  // A promotion letter is carried over unchanged: "a2a1q" becomes "a7a8q".
  return SquareName(uci.substr(0, 2)) + SquareName(uci.substr(2, 2)) + std::string(uci.substr(4));
}

std::string PlayedGame::Fen(std::string_view fen) const {
  return Translate(fen, true);
}

std::string PlayedGame::AbstractFen(std::string_view fen) const {
  return Translate(fen, false);
}

std::string PlayedGame::Translate(std::string_view fen, bool toScreen) const {
  if (!_mirrored) return std::string(fen);
  std::vector<std::string> f = Fields(fen);
  // Text without exactly six fields is handed back untranslated.
  if (f.size() != 6) return std::string(fen);
  // Placement: the ranks in reverse order, every piece of the other colour.
  std::vector<std::string> ranks;
  std::string rank;
  for (char c : f[0]) {
    // A slash closes a rank, so the last one, which has no slash after it, is added after the
    // loop.
    if (c == '/') {
      ranks.push_back(rank);
      rank.clear();
    } else {
      rank += SwapCase(c);
    }
  }
  ranks.push_back(rank);
  std::reverse(ranks.begin(), ranks.end());
  std::string placement;
  for (std::size_t i = 0; i < ranks.size(); ++i) placement += (i ? "/" : "") + ranks[i];
  const std::string side = f[1] == "w" ? "b" : f[1] == "b" ? "w" : f[1];
  // Castling: the same rights of the other colour, written in the usual order.
  std::string castling;
  if (f[2] != "-") {
    // A right is kept when its opposite colour had it: "Kq" becomes "Qk".
    for (char c : std::string("KQkq"))
      if (f[2].find(SwapCase(c)) != std::string::npos) castling += c;
  }
  if (castling.empty()) castling = "-";
  // Screen ply = abstract ply - 1: the number drops across black's turn on the screen.
  std::string fullMove = f[5];
  int number = 0;
  const auto [end, error] = std::from_chars(f[5].data(), f[5].data() + f[5].size(), number);
  // Both directions need the side to move on the screen: the swapped one going to the screen, the
  // given one coming from it.
  const bool blackOnScreen = (toScreen ? side : f[1]) == "b";
  // Abstract "b" with move 1 is White's move 1 on the screen and stays. Abstract "w" with move 2
  // is Black's move 1, so it drops by one, and the way back adds it again. A number that is not
  // wholly digits, or too large to add to, is left as written.
  if (blackOnScreen && error == std::errc() && end == f[5].data() + f[5].size() && number > 0 &&
      number < std::numeric_limits<int>::max())
    fullMove = std::to_string(toScreen ? std::max(1, number - 1) : number + 1);
  return placement + " " + side + " " + castling + " " + SquareName(f[3]) + " " + f[4] + " " +
         fullMove;
}

std::string PlayedGame::Score(std::string_view score) const {
  if (_mirrored && score == "1-0") return "0-1";
  if (_mirrored && score == "0-1") return "1-0";
  // A draw reads the same from both sides.
  return std::string(score);
}

std::unique_ptr<cgBoard> PlayedGame::Board(const cgBoard& abstract) const {
  // Unmirrored, the abstract game is the one on the screen.
  if (!_mirrored) return abstract.duplicate();
  // `replay` follows the abstract game and `played` the translated one. They advance together, so
  // each move is named in the position it was made from.
  std::unique_ptr<cgBoard> replay = abstract.duplicate();
  replay->revertToStart();
  auto start = cgBoard::FromFen(Fen(replay->GetFullFen()));
  if (!start) return nullptr;
  std::unique_ptr<cgBoard> played = std::move(*start);
  for (const cgMovePtr& m : abstract.moves) {
    const std::string text = Move(cgNotation::ToCoordinate(*replay, *m));
    auto move = cgNotation::ParseCoordinateMove(*played, text);
    // One move that cannot be read drops the whole game; callers get null, not a shortened copy.
    if (!move) return nullptr;
    played->move(*move);
    // A duplicate is played, which leaves the abstract game's own move objects with their owner.
    replay->move(m->duplicate());
  }
  return played;
}

std::string PlayedGame::EngineLine(const cgBoard& abstract) const {
  std::unique_ptr<cgBoard> played = Board(abstract);
  if (!played) return {};
  std::unique_ptr<cgBoard> start = played->duplicate();
  start->revertToStart();
  // The FEN is taken before `start` is stepped through the moves. Without moves the line is that
  // FEN alone.
  std::string line = start->GetFullFen();
  if (!played->moves.empty()) {
    line += " moves";
    for (const cgMovePtr& m : played->moves) {
      line += ' ';
      line += cgNotation::ToCoordinate(*start, *m);
      start->move(m->duplicate());
    }
  }
  return line;
}

std::string PlayedGame::CoordinateMoves(const cgBoard& abstract) const {
  std::unique_ptr<cgBoard> played = Board(abstract);
  // A failed translation and a game without moves both give an empty string.
  if (!played) return {};
  std::unique_ptr<cgBoard> replay = played->duplicate();
  replay->revertToStart();
  std::string out;
  for (const cgMovePtr& m : played->moves) {
    if (!out.empty()) out += ' ';
    out += cgNotation::ToCoordinate(*replay, *m);
    replay->move(m->duplicate());
  }
  return out;
}

std::string PlayedResult::Headline() const {
  if (!outcome) return {};
  switch (*outcome) {
    case GameOutcome::Win:
      return "You won!";
    case GameOutcome::Lose:
      return "You lost!";
    case GameOutcome::Draw:
      return "It's a draw!";
  }
  return {};
}

std::string PlayedResult::ReasonWords() const {
  if (reason == "checkmate") return "Checkmate";
  if (reason == "stalemate") return "Stalemate";
  if (reason == "insufficient-material") return "Insufficient material";
  if (reason == "fifty-move") return "Fifty-move rule";
  if (reason == "threefold-repetition") return "Threefold repetition";
  if (reason == "resignation") return "Resignation";
  if (reason == "debug") return "Ended by the console";
  // Unlisted reasons are shown as they are, and an empty one stays empty, which Detail relies on.
  return reason;
}

std::string PlayedResult::Detail() const {
  if (!outcome) return {};
  const std::string words = ReasonWords();
  // With only one of the two parts present, it stands alone without the separator.
  if (words.empty()) return score;
  if (score.empty()) return words;
  return words + " \xC2\xB7 " + score;
}

PlayedResult CurrentPlayedResult(const cgChessBoardScript& board) {
  PlayedResult result;
  result.outcome = board.Outcome();
  // While there is no outcome, reason and score stay empty too.
  if (!result.outcome) return result;
  result.reason = board.EndReason();
  result.score = PlayedGame::Of(board).Score(board.ResultText());
  return result;
}
