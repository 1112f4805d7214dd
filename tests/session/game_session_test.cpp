// The game's front over games played as white and as black: what the view shows and what the
// commands take are the squares and colours on the screen, checked against the rules replaying
// the same moves on a board of their own.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "rules/cg_notation.h"
#include "session/game_session.h"
#include "session_harness.h"

namespace {

using session_test::SessionHarness;

// The menu's commands as the real menu does them, on the harness's fake menu.
class FakeFlow : public IGameFlow {
 public:
  explicit FakeFlow(SessionHarness& h) : _h(h) {}
  bool TakeBack() override {
    _h.menu.RevertLastMove();
    return true;
  }
  void Hint(std::function<void()>) override {}
  bool Resign() override { return false; }
  void Pause() override { _h.board->Pause(); }
  void Resume() override { _h.board->Unpause(); }
  bool PlayFromPosition(const std::string&) override { return false; }

 private:
  SessionHarness& _h;
};

struct Game {
  const char* name;
  PieceColor player;
  BoardMode mode;
  // The start position as seen on the screen; empty: the standard one.
  const char* fen;
  // Every half-move in screen coordinates; in a game against the engine, the engine's are
  // its replies.
  std::vector<std::string> moves;
  // A square and the targets of its piece after the moves.
  const char* probe;
  std::set<std::string> targets;
  bool check;
  std::vector<int> capturedWhite;
  std::vector<int> capturedBlack;
  // Take-backs after the moves, and the moves left then.
  int takeBacks = 0;
  int movesLeft = 0;
};

void PrintTo(const Game& g, std::ostream* os) {
  *os << g.name;
}

const char* const kStart = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

std::string Placement(const std::string& fen) {
  return fen.substr(0, fen.find(' '));
}

// The rules' own account of the game: the start position with the moves replayed.
std::unique_ptr<cgBoard> Replayed(const Game& g) {
  auto start = cgBoard::FromFen(*g.fen ? g.fen : kStart);
  if (!start) return nullptr;
  std::unique_ptr<cgBoard> board = std::move(*start);
  for (const std::string& uci : g.moves) {
    auto m = cgNotation::ParseCoordinateMove(*board, uci);
    if (!m) return nullptr;
    board->move(*m);
  }
  return board;
}

// A position of the game's own set up as the menu does it: the board under the screen holds it
// in its own form.
void SetUpPosition(SessionHarness& h, PieceColor player, const char* fen) {
  auto read = cgBoard::FromFen(PlayedGame(player == PieceColor::Black).AbstractFen(fen));
  ASSERT_TRUE(read) << read.error();
  std::shared_ptr<cgBoard> board = std::move(*read);
  const bool whiteToMove = board->whiteTurnToMove();
  h.board->setBoardTo(board, nullptr, false);
  h.board->SetSideToMove(whiteToMove);
}

class GameSessionGames : public ::testing::TestWithParam<Game> {};

TEST_P(GameSessionGames, ViewAndCommandsSpeakOfTheBoardOnTheScreen) {
  const Game& g = GetParam();
  SessionHarness h;
  FakeFlow flow(h);
  GameSession session(*h.board, *h.promotion, flow);
  const bool vsEngine = g.mode != BoardMode::PlayerVsPlayer;
  // The engine answers with the game's next move (the position line is the game as played).
  std::size_t next = 0;
  h.engineLines->pick = [&](const std::string&) {
    return next < g.moves.size() ? g.moves[next] : std::string();
  };
  h.NewGame(g.mode, g.player, nullptr, vsEngine);
  if (*g.fen) SetUpPosition(h, g.player, g.fen);

  for (; next < g.moves.size(); ++next) {
    const std::string& uci = g.moves[next];
    const GameView before = session.View();
    if (vsEngine && before.sideToMove != g.player) {
      ASSERT_FALSE(before.playerToMove) << uci;
      ASSERT_TRUE(session.Move(uci).error().find("not accepted") == 0) << "the engine's turn";
      ASSERT_TRUE(h.WaitEngine()) << "engine reply " << uci;
      continue;
    }
    ASSERT_TRUE(before.playerToMove) << uci;
    const int from = SquareOfName(uci.substr(0, 2)), to = SquareOfName(uci.substr(2, 2));
    const std::vector<int> targets = before.LegalTargets(from);
    ASSERT_NE(std::find(targets.begin(), targets.end(), to), targets.end()) << uci;
    const Result<Done> made = session.Move(uci);
    ASSERT_TRUE(made) << uci << ": " << made.error();
    EXPECT_FALSE(h.promotion->IsOpen()) << uci;
    h.Run(0.05);
  }

  const GameView view = session.View();
  std::unique_ptr<cgBoard> rules = Replayed(g);
  ASSERT_TRUE(rules);
  EXPECT_EQ(view.fen, rules->GetFullFen());
  EXPECT_EQ(session.PlayedBoard()->GetFullFen(), rules->GetFullFen());
  for (int i = 0; i < 64; ++i) EXPECT_EQ(view.pieces[i], rules->At(i)) << NameOfSquare(i);
  EXPECT_EQ(view.sideToMove, rules->whiteTurnToMove() ? PieceColor::White : PieceColor::Black);
  EXPECT_EQ(view.bottom, g.player);
  std::set<std::pair<int, int>> legal, shown;
  for (const cgMovePtr& m : rules->findStrictLegalMoves(rules->whiteTurnToMove()))
    legal.emplace(m->from, m->to);
  for (const ShownMove& m : view.legal) shown.emplace(m.from, m.to);
  EXPECT_EQ(shown, legal);
  const std::string& last = g.moves.back();
  ASSERT_TRUE(view.lastMove);
  EXPECT_EQ(NameOfSquare(view.lastMove->from) + NameOfSquare(view.lastMove->to), last.substr(0, 4));
  EXPECT_EQ(view.check, g.check);
  EXPECT_EQ(view.check, rules->isChecked(rules->whiteTurnToMove()));
  std::set<std::string> targets;
  for (int t : view.LegalTargets(SquareOfName(g.probe))) targets.insert(NameOfSquare(t));
  EXPECT_EQ(targets, g.targets);
  EXPECT_EQ(std::vector<int>(view.capturedWhite.begin(), view.capturedWhite.end()),
            g.capturedWhite);
  EXPECT_EQ(std::vector<int>(view.capturedBlack.begin(), view.capturedBlack.end()),
            g.capturedBlack);
  EXPECT_EQ(view.movesMade, static_cast<int>(g.moves.size()));

  for (int i = 0; i < g.takeBacks; ++i) ASSERT_TRUE(session.TakeBack());
  if (!g.takeBacks) return;
  h.Run(0.05);
  Game left = g;
  left.moves.resize(static_cast<std::size_t>(g.movesLeft));
  std::unique_ptr<cgBoard> back = Replayed(left);
  const GameView after = session.View();
  EXPECT_EQ(Placement(after.fen), Placement(back->GetFullFen()));
  EXPECT_EQ(after.movesMade, g.movesLeft);
  EXPECT_TRUE(after.playerToMove);
}

// One game, the same on the screen whichever colour is at the bottom: a capture each, the
// queen's check on the open file, and only the blocks left to the knight.
const std::vector<std::string> kCheckOnTheFile = {"e2e4", "d7d5", "e4d5", "d8d5", "b1c3", "d5e5"};

INSTANTIATE_TEST_SUITE_P(
    Games, GameSessionGames,
    testing::Values(Game{"CheckAsWhite",
                         PieceColor::White,
                         BoardMode::PlayerVsPlayer,
                         "",
                         kCheckOnTheFile,
                         "c3",
                         {"e2", "e4"},
                         true,
                         {1},
                         {-1}},
                    Game{"CheckAsBlack",
                         PieceColor::Black,
                         BoardMode::PlayerVsPlayer,
                         "",
                         kCheckOnTheFile,
                         "c3",
                         {"e2", "e4"},
                         true,
                         {1},
                         {-1}},
                    // Against the engine, then both moves taken back.
                    Game{"EngineAsWhite",
                         PieceColor::White,
                         BoardMode::PlayerVsEngine,
                         "",
                         {"e2e4", "d7d5", "e4d5", "d8d5"},
                         "b1",
                         {"a3", "c3"},
                         false,
                         {1},
                         {-1},
                         1,
                         2},
                    Game{"EngineAsBlack",
                         PieceColor::Black,
                         BoardMode::PlayerVsEngine,
                         "",
                         {"e2e4", "d7d5", "e4d5", "d8d5", "g1f3"},
                         "d5",
                         {"a5", "b5", "c5", "e5", "f5", "g5", "h5", "d2", "d3", "d4",
                          "d6", "d7", "d8", "c6", "b3", "a2", "c4", "e4", "f3", "e6"},
                         false,
                         {1},
                         {-1},
                         1,
                         3},
                    // Promotions from a position of the game's own: to a queen giving check as
                    // white, to a knight as black.
                    Game{"PromotionAsWhite",
                         PieceColor::White,
                         BoardMode::PlayerVsPlayer,
                         "4k3/1P6/8/8/8/8/8/4K3 w - - 0 1",
                         {"b7b8q"},
                         "e8",
                         {"d7", "e7", "f7"},
                         true,
                         {},
                         {}},
                    Game{"PromotionAsBlack",
                         PieceColor::Black,
                         BoardMode::PlayerVsPlayer,
                         "4k3/8/8/8/8/8/6p1/4K3 b - - 0 40",
                         {"g2g1n"},
                         "e1",
                         {"d1", "d2", "f1", "f2"},
                         false,
                         {},
                         {}}),
    [](const testing::TestParamInfo<Game>& info) { return std::string(info.param.name); });

// Refusals name the reason in the screen's words; nothing changes on the board.
TEST(GameSessionCommands, RefusedMovesSayWhyAndLeaveTheGameAsItWas) {
  SessionHarness h(false);
  FakeFlow flow(h);
  GameSession session(*h.board, *h.promotion, flow);
  h.NewGame(BoardMode::PlayerVsPlayer, PieceColor::Black);
  const std::string fen = session.Fen();
  EXPECT_EQ(session.Move("e3e4").error(), "no piece on e3");
  EXPECT_EQ(session.Move("e7e5").error().find("not accepted"), 0u) << "white moves first";
  EXPECT_EQ(session.Move("e2e5").error().find("not accepted"), 0u);
  EXPECT_EQ(session.Move("e2").error(), "not a move");
  EXPECT_EQ(session.Promote('q').error(), "the promotion popup is not open");
  session.Pause();
  EXPECT_FALSE(session.View().playerToMove);
  EXPECT_FALSE(session.Move("e2e4"));
  session.Resume();
  EXPECT_EQ(session.Fen(), fen);
  EXPECT_TRUE(session.Move("e2e4"));
}

// A pawn's promotion without a letter waits for the popup; its answer completes the move.
TEST(GameSessionCommands, PromotionWithoutALetterWaitsForTheChoice) {
  SessionHarness h(false);
  FakeFlow flow(h);
  GameSession session(*h.board, *h.promotion, flow);
  h.NewGame(BoardMode::PlayerVsPlayer, PieceColor::Black);
  SetUpPosition(h, PieceColor::Black, "4k3/8/8/8/8/8/6p1/4K3 b - - 0 40");
  ASSERT_TRUE(session.Move("g2g1"));
  EXPECT_TRUE(session.View().promotionOpen);
  EXPECT_FALSE(session.View().playerToMove);
  ASSERT_TRUE(session.Promote('r'));
  const GameView view = session.View();
  EXPECT_EQ(view.pieces[SquareOfName("g1")], -kRook);
  EXPECT_TRUE(view.check);
  EXPECT_EQ(view.sideToMove, PieceColor::White);
}

// A piece picked up lights its targets; a move to one of them plays it.
TEST(GameSessionCommands, PickUpLightsTheTargetsOfThePieceOnTheScreen) {
  SessionHarness h(false);
  FakeFlow flow(h);
  GameSession session(*h.board, *h.promotion, flow);
  h.NewGame(BoardMode::PlayerVsPlayer, PieceColor::Black);
  EXPECT_FALSE(session.PickUp(SquareOfName("e7"))) << "white to move";
  ASSERT_TRUE(session.PickUp(SquareOfName("g1")));
  std::set<std::string> lit;
  for (cgSquareScript* s : h.board->getSquares())
    if (s->CurrentColor() == s->legalMoveToColor && s->uniqueName != "g8")
      lit.insert(s->uniqueName);
  // The board under the screen is mirrored: f3 and h3 of the game are f6 and h6 there.
  EXPECT_EQ(lit, (std::set<std::string>{"f6", "h6"}));
  session.PutBack();
  EXPECT_TRUE(session.Move("g1f3"));
  EXPECT_EQ(session.View().pieces[SquareOfName("f3")], kKnight);
}

}  // namespace
