/*
 * Checks the keyboard and speech side of a chess session: typed text becomes a move, a move
 * becomes a spoken sentence, arrow keys walk a cursor over the board, and a computer reply gets a
 * natural delay. Tests that need a position build it from a FEN through Board, and moves are named
 * in coordinate form so that results compare as plain text. The thinking time tests draw random
 * numbers from fixed seeds, which makes their statistical limits repeatable from run to run.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "rules/cg_notation.h"
#include "session/move_speech.h"
#include "session/square_cursor.h"
#include "session/thinking_time.h"
#include "session/typed_move.h"

namespace {

// Hands the caller a board of its own. EXPECT_TRUE is used because gtest's ASSERT macros cannot
// return from a function with a result; the FEN must therefore be valid, since value() is taken
// either way.
std::unique_ptr<cgBoard> Board(const std::string& fen) {
  auto b = cgBoard::FromFen(fen);
  EXPECT_TRUE(b.ok()) << fen;
  return std::move(b.value());
}

const char* kStart = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

// [SECTION] Typed moves

struct TypedCase {
  const char* name;
  const char* fen;
  const char* text;
  const char* expected;  // the coordinate move, or a part of the message when refused
  bool ok;
};

class TypedMove : public ::testing::TestWithParam<TypedCase> {};

// Both outcomes share one table: an accepted text must give exactly the expected coordinate move,
// a refused one a message containing the expected part.
TEST_P(TypedMove, PlaysOrSaysWhy) {
  const TypedCase& c = GetParam();
  auto board = Board(c.fen);
  auto move = ParseTypedMove(*board, c.text);
  // This has to stop the test on a mismatch, because the branches below read the move or the error
  // according to c.ok. The message reads error() just for a refused move.
  ASSERT_EQ(move.ok(), c.ok) << (move.ok() ? "" : move.error());
  if (c.ok) {
    EXPECT_EQ(cgNotation::ToCoordinate(*board, **move), c.expected);
  } else {
    EXPECT_NE(move.error().find(c.expected), std::string::npos) << move.error();
  }
}

// The knights on f3 and b1 both reach d2, so "Nd2" is ambiguous while "Nbd2" and "N3d2" each name
// one of them.
const char* kKnights = "4k3/8/8/8/8/5N2/8/1N2K3 w - - 0 1";
const char* kCastle = "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1";
// The pawn on a7 can push to a8 or take the knight on b8, which covers promotion with and without
// a capture.
const char* kPromote = "1n2k3/P7/8/8/8/8/8/4K3 w - - 0 1";

// The lambda turns each row's name into part of the test name, so names must be unique and made of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Texts, TypedMove,
    ::testing::Values(TypedCase{"pawn_push", kStart, "e4", "e2e4", true},
                      TypedCase{"knight", kStart, "Nf3", "g1f3", true},
                      TypedCase{"annotated_check", "4k3/8/8/8/8/8/8/4K2R w K - 0 1", "Rh8+!",
                                "h1h8", true},
                      TypedCase{"coordinates", kStart, "e2e4", "e2e4", true},
                      TypedCase{"coordinates_with_dash", kStart, "g1-f3", "g1f3", true},
                      TypedCase{"spaces_around", kStart, "  d4 ", "d2d4", true},
                      TypedCase{"ambiguous", kKnights, "Nd2", "Ambiguous", false},
                      TypedCase{"disambiguated_file", kKnights, "Nbd2", "b1d2", true},
                      TypedCase{"disambiguated_rank", kKnights, "N3d2", "f3d2", true},
                      TypedCase{"short_castling", kCastle, "O-O", "e1g1", true},
                      TypedCase{"long_castling_zeros", kCastle, "0-0-0", "e1c1", true},
                      TypedCase{"castling_as_king_move", kCastle, "e1g1", "e1g1", true},
                      TypedCase{"promotion", kPromote, "a8=Q", "a7a8q", true},
                      TypedCase{"under_promotion_capture", kPromote, "axb8=N", "a7b8n", true},
                      TypedCase{"promotion_coordinates", kPromote, "a7b8r", "a7b8r", true},
                      TypedCase{"illegal", kStart, "e5", "Not legal here", false},
                      TypedCase{"illegal_coordinates", kStart, "e2e5", "Not legal here", false},
                      TypedCase{"nonsense", kStart, "hello", "Not a move", false},
                      TypedCase{"empty", kStart, "", "Type a move", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TypedMoveField, KeepsMoveCharactersAndClears) {
  TypedMoveField field;
  // The space and the control character are dropped, so six typed characters leave the four of
  // "Nf3+".
  for (char c : std::string("N f3+\x01")) field.Type(c);
  EXPECT_EQ(field.Text(), "Nf3+");
  field.SetMessage("Not legal here: Nf3+");
  // Editing the text also removes the message, which spoke of the text before the change.
  field.Backspace();
  EXPECT_EQ(field.Text(), "Nf3");
  EXPECT_TRUE(field.Message().empty());
  // Three characters are already there, so twenty more would make 23; the field has to stop at
  // kMaxLength. The check needs a kMaxLength of at most 23.
  for (int i = 0; i < 20; ++i) field.Type('a');
  EXPECT_EQ(field.Text().size(), TypedMoveField::kMaxLength);
  field.Clear();
  EXPECT_TRUE(field.Empty());
}

// [SECTION] Spoken moves

struct SpokenCase {
  const char* name;
  const char* fen;
  const char* move;
  const char* spoken;
};

class Spoken : public ::testing::TestWithParam<SpokenCase> {};

TEST_P(Spoken, SaysTheMoveInWords) {
  const SpokenCase& c = GetParam();
  auto board = Board(c.fen);
  auto move = cgNotation::ParseCoordinateMove(*board, c.move);
  ASSERT_TRUE(move.ok()) << move.error();
  // Saying "check" or "checkmate" depends on the position after the move, so the FEN is compared
  // around the call: SpokenMove must leave the board as it found it.
  const std::string before = board->GetFullFen();
  EXPECT_EQ(SpokenMove(*board, **move), c.spoken);
  EXPECT_EQ(board->GetFullFen(), before);
}

// The origin square is spoken when a second piece of the kind could make the move, as with "Knight
// from b1 d2". In the capture_check row the knight lands on e5, between the queen on e2 and the
// king on e8, so no check is announced. Mate replaces the word check and is not added to it.
INSTANTIATE_TEST_SUITE_P(
    Moves, Spoken,
    ::testing::Values(
        SpokenCase{"pawn", kStart, "e2e4", "Pawn e4"},
        SpokenCase{"knight", kStart, "g1f3", "Knight f3"},
        SpokenCase{"capture_check", "rnbqkb1r/pppp1ppp/8/4n3/8/5N2/PPPPQPPP/RNB1KB1R w KQkq - 0 1",
                   "f3e5", "Knight takes e5"},
        SpokenCase{"knight_takes_check", "4k3/8/3p4/8/4N3/8/8/4K3 w - - 0 1", "e4d6",
                   "Knight takes d6, check"},
        SpokenCase{"pawn_capture", "4k3/8/8/3p4/4P3/8/8/4K3 w - - 0 1", "e4d5", "Pawn takes d5"},
        SpokenCase{"two_knights", kKnights, "b1d2", "Knight from b1 d2"},
        SpokenCase{"kingside", kCastle, "e1g1", "Castles kingside"},
        SpokenCase{"queenside", kCastle, "e1c1", "Castles queenside"},
        SpokenCase{"promotion", kPromote, "a7a8q", "Pawn a8, promotes to queen"},
        SpokenCase{"under_promotion", kPromote, "a7b8n", "Pawn takes b8, promotes to knight"},
        SpokenCase{"en_passant", "4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", "e5d6",
                   "Pawn takes d6 en passant"},
        SpokenCase{"mate", "rnbqkbnr/pppp1ppp/8/4p3/6P1/5P2/PPPPP2P/RNBQKBNR b KQkq - 0 2", "d8h4",
                   "Queen h4, checkmate"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SpokenText, ResultsAndPiecePositions) {
  // Hyphens in the reason are spoken as spaces, and an empty reason drops the "by" part
  // altogether.
  EXPECT_EQ(SpokenResult("1-0", "checkmate"), "White wins by checkmate");
  EXPECT_EQ(SpokenResult("1/2-1/2", "threefold-repetition"), "Draw by threefold repetition");
  EXPECT_EQ(SpokenResult("0-1", ""), "Black wins");
  auto board = Board(kKnights);
  // Squares come in board order counted from a8: f3 is 45 and b1 is 57, so f3 is named first.
  EXPECT_EQ(SpokenPieces(*board, PieceType::WhiteKnight), "White knights: f3, b1");
  EXPECT_EQ(SpokenPieces(*board, PieceType::BlackQueen), "Black queens: none");
}

// [SECTION] Square cursor

TEST(SquareCursor, MovesAsThePlayerSeesTheBoardAndPicksOwnPieces) {
  auto board = Board(kStart);
  // Squares are numbered row by row from a8 = 0 to h1 = 63, so e2 is 6 * 8 + 4 = 52. The flag
  // given to Move says whether the board is seen from black's side: Up subtracts 8 without it and
  // adds 8 with it.
  SquareCursor cursor;
  EXPECT_EQ(cursor.Square(), 52);  // e2
  cursor.Move(SquareCursor::Arrow::Up, false);
  EXPECT_EQ(cursor.Square(), 44);  // e3
  cursor.Move(SquareCursor::Arrow::Up, true);
  EXPECT_EQ(cursor.Square(), 52);  // up for the player on black is toward rank 1
  // Square 0 is a8, where Left and Up would both leave the board; neither may wrap round to
  // another row.
  cursor.SetSquare(0);
  cursor.Move(SquareCursor::Arrow::Left, false);
  cursor.Move(SquareCursor::Arrow::Up, false);
  EXPECT_EQ(cursor.Square(), 0);  // stays at the corner

  cursor.SetSquare(44);  // empty square: nothing to pick up
  EXPECT_EQ(cursor.Activate(*board, true).kind, SquareCursor::Action::Kind::None);
  cursor.SetSquare(12);  // a black pawn: not the white player's
  EXPECT_EQ(cursor.Activate(*board, true).kind, SquareCursor::Action::Kind::None);
  // From here the calls build on each other: e2 is picked up, d2 (51) replaces it in the hand, and
  // d4 (35) receives the drop.
  cursor.SetSquare(52);
  EXPECT_EQ(cursor.Activate(*board, true).kind, SquareCursor::Action::Kind::PickUp);
  cursor.SetSquare(51);  // another own piece: picked instead
  EXPECT_EQ(cursor.Activate(*board, true).kind, SquareCursor::Action::Kind::PickUp);
  EXPECT_EQ(cursor.Held(), 51);
  cursor.SetSquare(35);
  const auto drop = cursor.Activate(*board, true);
  EXPECT_EQ(drop.kind, SquareCursor::Action::Kind::Drop);
  EXPECT_EQ(drop.from, 51);
  EXPECT_EQ(drop.to, 35);
  EXPECT_FALSE(cursor.Held());
  cursor.SetSquare(52);
  // Activating the square the held piece came from puts it back, so the first call here picks up
  // e2 and the second returns it.
  cursor.Activate(*board, true);
  EXPECT_EQ(cursor.Activate(*board, true).kind, SquareCursor::Action::Kind::PutBack);
}

// [SECTION] Natural thinking time

TEST(NaturalThinkingTime, QuickWhenForcedSlowerWhenRichAlwaysInBounds) {
  std::mt19937 random(7);
  // The mean of 200 draws smooths out the randomness, while the bounds are checked on each draw.
  // The generator is shared by reference, so reordering the calls to average changes the numbers
  // each one sees.
  auto average = [&](const ThinkingFactors& f) {
    double sum = 0;
    for (int i = 0; i < 200; ++i) {
      const float d = NaturalThinkingDelay(f, 1.0f, 5.0f, random);
      EXPECT_GE(d, 1.0f);
      EXPECT_LE(d, 5.0f);
      sum += d;
    }
    return sum / 200;
  };
  ThinkingFactors forced;
  forced.legalMoves = 1;
  ThinkingFactors book;
  book.bookMove = true;
  book.legalMoves = 30;
  ThinkingFactors recapture;
  recapture.recapture = true;
  ThinkingFactors rich;
  rich.legalMoves = 40;
  rich.tactics = 6;
  rich.middlegame = true;
  // On the span from 1 to 5, a mean of 1.6 lies 15% of the way up and 4.0 lies 75% up.
  EXPECT_LT(average(forced), 1.6);
  EXPECT_LT(average(book), 1.6);
  EXPECT_LT(average(recapture), 1.9);
  EXPECT_GT(average(rich), 4.0);

  // Read from a position: a recapture on the square just taken on.
  auto board = Board(kStart);
  for (const char* m : {"e2e4", "d7d5", "e4d5"})
    board->move(*cgNotation::ParseCoordinateMove(*board, m));
  auto reply = cgNotation::ParseCoordinateMove(*board, "d8d5");
  // The factors are read before the reply is played: white's last move landed on d5, and d8d5
  // takes on that same square.
  const ThinkingFactors read = ReadThinkingFactors(*board, **reply, false);
  EXPECT_TRUE(read.recapture);
  EXPECT_FALSE(read.middlegame);
  EXPECT_GT(read.legalMoves, 20);
}

// Pearson correlation, from -1 to 1. The sums need no division by n because it cancels in the
// quotient. Both lists must have the same length and each must vary, or the divisor is zero.
double Correlation(const std::vector<double>& x, const std::vector<double>& y) {
  const double n = static_cast<double>(x.size());
  double mx = 0, my = 0;
  for (size_t i = 0; i < x.size(); ++i) mx += x[i] / n, my += y[i] / n;
  double sxy = 0, sxx = 0, syy = 0;
  for (size_t i = 0; i < x.size(); ++i) {
    sxy += (x[i] - mx) * (y[i] - my);
    sxx += (x[i] - mx) * (x[i] - mx);
    syy += (y[i] - my) * (y[i] - my);
  }
  return sxy / std::sqrt(sxx * syy);
}

// Sorts its own copy, so the caller's order stays. With an even count it takes the upper of the
// two middle values; the list must not be empty.
double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// Over the positions of games by a mover that takes whenever it can half the time, mostly
// taking back: at every level the delay follows the position's difficulty, and recaptures and
// forced replies come in the fastest tenth of all replies; a stronger level thinks longer on
// the same positions, and as long as ever at the strongest.
TEST(NaturalThinkingTime, FollowsTheDifficultyRecapturesAndForcedRepliesFastest) {
  // Choosing by remainder from mt19937 gives the same games with any standard library, which the
  // standard distributions do not promise.
  std::mt19937 play(5);
  std::vector<ThinkingFactors> replies;
  for (int game = 0; game < 40; ++game) {
    auto board = Board(kStart);
    for (int ply = 0; ply < 80; ++ply) {
      const bool white = board->whiteTurnToMove();
      std::vector<cgMovePtr> legal = board->findStrictLegalMoves(white);
      if (legal.empty()) break;
      std::vector<cgMovePtr> captures;
      // At the start -1 matches no square, so nothing can count as taking back.
      const int lastTo = board->moves.empty() ? -1 : board->moves.back()->to;
      // A capture on the square just moved to is always kept, other captures about one time in
      // four. En passant is left out, as its target square is empty.
      for (const cgMovePtr& m : legal)
        if (board->At(m->to) != 0 && (m->to == lastTo || play() % 4 == 0)) captures.push_back(m);
      const std::vector<cgMovePtr>& from = !captures.empty() && play() % 2 ? captures : legal;
      const std::string text = cgNotation::ToCoordinate(*board, *from[play() % from.size()]);
      auto reply = cgNotation::ParseCoordinateMove(*board, text);
      ASSERT_TRUE(reply.ok()) << text;
      // Read before the move is played, while the opponent's move is still the last on the board.
      replies.push_back(ReadThinkingFactors(*board, **reply, false));
      board->move(*reply);
    }
  }
  double previousMean = 0;
  for (int level : {0, 10, kStrongestThinkingLevel}) {
    SCOPED_TRACE("level " + std::to_string(level));
    // Reseeded for each level, so that the levels differ by their scale and not by where the
    // random sequence stood.
    std::mt19937 random(11);
    std::vector<double> delays, difficulty, recaptures, forced, ordinaryDelays, ordinaryMoves;
    for (const ThinkingFactors& f : replies) {
      const double d = NaturalThinkingDelay(f, 1.0f, 5.0f, random, level);
      EXPECT_GE(d, 1.0);
      EXPECT_LE(d, 5.0);
      delays.push_back(d);
      difficulty.push_back(ThinkingDifficulty(f));
      // The groups exclude each other: a recapture with few legal moves counts as a recapture, and
      // an obvious capture that is neither joins just the overall delays.
      if (f.recapture) {
        recaptures.push_back(d);
      } else if (f.legalMoves <= 3) {
        forced.push_back(d);
      } else if (!f.obviousCapture) {
        ordinaryDelays.push_back(d);
        ordinaryMoves.push_back(f.legalMoves);
      }
    }
    // Stops before Median could meet an empty list and makes the groups large enough to mean
    // something.
    ASSERT_GT(recaptures.size(), 50u)
        << delays.size() << " replies, " << forced.size() << " forced";
    ASSERT_GT(forced.size(), 10u);
    EXPECT_GE(Correlation(delays, difficulty), 0.6);
    // Where nothing makes the reply quick, more candidates take longer.
    EXPECT_GE(Correlation(ordinaryDelays, ordinaryMoves), 0.5);
    std::vector<double> sorted = delays;
    std::sort(sorted.begin(), sorted.end());
    // With 3000 replies this is the value at index 300 of the sorted delays.
    const double fastestTenth = sorted[sorted.size() / 10];
    EXPECT_LE(Median(recaptures), fastestTenth);
    EXPECT_LE(Median(forced), fastestTenth);
    // The same replies, thought over longer by the stronger level: clearly so over the span.
    double mean = 0;
    for (double d : ordinaryDelays) mean += d / static_cast<double>(ordinaryDelays.size());
    // The first level has nothing to beat but zero; each later one must exceed the level before by
    // more than 0.3.
    EXPECT_GT(mean, previousMean + (previousMean > 0 ? 0.3 : 0.0));
    previousMean = mean;
  }
  // The scale runs from a little over half the span to all of it, whatever level is asked.
  EXPECT_FLOAT_EQ(LevelThinkingScale(kStrongestThinkingLevel), 1.0f);
  EXPECT_FLOAT_EQ(LevelThinkingScale(99), 1.0f);
  EXPECT_FLOAT_EQ(LevelThinkingScale(-4), LevelThinkingScale(0));
  EXPECT_LT(LevelThinkingScale(0), 0.6f);
}

}  // namespace
