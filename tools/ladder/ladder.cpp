// Measures the Skill ladder of the engine layer. `--measure` runs the whole measurement in one
// go: neighbouring levels head to head, level 0 against a random mover and a one-ply greedy
// capturer, each personality against Default at the same level, the engine's own strength
// limit as anchors (checked against each other), and an Elo fit over every game played, written
// as a markdown table. Every game is appended to a results file as it ends, so a run that is
// stopped goes on where it stopped. Without `--measure` it plays the matches given.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/engine_process.h"
#include "engine/kt_engine.h"
#include "engine/line_queue.h"
#include "engine/polyglot_book.h"
#include "engine/strength_ladder.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

struct Options {
  bool measure = false;
  bool reportOnly = false;
  bool judge = false;  // with a report alone: judge the profile's games not judged yet
  std::vector<std::string> matches;  // "A,B,N"
  int games = 40;
  int topGames = 40;  // head to head above level 20, where a game takes minutes
  int floorGames = 40;
  int styleGames = 20;
  std::vector<int> styleLevels = {4, 10, 18};
  std::vector<int> profileLevels = {0, 2, 4, 6, 8, 10, 12, 16, 20};
  int anchorGames = 40;
  int anchorCheckGames = 20;
  // The anchors play at a time control, as their strength limit was calibrated: a fixed time a
  // move, or with `anchorClockMs` a clock of that much for the game plus `anchorIncrementMs` a
  // move. Never a fixed depth: a timed search carries what it found on the previous moves in
  // its hash, a search to a fixed depth does not, and plays far below its label.
  int anchorMs = 300;
  int anchorClockMs = 0, anchorIncrementMs = 0;
  // UCI_Elo 1350 is the floor of the engine's limit; below it the random mover and the greedy
  // capturer are placed by their games against it.
  int anchorLow = 1350, anchorHigh = 2400, anchorStep = 150;
  // Anchors above this keep no nominal rating in the fit.
  int fixedAnchorMax = 2850;
  // Both sides of every game search on this many threads.
  int threads = 1;
  // The error profile: games a level against anchors judged move by move, and the judge's depth.
  int profileGames = 40;
  int judgeDepth = 13;
  // The mate-in-one probe: each profiled level asked this many times in each probe position.
  int mateAsks = 20;
  int jobs = 2;
  // Upper bound: an opening is shorter when the book runs out of moves.
  int openingPlies = 8;
  // A game this long is scored as a draw; the opening's plies count towards it.
  int maxPlies = 300;
  std::string book = "/usr/share/games/gnuchess/book.bin";
  // Read at the start of a run and appended to during it. Pointing it at another file starts a
  // measurement from nothing.
  std::string results = "ladder-results.tsv";
  std::string out = "ladder.md";
  std::vector<std::string> lineBooks;
  int lineGames = 20;
  // Mixed into each match's random stream. It is not part of a task's id, so games already in the
  // results file are not played again after a change.
  unsigned seed = 1;
};

Options gOptions;
// The options the tool was run with, for the report. A measurement writes them as the results
// file's first line ("# measured with ..."), and a report alone names those.
std::string gCommand;
constexpr const char* kMeasuredWith = "# measured with ";
// Distinct opening lines counted by `--lines`, by book file, for the report.
std::vector<std::pair<std::string, size_t>> gLines;

// [SECTION] Players

std::string LevelName(int level) {
  // The name is also the key under which a level appears in the results file, in the fit's maps
  // and in the report.
  std::string name = "L";
  name += std::to_string(level);
  return name;
}

// Who plays: "L10" (a level, Default), "L10/Aggressive", "sf1600" (the engine's own strength
// limit at the anchor time per move), "random" or "greedy".
struct PlayerChoice {
  enum class Kind { Level, Anchor, Random, Greedy } kind = Kind::Level;
  // The level for Level, the nominal Elo for Anchor; the other two kinds leave it at 0.
  int value = 0;
  kt::Personality personality = kt::Personality::Default;

  // Has to stay the counterpart of ParsePlayer: names go into the results file and FitRatings
  // parses them back to recognise the anchors. The Default personality has no suffix, so "L10"
  // stands for it.
  std::string Name() const {
    switch (kind) {
      case Kind::Level:
        return LevelName(value) + (personality == kt::Personality::Default
                                       ? ""
                                       : std::string("/") + kt::PersonalityName(personality));
      case Kind::Anchor:
        return "sf" + std::to_string(value);
      case Kind::Random:
        return "random";
      case Kind::Greedy:
        return "greedy";
    }
    return "?";
  }
};

// Reads the names that Name writes and gives nullopt for anything else. For "L10/Aggressive" the
// rest is "10/Aggressive" with the slash at index 2: the level comes from "10" and the personality
// from the text after the slash.
std::optional<PlayerChoice> ParsePlayer(const std::string& text) {
  PlayerChoice p;
  if (text == "random") {
    p.kind = PlayerChoice::Kind::Random;
    return p;
  }
  if (text == "greedy") {
    p.kind = PlayerChoice::Kind::Greedy;
    return p;
  }
  if (text.rfind("sf", 0) == 0) {
    auto n = kt::ParseInteger(text.substr(2));
    if (!n) return std::nullopt;
    p.kind = PlayerChoice::Kind::Anchor;
    p.value = static_cast<int>(*n);
    return p;
  }
  if (text.rfind("L", 0) != 0) return std::nullopt;
  std::string rest = text.substr(1);
  size_t slash = rest.find('/');
  // Without a slash the position is npos, and substr then takes the whole rest.
  auto n = kt::ParseInteger(rest.substr(0, slash));
  if (!n || *n < kt::kMinSkill || *n > kt::kMaxSkill) return std::nullopt;
  p.value = static_cast<int>(*n);
  if (slash != std::string::npos) {
    auto personality = kt::ParsePersonality(rest.substr(slash + 1));
    if (!personality) return std::nullopt;
    p.personality = *personality;
  }
  return p;
}

// One player in one game; PlayGame creates a fresh pair each time. The engine-backed movers work
// from the move list, SimpleMover from the position. A reply is checked by PlayGame, which counts
// an empty or illegal move as a loss.
class Mover {
 public:
  virtual ~Mover() = default;
  // The reply to the game so far; empty when none came. `score` is the mover's view in
  // centipawns when it reported one.
  virtual std::string Reply(const std::vector<std::string>& moves,
                            const kt::ChessPosition& position, std::optional<int>& score) = 0;
};

// Sends the game from its start and not just the current position, so that the engine knows the
// earlier positions when it judges repetitions.
std::string PositionLine(const std::vector<std::string>& moves) {
  std::string line = "position startpos";
  if (!moves.empty()) line += " moves";
  for (const std::string& m : moves) line += " " + m;
  return line;
}

// Reads lines until one starts with `prefix`; the last info score seen goes to `score` (a mate
// in n as +-(30000 - n)).
template <class Pull>
std::string ReadBestMove(Pull pull, std::optional<int>& score) {
  score.reset();
  auto deadline = Clock::now() + 120s;
  while (Clock::now() < deadline) {
    std::optional<std::string> line = pull();
    if (!line) continue;
    std::vector<std::string> t = kt::SplitTokens(*line);
    if (t.empty()) continue;
    if (t[0] == "bestmove") return t.size() > 1 && t[1] != "0000" ? t[1] : "";
    bool firstLine = true;
    for (size_t i = 0; i + 1 < t.size(); ++i)
      if (t[i] == "multipv" && t[i + 1] != "1") firstLine = false;
    for (size_t i = 0; firstLine && i + 2 < t.size(); ++i) {
      if (t[i] != "score") continue;
      long long n = kt::ParseInteger(t[i + 2]).value_or(0);
      score = t[i + 1] == "mate"
                  ? (n > 0 ? 30000 - static_cast<int>(n) : -30000 - static_cast<int>(n))
                  : static_cast<int>(n);
    }
  }
  return "";
}

// One level of the game's engine layer, as the game drives it.
class LevelMover : public Mover {
 public:
  LevelMover(const PlayerChoice& player, unsigned seed) {
    kt::KtEngine::Settings settings = kt::KtEngine::SettingsFromEnvironment();
    settings.seed = seed;
    settings.threads = gOptions.threads;
    _engine.Start(settings);
    _engine.Push("setoption name Skill value " + std::to_string(player.value));
    _engine.Push(std::string("setoption name Personality value ") +
                 kt::PersonalityName(player.personality));
  }
  std::string Reply(const std::vector<std::string>& moves, const kt::ChessPosition&,
                    std::optional<int>& score) override {
    _engine.Push(PositionLine(moves));
    _engine.Push("go depth 20");
    return ReadBestMove([&] { return _engine.PullFor(100ms); }, score);
  }

 private:
  kt::KtEngine _engine;
};

// The engine program itself with its own strength limit, at a fixed time a move or on a clock
// of its own (the time it took is charged to it, the increment added after each move).
class AnchorMover : public Mover {
 public:
  explicit AnchorMover(int elo) : _process([this](std::string l) { _lines.Push(l); }) {
    _clockMs = gOptions.anchorClockMs;
    std::string path = kt::FindEngineBinary(kt::KtEngine::SettingsFromEnvironment().engine);
    _process.Start(path);
    _process.Send("uci");
    _process.Send("setoption name Threads value " + std::to_string(gOptions.threads));
    _process.Send("setoption name Hash value 16");
    _process.Send("setoption name UCI_LimitStrength value true");
    _process.Send("setoption name UCI_Elo value " + std::to_string(elo));
    _process.Send("isready");
  }
  ~AnchorMover() override { _process.Stop(); }
  std::string Reply(const std::vector<std::string>& moves, const kt::ChessPosition&,
                    std::optional<int>& score) override {
    _process.Send(PositionLine(moves));
    std::string go = "go movetime " + std::to_string(gOptions.anchorMs);
    if (gOptions.anchorClockMs > 0) {
      const std::string left = std::to_string(std::max(_clockMs, 50LL));
      const std::string inc = std::to_string(gOptions.anchorIncrementMs);
      go = "go wtime " + left + " btime " + left + " winc " + inc + " binc " + inc;
    }
    const auto start = Clock::now();
    _process.Send(go);
    std::string move = ReadBestMove([&] { return _lines.PopFor(100ms); }, score);
    _clockMs -= std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
    _clockMs += gOptions.anchorIncrementMs;
    return move;
  }

 private:
  kt::LineQueue _lines;
  kt::EngineProcess _process;
  long long _clockMs = 0;
};

// Worth of a piece code in pawns, whatever its colour: the sign is dropped, so 5 and -5 both give
// 9. An empty square (0) is worth nothing, and the king's 100 is left out of Material.
int PieceValue(int code) {
  static constexpr int kValues[7] = {0, 1, 5, 3, 3, 9, 100};
  return kValues[std::abs(code)];
}

// Any legal move, or (greedy) the capture of the most valuable piece it can take, whatever
// happens next; a random move when there is nothing to take.
class SimpleMover : public Mover {
 public:
  SimpleMover(bool greedy, unsigned seed) : _greedy(greedy), _random(seed) {}
  std::string Reply(const std::vector<std::string>&, const kt::ChessPosition& position,
                    std::optional<int>& score) override {
    score.reset();
    std::vector<std::string> legal = position.LegalMoves();
    if (legal.empty()) return "";
    // The shuffle serves both modes: the random mover takes the first entry, and the greedy one
    // gets a random choice among equal captures, because the loop below replaces its pick only for
    // a strictly higher value.
    std::shuffle(legal.begin(), legal.end(), _random);
    if (!_greedy) return legal.front();
    kt::BoardState s = position.State();
    std::string best = legal.front();
    int bestValue = 0;
    for (const std::string& m : legal) {
      // Characters 2 and 3 of a move are its target square: "e4d5" gives "d5", and the piece
      // standing there is what would be taken.
      int to = kt::ParseSquare(m.substr(2, 2));
      int value = PieceValue(s.squares[static_cast<size_t>(to)]);
      // `bestValue` starts at 0, so a move to an empty square never replaces the random first
      // pick.
      if (value > bestValue) best = m, bestValue = value;
    }
    return best;
  }

 private:
  bool _greedy;
  std::mt19937 _random;
};

std::unique_ptr<Mover> MakeMover(const PlayerChoice& player, unsigned seed) {
  switch (player.kind) {
    case PlayerChoice::Kind::Level:
      return std::make_unique<LevelMover>(player, seed);
    case PlayerChoice::Kind::Anchor:
      return std::make_unique<AnchorMover>(player.value);
    case PlayerChoice::Kind::Random:
      return std::make_unique<SimpleMover>(false, seed);
    case PlayerChoice::Kind::Greedy:
      return std::make_unique<SimpleMover>(true, seed);
  }
  return nullptr;
}

// [SECTION] Games

std::vector<std::string> Opening(const kt::PolyglotBook& book, int plies, std::mt19937& random) {
  kt::ChessPosition p = kt::ChessPosition::Start();
  std::vector<std::string> moves;
  for (int i = 0; i < plies; ++i) {
    // The book has no move for this position: the opening ends here and the players go on from it.
    std::optional<std::string> m = book.Pick(p, random);
    if (!m) break;
    p.Play(*m);
    moves.push_back(*m);
  }
  return moves;
}

// True when the whole board holds at most one minor piece besides the kings. A pawn, rook or queen
// (codes 1, 2 and 5) settles it at once. Two minors, even one on each side, are played on until
// another rule ends the game.
bool InsufficientMaterial(const kt::BoardState& s) {
  int minors = 0;
  for (int8_t c : s.squares) {
    int k = std::abs(c);
    if (k == 1 || k == 2 || k == 5) return false;
    if (k == 3 || k == 4) ++minors;
  }
  return minors <= 1;
}

// Balance in pawns, positive when White is ahead: a white rook against a black minor piece gives 5
// - 3 = 2.
int Material(const kt::BoardState& s) {
  int balance = 0;
  for (int8_t c : s.squares)
    if (std::abs(c) != 6) balance += c > 0 ? PieceValue(c) : -PieceValue(c);
  return balance;
}

struct GameResult {
  int white = 0;  // 1 white wins, 0 draw, -1 black wins
  std::string reason;
  int plies = 0;
  int whiteMaterialPlies = 0;  // plies after which white was ahead in material
  int blackMaterialPlies = 0;
  std::vector<std::string> moves;  // the whole game, the opening included
};

GameResult PlayGame(const PlayerChoice& whitePlayer, const PlayerChoice& blackPlayer,
                    const std::vector<std::string>& opening, unsigned seed) {
  std::unique_ptr<Mover> white = MakeMover(whitePlayer, seed);
  std::unique_ptr<Mover> black = MakeMover(blackPlayer, seed + 1);
  kt::ChessPosition position = kt::ChessPosition::Start();
  std::vector<std::string> moves;
  std::map<uint64_t, int> seen;
  for (const std::string& m : opening) {
    position.Play(m);
    moves.push_back(m);
  }
  ++seen[kt::PolyglotKey(position.State())];
  GameResult r;
  int lostRun[2] = {0, 0};  // consecutive moves on which a side saw itself clearly lost
  int quietRun = 0;         // consecutive plies both sides saw as level
  auto end = [&](int white, const char* reason) {
    r.white = white;
    r.reason = reason;
    r.plies = static_cast<int>(moves.size());
    r.moves = moves;
    return r;
  };
  for (;;) {
    bool whiteToMove = position.State().whiteToMove;
    if (position.LegalMoves().empty())
      return end(position.InCheck() ? (whiteToMove ? -1 : 1) : 0,
                 position.InCheck() ? "mate" : "stalemate");
    kt::BoardState s = position.State();
    if (s.halfmoveClock >= 100) return end(0, "fifty moves");
    if (InsufficientMaterial(s)) return end(0, "material");
    if (static_cast<int>(moves.size()) >= gOptions.maxPlies) return end(0, "length");
    std::optional<int> score;
    std::string move = (whiteToMove ? *white : *black).Reply(moves, position, score);
    if (move.empty() || !position.IsLegal(move)) return end(whiteToMove ? -1 : 1, "no reply");
    position.Play(move);
    moves.push_back(move);
    int material = Material(position.State());
    if (material > 0) ++r.whiteMaterialPlies;
    if (material < 0) ++r.blackMaterialPlies;
    if (++seen[kt::PolyglotKey(position.State())] >= 3) return end(0, "repetition");
    // Adjudication: a side has seen itself lost for four moves running and the other agrees;
    // or both have seen the game as level for twenty plies after move 40.
    int side = whiteToMove ? 0 : 1;
    lostRun[side] = score && *score <= -800 ? lostRun[side] + 1 : 0;
    if (score && *score >= 800 && lostRun[1 - side] >= 4)
      return end(whiteToMove ? 1 : -1, "adjudicated");
    quietRun = score && std::abs(*score) <= 15 ? quietRun + 1 : 0;
    if (quietRun >= 20 && moves.size() >= 80) return end(0, "adjudicated draw");
  }
}

// [SECTION] Results

// One line of the results file; the opening's length and the moves (coordinate notation,
// spaces between) came later and are empty in older files.
struct Record {
  std::string id, white, black;
  double whitePoints = 0;
  std::string reason;
  int plies = 0;
  int whiteMaterial = 0, blackMaterial = 0;
  int openingPlies = 0;
  std::string moves;
};

struct Task {
  // Identifies the game across runs: PlayTasks skips a task whose id has a record.
  std::string id;
  PlayerChoice white, black;
  std::vector<std::string> opening;
  unsigned seed = 0;
};

std::vector<Record> ReadResults(const std::string& path) {
  std::vector<Record> records;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    std::stringstream fields(line);
    Record r;
    std::string points, plies, wm, bm, opening;
    if (!std::getline(fields, r.id, '\t') || !std::getline(fields, r.white, '\t') ||
        !std::getline(fields, r.black, '\t') || !std::getline(fields, points, '\t') ||
        !std::getline(fields, r.reason, '\t') || !std::getline(fields, plies, '\t'))
      continue;
    std::getline(fields, wm, '\t');
    std::getline(fields, bm, '\t');
    std::getline(fields, opening, '\t');
    std::getline(fields, r.moves, '\t');
    r.openingPlies = std::atoi(opening.c_str());
    r.whitePoints = std::atof(points.c_str());
    r.plies = std::atoi(plies.c_str());
    r.whiteMaterial = std::atoi(wm.c_str());
    r.blackMaterial = std::atoi(bm.c_str());
    records.push_back(r);
  }
  return records;
}

// Plays the tasks not yet in the results file, `jobs` at a time, appending each game.
void PlayTasks(const std::vector<Task>& all, std::vector<Record>& records) {
  std::set<std::string> done;
  for (const Record& r : records) done.insert(r.id);
  std::vector<const Task*> tasks;
  for (const Task& t : all)
    if (!done.count(t.id)) tasks.push_back(&t);
  if (tasks.empty()) return;
  std::fprintf(stderr, "velmora-ladder: %zu games to play\n", tasks.size());
  std::ofstream out(gOptions.results, std::ios::app);
  std::mutex mutex;
  std::atomic<size_t> next{0};
  std::atomic<size_t> finished{0};
  std::vector<std::thread> workers;
  for (int j = 0; j < gOptions.jobs; ++j) {
    workers.emplace_back([&] {
      for (size_t i; (i = next++) < tasks.size();) {
        const Task& task = *tasks[i];
        GameResult g = PlayGame(task.white, task.black, task.opening, task.seed);
        Record r{task.id,
                 task.white.Name(),
                 task.black.Name(),
                 g.white > 0    ? 1.0
                 : g.white == 0 ? 0.5
                                : 0.0,
                 g.reason,
                 g.plies,
                 g.whiteMaterialPlies,
                 g.blackMaterialPlies,
                 static_cast<int>(task.opening.size()),
                 {}};
        for (const std::string& m : g.moves) r.moves += (r.moves.empty() ? "" : " ") + m;
        std::lock_guard lock(mutex);
        out << r.id << '\t' << r.white << '\t' << r.black << '\t' << r.whitePoints << '\t'
            << r.reason << '\t' << r.plies << '\t' << r.whiteMaterial << '\t' << r.blackMaterial
            << '\t' << r.openingPlies << '\t' << r.moves << '\n'
            << std::flush;
        records.push_back(r);
        size_t n = ++finished;
        if (n % 20 == 0 || n == tasks.size())
          std::fprintf(stderr, "velmora-ladder: %zu / %zu\n", n, tasks.size());
      }
    });
  }
  for (std::thread& w : workers) w.join();
}

// Each opening twice, colours swapped; ids are stable so a stopped run resumes.
void AddMatch(std::vector<Task>& tasks, const std::string& stage, const PlayerChoice& a,
              const PlayerChoice& b, int games, const kt::PolyglotBook& book) {
  // The stage is part of the key: the same two players can meet in several stages without their
  // ids clashing. "chain:L5-L4" gets the ids "chain:L5-L4:0", "chain:L5-L4:1" and so on.
  std::string key = stage + ":" + a.Name() + "-" + b.Name();
  // Each match has a stream of its own, so its openings do not depend on which matches were added
  // before it. The stream is used in order, so a larger `games` keeps the earlier tasks and adds
  // new ones behind them.
  std::mt19937 random(static_cast<unsigned>(std::hash<std::string>{}(key)) ^ gOptions.seed);
  for (int g = 0; g < games; g += 2) {
    std::vector<std::string> opening =
        book.Empty() ? std::vector<std::string>{} : Opening(book, gOptions.openingPlies, random);
    tasks.push_back(
        {key + ":" + std::to_string(g), a, b, opening, static_cast<unsigned>(random())});
    // The second game of a pair has the same opening with `b` as White. An odd `games` leaves the
    // last opening played once.
    if (g + 1 < games)
      tasks.push_back(
          {key + ":" + std::to_string(g + 1), b, a, opening, static_cast<unsigned>(random())});
  }
}

// [SECTION] Fit

// Ratings by maximum likelihood (a draw is half a win); anchors up to --fixed-anchor-max keep
// their nominal Elo (the others are rated like any player), and when nothing is anchored,
// level 0 stands at 0. The errors are 1.96 standard errors from the
// inverse of the information matrix.
struct Fit {
  // Keyed by player name. A player held at a fixed rating has an error of 0.
  std::map<std::string, double> elo, error;
  std::map<std::string, int> games;
};

// Expected score for a rating lead of `diff`: 0 gives 0.5 and 400 gives 10 / 11, about 0.91.
double Expected(double diff) {
  return 1.0 / (1.0 + std::pow(10.0, -diff / 400.0));
}

// Numbers the players, fixes the reference ratings, then repeats Newton steps over the remaining
// ones until they settle. The last information matrix is inverted at the end for the errors. With
// `fixAnchors` false, or with no anchor in range, the scale hangs on level 0.
Fit FitRatings(const std::vector<Record>& records, bool fixAnchors) {
  Fit fit;
  std::map<std::string, int> index;
  std::vector<std::string> names;
  for (const Record& r : records)
    for (const std::string* n : {&r.white, &r.black}) {
      fit.games[*n]++;
      if (!index.count(*n)) index[*n] = static_cast<int>(names.size()), names.push_back(*n);
    }
  size_t n = names.size();
  std::vector<double> rating(n, 0);
  std::vector<char> fixed(n, 0);
  bool anyFixed = false;
  for (size_t i = 0; i < n; ++i) {
    // The kind of player is recovered from its recorded name, so a name that does not parse is
    // rated like any other player.
    auto player = ParsePlayer(names[i]);
    if (fixAnchors && player && player->kind == PlayerChoice::Kind::Anchor &&
        player->value <= gOptions.fixedAnchorMax) {
      rating[i] = player->value, fixed[i] = 1, anyFixed = true;
    }
  }
  // Level 0 keeps its starting value of 0. Without a fixed player, the results would settle only
  // the differences between ratings.
  if (!anyFixed)
    for (size_t i = 0; i < n; ++i)
      if (names[i] == "L0") fixed[i] = 1;
  // Newton steps on the log likelihood, with a weak pull to 1500 so that a player with only
  // wins or only losses stays finite.
  constexpr double k = std::log(10.0) / 400.0;
  // One over a standard deviation of 1000 Elo squared: weak next to real games.
  constexpr double prior = 1.0 / (1000.0 * 1000.0);
  // Lives outside the loop because the matrix of the last iteration is needed again for the
  // errors.
  std::vector<std::vector<double>> info;
  for (int iteration = 0; iteration < 60; ++iteration) {
    std::vector<double> gradient(n, 0);
    info.assign(n, std::vector<double>(n, 0));
    for (const Record& r : records) {
      int w = index[r.white], b = index[r.black];
      double p = Expected(rating[w] - rating[b]);
      // The surprise in the result pushes the two ratings apart or together. A draw between equals
      // has 0.5 - 0.5 = 0 and moves neither.
      double g = k * (r.whitePoints - p);
      // A game's weight in the matrix is largest between equals, where p (1 - p) is 0.25, and
      // fades as the result becomes foreseeable.
      double h = k * k * p * (1 - p);
      gradient[w] += g, gradient[b] -= g;
      info[w][w] += h, info[b][b] += h, info[w][b] -= h, info[b][w] -= h;
    }
    // The prior on the diagonal also keeps the matrix solvable for players whose games link them
    // to no fixed rating.
    for (size_t i = 0; i < n; ++i) gradient[i] -= prior * (rating[i] - 1500), info[i][i] += prior;
    // Solve info * step = gradient over the free players.
    std::vector<size_t> free;
    for (size_t i = 0; i < n; ++i)
      if (!fixed[i]) free.push_back(i);
    size_t m = free.size();
    // One extra column holds the right-hand side, so that row operations apply to both at once.
    std::vector<std::vector<double>> a(m, std::vector<double>(m + 1, 0));
    for (size_t i = 0; i < m; ++i) {
      for (size_t j = 0; j < m; ++j) a[i][j] = info[free[i]][free[j]];
      a[i][m] = gradient[free[i]];
    }
    for (size_t c = 0; c < m; ++c) {
      // Takes the largest remaining entry of the column as pivot, which limits rounding errors.
      size_t pivot = c;
      for (size_t r = c + 1; r < m; ++r)
        if (std::abs(a[r][c]) > std::abs(a[pivot][c])) pivot = r;
      std::swap(a[c], a[pivot]);
      // A column without a usable pivot is left alone; its player gets a step of 0 below.
      if (std::abs(a[c][c]) < 1e-15) continue;
      // Clears the column above the pivot as well as below it, so each solution is simply the last
      // column divided by the diagonal.
      for (size_t r = 0; r < m; ++r) {
        if (r == c) continue;
        double f = a[r][c] / a[c][c];
        for (size_t j = c; j <= m; ++j) a[r][j] -= f * a[c][j];
      }
    }
    double largest = 0;
    for (size_t i = 0; i < m; ++i) {
      double step = std::abs(a[i][i]) < 1e-15 ? 0 : a[i][m] / a[i][i];
      // Limits a single step to 400 Elo: the ratings start at 0, and a full Newton step from far
      // away can overshoot.
      step = std::clamp(step, -400.0, 400.0);
      rating[free[i]] += step;
      largest = std::max(largest, std::abs(step));
    }
    // Settled once no rating moved by a hundredth of a point; otherwise the loop ends after 60
    // rounds.
    if (largest < 0.01) break;
  }
  // Covariance: the inverse of the information over the free players.
  std::vector<size_t> free;
  for (size_t i = 0; i < n; ++i)
    if (!fixed[i]) free.push_back(i);
  size_t m = free.size();
  // The right half starts as the identity. The row operations that turn the left half into the
  // identity turn the right half into the inverse.
  std::vector<std::vector<double>> a(m, std::vector<double>(2 * m, 0));
  for (size_t i = 0; i < m; ++i) {
    for (size_t j = 0; j < m; ++j) a[i][j] = info[free[i]][free[j]];
    a[i][m + i] = 1;
  }
  for (size_t c = 0; c < m; ++c) {
    size_t pivot = c;
    for (size_t r = c + 1; r < m; ++r)
      if (std::abs(a[r][c]) > std::abs(a[pivot][c])) pivot = r;
    std::swap(a[c], a[pivot]);
    double d = a[c][c];
    if (std::abs(d) < 1e-15) continue;
    // Scales the pivot row to a leading 1, so that the right half needs no division at the end.
    for (double& v : a[c]) v /= d;
    for (size_t r = 0; r < m; ++r) {
      if (r == c) continue;
      double f = a[r][c];
      for (size_t j = 0; j < 2 * m; ++j) a[r][j] -= f * a[c][j];
    }
  }
  for (size_t i = 0; i < n; ++i) {
    fit.elo[names[i]] = rating[i];
    fit.error[names[i]] = 0;
  }
  // The variance of player i is the diagonal of the inverse, at column m + i. The bound at 0 keeps
  // a rounding error from reaching the square root as a negative number.
  for (size_t i = 0; i < m; ++i)
    fit.error[names[free[i]]] = 1.96 * std::sqrt(std::max(0.0, a[i][m + i]));
  return fit;
}

// [SECTION] Error profile

// What the judge (the engine at full strength, to a fixed depth) says of one position of a game:
// its score from white's side (mates as +-(30000 - plies)) and its move.
struct Verdict {
  int score = 0;
  std::string best;
};

// Judged games, one line each: the game's id, then "score:move" for every position from the end
// of the opening to the last; appended as each game is judged, so a stopped run goes on.
std::string JudgePath() {
  return gOptions.results + ".judge";
}

std::map<std::string, std::vector<Verdict>> ReadJudged() {
  std::map<std::string, std::vector<Verdict>> judged;
  std::ifstream in(JudgePath());
  std::string line;
  while (std::getline(in, line)) {
    std::vector<std::string> t = kt::SplitTokens(line);
    if (t.empty()) continue;
    std::vector<Verdict> verdicts;
    for (size_t i = 1; i < t.size(); ++i) {
      size_t colon = t[i].find(':');
      if (colon == std::string::npos) continue;
      verdicts.push_back({std::atoi(t[i].substr(0, colon).c_str()), t[i].substr(colon + 1)});
    }
    judged[t[0]] = verdicts;
  }
  return judged;
}

class Judge {
 public:
  Judge() : _process([this](std::string l) { _lines.Push(l); }) {
    _process.Start(kt::FindEngineBinary(kt::KtEngine::SettingsFromEnvironment().engine));
    _process.Send("uci");
    _process.Send("setoption name Threads value 1");
    _process.Send("setoption name Hash value 64");
    _process.Send("isready");
  }
  ~Judge() { _process.Stop(); }
  std::vector<Verdict> Game(const std::vector<std::string>& moves, int openingPlies) {
    _process.Send("ucinewgame");
    std::vector<Verdict> verdicts;
    for (size_t ply = static_cast<size_t>(openingPlies); ply <= moves.size(); ++ply) {
      std::vector<std::string> line(moves.begin(), moves.begin() + static_cast<long>(ply));
      _process.Send(PositionLine(line));
      _process.Send("go depth " + std::to_string(gOptions.judgeDepth));
      std::optional<int> score;
      Verdict v;
      v.best = ReadBestMove([&] { return _lines.PopFor(100ms); }, score);
      const int mover = score.value_or(0);
      v.score = ply % 2 == 0 ? mover : -mover;
      verdicts.push_back(v);
    }
    return verdicts;
  }

 private:
  kt::LineQueue _lines;
  kt::EngineProcess _process;
};

struct Profile {
  int games = 0, moves = 0;
  int quietErrors = 0, enPrise = 0, mateChances = 0, matesFound = 0;
  double lost = 0, lostInBlunders = 0;
};

// The games a level played against anchors, with their moves, that the profile reads.
std::vector<const Record*> ProfileGames(const std::vector<Record>& records, int level) {
  const std::string name = LevelName(level);
  std::vector<const Record*> games;
  for (const Record& r : records) {
    const bool anchored = (r.white == name && r.black.rfind("sf", 0) == 0) ||
                          (r.black == name && r.white.rfind("sf", 0) == 0);
    if (anchored && !r.moves.empty() && static_cast<int>(games.size()) < gOptions.profileGames)
      games.push_back(&r);
  }
  return games;
}

// Judges every profile game not judged yet, `jobs` at a time.
void JudgeGames(const std::vector<Record>& records) {
  std::map<std::string, std::vector<Verdict>> judged = ReadJudged();
  std::vector<const Record*> todo;
  for (int level : gOptions.profileLevels)
    for (const Record* r : ProfileGames(records, level))
      if (!judged.count(r->id)) todo.push_back(r);
  if (todo.empty()) return;
  std::fprintf(stderr, "velmora-ladder: %zu games to judge\n", todo.size());
  std::ofstream out(JudgePath(), std::ios::app);
  std::mutex mutex;
  std::atomic<size_t> next{0};
  std::vector<std::thread> workers;
  for (int j = 0; j < gOptions.jobs; ++j)
    workers.emplace_back([&] {
      Judge judge;
      for (size_t i; (i = next++) < todo.size();) {
        std::vector<Verdict> v = judge.Game(kt::SplitTokens(todo[i]->moves), todo[i]->openingPlies);
        std::lock_guard lock(mutex);
        out << todo[i]->id;
        for (const Verdict& x : v) out << ' ' << x.score << ':' << (x.best.empty() ? "-" : x.best);
        out << '\n' << std::flush;
      }
    });
  for (std::thread& w : workers) w.join();
}

// The level's moves in positions the judge scores within 500 centipawns either way: what they
// lose against the judge's score, the quiet errors (no capture or check, 100 or more lost,
// refuted by a move that takes nothing), pieces left to be taken at once (200 or more lost, the
// refutation takes a piece) and the mates in one found.
Profile ProfileOf(const std::vector<Record>& records, int level,
                  const std::map<std::string, std::vector<Verdict>>& judged) {
  Profile p;
  const std::string name = LevelName(level);
  for (const Record* r : ProfileGames(records, level)) {
    auto it = judged.find(r->id);
    if (it == judged.end()) continue;
    const std::vector<Verdict>& v = it->second;
    const std::vector<std::string> moves = kt::SplitTokens(r->moves);
    const bool levelWhite = r->white == name;
    ++p.games;
    kt::ChessPosition position = kt::ChessPosition::Start();
    for (int ply = 0; ply < static_cast<int>(moves.size()); ++ply) {
      const std::string& move = moves[static_cast<size_t>(ply)];
      const int at = ply - r->openingPlies;
      const bool levelMoves = (ply % 2 == 0) == levelWhite;
      if (at >= 0 && at + 1 < static_cast<int>(v.size()) && levelMoves) {
        const int sign = levelWhite ? 1 : -1;
        const int before = sign * v[static_cast<size_t>(at)].score;
        const int after = sign * v[static_cast<size_t>(at + 1)].score;
        kt::ChessPosition next = position;
        next.Play(move);
        const bool mates = next.InCheck() && next.LegalMoves().empty();
        if (before == 29999) {
          ++p.mateChances;
          if (mates) ++p.matesFound;
        }
        if (std::abs(before) <= 500) {
          const int loss =
              std::max(0, std::clamp(before, -2000, 2000) - std::clamp(after, -2000, 2000));
          const kt::BoardState s = position.State();
          const int to = kt::ParseSquare(move.substr(2, 2));
          const bool capture =
              s.squares[static_cast<size_t>(to)] != 0 ||
              (std::abs(s.squares[static_cast<size_t>(kt::ParseSquare(move.substr(0, 2)))]) == 1 &&
               to == s.enPassantSquare);
          const std::string& refutation = v[static_cast<size_t>(at + 1)].best;
          // No refutation after a mate or a stalemate ("(none)" or "-").
          int refutedTakes = 0;
          if (next.IsLegal(refutation)) {
            const int square = kt::ParseSquare(refutation.substr(2, 2));
            refutedTakes = std::abs(next.State().squares[static_cast<size_t>(square)]);
          }
          ++p.moves;
          p.lost += loss;
          if (loss >= 200) p.lostInBlunders += loss;
          if (!capture && !next.InCheck() && loss >= 100 && refutedTakes == 0) ++p.quietErrors;
          if (loss >= 200 && refutedTakes >= 2 && refutedTakes <= 5) ++p.enPrise;
        }
      }
      position.Play(move);
    }
  }
  return p;
}

// The mate-in-one probe: positions with a mate in one for the side to move (from short real
// games and composed), each put to a level `--mate-asks` times through the level's own code
// with a fresh seed each time; a reply that mates counts as found.
constexpr const char* kMateProbes[] = {
    // The four-move mate, the fool's mate and the queen on f2 against an early a3, b3.
    "r1bqkb1r/pppp1ppp/2n2n2/4p2Q/2B1P3/8/PPPP1PPP/RNB1K1NR w KQkq - 4 4",
    "rnbqkbnr/pppp1ppp/8/4p3/6P1/5P2/PPPPP2P/RNBQKBNR b KQkq - 0 2",
    "rnb1k1nr/pppp1ppp/5q2/2b1p3/4P3/PP6/1BPP1PPP/RN1QKBNR b KQkq - 2 4",
    // The queen sacrifice on d1 answered by the knight mate on d5.
    "rn1q1bnr/ppp1kB1p/3p2p1/4N3/4P3/2N5/PPPP1PPP/R1BbK2R w KQ - 1 7",
    // Back ranks, either side.
    "6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1",
    "r5k1/5ppp/8/8/8/8/5PPP/6K1 b - - 0 1",
    // The queen on h7 held by the bishop.
    "rnbq1rk1/ppp2pp1/3p4/4p2Q/8/3B4/PPP2PPP/RN2K1NR w KQ - 0 1",
    // A smothered mate, a queen with the king's help, a rook on the edge.
    "6rk/6pp/8/6N1/8/8/8/6K1 w - - 0 1",
    "k7/8/1K6/8/8/8/8/6Q1 w - - 0 1",
    "4k3/R7/4K3/8/8/8/8/8 w - - 0 1",
};

std::string MatesPath() {
  return gOptions.results + ".mates";
}

// "level<TAB>probe<TAB>asks<TAB>found" lines, appended as each probe ends.
struct MateCount {
  int asks = 0, found = 0;
};
std::map<std::pair<int, int>, MateCount> ReadMateProbes() {
  std::map<std::pair<int, int>, MateCount> counts;
  std::ifstream in(MatesPath());
  std::string line;
  while (std::getline(in, line)) {
    std::vector<std::string> t = kt::SplitTokens(line);
    if (t.size() < 4 || t[0].empty() || t[0][0] == '#') continue;
    MateCount c{std::atoi(t[2].c_str()), std::atoi(t[3].c_str())};
    counts[{std::atoi(t[0].c_str()), std::atoi(t[1].c_str())}] = c;
  }
  return counts;
}

// Asks every profiled level every probe not asked `--mate-asks` times yet, `jobs` at a time.
void ProbeMates() {
  const std::map<std::pair<int, int>, MateCount> done = ReadMateProbes();
  std::vector<std::pair<int, int>> todo;
  for (int level : gOptions.profileLevels)
    for (int probe = 0; probe < static_cast<int>(std::size(kMateProbes)); ++probe) {
      auto it = done.find({level, probe});
      if (it == done.end() || it->second.asks < gOptions.mateAsks) todo.emplace_back(level, probe);
    }
  if (todo.empty()) return;
  std::fprintf(stderr, "velmora-ladder: %zu mate-in-one probes to ask\n", todo.size());
  std::ofstream out(MatesPath(), std::ios::app);
  std::mutex mutex;
  std::atomic<size_t> next{0};
  std::vector<std::thread> workers;
  for (int j = 0; j < gOptions.jobs; ++j)
    workers.emplace_back([&] {
      for (size_t i; (i = next++) < todo.size();) {
        const auto [level, probe] = todo[i];
        std::string error;
        const std::optional<kt::ChessPosition> position =
            kt::ChessPosition::FromFen(kMateProbes[probe], error);
        if (!position) {
          std::fprintf(stderr, "velmora-ladder: probe %d: %s\n", probe, error.c_str());
          continue;
        }
        MateCount count;
        for (int ask = 0; ask < gOptions.mateAsks; ++ask) {
          kt::KtEngine engine;
          kt::KtEngine::Settings settings = kt::KtEngine::SettingsFromEnvironment();
          settings.seed =
              gOptions.seed * 7919 + static_cast<unsigned>(level * 1000 + probe * 50 + ask);
          settings.threads = gOptions.threads;
          engine.Start(settings);
          engine.Push("setoption name Skill value " + std::to_string(level));
          engine.Push(std::string("position fen ") + kMateProbes[probe]);
          engine.Push("go depth 20");
          std::optional<int> score;
          const std::string move = ReadBestMove([&] { return engine.PullFor(100ms); }, score);
          engine.Stop();
          kt::ChessPosition after = *position;
          ++count.asks;
          if (!move.empty() && after.Play(move) && after.InCheck() && after.LegalMoves().empty())
            ++count.found;
        }
        std::lock_guard lock(mutex);
        out << level << '\t' << probe << '\t' << count.asks << '\t' << count.found << '\n'
            << std::flush;
      }
    });
  for (std::thread& w : workers) w.join();
}

void WriteProfile(std::ostream& out, const std::vector<Record>& records) {
  const std::map<std::string, std::vector<Verdict>> judged = ReadJudged();
  const std::map<std::pair<int, int>, MateCount> probes = ReadMateProbes();
  if (judged.empty() && probes.empty()) return;
  out << "\n## Error profile\n\nEach level's games against the anchors (up to "
      << gOptions.profileGames << " a level), judged by the engine at full strength to depth "
      << gOptions.judgeDepth
      << " on every position; its moves in positions the judge scores within 500 centipawns "
         "either way. A quiet error takes and checks nothing, loses 100 centipawns or more and "
         "is refuted by a move that takes nothing; a piece left en prise loses 200 or more to "
         "a reply that takes a piece; the mates in one of the games are counted in every "
         "position. The probe puts "
      << std::size(kMateProbes)
      << " positions with a mate in one (from short real games and composed: the four-move "
         "mate, the fool's mate, back ranks, a smothered mate and others) to each level "
      << gOptions.mateAsks
      << " times each, every time a new game of the level's own code with a seed of its own, "
         "and counts the replies that mate.\n\n"
         "| level | games | moves | quiet errors | cp lost in moves losing 200+ | pieces en "
         "prise per 100 moves | mate in one found | mate-in-one probe |\n"
         "|---|---|---|---|---|---|---|---|\n";
  char row[320];
  for (int level : gOptions.profileLevels) {
    Profile p = ProfileOf(records, level, judged);
    MateCount probe;
    for (const auto& [key, count] : probes)
      if (key.first == level) probe.asks += count.asks, probe.found += count.found;
    if (!p.moves && !probe.asks) continue;
    std::string probed = "-";
    if (probe.asks) {
      char text[64];
      std::snprintf(text, sizeof text, "%d of %d (%.1f%%)", probe.found, probe.asks,
                    100.0 * probe.found / probe.asks);
      probed = text;
    }
    std::snprintf(row, sizeof row, "| %d | %d | %d | %.1f%% | %.0f%% | %.1f | %d of %d | %s |\n",
                  level, p.games, p.moves, p.moves ? 100.0 * p.quietErrors / p.moves : 0.0,
                  p.lost > 0 ? 100.0 * p.lostInBlunders / p.lost : 0.0,
                  p.moves ? 100.0 * p.enPrise / p.moves : 0.0, p.matesFound, p.mateChances,
                  probed.c_str());
    out << row;
  }
}

// [SECTION] Report

struct Score {
  double points = 0;
  // `ahead` and `behind` count games in which the side led in material for more plies than its
  // opponent; a game with equal counts adds to neither.
  int wins = 0, draws = 0, losses = 0, games = 0, ahead = 0, behind = 0;
};

// `a`'s score against `b` over every game between them.
Score ScoreOf(const std::vector<Record>& records, const std::string& a, const std::string& b) {
  // Games in which `a` was Black are turned round: the points become 1 - p and the two material
  // counts change places. Names have to match exactly, so "L10/Aggressive" does not count as
  // "L10".
  Score s;
  for (const Record& r : records) {
    double p;
    int ahead, behind;
    if (r.white == a && r.black == b)
      p = r.whitePoints, ahead = r.whiteMaterial, behind = r.blackMaterial;
    else if (r.white == b && r.black == a)
      p = 1 - r.whitePoints, ahead = r.blackMaterial, behind = r.whiteMaterial;
    else
      continue;
    s.points += p;
    (p > 0.75 ? s.wins : p < 0.25 ? s.losses : s.draws)++;
    s.games++;
    if (ahead > behind) s.ahead++;
    if (behind > ahead) s.behind++;
  }
  return s;
}

std::string Percent(const Score& s) {
  char text[64];
  std::snprintf(text, sizeof text, "%.1f%%", s.games ? 100.0 * s.points / s.games : 0.0);
  return text;
}

std::string WDL(const Score& s) {
  return std::to_string(s.wins) + "-" + std::to_string(s.draws) + "-" + std::to_string(s.losses);
}

// The rating difference that would give this score: 75% is about +191. The clamp keeps a clean
// sweep finite, at about 920 either way, and no games give 0.
double EloOfScore(const Score& s) {
  double p = s.games ? std::clamp(s.points / s.games, 0.005, 0.995) : 0.5;
  return -400.0 * std::log10(1.0 / p - 1.0);
}

// 1.96 standard errors of the mean score over the games, from their own spread.
double ScoreError(const Score& s) {
  // One game has no spread to measure, so the error is given as half the scale.
  if (s.games < 2) return 0.5;
  const double m = s.points / s.games;
  // Example: 10 wins, 20 draws and 10 losses have a mean of 0.5 and a variance of 5 / 40 = 0.125,
  // so the error is 1.96 * sqrt(0.125 / 40), about 0.11.
  const double var =
      (s.wins * (1 - m) * (1 - m) + s.draws * (0.5 - m) * (0.5 - m) + s.losses * m * m) / s.games;
  return 1.96 * std::sqrt(var / s.games);
}

// The score's error in Elo near its measured value.
double EloError(const Score& s) {
  const double m = s.games ? std::clamp(s.points / s.games, 0.05, 0.95) : 0.5;
  // Multiplies by the slope of the Elo curve, which is about 695 Elo per point at a score of 0.5:
  // an error of 0.11 there is about 76 Elo. The clamp above keeps the slope finite near 0 and 1.
  return ScoreError(s) * 400.0 / (std::log(10.0) * m * (1 - m));
}

std::string AnchorTimeControl() {
  if (gOptions.anchorClockMs > 0)
    return "on a clock of " + std::to_string(gOptions.anchorClockMs) + " ms plus " +
           std::to_string(gOptions.anchorIncrementMs) + " ms a move";
  return "at " + std::to_string(gOptions.anchorMs) + " ms a move";
}

std::string AnchorList() {
  std::string list;
  for (int e = gOptions.anchorLow; e <= gOptions.anchorHigh; e += gOptions.anchorStep) {
    list += (list.empty() ? "" : ", ") + std::to_string(e);
  }
  return list;
}

void WriteReport(const std::vector<Record>& records) {
  Fit fit = FitRatings(records, true);
  std::ofstream out(gOptions.out);
  char row[256];
  out << "# The strength ladder\n\n"
      << "Measured with `velmora-ladder " << gCommand << "` over " << records.size()
      << " games (every game in `" << std::filesystem::path(gOptions.results).filename().string()
      << "`).\n\n"
      << "Method: every level plays its neighbours head to head and, where its strength is in "
         "the engine's own range, the engine's strength limit (`UCI_LimitStrength`, `UCI_Elo` "
         "at "
      << AnchorList() << ") " << AnchorTimeControl()
      << ", the time control its limit was calibrated at; both sides search on " << gOptions.threads
      << (gOptions.threads == 1 ? " thread" : " threads")
      << "; the levels play at their own node budgets. " << gOptions.anchorLow
      << " is the floor of the engine's limit: below it the random mover and the one-ply greedy "
         "capturer stand in as anchors, placed by the fit from their own games against sf"
      << gOptions.anchorLow
      << " and each other (their ratings in the floor table below), so the weakest levels are "
         "rated through them and the chain. Openings are "
      << gOptions.openingPlies
      << " plies drawn from the Polyglot book, each played with both colours. The Elo of "
         "every level is the maximum-likelihood fit over all games with "
      << (gOptions.fixedAnchorMax >= gOptions.anchorHigh
              ? std::string("every anchor held at its nominal rating")
              : "the anchors up to " + std::to_string(gOptions.fixedAnchorMax) +
                    " held at their nominal ratings (the anchors above are rated by the fit "
                    "like any player)")
      << "; the anchors' own scale is checked in their table below; the error is 1.96 "
         "standard errors of the fit.\n\n";
  int human = 0;
  while (human <= kt::kMaxSkill && kt::SettingsForLevel(human).vision.miss > 0) ++human;
  if (human > 0)
    out << "Levels 0 to " << human - 1
        << " choose as a person of their strength does: the engine scores every move with the "
           "reply it expects, and the level weighs the plausible ones by those scores, except "
           "that it overlooks some tactics (a piece taken at once, more often by a long-range "
           "piece or a backward move; the threat of the opponent's last move; a knight fork; a "
           "mate in one either way, a back-rank mate) and then judges the move as if the tactic "
           "were not there; it overlooks less as it rises. ";
  int looking = 0;
  while (looking < human && kt::SettingsForLevel(looking).vision.check <= 0) ++looking;
  if (looking < human)
    out << "From level " << looking
        << " on a level also looks once more, more often as it rises, at the move it is about "
           "to play and passes it over when it leaves a piece to a capture or a fork, and it "
           "now and then drops a pawn it does not see taken: it errs more by the pawn and less "
           "by the piece. ";
  if (human > 0)
    out << "The levels above choose among the engine's first moves within a budget of "
           "centipawns drawn for each move.\n\n";
  out << "| level | Elo | error | games | method | time control |\n|---|---|---|---|---|---|\n";
  for (int level = kt::kMinSkill; level <= kt::kMaxSkill; ++level) {
    std::string name = LevelName(level);
    if (!fit.elo.count(name)) continue;
    int anchorGames = 0;
    for (const Record& r : records)
      if ((r.white == name && r.black.rfind("sf", 0) == 0) ||
          (r.black == name && r.white.rfind("sf", 0) == 0))
        ++anchorGames;
    const kt::LevelSettings& s = kt::SettingsForLevel(level);
    std::string tc = s.nodes > 0 ? std::to_string(s.nodes) + " nodes" : "";
    if (s.movetimeMs > 0 && s.nodes == 0) tc = std::to_string(s.movetimeMs) + " ms";
    std::string method =
        anchorGames ? "anchors (" + std::to_string(anchorGames) + ") + chain" : "chain only";
    std::snprintf(row, sizeof row, "| %d | %.0f | %.0f | %d | %s | %s a move |\n", level,
                  fit.elo[name], fit.error[name], fit.games[name], method.c_str(), tc.c_str());
    out << row;
  }
  out << "\n## Neighbouring levels head to head\n\n| match | games | W-D-L | score | "
         "95% error |\n|---|---|---|---|---|\n";
  for (int level = 1; level <= kt::kMaxSkill; ++level) {
    std::string a = LevelName(level), b = LevelName(level - 1);
    Score s = ScoreOf(records, a, b);
    if (!s.games) continue;
    std::snprintf(row, sizeof row, "| %s vs %s | %d | %s | %s | %.1f%% |\n", a.c_str(), b.c_str(),
                  s.games, WDL(s).c_str(), Percent(s).c_str(), 100 * ScoreError(s));
    out << row;
  }
  out << "\n## Level 0 against simple movers\n\n| opponent | games | W-D-L | score | games "
         "ahead in material longer |\n|---|---|---|---|---|\n";
  for (const char* other : {"random", "greedy"}) {
    Score s = ScoreOf(records, "L0", other);
    if (!s.games) continue;
    out << "| " << other << " | " << s.games << " | " << WDL(s) << " | " << Percent(s) << " | "
        << s.ahead << " of " << s.games << " |\n";
  }
  const std::string floorAnchor = "sf" + std::to_string(gOptions.anchorLow);
  out << "\n## The floor below " << floorAnchor
      << "\n\nThe simple movers as anchors below the engine's limit, rated by the fit from these "
         "games:\n\n| match | games | W-D-L | score | fitted Elo of the first |\n"
         "|---|---|---|---|---|\n";
  for (const auto& [a, b] : std::vector<std::pair<std::string, std::string>>{
           {"greedy", floorAnchor}, {"random", floorAnchor}, {"greedy", "random"}}) {
    Score s = ScoreOf(records, a, b);
    if (!s.games) continue;
    std::snprintf(row, sizeof row, "| %s vs %s | %d | %s | %s | %.0f +- %.0f |\n", a.c_str(),
                  b.c_str(), s.games, WDL(s).c_str(), Percent(s).c_str(), fit.elo[a], fit.error[a]);
    out << row;
  }
  out << "\n## Personalities against Default at the same level\n\n| level | personality | "
         "games | W-D-L | score | Elo difference |\n|---|---|---|---|---|---|\n";
  auto styleRow = [&](const std::string& levels, const std::string& p, const Score& s) {
    if (!s.games) return;
    std::snprintf(row, sizeof row, "| %s | %s | %d | %s | %s | %+.0f +- %.0f |\n", levels.c_str(),
                  p.c_str(), s.games, WDL(s).c_str(), Percent(s).c_str(), EloOfScore(s),
                  EloError(s));
    out << row;
  };
  std::map<std::string, Score> pooled;
  std::string allLevels;
  for (int level : gOptions.styleLevels) {
    allLevels += (allLevels.empty() ? "" : ", ") + std::to_string(level);
    for (const std::string& p : kt::PersonalityNames()) {
      if (p == "Default") continue;
      Score s = ScoreOf(records, LevelName(level) + "/" + p, LevelName(level));
      styleRow(std::to_string(level), p, s);
      Score& all = pooled[p];
      all.points += s.points, all.wins += s.wins, all.draws += s.draws, all.losses += s.losses;
      all.games += s.games;
    }
  }
  for (const std::string& p : kt::PersonalityNames())
    if (pooled.count(p)) styleRow(allLevels, p, pooled[p]);
  out << "\n## The anchors against each other\n\n| match | games | W-D-L | score | measured "
         "difference | nominal |\n|---|---|---|---|---|---|\n";
  for (int e = gOptions.anchorLow + 2 * gOptions.anchorStep; e <= gOptions.anchorHigh;
       e += 2 * gOptions.anchorStep) {
    std::string a = "sf" + std::to_string(e),
                b = "sf" + std::to_string(e - 2 * gOptions.anchorStep);
    Score s = ScoreOf(records, a, b);
    if (!s.games) continue;
    std::snprintf(row, sizeof row, "| %s vs %s | %d | %s | %s | %+.0f | %+d |\n", a.c_str(),
                  b.c_str(), s.games, WDL(s).c_str(), Percent(s).c_str(), EloOfScore(s),
                  2 * gOptions.anchorStep);
    out << row;
  }
  if (!gLines.empty()) {
    out << "\n## Distinct 8-ply lines per book\n\nLevel 10 with each book over "
        << gOptions.lineGames << " games:\n\n| book | distinct 8-ply lines |\n|---|---|\n";
    for (const auto& [book, count] : gLines) out << "| " << book << " | " << count << " |\n";
  }
  WriteProfile(out, records);
  std::cout << "velmora-ladder: report written to " << gOptions.out << "\n";
}

// The ratings file the catalogue reads: one "level<TAB>Elo<TAB>error<TAB>games" line a level.
// Where noise puts a level below the one under it, the two share their pooled rating (weighted
// by games), so the shown ratings never fall as the level rises.
void WriteRatings(const std::vector<Record>& records, const std::string& path) {
  Fit fit = FitRatings(records, true);
  // A run of neighbouring levels that share one rating, `sum / weight`.
  struct Block {
    double sum = 0, weight = 0;
    std::vector<int> levels;
  };
  std::vector<Block> blocks;
  for (int level = kt::kMinSkill; level <= kt::kMaxSkill; ++level) {
    const std::string name = LevelName(level);
    if (!fit.elo.count(name)) continue;
    const double weight = std::max(1, fit.games[name]);
    blocks.push_back({fit.elo[name] * weight, weight, {level}});
    // Merges backwards until the averages rise again, as a merged block may drop below the one
    // before it. With 100 games each, 490, 500 and 460 first pool the last two to 480, and then
    // all three to about 483.
    while (blocks.size() > 1 && blocks[blocks.size() - 2].sum / blocks[blocks.size() - 2].weight >=
                                    blocks.back().sum / blocks.back().weight) {
      Block top = blocks.back();
      blocks.pop_back();
      blocks.back().sum += top.sum;
      blocks.back().weight += top.weight;
      blocks.back().levels.insert(blocks.back().levels.end(), top.levels.begin(), top.levels.end());
    }
  }
  std::ofstream out(path);
  out << "# level\tElo\terror\tgames (written by velmora-ladder from docs/ladder.md's fit)\n";
  for (const Block& b : blocks)
    for (int level : b.levels) {
      const std::string name = LevelName(level);
      // The pooled rating is shared, but the error and the number of games stay the level's own.
      out << level << '\t' << std::lround(b.sum / b.weight) << '\t' << std::lround(fit.error[name])
          << '\t' << fit.games[name] << '\n';
    }
}

// [SECTION] The whole measurement

PlayerChoice Level(int level, kt::Personality p = kt::Personality::Default) {
  PlayerChoice s;
  s.value = level;
  s.personality = p;
  return s;
}

PlayerChoice Anchor(int elo) {
  PlayerChoice s;
  s.kind = PlayerChoice::Kind::Anchor;
  s.value = elo;
  return s;
}

// The anchor nearest to `elo`, within the anchors' range.
PlayerChoice NearestAnchor(double elo) {
  int nearest = static_cast<int>(std::lround((elo - gOptions.anchorLow) / gOptions.anchorStep));
  nearest =
      std::clamp(nearest, 0, (gOptions.anchorHigh - gOptions.anchorLow) / gOptions.anchorStep);
  return Anchor(gOptions.anchorLow + nearest * gOptions.anchorStep);
}

void Measure(const kt::PolyglotBook& book, const std::string& ratingsPath) {
  std::vector<Record> records = ReadResults(gOptions.results);
  auto report = [&] {
    WriteReport(records);
    if (!ratingsPath.empty()) WriteRatings(records, ratingsPath);
  };
  // First the whole chain, the longest games first so that no worker idles at the end, the
  // floor, the anchors against each other and a probe of the chain against them.
  std::vector<Task> tasks;
  for (int level = kt::kMaxSkill; level >= 1; --level)
    AddMatch(tasks, "chain", Level(level), Level(level - 1),
             level > 20 ? gOptions.topGames : gOptions.games, book);
  PlayerChoice random, greedy;
  random.kind = PlayerChoice::Kind::Random;
  greedy.kind = PlayerChoice::Kind::Greedy;
  AddMatch(tasks, "floor", Level(0), random, gOptions.floorGames, book);
  AddMatch(tasks, "floor", Level(0), greedy, gOptions.floorGames, book);
  AddMatch(tasks, "floor", greedy, random, gOptions.floorGames, book);
  for (const PlayerChoice& mover : {greedy, random})
    AddMatch(tasks, "floor", mover, Anchor(gOptions.anchorLow), gOptions.floorGames, book);
  for (int e = gOptions.anchorLow + 2 * gOptions.anchorStep; e <= gOptions.anchorHigh;
       e += 2 * gOptions.anchorStep)
    AddMatch(tasks, "anchors", Anchor(e), Anchor(e - 2 * gOptions.anchorStep),
             gOptions.anchorCheckGames, book);
  for (int e : {gOptions.anchorLow, (gOptions.anchorLow + gOptions.anchorHigh) / 2 / 50 * 50})
    AddMatch(tasks, "probe", Level(12), Anchor(e), 10, book);
  PlayTasks(tasks, records);
  // Every level whose estimate lies in the anchors' range meets its nearest anchor: half the
  // games on the estimate from the chain, the other half on the estimate those games give
  // (the same anchor again, or the one the first half pointed to).
  std::map<int, std::string> first;
  for (int round = 0; round < 2; ++round) {
    Fit estimate = FitRatings(records, true);
    std::vector<Task> anchored;
    for (int level = kt::kMinSkill; level <= kt::kMaxSkill; ++level) {
      auto it = estimate.elo.find(LevelName(level));
      if (it == estimate.elo.end()) continue;
      double elo = it->second;
      // The levels below the floor meet it too: a low score against it still places them.
      if (elo > gOptions.anchorHigh + 200) continue;
      PlayerChoice anchor = NearestAnchor(elo);
      int games = gOptions.anchorGames / 2;
      if (round == 0)
        first[level] = anchor.Name();
      else if (first[level] == anchor.Name())
        games = gOptions.anchorGames;
      AddMatch(anchored, "anchored", Level(level), anchor, games, book);
    }
    PlayTasks(anchored, records);
  }
  report();
  // The error profile: every profiled level gets its games against its nearest anchor, and the
  // judge goes through them.
  Fit estimate = FitRatings(records, true);
  std::vector<Task> profiled;
  for (int level : gOptions.profileLevels) {
    const int have = static_cast<int>(ProfileGames(records, level).size());
    auto it = estimate.elo.find(LevelName(level));
    if (have >= gOptions.profileGames || it == estimate.elo.end()) continue;
    AddMatch(profiled, "profile", Level(level), NearestAnchor(it->second),
             gOptions.profileGames - have, book);
  }
  PlayTasks(profiled, records);
  JudgeGames(records);
  ProbeMates();
  report();
  // The styles, the strongest level first.
  std::vector<Task> styles;
  for (auto level = gOptions.styleLevels.rbegin(); level != gOptions.styleLevels.rend(); ++level)
    for (const std::string& name : kt::PersonalityNames())
      if (name != "Default")
        AddMatch(styles, "style", Level(*level, *kt::ParsePersonality(name)), Level(*level),
                 gOptions.styleGames, book);
  PlayTasks(styles, records);
  report();
}

// Distinct lines of the first `openingPlies` plies a book gives at level 10 over
// `lineGames` games: each game is played with the book until it runs out.
void CountLines(const std::string& path) {
  const std::string name = std::filesystem::path(path).filename().string();
  std::set<std::vector<std::string>> lines;
  for (int g = 0; g < gOptions.lineGames; ++g) {
    kt::KtEngine::Settings settings = kt::KtEngine::SettingsFromEnvironment();
    // Each game has its own seed, 1001 to 1020 with the defaults, so the book choices can differ
    // from game to game.
    settings.seed = gOptions.seed * 1000 + static_cast<unsigned>(g) + 1;
    kt::KtEngine engine;
    engine.Start(settings);
    engine.Push("setoption name Skill value 10");
    engine.Push("setoption name OwnBook value true");
    engine.Push("setoption name Book File value " + path);
    std::vector<std::string> moves;
    kt::ChessPosition position = kt::ChessPosition::Start();
    // One engine plays both sides.
    for (int ply = 0; ply < 8; ++ply) {
      engine.Push(PositionLine(moves));
      engine.Push("go depth 20");
      std::optional<int> score;
      std::string move = ReadBestMove([&] { return engine.PullFor(100ms); }, score);
      // Without a usable move the line ends early and is counted as it stands.
      if (move.empty() || !position.Play(move)) break;
      moves.push_back(move);
    }
    // The set keeps equal lines once, so its size is the number of distinct ones.
    lines.insert(moves);
    engine.Stop();
  }
  std::printf("%-40s %zu distinct 8-ply lines in %d games\n", name.c_str(), lines.size(),
              gOptions.lineGames);
  gLines.emplace_back(name, lines.size());
}

// Empty items are dropped, so "a,,b" gives two entries.
std::vector<std::string> SplitList(const std::string& text) {
  std::vector<std::string> items;
  std::stringstream in(text);
  std::string item;
  while (std::getline(in, item, ','))
    if (!item.empty()) items.push_back(item);
  return items;
}

[[noreturn]] void Usage() {
  std::cerr
      << "usage: velmora-ladder --measure [--jobs N] [--games N] [--top-games N]\n"
         "           [--anchor-ms MS] [--anchor-clock BASE+INC] [--anchor-high ELO] "
         "[--anchor-games N]\n"
         "           [--style-games N] [--floor-games N] [--threads N] [--profile-games N]\n"
         "           [--profile-levels L,L...] [--judge-depth N] [--mate-asks N]\n"
         "           [--results FILE] [--out FILE.md] [--ratings FILE] [--book FILE] [--seed N]\n"
         "           [--lines BOOK[,BOOK...]]\n"
         "           anchors play at --anchor-ms MS a move (100 or more, 300 by default) or on a\n"
         "           clock of BASE ms plus INC ms a move; both sides search on --threads threads\n"
         "       velmora-ladder --report [--judge] [--results FILE] [--out FILE.md] [--ratings "
         "FILE]\n"
         "       velmora-ladder --match A,B,N [--match ...] [--jobs N] [--book FILE]\n"
         "           players: L10, L10/Aggressive, sf1600, random, greedy\n"
         "       velmora-ladder --lines BOOK[,BOOK...] [--line-games N]\n";
  std::exit(2);
}

// Reads the options in `args` into gOptions (and the ratings path).
void ParseArguments(const std::vector<std::string>& args, std::string& ratings) {
  Options& o = gOptions;
  const int argc = static_cast<int>(args.size());
  for (int i = 0; i < argc; ++i) {
    std::string a = args[static_cast<size_t>(i)];
    auto next = [&]() -> std::string {
      if (i + 1 >= argc) {
        std::cerr << "velmora-ladder: " << a << " needs a value\n";
        std::exit(2);
      }
      return args[static_cast<size_t>(++i)];
    };
    auto number = [&]() {
      std::optional<long long> n = kt::ParseInteger(next());
      if (!n || *n < 0) {
        std::cerr << "velmora-ladder: " << a << " needs a whole number\n";
        std::exit(2);
      }
      return static_cast<int>(*n);
    };
    if (a == "--measure")
      o.measure = true;
    else if (a == "--report")
      o.reportOnly = true;
    else if (a == "--judge")
      o.judge = true;
    else if (a == "--match")
      o.matches.push_back(next());
    else if (a == "--games")
      o.games = number();
    else if (a == "--top-games")
      o.topGames = number();
    else if (a == "--floor-games")
      o.floorGames = number();
    else if (a == "--style-games")
      o.styleGames = number();
    else if (a == "--anchor-games")
      o.anchorGames = number();
    else if (a == "--anchor-check-games")
      o.anchorCheckGames = number();
    else if (a == "--anchor-high")
      o.anchorHigh = number();
    else if (a == "--fixed-anchor-max")
      o.fixedAnchorMax = number();
    else if (a == "--anchor-ms")
      o.anchorMs = number();
    else if (a == "--anchor-clock") {
      // BASE+INCREMENT in milliseconds.
      std::string clock = next();
      size_t plus = clock.find('+');
      std::optional<long long> base = kt::ParseInteger(clock.substr(0, plus));
      std::optional<long long> inc =
          plus == std::string::npos ? 0LL : kt::ParseInteger(clock.substr(plus + 1));
      if (!base || !inc || *base < 1000 || *inc < 0) {
        std::cerr << "velmora-ladder: --anchor-clock needs BASE+INCREMENT in milliseconds, "
                     "a base of 1000 or more\n";
        std::exit(2);
      }
      o.anchorClockMs = static_cast<int>(*base);
      o.anchorIncrementMs = static_cast<int>(*inc);
    } else if (a == "--threads")
      o.threads = std::max(1, number());
    else if (a == "--profile-games")
      o.profileGames = number();
    else if (a == "--mate-asks")
      o.mateAsks = std::max(1, number());
    else if (a == "--judge-depth")
      o.judgeDepth = std::max(1, number());
    else if (a == "--profile-levels") {
      o.profileLevels.clear();
      for (const std::string& level : SplitList(next()))
        if (auto n = kt::ParseInteger(level); n && *n >= kt::kMinSkill && *n <= kt::kMaxSkill)
          o.profileLevels.push_back(static_cast<int>(*n));
    } else if (a == "--jobs")
      o.jobs = std::max(1, number());
    else if (a == "--opening-plies")
      o.openingPlies = number();
    else if (a == "--max-plies")
      o.maxPlies = std::max(1, number());
    else if (a == "--seed")
      o.seed = static_cast<unsigned>(number());
    else if (a == "--book")
      o.book = next();
    else if (a == "--results")
      o.results = next();
    else if (a == "--out")
      o.out = next();
    else if (a == "--ratings")
      ratings = next();
    else if (a == "--lines")
      o.lineBooks = SplitList(next());
    else if (a == "--line-games")
      o.lineGames = std::max(1, number());
    else
      Usage();
  }
}

}  // namespace

int main(int argc, char** argv) {
  Options& o = gOptions;
  std::string ratings;
  const std::vector<std::string> args(argv + 1, argv + argc);
  for (const std::string& a : args) gCommand += (gCommand.empty() ? "" : " ") + a;
  ParseArguments(args, ratings);
  // A report alone reads the measurement's own options (its anchors, its time control) from
  // the results file, and keeps the paths it was given.
  if (o.reportOnly) {
    std::ifstream measured(o.results);
    std::string first;
    if (std::getline(measured, first) && first.rfind(kMeasuredWith, 0) == 0) {
      gCommand = first.substr(std::string(kMeasuredWith).size());
      std::string ignored;
      ParseArguments(kt::SplitTokens(gCommand), ignored);
      ParseArguments(args, ratings);
      o.measure = false;
    }
  }
  if (o.anchorMs < 100) {
    std::cerr << "velmora-ladder: --anchor-ms needs 100 ms or more; the anchors' limit is "
                 "calibrated at a time control\n";
    return 2;
  }
  if (o.reportOnly) {
    for (const std::string& path : o.lineBooks) CountLines(path);
    std::vector<Record> records = ReadResults(o.results);
    if (o.judge) {
      JudgeGames(records);
      ProbeMates();
    }
    WriteReport(records);
    if (!ratings.empty()) WriteRatings(records, ratings);
    return 0;
  }
  if (!o.measure && o.matches.empty() && o.lineBooks.empty()) Usage();
  if (kt::FindEngineBinary(kt::KtEngine::SettingsFromEnvironment().engine).empty()) {
    std::cerr << "velmora-ladder: " << kt::kNoEngineLine << "\n";
    return 1;
  }
  for (const std::string& path : o.lineBooks) CountLines(path);
  kt::PolyglotBook book;
  if (!o.book.empty() && (o.measure || !o.matches.empty())) {
    if (auto loaded = book.Load(o.book); !loaded) {
      std::cerr << "velmora-ladder: " << loaded.error() << "\n";
      return 1;
    }
  }
  if (o.measure) {
    if (!std::filesystem::exists(o.results))
      std::ofstream(o.results) << kMeasuredWith << gCommand << '\n';
    Measure(book, ratings);
    return 0;
  }
  if (o.matches.empty()) return 0;
  std::vector<Task> tasks;
  std::vector<std::pair<std::string, std::string>> pairs;
  for (const std::string& m : o.matches) {
    std::vector<std::string> parts = SplitList(m);
    std::optional<PlayerChoice> a = parts.size() == 3 ? ParsePlayer(parts[0]) : std::nullopt;
    std::optional<PlayerChoice> b = parts.size() == 3 ? ParsePlayer(parts[1]) : std::nullopt;
    std::optional<long long> n = parts.size() == 3 ? kt::ParseInteger(parts[2]) : std::nullopt;
    if (!a || !b || !n) {
      std::cerr << "velmora-ladder: --match needs A,B,N with players as L10, L10/Aggressive, "
                   "sf1600, random or greedy\n";
      return 2;
    }
    AddMatch(tasks, "match", *a, *b, static_cast<int>(*n), book);
    pairs.emplace_back(a->Name(), b->Name());
  }
  std::vector<Record> records = ReadResults(o.results);
  PlayTasks(tasks, records);
  std::printf("match                         games  W-D-L        score   Elo  ahead\n");
  for (const auto& [a, b] : pairs) {
    Score s = ScoreOf(records, a, b);
    std::printf("%-12s vs %-12s  %5d  %-11s  %6s  %+4.0f  %d\n", a.c_str(), b.c_str(), s.games,
                WDL(s).c_str(), Percent(s).c_str(), EloOfScore(s), s.ahead);
  }
  return 0;
}
