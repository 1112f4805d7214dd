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

// "The engine" as the game sees it: UCI lines in, UCI lines out. Behind it a
// real UCI engine runs as a child process; every line from the game is checked
// before it reaches that process, the game's own options (Skill, Personality,
// the book) are played here, and a process that dies is started again.
class KtEngine {
 public:
  struct Settings {
    std::string engine;  // path or command name; empty means stockfish
    int threads = 1;
    int hashMb = 16;
    unsigned seed = 0;  // 0 draws a fresh seed
  };
  // VELMORA_ENGINE, VELMORA_ENGINE_THREADS and VELMORA_ENGINE_HASH.
  static Settings SettingsFromEnvironment();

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
  bool Launch();
  bool EnsureEngine();
  bool WaitForEngine(const std::string& prefix, std::chrono::milliseconds timeout);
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

  // [SECTION] Search
  void ApplyLevel();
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
  std::deque<std::string> _deferred;
  std::mt19937 _random;

  int _skill = 25;
  bool _autoSkill = true;
  Personality _personality = Personality::Default;
  bool _ownBook = false;
  std::string _bookFile;
  PolyglotBook _book;
  int _bookMoves = 1000;

  struct Applied {
    int skillLevel = -1;
    int elo = -1;
    int multiPv = -1;
  } _applied;

  CheckedPosition _position{"", {}, ChessPosition::Start()};
  std::string _positionError;

  bool _searching = false;
  bool _discardResult = false;
  int _searchRestarts = 0;
  std::vector<Candidate> _candidates;
  std::vector<int> _candidateDepths;
  std::string _summary;
};

}  // namespace kt
