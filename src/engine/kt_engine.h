#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "engine/engine_process.h"
#include "engine/line_queue.h"
#include "engine/personality.h"
#include "engine/polyglot_book.h"
#include "engine/uci_command_check.h"
#include "engine/uci_option_table.h"

namespace kt {

// What the game reads when no engine program can be run.
inline constexpr const char* kNoEngineLine =
    "info string error: no UCI engine found (install stockfish or set the engine path)";
// Said once the engine has completed its handshake (uciok, then readyok), followed by its
// name and path.
inline constexpr const char* kEngineRunningLine = "info string engine running: ";
// Said once per engine that lacks what the levels need, followed by the engine's name, ": "
// and what it lacks; the levels' measured ratings do not hold for it.
inline constexpr const char* kUnratedLine = "info string warning: unrated with ";
// True for the lines that say no engine can be used: kNoEngineLine, or "info string error: the
// engine ... at PATH is not working: REASON".
bool SaysNoEngine(const std::string& line);

// "The engine" as the game sees it: UCI lines in, UCI lines out. Behind it a
// real UCI engine runs as a child process; every line from the game is checked
// before it reaches that process, the game's own options (Skill, Personality,
// the book) are played here, and a process that dies is started again.
class KtEngine {
 public:
  struct Settings {
    std::string engine;  // path, command name or command line; empty means stockfish
    std::vector<std::string> engineArgs;  // given after the setting's own arguments
    int threads = 1;
    int hashMb = 16;    // at most MaxHashMb()
    unsigned seed = 0;  // 0 draws a fresh seed
    // An engine that has not answered uciok and readyok by then is not used.
    std::chrono::milliseconds handshakeTimeout{10'000};
    // A search with no best move by then is given up: the engine is ended and the game is
    // answered "bestmove 0000".
    std::chrono::milliseconds searchLimit{90'000};
    // A client's own search: the limits of its "go" line (depth, nodes, mate, movetime,
    // searchmoves, infinite) bound the level's search, and the search is reported as it
    // deepens. Off for the game, whose searches are the level's alone.
    bool clientSearch = false;
    // What was wrong with the environment's settings; said once the worker starts.
    std::vector<std::string> warnings;
  };
  // VELMORA_ENGINE, VELMORA_ENGINE_ARGS, VELMORA_ENGINE_THREADS, VELMORA_ENGINE_HASH and
  // VELMORA_ENGINE_SEARCH_LIMIT (seconds). A value that is not a whole number in range keeps
  // the default, with a warning naming the setting.
  static Settings SettingsFromEnvironment();
  // The threads an engine may be given: the machine's hardware threads.
  static int MaxThreads();
  // The largest hash the engine is given: a quarter of the machine's memory.
  static int MaxHashMb();

  KtEngine();
  ~KtEngine();
  KtEngine(const KtEngine&) = delete;
  KtEngine& operator=(const KtEngine&) = delete;

  // Starts the worker, which starts the engine process; returns at once.
  void Start(const Settings& settings);
  // Ends the worker and the engine process.
  void Stop();
  // Hands one line from the game (several when it holds line breaks).
  void Push(const std::string& text);
  // One pending output line; never blocks.
  std::optional<std::string> Pull() { return _output.TryPop(); }
  // Waits up to `timeout` for an output line (tools and tests).
  std::optional<std::string> PullFor(std::chrono::milliseconds timeout) {
    return _output.PopFor(timeout);
  }
  // The engine child's process id, -1 when none runs.
  int EnginePid() const { return _pid.load(); }
  // Why no engine can be used ("the engine at PATH is not working: REASON"); empty while one
  // runs or before the first start.
  std::string UnavailableReason() const;

 private:
  struct Event {
    bool fromEngine = false;
    std::string text;
    int generation = 0;
  };

  void Post(Event event);
  std::optional<Event> NextEvent(std::chrono::milliseconds timeout);
  void Run();

  // [SECTION] Engine process
  enum class Wait { Arrived, Ended, TimedOut };
  enum class LaunchResult { Running, OptionKilled, Failed };
  bool Launch();
  LaunchResult LaunchOnce(const EngineCommand& command);
  bool EnsureEngine();
  void SetUnavailable(std::string line);
  // Says once per engine that the levels' ratings do not hold for it, and why.
  void SayUnrated(const std::string& lacks);
  Wait WaitForEngine(const std::string& prefix, std::chrono::milliseconds timeout);
  void Send(const std::string& line);
  void OnEngineEnded();

  // [SECTION] Commands
  void HandleCommand(const std::string& line);
  void HandleCommandWhileSearching(const std::string& line);
  void AnswerUci();
  void HandleSetOption(const std::string& line);
  bool HandleOwnOption(const SetOptionLine& option);
  void HandleGo(const std::string& line);
  void Error(const std::string& what);
  // The answer to a search that cannot run or failed: an error line, then "bestmove 0000".
  void FailSearch(const std::string& what);

  // [SECTION] Search
  void ApplyLevel();
  // The "go" line of the level, bounded by the client's limits when it asked for a search.
  std::string GoCommand() const;
  // Notes, after a search, an engine that does not keep to the level's node budget.
  void NoteNodeLimit();
  void SendSearch();
  void OnEngineLine(const std::string& line);
  void FinishSearch(const std::vector<std::string>& tokens);
  std::string ChooseMove(const std::string& engineBest);

  Settings _settings;
  LineQueue _output;
  std::mutex _eventMutex;
  std::condition_variable _eventReady;
  std::deque<Event> _events;
  std::thread _worker;
  std::atomic<bool> _quit{false};
  std::atomic<int> _pid{-1};

  // Everything below belongs to the worker thread.
  std::unique_ptr<EngineProcess> _process;
  int _generation = 0;
  bool _engineReady = false;
  UciOptionTable _engineOptions;
  std::string _engineName;
  std::vector<std::pair<std::string, std::string>> _forwardedOptions;
  // Options (lower case) the engine stopped at; it is started without them.
  std::vector<std::string> _droppedOptions;
  // When the last start failed; no new start is tried for a while after it.
  std::optional<std::chrono::steady_clock::time_point> _launchFailedAt;
  // The error line that says why no engine runs; empty while one does.
  std::string _unavailable;
  mutable std::mutex _reasonMutex;
  std::string _unavailableReason;  // _unavailable for other threads, without its prefix
  std::string _enginePath;
  std::deque<std::string> _deferred;
  std::mt19937 _random;

  int _skill = 25;
  bool _autoSkill = true;
  Personality _personality = Personality::Default;
  // Centipawns the personality has given away less than the level would have, this game.
  double _styleCreditCp = 0;
  bool _ownBook = false;
  std::string _bookFile;
  PolyglotBook _book;
  int _bookMoves = 1000;

  // What the engine lacks of what the levels need; it is said once.
  bool _ignoresNodes = false;
  std::vector<std::string> _unratedSaid;

  struct Applied {
    int skillLevel = -1;
    int elo = -1;
    int multiPv = -1;
  } _applied;

  CheckedPosition _position{"", {}, ChessPosition::Start()};
  std::string _positionError;

  bool _searching = false;
  std::chrono::steady_clock::time_point _searchDeadline;
  std::chrono::steady_clock::time_point _searchStarted;
  std::string _clientGo;  // the client's "go" line of the search (clientSearch only)
  bool _clientInfinite = false;
  long long _reportedNodes = -1;
  bool _discardResult = false;
  int _searchRestarts = 0;
  std::vector<Candidate> _candidates;
  std::vector<int> _candidateDepths;
  std::string _summary;
};

}  // namespace kt
