#include "engine/human_play.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/strength_ladder.h"

namespace kt {
namespace {

ChessPosition FromFen(const std::string& fen) {
  std::string error;
  auto p = ChessPosition::FromFen(fen, error);
  EXPECT_TRUE(p) << error;
  return p ? *p : ChessPosition::Start();
}

// Within four standard deviations of `draws` tries at chance `p`.
void ExpectBinomial(int hits, int draws, double p, const std::string& what) {
  const double mean = draws * p;
  const double bound = 4.0 * std::sqrt(draws * p * (1.0 - p)) + 2.0;
  EXPECT_NEAR(hits, mean, bound) << what << ": " << hits << " of " << draws << ", expected "
                                 << mean;
}

// Each position offers a sound move (scored 0) and one the engine scores far lower for the
// tactic its reply carries out, a move that would look better than the sound one if that reply
// went unseen (it takes something, or the reply mates). So the level plays it exactly when it
// overlooks the tactic: with the chance its vision gives that kind of tactic, which shrinks with
// the level's strength.
struct BlindSpot {
  const char* name;
  const char* fen;
  int lastMoveTo;
  Candidate sound, blunder;
  Tactic tactic;
  bool hardToSee;
  bool seenByTheLook;  // a piece left or lost to the reply, which the look before playing sees
};

const std::vector<BlindSpot> kBlindSpots = {
    // Nxd5, and the pawn on e6 takes the knight just moved.
    {"moved piece, pawn takes",
     "4k3/8/4p3/3p4/8/2N5/8/4K3 w - - 0 1",
     -1,
     {"e1d2", 0},
     {"c3d5", -220, "e6d5"},
     Tactic::TakesMovedPiece,
     false,
     true},
    // Nxd5, and the bishop from a8 takes it down the long diagonal.
    {"moved piece, long diagonal",
     "b3k3/8/8/3p4/8/2N5/8/4K3 w - - 0 1",
     -1,
     {"e1d2", 0},
     {"c3d5", -220, "a8d5"},
     Tactic::TakesMovedPiece,
     true,
     true},
    // Black's last move e7-e5 attacked the knight on d4; Rxa7 grabs a pawn and leaves it.
    {"threat of the last move",
     "4k3/p7/8/4p3/3N4/8/8/R3K3 w - - 0 1",
     ParseSquare("e5"),
     {"d4f3", 0},
     {"a1a7", -220, "e5d4"},
     Tactic::LastMoveThreat,
     false,
     true},
    // Bxh3 grabs a pawn and lets the knight fork king and rook from c2.
    {"knight fork",
     "4k3/8/8/8/1n6/7p/8/R3KB2 w - - 0 1",
     -1,
     {"a1b1", 0},
     {"f1h3", -400, "b4c2"},
     Tactic::KnightFork,
     false,
     true},
    // Rxa7 grabs a pawn and leaves the back rank to the rook on b8.
    {"back-rank mate",
     "1r2k3/p7/8/8/8/8/5PPP/R5K1 w - - 0 1",
     -1,
     {"h2h3", 0},
     {"a1a7", -29999, "b8b1"},
     Tactic::BackRankMate,
     false,
     false},
};

// The chance that `vision` plays the spot's blunder: it overlooks the tactic and, where the look
// before playing would see it, does not look.
double BlunderChance(const BlindSpot& spot, const HumanVision& vision) {
  const TacticSeen seen =
      ReplyTactic(FromFen(spot.fen), spot.blunder.move, spot.blunder.reply, spot.lastMoveTo);
  return MissChance(vision, seen) * (spot.seenByTheLook ? 1.0 - vision.check : 1.0);
}

// Plays the spot 2,000 times with `vision` and checks the blunder comes as often as its chance.
void ExpectBlunders(const BlindSpot& spot, const HumanVision& vision, unsigned seed,
                    const std::string& what) {
  constexpr int kDraws = 2000;
  const ChessPosition position = FromFen(spot.fen);
  std::mt19937 random(seed);
  int played = 0;
  for (int i = 0; i < kDraws; ++i)
    played +=
        ChooseLikeHuman(vision, position, {spot.sound, spot.blunder}, spot.lastMoveTo, random) == 1;
  ExpectBinomial(played, kDraws, BlunderChance(spot, vision), std::string(spot.name) + what);
}

TEST(HumanPlayTest, OverlooksEachTacticWithItsLevelsChanceAndLessAsTheLevelRises) {
  for (const BlindSpot& spot : kBlindSpots) {
    const ChessPosition position = FromFen(spot.fen);
    const TacticSeen seen =
        ReplyTactic(position, spot.blunder.move, spot.blunder.reply, spot.lastMoveTo);
    EXPECT_EQ(seen.tactic, spot.tactic) << spot.name;
    EXPECT_EQ(seen.hardToSee, spot.hardToSee) << spot.name;
    double previous = 1.0;
    for (int level : {0, 4, 8}) {
      const HumanVision& vision = SettingsForLevel(level).vision;
      const double p = BlunderChance(spot, vision);
      EXPECT_GT(p, 0.0) << spot.name << " level " << level;
      EXPECT_LT(p, previous) << spot.name << " level " << level;
      previous = p;
      ExpectBlunders(spot, vision, static_cast<unsigned>(level * 31 + 7),
                     " level " + std::to_string(level));
    }
  }
}

// The look before playing catches the pieces left to a capture or a fork, as often as the level
// looks; a mate overlooked stays overlooked.
TEST(HumanPlayTest, TheLookBeforePlayingSavesAPieceLeftAsOftenAsItIsTaken) {
  for (const BlindSpot& spot : kBlindSpots)
    for (double check : {0.0, 0.5, 0.9})
      ExpectBlunders(spot, {0.4, 10, 0, check}, static_cast<unsigned>(check * 100 + 11),
                     " looking " + std::to_string(check));
  // The look sees material, not the engine's reasons: a sacrifice looks like a piece left and
  // gives way to the next choice. Where every choice leaves a piece (the knight cannot be
  // saved), the first stands, as if it had not looked; where every one leaves a piece but not
  // the same (the pawn forks knight and rook), the rook is saved.
  const ChessPosition sacrifice = FromFen("4k3/8/4p3/3p4/8/2N5/8/4K3 w - - 0 1");
  const ChessPosition lost = FromFen("4k3/8/8/8/3p4/2N5/8/4K3 w - - 0 1");
  const ChessPosition forked = FromFen("7k/8/8/8/3p4/2N1R3/8/4K3 w - - 0 1");
  const std::vector<Candidate> kingMoves = {{"e1d1", 0}, {"e1f1", -5}, {"e1e2", -10}};
  std::mt19937 looking(4), notLooking(4);
  for (int i = 0; i < 200; ++i) {
    EXPECT_EQ(ChooseLikeHuman({0.01, 10, 0, 1.0}, sacrifice, {{"c3d5", 100, "e6d5"}, {"e1d2", 0}},
                              -1, looking),
              1u);
    notLooking = looking;
    const size_t looked = ChooseLikeHuman({0.01, 10, 0, 1.0}, lost, kingMoves, -1, looking);
    EXPECT_EQ(looked, ChooseLikeHuman({0.01, 10, 0, 0.0}, lost, kingMoves, -1, notLooking));
    EXPECT_EQ(ChooseLikeHuman({0.01, 10, 0, 1.0}, forked,
                              {{"e1d1", 0}, {"c3b5", -5}, {"e3e2", -10}}, -1, looking),
              2u);
  }
}

// A pawn lost to the reply, a pawn's worth and no more, is dropped with the level's chance of
// not seeing it; the look before playing minds pieces only. Unseen, c4 looks as good as the
// king's step, and the judgement's noise decides between them.
TEST(HumanPlayTest, DropsAPawnWithItsLevelsChance) {
  const ChessPosition position = FromFen("4k3/8/8/3p4/8/8/2P5/4K3 w - - 0 1");
  constexpr int kDraws = 2000;
  for (double pawnMiss : {0.0, 0.4, 0.8}) {
    const HumanVision vision{0.05, 10, 0, 1.0, pawnMiss};
    std::mt19937 random(static_cast<unsigned>(pawnMiss * 10 + 1));
    int dropped = 0;
    for (int i = 0; i < kDraws; ++i)
      dropped +=
          ChooseLikeHuman(vision, position, {{"e1d2", 0}, {"c2c4", -100, "d5c4"}}, -1, random) == 1;
    ExpectBinomial(dropped, kDraws, pawnMiss / 2, "pawn missed " + std::to_string(pawnMiss));
  }
}

// What a move leaves to be won at once, counted through the whole exchange on its square.
TEST(HumanPlayTest, CountsTheMaterialAMoveLeaves) {
  struct Case {
    const char* name;
    const char* fen;
    const char* move;
    int left;
  };
  for (const Case& c : std::vector<Case>{
           // Nxd5 exd5: a knight for a pawn.
           {"taken by a pawn", "4k3/8/4p3/3p4/8/2N5/8/4K3 w - - 0 1", "c3d5", 220},
           // Nxd5 exd5 Qxd5: a knight for two pawns.
           {"taken back", "4k3/8/4p3/3p4/8/2N5/8/3QK3 w - - 0 1", "c3d5", 120},
           // The pawn that would take is pinned to its king.
           {"pinned taker", "4k3/8/4p3/3p4/8/2N5/8/4RK2 w - - 0 1", "c3d5", -100},
           // The rook leaves the d-file, and the bishop takes the knight it guarded.
           {"guard walks off", "4k3/8/1b6/8/3N4/8/8/3RK3 w - - 0 1", "d1a1", 320},
           {"guard stays", "4k3/8/1b6/8/3N4/8/8/3RK3 w - - 0 1", "e1e2", 0},
           // The king takes back only what nothing guards.
           {"king takes back", "6k1/4r3/8/8/8/8/4N3/4K3 w - - 0 1", "e1f1", 0},
           {"guarded taker", "4q1k1/4r3/8/8/8/8/4N3/4K3 w - - 0 1", "e1f1", 320},
           // The queen taken, and the king may not take back; a mate leaves nothing.
           {"queen won", "3qk3/8/8/8/8/8/3Q4/3RK3 w - - 0 1", "d2d8", -900},
           {"mate", "6k1/5ppp/8/8/8/8/1n6/R5K1 w - - 0 1", "a1a8", 0},
       })
    EXPECT_EQ(MaterialLeft(FromFen(c.fen), c.move), c.left) << c.name;
}

TEST(HumanPlayTest, AHardCaptureIsMissedMoreOftenThanAPlainOne) {
  const HumanVision& vision = SettingsForLevel(2).vision;
  const TacticSeen plain{Tactic::TakesMovedPiece, 320, false};
  const TacticSeen hard{Tactic::TakesMovedPiece, 320, true};
  EXPECT_GT(MissChance(vision, hard), MissChance(vision, plain));
  EXPECT_GT(MissChance(vision, {Tactic::BackRankMate, 0, false}),
            MissChance(vision, {Tactic::MateAgainst, 0, false}));
  EXPECT_EQ(MissChance(vision, {Tactic::None, 0, false}), 0.0);
  // A trade is no tactic: the knight taken on d5 is taken back at once.
  const ChessPosition p = FromFen("4k3/8/4p3/3p4/8/2N5/8/3QK3 w - - 0 1");
  std::mt19937 random(3);
  int traded = 0;
  for (int i = 0; i < 500; ++i)
    traded += ChooseLikeHuman(vision, p, {{"e1d2", 0}, {"c3d5", -80, "e6d5"}}, -1, random) == 1;
  EXPECT_EQ(traded, 0);
}

// White mates with Ra8; the weakest levels miss it now and then, from about 1600 on never.
TEST(HumanPlayTest, FindsItsMateInOneWithTheLevelsChance) {
  const ChessPosition position = FromFen("6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1");
  ASSERT_EQ(OwnTactic(position, "a1a8").tactic, Tactic::OwnMate);
  constexpr int kDraws = 2000;
  for (int level : {0, 2, 4, 7, 9}) {
    const HumanVision& vision = SettingsForLevel(level).vision;
    std::mt19937 random(static_cast<unsigned>(level + 100));
    int found = 0;
    for (int i = 0; i < kDraws; ++i)
      found += ChooseLikeHuman(vision, position, {{"a1a8", 29999}, {"g1f1", 0}}, -1, random) == 0;
    ExpectBinomial(found, kDraws, 1.0 - vision.mateMiss, "level " + std::to_string(level));
  }
  // A mate it sees is played before a longer one.
  std::mt19937 longer(8);
  for (int i = 0; i < 500; ++i)
    EXPECT_EQ(ChooseLikeHuman(SettingsForLevel(9).vision, position,
                              {{"g1f1", 29998}, {"a1a8", 29999}, {"g1h1", 29997}}, -1, longer),
              1u);
  EXPECT_GE(SettingsForLevel(0).vision.mateMiss, 0.15);
  EXPECT_EQ(SettingsForLevel(7).vision.mateMiss, 0.0);
  // A mate it sees (Nf7, smothered) is never passed over for a grab whose refutation it does
  // not see (Rxa7 takes a pawn and leaves the back rank to the rook on b8).
  const ChessPosition grab = FromFen("1r4rk/p5pp/8/6N1/8/8/5PPP/R5K1 w - - 0 1");
  const HumanVision blind{0.9, 10, 0};
  std::mt19937 random(5);
  for (int i = 0; i < 200; ++i)
    EXPECT_EQ(ChooseLikeHuman(blind, grab, {{"g5f7", 29999}, {"g1f1", 0}, {"a1a7", -29999, "b8b1"}},
                              -1, random),
              0u);
}

// Moves that are neither tactical nor purposeful (a rook's pawn pushed, the king walked) are
// not considered unless the engine ranks them among its first; purposeful ones are.
TEST(HumanPlayTest, ConsidersOnlyPlausibleMoves) {
  const ChessPosition start = ChessPosition::Start();
  struct Case {
    const char* move;
    bool plausible;
  };
  for (const Case& c : std::vector<Case>{{"g1f3", true},
                                         {"e2e4", true},
                                         {"d2d4", true},
                                         {"a2a3", false},
                                         {"h2h4", false},
                                         {"g1h3", true}})
    EXPECT_EQ(IsPlausible(start, c.move, -1), c.plausible) << c.move;
  // A check, a capture and the answer to the piece the last move attacked.
  const ChessPosition p = FromFen("4k3/8/8/4p3/3N4/8/7P/R3K3 w - - 0 1");
  EXPECT_TRUE(IsPlausible(p, "a1a8", ParseSquare("e5")));
  EXPECT_TRUE(IsPlausible(p, "d4b3", ParseSquare("e5")));
  EXPECT_FALSE(IsPlausible(p, "h2h3", ParseSquare("e5")));
  // A fourth-best wing pawn push is never played, a fourth-best check may be.
  std::mt19937 random(9);
  const HumanVision vision{0.1, 10, 0};
  for (int i = 0; i < 200; ++i) {
    const size_t chosen = ChooseLikeHuman(
        vision, p, {{"e1d2", 0}, {"e1f2", 0}, {"e1e2", 0}, {"h2h3", 40}, {"a1a8", 5}}, -1, random);
    EXPECT_NE(chosen, 3u);
  }
}

}  // namespace
}  // namespace kt
