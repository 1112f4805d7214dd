/*
 * Checks the text side of the UCI protocol without starting an engine. Option lines are parsed
 * into a table, and setoption lines are then split, looked up there and checked against the
 * announced type. Position and go lines are checked by playing or testing their moves on a real
 * board. Tables of good and bad lines drive most tests, with the line itself printed on failure.
 */
#include <gtest/gtest.h>

#include "engine/uci_command_check.h"
#include "engine/uci_option_table.h"

namespace kt {
namespace {

TEST(UciOptionTableTest, ReadsEngineOptionLines) {
  auto spin = ParseOptionLine("option name Skill Level type spin default 20 min 0 max 20");
  ASSERT_TRUE(spin);
  EXPECT_EQ(spin->name, "Skill Level");
  EXPECT_EQ(spin->type, UciOption::Type::Spin);
  EXPECT_EQ(spin->min, 0);
  EXPECT_EQ(spin->max, 20);
  // The allowed values keep the order in which they were announced, whatever the default is.
  auto combo =
      ParseOptionLine("option name Style type combo default Normal var Solid var Normal var Risky");
  ASSERT_TRUE(combo);
  EXPECT_EQ(combo->vars, (std::vector<std::string>{"Solid", "Normal", "Risky"}));
  auto text = ParseOptionLine("option name EvalFile type string default <empty>");
  ASSERT_TRUE(text);
  // UCI writes an empty string default as `<empty>`; it is stored as a truly empty string.
  EXPECT_EQ(text->defaultValue, "");
  EXPECT_FALSE(ParseOptionLine("info depth 3"));
  // An unknown type makes the whole line unreadable, just as a line that isn't an option does.
  EXPECT_FALSE(ParseOptionLine("option name X type wheel"));
  EXPECT_EQ(FormatOptionLine(*spin), "option name Skill Level type spin default 20 min 0 max 20");
}

TEST(UciOptionTableTest, ChecksValuesAgainstTheAnnouncedType) {
  UciOptionTable table;
  // The table starts empty and holds one option of each type, so every rule in CheckValue has a
  // case below.
  table.Add(*ParseOptionLine("option name Hash type spin default 16 min 1 max 33554432"));
  table.Add(*ParseOptionLine("option name Ponder type check default false"));
  table.Add(*ParseOptionLine("option name Clear Hash type button"));
  table.Add(*ParseOptionLine("option name Style type combo default Normal var Solid var Normal"));
  table.Add(*ParseOptionLine("option name Debug Log File type string default"));
  struct Case {
    std::string line;
    bool ok;
    std::string value;
  };
  // An accepted value comes back in normal form: `+64` becomes `64`, `TRUE` becomes `true`, and
  // `solid` takes the announced spelling `Solid`. A string keeps its inner double blank. A button
  // takes no value, while a spin must have one.
  const std::vector<Case> cases = {
      {"setoption name Hash value 64", true, "64"},
      {"setoption name hash value +64", true, "64"},
      {"setoption name Hash value abc", false, ""},
      {"setoption name Hash value 0", false, ""},
      {"setoption name Hash value 99999999999", false, ""},
      {"setoption name Hash value 12x", false, ""},
      {"setoption name Hash", false, ""},
      {"setoption name Ponder value TRUE", true, "true"},
      {"setoption name Ponder value yes", false, ""},
      {"setoption name Clear Hash", true, ""},
      {"setoption name Clear Hash value 1", false, ""},
      {"setoption name Style value solid", true, "Solid"},
      {"setoption name Style value Wild", false, ""},
      {"setoption name Debug Log File value /tmp/a  b.log", true, "/tmp/a  b.log"},
  };
  for (const Case& c : cases) {
    SetOptionResult parsed = ParseSetOption(c.line);
    // Even the lines with bad values must parse and find their option, so that a refusal can only
    // come from CheckValue. The name is matched without regard to case: `hash` finds `Hash`.
    ASSERT_TRUE(parsed.line) << c.line;
    const UciOption* option = table.Find(parsed.line->name);
    ASSERT_NE(option, nullptr) << c.line;
    UciOptionTable::Checked checked = UciOptionTable::CheckValue(*option, *parsed.line);
    EXPECT_EQ(checked.error.empty(), c.ok) << c.line << ": " << checked.error;
    if (c.ok) {
      EXPECT_EQ(checked.value, c.value) << c.line;
    }
  }
  // Without the word `name`, or with no name after it, there is no parsed line at all.
  EXPECT_FALSE(ParseSetOption("setoption Hash 3").line);
  EXPECT_FALSE(ParseSetOption("setoption name").line);
}

TEST(UciCommandCheckTest, AcceptsWellFormedPositions) {
  struct Case {
    std::string line;
    std::string fenAfter;
    // Cases that leave this out expect no warning, and the loop checks that none was given.
    std::string warning = "";
  };
  // `fenAfter` is the position once all moves are played, counters included: after e2e4 e7e5 g1f3
  // the halfmove clock is 1 and the move number 2. Missing counters are read as `0 1`.
  const std::vector<Case> cases = {
      {"position startpos", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"},
      {"position startpos moves e2e4 e7e5 g1f3",
       "rnbqkbnr/pppp1ppp/8/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R b KQkq - 1 2"},
      // The game's own form: a closing "/", and its move list in another notation after the FEN.
      {"position fen rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR/ b KQkq - 0 1 1. e4 ",
       "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1"},
      {"position fen 4k3/8/8/8/8/8/8/4K2R w K -", "4k3/8/8/8/8/8/8/4K2R w K - 0 1"},
      {"position fen 4k3/P7/8/8/8/8/8/4K3 w - - 0 1 moves a7a8n", "N3k3/8/8/8/8/8/8/4K3 b - - 0 1"},
      {"position fen r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1 moves e1g1 e8c8",
       "2kr3r/8/8/8/8/8/8/R4RK1 w - - 2 2"},
      // A right without its rook is dropped, with a warning, and the engine is given the FEN
      // as it was read.
      {"position fen 4k3/8/8/8/8/8/8/4K2R w KQ - 0 1", "4k3/8/8/8/8/8/8/4K2R w K - 0 1",
       "'Q' (no white rook on a1)"},
      {"position fen r2r3k/p7/3p4/8/8/P6P/8/R3K2R b KQq - moves d8d7",
       "r6k/p2r4/3p4/8/8/P6P/8/R3K2R w KQ - 1 2", "'q' (the black king is not on e8)"},
  };
  for (const Case& c : cases) {
    PositionCheck check = CheckPositionLine(c.line);
    ASSERT_TRUE(check.position) << c.line << ": " << check.error;
    EXPECT_EQ(check.position->position.Fen(), c.fenAfter) << c.line;
    if (c.warning.empty()) {
      EXPECT_EQ(check.warning, "") << c.line;
    } else {
      EXPECT_NE(check.warning.find(c.warning), std::string::npos)
          << c.line << ": " << check.warning;
      // The command rebuilt for the engine must carry the repaired rights. The last case came in
      // with `KQq` and must go out without the `q`.
      EXPECT_EQ(PositionCommand(*check.position).find(" KQq "), std::string::npos);
    }
  }
}

TEST(UciCommandCheckTest, RefusesPositionsAnEngineCannotTake) {
  // The lines fail at different stages: missing or unknown keywords, malformed FEN fields,
  // impossible boards, and moves that aren't legal when their turn comes. In `e2e4 e2e4` the first
  // move is fine, but the second finds e2 empty and Black to move.
  const std::vector<std::string> lines = {
      "position",
      "position fen",
      "position fen garbage",
      "position somewhere",
      "position fen rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR x KQkq - 0 1",
      "position fen rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBN w KQkq - 0 1",
      "position fen 8/8/8/8/8/8/8/8 w - - 0 1",        // no kings
      "position fen 4k3/8/8/8/8/8/8/4K1K1 w - - 0 1",  // two white kings
      "position fen P3k3/8/8/8/8/8/8/4K3 w - - 0 1",   // pawn on the last rank
      "position fen 4k3/4R3/8/8/8/8/8/4K3 w - - 0 1",  // side not to move in check
      "position fen QQQQQQQQ/QQQQQQQQ/QQQQQQQQ/4k3/8/8/8/4K3 w - - 0 1",
      "position startpos moves e2e5",
      "position startpos moves e2e4 e2e4",
      "position fen 4k3/P7/8/8/8/8/8/4K3 w - - 0 1 moves a7a8",  // promotion without a piece
      "position startpos moves e1g1",
  };
  for (const std::string& line : lines) {
    PositionCheck check = CheckPositionLine(line);
    EXPECT_FALSE(check.position) << line;
    // A refusal must also say why, so a caller has something to report.
    EXPECT_FALSE(check.error.empty()) << line;
  }
  // A castling right without its rook is dropped, as other programs do; the position is taken.
  EXPECT_TRUE(CheckPositionLine("position fen 4k3/8/8/8/8/8/8/4K2R w KQ - 0 1").position);
}

TEST(UciCommandCheckTest, GoArgumentsMustBeKnownAndNumeric) {
  // The position is needed because moves after `searchmoves` must be legal in it: e2e4 passes,
  // e2e5 doesn't.
  ChessPosition start = ChessPosition::Start();
  // An empty string means the line is accepted. A clock may be negative, as in `wtime -50`, but a
  // node count may not. The `searchmoves` list ends at the next keyword, so `depth 3` after it is
  // still read as a limit.
  for (const char* ok :
       {"go", "go depth 20", "go wtime -50 btime 1000 winc 0 binc 0 movestogo 3", "go movetime 100",
        "go infinite", "go searchmoves e2e4 d2d4 depth 3", "go ponder nodes 1000"})
    EXPECT_EQ(CheckGoLine(ok, start), "") << ok;
  // A number must be a whole one to its last character, so `2.5` and `1e3` are refused rather than
  // cut to 2 and 1.
  for (const char* bad : {"go depth", "go depth x", "go depth 2.5", "go nodes -1", "go fast",
                          "go searchmoves e2e5", "go searchmoves", "go movetime 1e3"})
    EXPECT_NE(CheckGoLine(bad, start), "") << bad;
}

}  // namespace
}  // namespace kt
