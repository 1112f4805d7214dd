// Drives velmora-uci as a chess GUI would.
//
//   uci_match conformance VELMORA_UCI
//       the protocol run: handshake, options, positions, every kind of "go", stop, quit
//   uci_match match VELMORA_UCI OPPONENT GAMES BASE_MS INC_MS
//       a match on a clock (colours alternate, characters rotate); fails on an illegal move, a
//       time loss or a missing reply from either side
//
// Exit status 0 when everything held, 1 with a FAIL line otherwise.

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/chess_position.h"
#include "engine/engine_process.h"
#include "engine/line_queue.h"
#include "engine/uci_option_table.h"
#include "velmora_version.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Being noreturn, this lets callers use a value right after its check, with no fallback branch.
// The flush puts the FAIL line out after the ok lines already printed.
[[noreturn]] void Fail(const std::string& what) {
  std::printf("FAIL %s\n", what.c_str());
  std::fflush(stdout);
  std::exit(1);
}

// A steady clock keeps the measured times free of changes to the system time. The result is cut to
// whole milliseconds, so 300.9 ms counts as 300.
long long MsSince(Clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

// One engine program on pipes, with the lines it printed.
class Engine {
 public:
  Engine(const std::string& path, std::string label) : _label(std::move(label)) {
    // The callback writes into _lines, so the process is made here in the body, once the queue
    // member exists.
    _process = std::make_unique<kt::EngineProcess>(
        [this](std::string line) { _lines.Push(std::move(line)); });
    if (!_process->Start(path)) Fail(_label + ": cannot start " + path);
  }
  void Send(const std::string& line) {
    if (!_process->Send(line)) Fail(_label + ": pipe closed before '" + line + "'");
  }
  // The next line starting with `prefix` within `timeout`; other lines go to `seen`.
  std::optional<std::string> WaitFor(const std::string& prefix, std::chrono::milliseconds timeout,
                                     std::vector<std::string>* seen = nullptr) {
    // The deadline is fixed once, so a steady stream of lines that do not match cannot stretch the
    // wait.
    const auto deadline = Clock::now() + timeout;
    while (Clock::now() < deadline) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
      // The cast cuts a remainder such as 0.4 ms down to 0, and the lower bound makes it a real
      // wait of 1 ms.
      std::optional<std::string> line = _lines.PopFor(std::max(left, 1ms));
      if (!line) continue;
      // A program that ends while an answer is awaited is reported as such at once, not as a
      // timeout.
      if (*line == kt::kEndOfOutput) Fail(_label + ": the program ended");
      // A line taken from the queue never goes back. Lines passed over are lost unless the caller
      // gave `seen`, so waits must follow the order in which answers are due.
      if (line->rfind(prefix, 0) == 0) return line;
      if (seen) seen->push_back(*line);
    }
    return std::nullopt;
  }
  // Turns a timeout into a failure of the whole run, so the returned line always starts with
  // `prefix`.
  std::string Expect(const std::string& prefix, std::chrono::milliseconds timeout,
                     std::vector<std::string>* seen = nullptr) {
    std::optional<std::string> line = WaitFor(prefix, timeout, seen);
    if (!line)
      Fail(_label + ": no '" + prefix + "' within " + std::to_string(timeout.count()) + " ms");
    return *line;
  }
  kt::EngineProcess& Process() { return *_process; }
  const std::string& Label() const { return _label; }

 private:
  std::string _label;
  kt::LineQueue _lines;
  // Declared after _lines so that it is destroyed first: its callback refers to the queue.
  std::unique_ptr<kt::EngineProcess> _process;
};

// Takes the second word: "bestmove e2e4 ponder e7e5" gives "e2e4". A bare "bestmove" gives an
// empty string.
std::string MoveOf(const std::string& bestmoveLine) {
  std::vector<std::string> t = kt::SplitTokens(bestmoveLine);
  return t.size() > 1 ? t[1] : "";
}

// Replays the moves that were sent to the engine, so the reply is judged by the rules code here. A
// mistake in the test data gets its own message and is not blamed on the engine.
kt::ChessPosition Position(const std::string& fen, const std::vector<std::string>& moves) {
  std::string error;
  std::optional<kt::ChessPosition> p = kt::ChessPosition::FromFen(fen, error);
  if (!p) Fail("bad test FEN " + fen + ": " + error);
  for (const auto& m : moves)
    if (!p->Play(m)) Fail("bad test move " + m);
  return *p;
}

const char* kStart = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

// `p` must be the position after the moves sent to the engine, with the replying side to move.
void ExpectLegal(const std::string& what, const std::string& line, const kt::ChessPosition& p) {
  const std::string move = MoveOf(line);
  if (!p.IsLegal(move)) Fail(what + ": '" + line + "' is not a legal move");
  std::printf("ok %s: %s\n", what.c_str(), line.c_str());
}

// [SECTION] Conformance

int Conformance(const std::string& program) {
  Engine e(program, "velmora-uci");
  std::vector<std::string> handshake;
  e.Send("uci");
  e.Expect("uciok", 20s, &handshake);
  std::vector<std::string> characters;
  bool idName = false;
  // The keys are in lower case because each announced name is lowered before the lookup. A flag
  // still false after the loop means that the option was missing.
  std::map<std::string, bool> options = {
      {"character", false}, {"skill", false}, {"personality", false}, {"ownbook", false},
      {"book file", false}, {"hash", false},  {"threads", false}};
  for (const std::string& line : handshake) {
    if (line.rfind("id name Velmora ", 0) == 0) idName = true;
    std::optional<kt::UciOption> option = kt::ParseOptionLine(line);
    if (!option) continue;
    const std::string name = kt::ToLower(option->name);
    if (name == "ponder") Fail("pondering must be off, but a Ponder option is announced");
    // The count test comes first because indexing the map with an unknown name would add it.
    if (options.count(name)) options[name] = true;
    if (name == "character") characters = option->vars;
  }
  if (!idName) Fail("no 'id name Velmora ...' line");
  for (const auto& [name, seen] : options)
    if (!seen) Fail("option '" + name + "' is not announced");
  // The steps below pick the first character and later the last, which needs two entries to be a
  // change.
  if (characters.size() < 2) Fail("the Character combo lists fewer than two characters");
  std::printf("ok handshake: %zu characters\n", characters.size());

  e.Send("isready");
  e.Expect("readyok", 10s);

  const std::string picked = characters.front();
  e.Send("setoption name Character value " + picked);
  // A second "uci" makes the engine state its name again, which shows whether the choice took
  // effect.
  e.Send("uci");
  const std::string id = e.Expect("id name", 10s);
  if (id != "id name Velmora " + picked + " " VELMORA_VERSION)
    Fail("after picking '" + picked + "': '" + id + "'");
  // Reading up to uciok also clears the repeated option lines from the queue.
  e.Expect("uciok", 10s);
  std::printf("ok character: %s\n", id.c_str());
  e.Send("setoption name Character value " + characters.back());
  e.Send("setoption name Hash value 16");
  e.Send("setoption name Threads value 1");

  e.Send("ucinewgame");
  // The setoption lines and ucinewgame bring no reply that this test waits for. The readyok is the
  // sign that they were taken in before the first search.
  e.Send("isready");
  e.Expect("readyok", 10s);

  e.Send("position startpos moves e2e4 e7e5 g1f3");
  e.Send("go depth 6");
  ExpectLegal("go depth", e.Expect("bestmove", 15s), Position(kStart, {"e2e4", "e7e5", "g1f3"}));

  const std::string fen = "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3";
  e.Send("position fen " + fen + " moves f1b5 a7a6");
  // The clock starts before the command is written, so the time in the pipes counts too. The limit
  // is 300 + 250 = 550 ms, while the wait below lasts 5 s, so a late answer is reported with its
  // measured time.
  auto start = Clock::now();
  e.Send("go movetime 300");
  std::string reply = e.Expect("bestmove", 5s);
  if (MsSince(start) > 300 + 250)
    Fail("go movetime 300 took " + std::to_string(MsSince(start)) + " ms");
  ExpectLegal("go movetime", reply, Position(fen, {"f1b5", "a7a6"}));

  // With one move fewer than before it is Black's turn, so btime is the clock that matters. A
  // quarter of 900 ms plus 250 ms allows 475 ms.
  e.Send("position fen " + fen + " moves f1b5");
  start = Clock::now();
  e.Send("go wtime 1200 btime 900 winc 0 binc 0");
  reply = e.Expect("bestmove", 5s);
  if (MsSince(start) > 900 / 4 + 250)
    Fail("go btime 900 took " + std::to_string(MsSince(start)) + " ms");
  ExpectLegal("go wtime/btime", reply, Position(fen, {"f1b5"}));

  e.Send("position startpos moves d2d4");
  e.Send("go infinite");
  std::vector<std::string> during;
  // Success here is an empty result, so this step takes the full 2.5 s.
  if (std::optional<std::string> early = e.WaitFor("bestmove", 2500ms, &during))
    Fail("an infinite search answered before stop: '" + *early + "'");
  e.Send("isready");
  // The engine must answer while it is still searching. A bestmove sent ahead of readyok would be
  // skipped here, and the wait after "stop" would then find none.
  e.Expect("readyok", 5s);
  start = Clock::now();
  e.Send("stop");
  reply = e.Expect("bestmove", 3s);
  if (MsSince(start) > 1000) Fail("stop took " + std::to_string(MsSince(start)) + " ms");
  ExpectLegal("go infinite + stop", reply, Position(kStart, {"d2d4"}));

  // Mated: no move to give.
  e.Send("position startpos moves f2f3 e7e5 g2g4 d8h4");
  e.Send("go depth 3");
  reply = e.Expect("bestmove", 5s);
  // Both spellings of "no move" are accepted. ExpectLegal cannot be used, since a mated side has
  // no legal move.
  if (MoveOf(reply) != "0000" && MoveOf(reply) != "(none)") Fail("mated side answered " + reply);
  std::printf("ok mated: %s\n", reply.c_str());

  // The weakest character still answers legally.
  e.Send("setoption name Skill value 0");
  e.Send("position startpos");
  e.Send("go movetime 100");
  ExpectLegal("skill 0", e.Expect("bestmove", 5s), Position(kStart, {}));

  e.Send("quit");
  start = Clock::now();
  // Asks the process and not the line queue, because WaitFor treats the end of output as a
  // failure.
  while (e.Process().IsRunning()) {
    if (MsSince(start) > 5000) Fail("quit did not end the program");
    std::this_thread::sleep_for(20ms);
  }
  std::printf("ok quit\n");
  return 0;
}

// [SECTION] Match

struct Player {
  // Borrowed: Match owns both engines and keeps them for all the games.
  Engine* engine;
  long long clockMs;
};

// Keeps the placement, side to move, castling and en passant fields. The two move counters are
// left out, since they would make a repeated position look new.
std::string PositionKey(const kt::ChessPosition& p) {
  std::vector<std::string> f = kt::SplitTokens(p.Fen());
  return f.size() >= 4 ? f[0] + " " + f[1] + " " + f[2] + " " + f[3] : p.Fen();
}

// Plays one game; returns "1-0", "0-1" or "1/2-1/2".
std::string PlayGame(Engine& white, Engine& black, long long baseMs, long long incMs) {
  // White is at index 0, so `ply % 2` picks the side to move and the clocks go out as wtime and
  // btime in that order.
  Player players[2] = {{&white, baseMs}, {&black, baseMs}};
  for (Player& p : players) {
    p.engine->Send("ucinewgame");
    p.engine->Send("isready");
    // Both engines must be ready before the first clock starts, so setting up a new game costs
    // neither side time.
    p.engine->Expect("readyok", 10s);
  }
  kt::ChessPosition position = kt::ChessPosition::Start();
  std::vector<std::string> moves;
  std::map<std::string, int> seen;
  // The starting position counts as its own first occurrence.
  seen[PositionKey(position)] = 1;
  for (int ply = 0;; ++ply) {
    // With no legal move and a check, the side to move is mated. After f2f3 e7e5 g2g4 d8h4 the ply
    // is 4, White is to move and the result is "0-1".
    if (position.LegalMoves().empty()) {
      if (!position.InCheck()) return "1/2-1/2";
      return ply % 2 == 0 ? "0-1" : "1-0";
    }
    // A hundred half-moves are the fifty-move rule, and 200 plies cap the game length. Mate is
    // tested first, so a mate on the hundredth half-move still wins.
    if (position.State().halfmoveClock >= 100 || ply >= 200) return "1/2-1/2";
    Player& side = players[ply % 2];
    std::string line = "position startpos";
    if (!moves.empty()) {
      line += " moves";
      for (const auto& m : moves) line += " " + m;
    }
    side.engine->Send(line);
    // Taken after the position line is sent, so writing a long move list is not charged to the
    // player.
    const auto start = Clock::now();
    side.engine->Send("go wtime " + std::to_string(players[0].clockMs) + " btime " +
                      std::to_string(players[1].clockMs) + " winc " + std::to_string(incMs) +
                      " binc " + std::to_string(incMs));
    // The wait runs 5 s past the player's clock, so a late move is handled as a time loss and only
    // silence counts as a missing reply.
    std::optional<std::string> reply =
        side.engine->WaitFor("bestmove", std::chrono::milliseconds(side.clockMs + 5000));
    if (!reply) Fail(side.engine->Label() + " gave no move at ply " + std::to_string(ply));
    side.clockMs -= MsSince(start);
    if (side.clockMs < 0) {
      // velmora-uci must never lose on time; the opponent's flag only decides the game.
      if (side.engine->Label() == "velmora-uci")
        Fail("velmora-uci lost on time at ply " + std::to_string(ply) + " (" +
             std::to_string(side.clockMs) + " ms)");
      std::printf("the opponent lost on time at ply %d\n", ply);
      return ply % 2 == 0 ? "0-1" : "1-0";
    }
    // The increment is added after the flag check and cannot rescue a late move: with 100 ms left,
    // 150 ms used and an increment of 100 ms, the game is lost at -50.
    side.clockMs += incMs;
    const std::string move = MoveOf(*reply);
    // Play also advances the position that the next turn is judged by. An illegal move from either
    // side ends the whole run.
    if (!position.Play(move))
      Fail(side.engine->Label() + " played the illegal move '" + move + "' at ply " +
           std::to_string(ply) + " in " + position.Fen());
    moves.push_back(move);
    if (++seen[PositionKey(position)] >= 3) return "1/2-1/2";
  }
}

int Match(const std::string& program, const std::string& opponent, int games, long long baseMs,
          long long incMs) {
  Engine velmora(program, "velmora-uci");
  Engine other(opponent, "opponent");
  std::vector<std::string> handshake;
  velmora.Send("uci");
  velmora.Expect("uciok", 20s, &handshake);
  std::vector<std::string> characters;
  for (const std::string& line : handshake)
    if (auto option = kt::ParseOptionLine(line); option && option->name == "Character")
      characters = option->vars;
  // The index computed for each game would point outside an empty list.
  if (characters.empty()) Fail("no characters announced");
  other.Send("uci");
  other.Expect("uciok", 20s);
  // As match tools do: room for the pipes on a busy machine.
  other.Send("setoption name Move Overhead value 100");

  double score = 0;
  for (int g = 0; g < games; ++g) {
    // From the weakest to the strongest, spread over the match.
    const std::string character = characters[g * characters.size() / games];
    velmora.Send("setoption name Character value " + character);
    const bool velmoraWhite = g % 2 == 0;
    const auto start = Clock::now();
    std::string result = velmoraWhite ? PlayGame(velmora, other, baseMs, incMs)
                                      : PlayGame(other, velmora, baseMs, incMs);
    // A decisive game scores 1 when "White won" and "velmora-uci was White" are both true or both
    // false, so "0-1" with Black gives 1.
    double points = result == "1/2-1/2" ? 0.5 : ((result == "1-0") == velmoraWhite ? 1 : 0);
    score += points;
    std::printf("game %d: %s as %s: %s (%.1f s)\n", g + 1, character.c_str(),
                velmoraWhite ? "white" : "black", result.c_str(), MsSince(start) / 1000.0);
    std::fflush(stdout);
  }
  // The score is only reported and does not affect the exit status.
  std::printf("ok match: %d games, velmora-uci scored %.1f, no illegal move, no time loss\n", games,
              score);
  velmora.Send("quit");
  other.Send("quit");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // A program that has quit must fail its test through a check here, not end this one.
  std::signal(SIGPIPE, SIG_IGN);
  std::vector<std::string> a(argv + 1, argv + argc);
  // The sizes count the mode word, so a match needs it and five more arguments.
  if (a.size() == 2 && a[0] == "conformance") return Conformance(a[1]);
  if (a.size() == 6 && a[0] == "match")
    return Match(a[1], a[2], std::atoi(a[3].c_str()), std::atoll(a[4].c_str()),
                 std::atoll(a[5].c_str()));
  std::fprintf(stderr,
               "usage: uci_match conformance VELMORA_UCI\n"
               "       uci_match match VELMORA_UCI OPPONENT GAMES BASE_MS INC_MS\n");
  // Tells a wrong call apart from a failed check, which exits with 1.
  return 2;
}
