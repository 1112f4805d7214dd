// The game end: mate, stalemate and the draw rules, with who is credited, the end screen and
// what runs once.
#include <gtest/gtest.h>

#include "session_harness.h"

namespace {

using session_test::SessionHarness;

// One position, one move and what must follow. The outcome is a word and not a GameOutcome so that
// "none", a game that goes on, can be written as well; its reason is then empty.
struct EndCase {
  const char* name;
  const char* fen;
  const char* move;     // the move that ends (or does not end) the game
  const char* outcome;  // "win", "loss", "draw" or "none" from white's (the player's) side
  const char* reason;
};

// Turns the optional outcome into the words used by EndCase, which also makes a failed comparison
// readable. The empty optional has to be tested first, before it is dereferenced.
std::string OutcomeOf(const cgChessBoardScript& b) {
  if (!b.Outcome()) return "none";
  switch (*b.Outcome()) {
    case GameOutcome::Win:
      return "win";
    case GameOutcome::Lose:
      return "loss";
    case GameOutcome::Draw:
      return "draw";
  }
  return "none";
}

class GameEndTest : public ::testing::TestWithParam<EndCase> {};

// NewGameFromFen always seats the player on white, so a mate given by black reads "loss". The
// result is checked without running a frame, as outcome and reason are set by the move itself.
TEST_P(GameEndTest, MoveEndsTheGameAsTheRulesSay) {
  const EndCase& c = GetParam();
  SessionHarness h(false);
  h.NewGameFromFen(BoardMode::PlayerVsPlayer, c.fen);
  ASSERT_TRUE(h.Play(c.move)) << c.move;
  EXPECT_EQ(OutcomeOf(*h.board), c.outcome);
  EXPECT_EQ(h.board->EndReason(), c.reason);
}

// Cases stand in pairs around each limit. With a pawn on f7 the rook's check on a8 is mate,
// without it the king escapes there. In the material cases the king captures on d4 and so leaves
// just the pieces in question: bishops on f1 and g2 share a colour and draw, those on f1 and d2 do
// not.
INSTANTIATE_TEST_SUITE_P(
    SessionEnd, GameEndTest,
    ::testing::Values(
        EndCase{"mate", "6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", "a1a8", "win", "checkmate"},
        EndCase{"black_mates", "r5k1/8/8/8/8/8/5PPP/6K1 b - - 0 1", "a8a1", "loss", "checkmate"},
        EndCase{"stalemate", "k7/8/8/2Q5/8/8/8/7K w - - 0 1", "c5b6", "draw", "stalemate"},
        EndCase{"check_only", "6k1/6pp/8/8/8/8/5PPP/R5K1 w - - 0 1", "a1a8", "none", ""},
        EndCase{"kings_only", "8/8/k7/8/3r4/3K4/8/8 w - - 0 1", "d3d4", "draw",
                "insufficient-material"},
        EndCase{"king_bishop", "8/8/k7/8/3p4/3K4/8/5B2 w - - 0 1", "d3d4", "draw",
                "insufficient-material"},
        EndCase{"bishops_on_light_squares", "8/8/k7/8/3p4/3K4/6B1/5B2 w - - 0 1", "d3d4", "draw",
                "insufficient-material"},
        EndCase{"bishops_on_both_colours", "8/8/k7/8/3p4/3K4/3B4/5B2 w - - 0 1", "d3d4", "none",
                ""},
        EndCase{"bishop_and_knight", "8/8/k7/8/3p4/3K4/8/4NB2 w - - 0 1", "d3d4", "none", ""},
        EndCase{"king_knight", "8/8/k7/8/3p4/3K4/8/4N3 w - - 0 1", "d3d4", "draw",
                "insufficient-material"},
        EndCase{"two_knights", "8/8/k7/8/3p4/3K4/8/3NN3 w - - 0 1", "d3d4", "none", ""}),
    [](const auto& info) { return std::string(info.param.name); });

// Knights going out and back: no pawn move, no capture.
const char* const kShuffle[] = {"g1f3", "g8f6", "f3g1", "f6g8", "b1c3", "b8c6", "c3b1", "c6b8"};

// Eight moves run through the first four entries twice, so each resulting position stands in the
// record twice and the game goes on. The ninth move repeats the position after g1f3 a third time,
// following moves 1 and 5.
TEST(SessionDrawRules, ThirdRecordOfAPositionDrawsAndTwoDoNot) {
  SessionHarness h(false);
  h.NewGame(BoardMode::PlayerVsPlayer, PieceColor::White);
  for (int i = 0; i < 8; ++i) h.Play(kShuffle[i % 4]);
  EXPECT_FALSE(h.board->Outcome()) << "every position has been recorded twice";
  h.Play(kShuffle[0]);  // the position after g1f3 for the third time
  EXPECT_EQ(OutcomeOf(*h.board), "draw");
  EXPECT_EQ(h.board->EndReason(), "threefold-repetition");
  EXPECT_EQ(h.records.events, std::vector<std::string>{"Regular:Draw"});
}

// Two records match when placement, castling rights and the side that moved agree. The side is the
// sign of MovingPieceType: 3 and -3 differ, while 3 and 2 match although the pieces are different.
TEST(SessionDrawRules, SamePlacementAfterTheOtherSideMovedIsNoRepetition) {
  cgSimpleMove a, b;
  a.fen = b.fen = "8/8/8/8/8/8/8/8/";
  a.castling = b.castling = "";
  a.MovingPieceType = 3;
  b.MovingPieceType = -3;
  EXPECT_FALSE(cgChessBoardScript::EqualsForRepetition(a, b));
  b.MovingPieceType = 2;
  EXPECT_TRUE(cgChessBoardScript::EqualsForRepetition(a, b));
  b.castling = "K";
  EXPECT_FALSE(cgChessBoardScript::EqualsForRepetition(a, b));
  // A record without a moving piece has no side, so it doesn't match even itself.
  a.MovingPieceType = 0;
  EXPECT_FALSE(cgChessBoardScript::EqualsForRepetition(a, a));
}

// The records are written straight into the board's list and never played, since the rule reads
// only the kind of piece moved and what was captured. A hundred records are fifty moves by each
// side.
TEST(SessionDrawRules, FiftyMoveRuleOnAHundredQuietRecords) {
  SessionHarness h(false);
  h.NewGame(BoardMode::PlayerVsPlayer, PieceColor::White);
  auto& moves = h.board->AbstractBoard().moves;
  auto quiet = [] {
    // Square 45 is f3: (8 - 3) * 8 + 5.
    auto m = std::make_shared<cgSimpleMove>(kG1, 45, 0);
    m->MovingPieceType = 3;
    return m;
  };
  for (int i = 0; i < 100; ++i) moves.push_back(quiet());
  EXPECT_TRUE(h.board->GetDrawMoves());
  EXPECT_EQ(h.board->CurrentDrawResult()->Value, "Fifty-move rule");
  // Pawns of both colours have to break the run, so the check can't depend on the sign.
  for (int kind : {1, -1}) {
    moves[50]->MovingPieceType = kind;  // a pawn moved among the last hundred
    EXPECT_FALSE(h.board->GetDrawMoves());
  }
  // The pawn move is undone first, so that the capture in the newest record is the only thing left
  // to refuse the draw.
  moves[50]->MovingPieceType = 3;
  moves[99]->capturedType = -3;
  EXPECT_FALSE(h.board->GetDrawMoves());
  // Takes away the record with the capture. The 99 left are all quiet, so only their number
  // decides.
  moves.pop_back();
  EXPECT_FALSE(h.board->GetDrawMoves()) << "99 records are not enough";
}

TEST(SessionGameEnd, MateThatIsAlsoTheFiftiethQuietMoveIsAWin) {
  // The mate decides; the draw rule does not also end the game (the result is recorded once).
  SessionHarness h(false);
  h.NewGameFromFen(BoardMode::PlayerVsPlayer, "6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1");
  auto& moves = h.board->AbstractBoard().moves;
  // With these records in place the quiet rook move a1a8 meets the fifty-move rule as well as
  // giving mate, which puts both endings in competition.
  for (int i = 0; i < 100; ++i) {
    auto m = std::make_shared<cgSimpleMove>(kG1, 45, 0);
    m->MovingPieceType = 3;
    moves.push_back(m);
  }
  // The board's move count follows its record.
  h.board->setBoardTo(h.board->SharedBoard(), nullptr, false);
  h.Play("a1a8");
  EXPECT_EQ(OutcomeOf(*h.board), "win");
  // Comparing the whole list shows both that the win was reported and that nothing else was.
  EXPECT_EQ(h.records.events, std::vector<std::string>{"Regular:Win"});
  EXPECT_EQ(h.records.CountOf(ISessionRecords::Metric::Win), 1);
  EXPECT_EQ(h.records.CountOf(ISessionRecords::Metric::Draw), 0);
  EXPECT_EQ(h.sound.CountOf(SoundType::Check), 0) << "a mate plays no check";
}

// The end has two stages: GameOverStarted holds while the effect plays, then IsGameOver takes over
// and the end screen appears. The outcome is known from the first stage on.
TEST(SessionGameEnd, EndScreenAfterTheEffectsWithResultTimeAndDrawReason) {
  SessionHarness h(false);
  h.NewGameFromFen(BoardMode::PlayerVsPlayer, "k7/8/8/2Q5/8/8/8/7K w - - 0 1");
  h.Play("c5b6");
  EXPECT_TRUE(h.board->GameOverStarted());
  EXPECT_FALSE(h.board->IsGameOver());
  EXPECT_TRUE(h.board->Effects().draw.IsPlaying());
  h.Run(2.6);
  EXPECT_TRUE(h.board->IsGameOver());
  EXPECT_FALSE(h.board->GameOverStarted());
  EXPECT_EQ(h.ui.screen, SessionScreen::GameOver);
  EXPECT_EQ(h.gameOver->displayText, "It's a draw!");
  EXPECT_TRUE(h.gameOver->buttonDraw);
  EXPECT_EQ(h.gameOver->drawResult, "Stalemate<sup><sprite=0></sup>");
  // The popup is received by the harness's callback, which stores title and text in `infos`.
  h.gameOver->PressDrawButton();
  ASSERT_EQ(h.infos.size(), 1u);
  EXPECT_EQ(h.infos[0].first, "INFO");
  EXPECT_EQ(h.infos[0].second, DrawResult::Stalemate().Description);
  EXPECT_EQ(h.sound.CountOf(SoundType::GameDraw), 1);
}

// Resigning skips the stage with the effects, so all checks follow directly without running the
// loop.
TEST(SessionGameEnd, ResignationEndsAtOnceWithoutEffectOrSound) {
  SessionHarness h(false);
  h.NewGame(BoardMode::PlayerVsEngine, PieceColor::White);
  // Drops whatever the start of the game played, so the empty list below speaks for the
  // resignation alone.
  h.sound.played.clear();
  h.board->Loose();
  EXPECT_TRUE(h.board->IsGameOver());
  EXPECT_EQ(OutcomeOf(*h.board), "loss");
  EXPECT_EQ(h.board->EndReason(), "resignation");
  EXPECT_FALSE(h.board->Effects().gameOver.IsPlaying());
  EXPECT_TRUE(h.sound.played.empty());
  EXPECT_EQ(h.ui.screen, SessionScreen::GameOver);
  EXPECT_EQ(h.gameOver->displayText, "You lost!");
  EXPECT_FALSE(h.gameOver->buttonDraw);
}

// Minutes are not split into hours: 3600 + 900 + 5 = 4505 s is 75 minutes and 5 seconds. Fractions
// are cut off, so 59.9 s stays 00:59 and doesn't become 01:00.
TEST(SessionGameEnd, EndScreenTimeShowsMinutesAndSeconds) {
  using std::chrono::duration;
  EXPECT_EQ(cgGameOverScript::FormatDuration(duration<double>(3600 + 15 * 60 + 5)), "75:05");
  EXPECT_EQ(cgGameOverScript::FormatDuration(duration<double>(59.9)), "00:59");
  EXPECT_EQ(cgGameOverScript::FormatDuration(duration<double>(25 * 3600 + 10 * 60)), "1510:00")
      << "a game past a day keeps its whole time";
}

// The first game's end is still pending when the second game starts. It must not carry over: the
// new game stays open, accepts a move and counts from zero.
TEST(SessionGameEnd, ANewGameDuringTheEndEffectsIsNotEndedByThem) {
  SessionHarness h(false);
  h.NewGameFromFen(BoardMode::PlayerVsPlayer, "6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1");
  h.Play("a1a8");
  ASSERT_TRUE(h.board->GameOverStarted());
  h.NewGame(BoardMode::PlayerVsPlayer, PieceColor::White);
  h.Run(3.0);
  EXPECT_FALSE(h.board->IsGameOver());
  EXPECT_TRUE(h.Play("e2e4"));
  EXPECT_EQ(h.board->MovesMade(), 1);
}

// A mating move counts as a check too, although it plays no check sound. The count goes by the
// player's colour, even with two human sides: white's d1h5 is a check to the bot, black's d8h4 one
// to the player.
TEST(SessionGameEnd, ChecksAreCountedForTheSideInCheck) {
  SessionHarness h(false);
  h.NewGame(BoardMode::PlayerVsPlayer, PieceColor::White);
  for (const char* m : {"e2e4", "f7f6", "d2d4", "g7g5"}) h.Play(m);
  EXPECT_EQ(h.records.CountOf(ISessionRecords::Metric::CheckToBot), 0);
  h.Play("d1h5");
  EXPECT_EQ(OutcomeOf(*h.board), "win");
  EXPECT_EQ(h.records.CountOf(ISessionRecords::Metric::CheckToBot), 1);
  SessionHarness k(false);
  k.NewGame(BoardMode::PlayerVsPlayer, PieceColor::White);
  for (const char* m : {"f2f3", "e7e5", "g2g4", "d8h4"}) k.Play(m);
  EXPECT_EQ(OutcomeOf(*k.board), "loss");
  EXPECT_EQ(k.records.CountOf(ISessionRecords::Metric::CheckToPlayer), 1);
}

}  // namespace

namespace {

// Reports a tournament in progress and notes the calls in the order they come, so a test can
// compare both their number and their sequence.
class StartedTournament : public ITournamentHooks {
 public:
  std::vector<std::string> calls;
  bool IsStarted() const override { return true; }
  void WinPart() override { calls.push_back("win"); }
  void LosePart() override { calls.push_back("lose"); }
  void DrawPart() override { calls.push_back("draw"); }
  void LeaveBoard() override { calls.push_back("leave"); }
  void Save(bool) override {}
  void PauseTimer() override {}
  void ResumeTimer() override {}
  int TieBreakBanner() const override { return 2; }
};

// Counts the resets of the tournament board and does nothing else for them; the rest is the
// ordinary fake menu.
class TournamentMenu : public session_test::FakeMenu {
 public:
  int resets = 0;
  void ResetTournamentBoard(bool) override { ++resets; }
};

// The result goes to the tournament at once with the mate, while the board's reset and the change
// of screen wait until the effect has ended.
TEST(SessionGameEnd, TournamentGameGoesToTheTournamentAfterTheEffect) {
  StartedTournament tournament;
  TournamentMenu menu;
  // The hooks and the menu are declared before the harness, which keeps only pointers to them, so
  // they outlive the board that uses them.
  SessionHarness h(false, nullptr, &tournament, &menu);
  // The harness's NewGame sets the colour of a regular game, so the tournament game is set up here
  // by hand. The colour comes first, then Init with the position.
  h.board->SetFirstMoveTournament(PieceColor::White);
  std::shared_ptr<cgBoard> start =
      std::move(cgBoard::FromFen("6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1").value());
  h.board->Init(false, start, BoardMode::PlayerVsPlayer, PieceColor::White, false, false);
  h.Play("a1a8");
  EXPECT_EQ(tournament.calls, (std::vector<std::string>{"win", "leave"}));
  EXPECT_TRUE(h.board->IsGameOver());
  EXPECT_EQ(h.records.events, std::vector<std::string>{"Tournament:Win"});
  EXPECT_TRUE(h.board->Effects().armageddon.IsPlaying());
  EXPECT_EQ(menu.resets, 0);
  // Taken from the effect's own length plus a small margin, so the test still holds when that
  // length changes.
  h.Run(h.board->Effects().gameOver.Duration() + 0.2);
  EXPECT_EQ(menu.resets, 1);
  EXPECT_EQ(h.ui.screen, SessionScreen::Tournament);
  EXPECT_FALSE(h.board->GameOverStarted());
}

}  // namespace
