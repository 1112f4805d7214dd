/*
 * Plays chess for a UCI client through a separate engine process, weakening or colouring the
 * engine's play to suit a skill level and a personality. Client lines and engine output meet in
 * one queue, which a single worker thread empties, so the search and option state needs no lock of
 * its own; the queue and the reason for a missing engine have theirs. A "go" becomes a book move
 * or a search, whose "info" lines are gathered as candidates until "bestmove" arrives and a move
 * is chosen among them. Lines that cannot be handled at once are deferred and taken up in order,
 * ahead of newer ones.
 */
#include "engine/kt_engine.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <set>

#include "engine/human_play.h"
#include "engine/strength_ladder.h"

namespace kt {

namespace {

using namespace std::chrono_literals;

// Counted per "go": the first two deaths of the engine start it again, and the third ends the
// search with an error.
constexpr int kMaxSearchRestarts = 2;
// After a start that failed, commands are answered at once for this long instead of each
// waiting for another start.
constexpr auto kRelaunchPause = 30s;
// Options an engine may be given from outside; every other engine option (file paths among
// them) is refused.
constexpr const char* kForwardableOptions[] = {"threads", "hash", "clear hash"};
// Echoed text is cut so that every answer fits the game's 512-byte buffer.
constexpr size_t kMaxEcho = 120;

// The cut counts bytes, and the dots come on top, so a result has at most 123 bytes.
std::string Echo(const std::string& text) {
  return text.size() <= kMaxEcho ? text : text.substr(0, kMaxEcho) + "...";
}

// Searching backwards from position 0 can match only at the very start, so a long line is not
// scanned to its end.
bool StartsWith(const std::string& text, const std::string& prefix) {
  return text.rfind(prefix, 0) == 0;
}

// An unset variable gives the fallback quietly; a malformed or out-of-range one gives it with a
// warning. Values are not clamped here: 600 threads against a limit of 512 yields the fallback of
// 1, not 512. Warnings are only collected, because no output exists yet when the settings are
// read; Run() reports them.
int EnvInt(const char* name, int fallback, int lo, int hi, const char* unit,
           std::vector<std::string>& warnings) {
  const char* value = std::getenv(name);
  if (!value) return fallback;
  std::optional<long long> n = ParseInteger(value);
  if (!n || *n < lo || *n > hi) {
    warnings.push_back(std::string(name) + " '" + Echo(value) + "' is not a whole number of " +
                       unit + " from " + std::to_string(lo) + " to " + std::to_string(hi) + "; " +
                       std::to_string(fallback) + " is used");
    return fallback;
  }
  return static_cast<int>(*n);
}

// Engines reach about this many nodes a millisecond on one thread of a desktop; a level's node
// budget becomes this much time for an engine that does not take node limits.
constexpr long long kNodesPerMs = 500;

// The options the game sets that no engine knows; this layer plays them itself.
std::vector<UciOption> OwnOptions() {
  // AnswerUci() announces this table and HandleOwnOption() checks values against it, so what is
  // offered and what is accepted stay the same. The two numbers are the range of a Spin and mean
  // nothing for the other types. A new entry also needs its branch in HandleOwnOption(), or its
  // value is accepted without effect.
  std::vector<UciOption> own;
  own.push_back({"Skill", UciOption::Type::Spin, "25", kMinSkill, kMaxSkill, {}});
  own.push_back({"Auto Skill", UciOption::Type::Check, "true", 0, 0, {}});
  own.push_back({"Personality", UciOption::Type::Combo, "Default", 0, 0, PersonalityNames()});
  own.push_back({"OwnBook", UciOption::Type::Check, "false", 0, 0, {}});
  own.push_back({"Book File", UciOption::Type::String, "", 0, 0, {}});
  own.push_back({"Book Moves", UciOption::Type::Spin, "1000", 0, 10000, {}});
  return own;
}

// Lines a running search answers at once; every other line waits for its end.
bool AnswersDuringSearch(const std::string& line) {
  // Run() asks this of the front of the deferred lines only, so an "isready" behind a deferred
  // "position" keeps its place.
  const std::vector<std::string> t = SplitTokens(line);
  return !t.empty() && (t[0] == "stop" || t[0] == "isready");
}

// The name is lowered before it is compared, so entries of the list must be written in lower case
// to match at all.
bool IsForwardable(const std::string& name) {
  std::string lower = ToLower(name);
  for (const char* allowed : kForwardableOptions)
    if (lower == allowed) return true;
  return false;
}

// Engine options the Skill ladder drives; the game may not set them directly.
bool IsLadderOption(const std::string& name) {
  // Kept apart from the list of forwardable options so that the refusal can point the caller to
  // Skill.
  std::string lower = ToLower(name);
  return lower == "skill level" || lower == "uci_limitstrength" || lower == "uci_elo" ||
         lower == "multipv";
}

}  // namespace

// Matches the texts that Launch(), LaunchOnce() and Run() build for an engine that cannot be used,
// with or without its name. Both halves must fit: "the engine stopped during the search" starts
// alike but is not such a line. Change the wording there and here together.
bool SaysNoEngine(const std::string& line) {
  return line == kNoEngineLine || (StartsWith(line, "info string error: the engine ") &&
                                   line.find(" is not working: ") != std::string::npos);
}

// Nothing here fails: each bad variable leaves its default and a warning. Arguments that cannot be
// split into words are dropped as a whole, not in part.
KtEngine::Settings KtEngine::SettingsFromEnvironment() {
  Settings s;
  if (const char* engine = std::getenv("VELMORA_ENGINE")) s.engine = engine;
  if (const char* args = std::getenv("VELMORA_ENGINE_ARGS")) {
    std::string error;
    if (std::optional<std::vector<std::string>> words = SplitCommandLine(args, error))
      s.engineArgs = std::move(*words);
    else
      s.warnings.push_back("VELMORA_ENGINE_ARGS: " + Echo(error) + "; no arguments are given");
  }
  // Two limits apply. A number outside 1 to 512 is warned about and replaced by 1; one inside it
  // but above the machine's own limit is lowered without a word, so 64 becomes 8 on a machine with
  // 8 hardware threads.
  s.threads =
      std::min(EnvInt("VELMORA_ENGINE_THREADS", 1, 1, 512, "threads", s.warnings), MaxThreads());
  s.hashMb = std::min(EnvInt("VELMORA_ENGINE_HASH", 16, 1, 65536, "MB", s.warnings), MaxHashMb());
  s.searchLimit = std::chrono::seconds(
      EnvInt("VELMORA_ENGINE_SEARCH_LIMIT", 90, 1, 3600, "seconds", s.warnings));
  return s;
}

// The library may report 0 when it cannot tell the number of threads; the lower bound turns that
// into 1.
int KtEngine::MaxThreads() {
  return static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 1024u));
}

// Returns a copy made under the lock, so a caller on another thread can keep it while the worker
// sets a new reason.
std::string KtEngine::UnavailableReason() const {
  std::lock_guard lock(_reasonMutex);
  return _unavailableReason;
}

// A quarter of the physical memory: 4,194,304 pages of 4096 bytes (16 GiB) give 4096 MB. The
// widening to long long comes before the multiplication, which would overflow a 32-bit long. When
// the system does not tell its memory, 256 MB is the limit.
int KtEngine::MaxHashMb() {
  long pages = sysconf(_SC_PHYS_PAGES);
  long pageSize = sysconf(_SC_PAGE_SIZE);
  if (pages <= 0 || pageSize <= 0) return 256;
  long long quarterMb = static_cast<long long>(pages) / 4 * pageSize / (1024 * 1024);
  return static_cast<int>(std::clamp<long long>(quarterMb, 1, 65536));
}

KtEngine::KtEngine() = default;

// The worker uses this object's members, and destroying a thread that is still joinable ends the
// program, so it is joined first.
KtEngine::~KtEngine() {
  Stop();
}

// A second call while the worker exists is ignored, its settings included. Everything the worker
// reads is set before the thread is created. A seed of 0 draws a random one; any other makes the
// random choices repeatable.
void KtEngine::Start(const Settings& settings) {
  if (_worker.joinable()) return;
  _settings = settings;
  _settings.hashMb = std::clamp(_settings.hashMb, 1, MaxHashMb());
  _random.seed(settings.seed ? settings.seed : std::random_device{}());
  _quit = false;
  _worker = std::thread([this] { Run(); });
}

// Blocks until Run() has left its loop and ended the engine process. Waits for events last at most
// 100 ms each, so the flag is noticed even if this wake-up comes just before a wait begins.
void KtEngine::Stop() {
  if (!_worker.joinable()) return;
  _quit = true;
  _eventReady.notify_all();
  _worker.join();
}

void KtEngine::Push(const std::string& text) {
  // One call may carry several lines; each is checked on its own, so a line
  // break can never smuggle an unchecked command to the engine.
  size_t start = 0;
  // For "a\r\nb" the pieces are "a", an empty one between the two break characters, and "b"; blank
  // pieces are not queued. The last piece needs no line break after it.
  while (start <= text.size()) {
    size_t end = text.find_first_of("\r\n", start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (line.find_first_not_of(" \t") != std::string::npos) Post({false, line, 0});
    start = end + 1;
  }
}

// Called both by the client's thread and by the engine's output callback, so the queue holds both
// kinds in order of arrival. The lock is released before the wake-up so that the worker does not
// wake only to wait for it.
void KtEngine::Post(Event event) {
  {
    std::lock_guard lock(_eventMutex);
    _events.push_back(std::move(event));
  }
  _eventReady.notify_one();
}

// Returns nothing on a timeout, and at once when quitting with an empty queue. Events still queued
// at that moment are handed out, so callers test _quit themselves.
std::optional<KtEngine::Event> KtEngine::NextEvent(std::chrono::milliseconds timeout) {
  std::unique_lock lock(_eventMutex);
  if (!_eventReady.wait_for(lock, timeout, [this] { return !_events.empty() || _quit; }))
    return std::nullopt;
  if (_events.empty()) return std::nullopt;
  Event e = std::move(_events.front());
  _events.pop_front();
  return e;
}

// The worker's loop. Each turn does one thing, in this order: end a search past its deadline, take
// up a deferred line, or wait briefly for a new event. The short wait is what makes the deadline
// and _quit get looked at while nothing arrives.
void KtEngine::Run() {
  // Writes to a dead engine must fail with EPIPE, not end the game.
  sigset_t pipe;
  sigemptyset(&pipe);
  sigaddset(&pipe, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipe, nullptr);

  for (const std::string& warning : _settings.warnings) Error(warning);
  // A failed start does not end the loop: commands are still answered, with the reason, and
  // EnsureEngine() tries again later.
  if (!Launch()) _output.Push(_unavailable);
  while (!_quit) {
    if (_searching && std::chrono::steady_clock::now() > _searchDeadline) {
      auto seconds = std::chrono::duration_cast<std::chrono::seconds>(_settings.searchLimit);
      const std::string why = "it gave no move within " + std::to_string(seconds.count()) + " s";
      if (_process) _process->Kill();
      _process.reset();
      _engineReady = false;
      _pid = -1;
      _searching = false;
      // A search that a newer request has replaced ends without a "bestmove", which the client
      // would take for the answer to its next "go".
      bool stale = _discardResult;
      _discardResult = false;
      // The requests that follow (a caller asking again) are answered at once for a while
      // instead of each waiting the whole limit again.
      SetUnavailable("info string error: the engine " +
                     (_engineName.empty() ? "" : "\"" + Echo(_engineName) + "\" ") + "at " +
                     Echo(_enginePath) + " is not working: " + why);
      // Treated like a failed start, which is what makes EnsureEngine() refuse during
      // kRelaunchPause.
      _launchFailedAt = std::chrono::steady_clock::now();
      if (!stale)
        FailSearch("the engine gave no move within " + std::to_string(seconds.count()) +
                   " s; it was ended");
      continue;
    }
    // During a search only a line that can be answered at once may be taken from the front. Taking
    // a deferred "position" would just put it back at the end, and the loop would turn without
    // ever reading the engine's "bestmove".
    if (!_deferred.empty() && (!_searching || AnswersDuringSearch(_deferred.front()))) {
      std::string line = std::move(_deferred.front());
      _deferred.pop_front();
      if (_searching)
        HandleCommandWhileSearching(line);
      else
        HandleCommand(line);
      continue;
    }
    std::optional<Event> e = NextEvent(100ms);
    if (!e) continue;
    // Engine events count only if they come from the current process. The end-of-output mark of a
    // replaced one may still be queued, and acting on it would kill its successor.
    if (!e->fromEngine) {
      if (_searching)
        HandleCommandWhileSearching(e->text);
      else
        HandleCommand(e->text);
    } else if (e->generation == _generation) {
      if (e->text == kEndOfOutput)
        OnEngineEnded();
      else if (e->text == kLineTooLong)
        Error("the engine wrote a line longer than " + std::to_string(kMaxEngineLine) +
              " bytes; it was dropped");
      else
        OnEngineLine(e->text);
    }
  }
  if (_process) _process->Stop();
  _process.reset();
  _pid = -1;
}

// [SECTION] Engine process

void KtEngine::SetUnavailable(std::string line) {
  // Keeps the reason in two forms: the whole line, which the worker sends to the client, and the
  // text without its prefix for UnavailableReason(). Only the second is shared between threads, so
  // only it is written under the lock. An empty line clears both.
  _unavailable = std::move(line);
  const std::string prefix = "info string error: ";
  std::lock_guard lock(_reasonMutex);
  _unavailableReason =
      StartsWith(_unavailable, prefix) ? _unavailable.substr(prefix.size()) : _unavailable;
}

// Looks the engine up anew on each call, so one that appears later is found by a later try. Blocks
// the worker until the handshake ends.
bool KtEngine::Launch() {
  EngineLookup found = FindEngine(_settings.engine, _settings.engineArgs);
  _enginePath = found.path;
  LaunchResult result = LaunchResult::Failed;
  // Emptied first so that the test after the loop can tell the cases apart: LaunchOnce() sets a
  // reason when it fails, but none when an option ended the engine. Still empty there means that
  // all eight starts ended at an option.
  _unavailable.clear();
  if (!found.command) {
    SetUnavailable(found.path.empty() ? std::string(kNoEngineLine)
                                      : "info string error: the engine at " + Echo(found.path) +
                                            " is not working: " + found.reason);
  } else {
    // Each start that an option ends drops that option, so this ends.
    for (int attempt = 0; attempt < 8; ++attempt) {
      result = LaunchOnce(*found.command);
      if (result != LaunchResult::OptionKilled) break;
    }
  }
  if (result == LaunchResult::Running) {
    _launchFailedAt.reset();
    SetUnavailable("");
    return true;
  }
  if (_unavailable.empty())
    SetUnavailable("info string error: the engine at " + Echo(found.path) +
                   " is not working: it stopped at every option it was given");
  _launchFailedAt = std::chrono::steady_clock::now();
  return false;
}

// One start: the old process goes, the new one is greeted with "uci", gets its options one by one
// and must answer a last "isready". Only then does _engineReady become true. OptionKilled tells
// Launch() to try again, now with the guilty option on the dropped list; Failed tells it to give
// up.
KtEngine::LaunchResult KtEngine::LaunchOnce(const EngineCommand& command) {
  const std::string& path = command.path;
  if (_process) _process->Kill();
  _process.reset();
  _engineReady = false;
  _pid = -1;
  // The number is raised before the process exists, and the callback holds its own copy, so late
  // output of an older process keeps the older number and is ignored.
  int generation = ++_generation;
  _process = std::make_unique<EngineProcess>([this, generation](std::string line) {
    Post({true, std::move(line), generation});
  });
  auto notWorking = [&](const std::string& why) {
    if (_process) _process->Kill();
    _process.reset();
    std::string name = _engineName.empty() ? "" : "\"" + Echo(_engineName) + "\" ";
    SetUnavailable("info string error: the engine " + name + "at " + Echo(path) +
                   " is not working: " + why);
    return LaunchResult::Failed;
  };
  if (!_process->Start(command)) return notWorking("it could not be started");
  // WaitForEngine() fills both again from the lines the engine writes before "uciok"; without
  // clearing, options of the previous engine would seem to be offered by this one.
  _engineOptions.Clear();
  _engineName.clear();
  const auto seconds = std::to_string(
      std::chrono::duration_cast<std::chrono::seconds>(_settings.handshakeTimeout).count());
  Send("uci");
  Wait hello = WaitForEngine("uciok", _settings.handshakeTimeout);
  if (hello == Wait::Ended) return notWorking("it stopped before answering uciok");
  if (hello == Wait::TimedOut) return notWorking("no uciok within " + seconds + " s");

  std::vector<std::pair<std::string, std::string>> options;
  if (_engineOptions.Find("Threads"))
    options.emplace_back("Threads", std::to_string(_settings.threads));
  // The setting is fitted into the range the engine announced: 16 MB for an engine that takes 1 to
  // 8 is sent as 8.
  if (const UciOption* hash = _engineOptions.Find("Hash")) {
    long long mb = std::clamp<long long>(_settings.hashMb, std::max<long long>(1, hash->min),
                                         std::max<long long>(1, hash->max));
    options.emplace_back("Hash", std::to_string(mb));
  }
  // These come after the configured values, so a Threads or Hash the game has set itself is the
  // one that lasts after a restart.
  for (const auto& option : _forwardedOptions) options.push_back(option);
  for (const auto& [name, value] : options) {
    // The dropped list outlives the process, so an option that once ended the engine is not sent
    // at any later start either.
    if (std::find(_droppedOptions.begin(), _droppedOptions.end(), ToLower(name)) !=
        _droppedOptions.end())
      continue;
    Send("setoption name " + name + (value.empty() ? "" : " value " + value));
    // One option at a time, so that an engine that cannot take one is seen to stop at it.
    Send("isready");
    Wait ready = WaitForEngine("readyok", _settings.handshakeTimeout);
    if (ready == Wait::Ended) {
      _droppedOptions.push_back(ToLower(name));
      Error("the engine stopped when option '" + Echo(name) + "' was set to '" + Echo(value) +
            "'; it is started again without that option");
      return LaunchResult::OptionKilled;
    }
    if (ready == Wait::TimedOut) return notWorking("no readyok within " + seconds + " s");
  }
  // A new process has been told nothing yet. Without this reset ApplyLevel() would take the old
  // values for set and leave the engine at its default number of lines.
  _applied = Applied{};
  // When there was no option to send, this is the first proof that the engine answers "isready".
  Send("isready");
  Wait ready = WaitForEngine("readyok", _settings.handshakeTimeout);
  if (ready == Wait::Ended) return notWorking("it stopped before answering readyok");
  if (ready == Wait::TimedOut) return notWorking("no readyok within " + seconds + " s");
  _engineReady = true;
  _pid = _process->Pid();
  _output.Push(std::string(kEngineRunningLine) +
               (_engineName.empty() ? "" : "\"" + Echo(_engineName) + "\" ") + "at " + Echo(path));
  // The verdict belongs to one process; the next one is judged afresh by NoteNodeLimit().
  _ignoresNodes = false;
  if (!_engineOptions.Find("MultiPV"))
    SayUnrated("it has no MultiPV option, so the levels cannot choose among its moves");
  return LaunchResult::Running;
}

// True means that commands can be sent now. An engine that ran well and then stopped while idle is
// started again at once, because a successful launch clears _launchFailedAt; only a failed launch
// or a search without an answer brings the pause.
bool KtEngine::EnsureEngine() {
  if (_engineReady && _process && _process->IsRunning()) return true;
  if (_launchFailedAt && std::chrono::steady_clock::now() - *_launchFailedAt < kRelaunchPause)
    return false;
  return Launch();
}

// Takes events off the queue until an engine line begins with `prefix`. Client lines met on the
// way are deferred in order, options and the engine's name are noted, and other engine lines are
// lost, so it must not be called while a "bestmove" is awaited. Quitting is reported as TimedOut.
KtEngine::Wait KtEngine::WaitForEngine(const std::string& prefix,
                                       std::chrono::milliseconds timeout) {
  // One deadline for the whole wait: an engine that keeps writing other lines does not extend it.
  auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!_quit) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left <= 0ms) return Wait::TimedOut;
    // Waiting in slices of at most 100 ms lets the loop notice _quit during a long handshake.
    std::optional<Event> e = NextEvent(std::min<std::chrono::milliseconds>(left, 100ms));
    if (!e) continue;
    if (!e->fromEngine) {
      _deferred.push_back(std::move(e->text));
      continue;
    }
    if (e->generation != _generation) continue;
    if (e->text == kEndOfOutput) return Wait::Ended;
    if (e->text == kLineTooLong) {
      Error("the engine wrote a line longer than " + std::to_string(kMaxEngineLine) +
            " bytes; it was dropped");
      continue;
    }
    if (StartsWith(e->text, prefix)) return Wait::Arrived;
    if (std::optional<UciOption> option = ParseOptionLine(e->text)) {
      // More threads than the machine has only slow every answer down.
      if (ToLower(option->name) == "threads" && option->type == UciOption::Type::Spin)
        option->max = std::clamp<long long>(option->max, std::max(1LL, option->min), MaxThreads());
      // An engine offering 1 to 1024 threads on a machine with 8 is stored as 1 to 8; AnswerUci()
      // announces that range and HandleSetOption() holds the game to it.
      _engineOptions.Add(*option);
    } else if (StartsWith(e->text, "id name ")) {
      _engineName = e->text.substr(8);
    }
  }
  return Wait::TimedOut;
}

// Without a process the line is dropped, so callers need no test of their own.
void KtEngine::Send(const std::string& line) {
  if (_process) _process->Send(line);
}

// An idle engine's end has no further effect until a command needs it again. During a search the
// engine is started anew and the whole search is sent again, which works because the position and
// the client's "go" are kept here. The deadline is not renewed, so all attempts share one time
// limit.
void KtEngine::OnEngineEnded() {
  _engineReady = false;
  _pid = -1;
  if (_process) _process->Kill();
  _process.reset();
  if (!_searching) return;
  // Nobody waits for this search any more; the request that replaced it is deferred and will start
  // the engine itself.
  if (_discardResult) {
    _searching = false;
    _discardResult = false;
    return;
  }
  if (_searchRestarts >= kMaxSearchRestarts) {
    _searching = false;
    _searchRestarts = 0;
    FailSearch("the engine stopped during the search " + std::to_string(kMaxSearchRestarts + 1) +
               " times");
    return;
  }
  ++_searchRestarts;
  if (!Launch()) {
    _searching = false;
    _output.Push(_unavailable);
    FailSearch("the engine stopped during the search and could not be started again");
    return;
  }
  SendSearch();
}

// [SECTION] Commands

void KtEngine::Error(const std::string& what) {
  _output.Push("info string error: " + what);
}

// The caller must have cleared _searching before. The error goes out ahead of the null move, so a
// client that reads no further than "bestmove" has already seen the reason.
void KtEngine::FailSearch(const std::string& what) {
  _clientInfinite = false;
  Error(what);
  _output.Push("bestmove 0000");
}

// Handles a line while no search runs. Positions, ignored commands and unknown ones are settled
// before EnsureEngine(), so none of them starts an engine or waits for one.
void KtEngine::HandleCommand(const std::string& line) {
  std::vector<std::string> t = SplitTokens(line);
  if (t.empty()) return;
  const std::string& command = t[0];
  if (command == "position") {
    // The position is only stored here; SendSearch() passes it on. A refused line leaves the old
    // position in place but sets _positionError, which blocks "go" until a valid one comes.
    PositionCheck check = CheckPositionLine(line);
    if (check.position) {
      _position = std::move(*check.position);
      _positionError.clear();
      if (!check.warning.empty()) _output.Push("info string warning: " + Echo(check.warning));
    } else {
      _positionError = check.error;
      Error(check.error);
    }
    return;
  }
  // Without a running search there is nothing to stop, and "quit" does not end the engine, whose
  // life is bound to Stop().
  if (command == "debug" || command == "register" || command == "quit" || command == "stop" ||
      command == "ponderhit")
    return;
  if (command != "uci" && command != "isready" && command != "ucinewgame" &&
      command != "setoption" && command != "go") {
    Error("unknown command '" + Echo(command) + "'");
    return;
  }
  if (!EnsureEngine()) {
    // Checked lines still take effect, so that a later engine plays as set.
    // Options are kept quietly; a request that needs the engine says it has none, and a
    // search is answered, so the caller never waits for a move that cannot come.
    if (command == "setoption") {
      SetOptionResult parsed = ParseSetOption(line);
      if (parsed.line && !IsLadderOption(parsed.line->name)) HandleOwnOption(*parsed.line);
      return;
    }
    _output.Push(_unavailable.empty() ? kNoEngineLine : _unavailable);
    if (command == "go") _output.Push("bestmove 0000");
    return;
  }
  if (command == "uci") {
    AnswerUci();
  } else if (command == "isready") {
    // With no search running the answer can be awaited here. During a search the line is only
    // forwarded, and OnEngineLine() relays the answer.
    Send("isready");
    if (WaitForEngine("readyok", _settings.handshakeTimeout) == Wait::Arrived)
      _output.Push("readyok");
  } else if (command == "ucinewgame") {
    // The credit is carried from move to move within a game; a new game must not begin with the
    // balance of the last.
    _styleCreditCp = 0;
    Send("ucinewgame");
  } else if (command == "setoption") {
    HandleSetOption(line);
  } else if (command == "go") {
    HandleGo(line);
  }
}

// Only "stop" and "isready" act on the running search. The rest waits in _deferred, so options do
// not change in the middle of a search and lines keep their order.
void KtEngine::HandleCommandWhileSearching(const std::string& line) {
  std::vector<std::string> t = SplitTokens(line);
  if (t.empty()) return;
  if (t[0] == "stop") {
    // An infinite search has no limit of its own until it is told to stop.
    if (_clientInfinite) {
      // The deadline of an infinite search lies at the end of time, so it is set now to catch an
      // engine that ignores "stop". Clearing the flag keeps a second "stop" from moving it again.
      _clientInfinite = false;
      _searchDeadline = std::chrono::steady_clock::now() + _settings.searchLimit;
    }
    Send("stop");
  } else if (t[0] == "isready") {
    Send("isready");
  } else if (t[0] == "position" || t[0] == "go" || t[0] == "ucinewgame") {
    // A new request makes the running search's answer stale.
    _discardResult = true;
    // For "position" and "go" sent during a search, the first stops the engine and both wait;
    // FinishSearch() drops the old "bestmove", and Run() then handles the two in order.
    Send("stop");
    _deferred.push_back(line);
  } else {
    _deferred.push_back(line);
  }
}

// Answered from what the handshake collected, without asking the engine again. Engine options that
// the game may not set are not announced.
void KtEngine::AnswerUci() {
  _output.Push("id name Velmora kt" + (_engineName.empty() ? "" : " (" + _engineName + ")"));
  _output.Push("id author the Velmora Chess developers");
  for (const UciOption& option : OwnOptions()) _output.Push(FormatOptionLine(option));
  for (const UciOption& option : _engineOptions.All())
    if (IsForwardable(option.name)) _output.Push(FormatOptionLine(option));
  _output.Push("uciok");
}

// The order of the checks matters: this layer's own options come first, so an engine that also
// has, say, OwnBook never receives it. Then come the ladder's options, those the engine does not
// know, those not on the list, and last the value.
void KtEngine::HandleSetOption(const std::string& line) {
  SetOptionResult parsed = ParseSetOption(line);
  if (!parsed.line) {
    Error(parsed.error);
    return;
  }
  const SetOptionLine& option = *parsed.line;
  if (HandleOwnOption(option)) return;
  if (IsLadderOption(option.name)) {
    Error("option '" + option.name + "' follows the Skill level; set Skill instead");
    return;
  }
  const UciOption* known = _engineOptions.Find(option.name);
  if (!known) {
    Error("unknown option '" + Echo(option.name) + "'");
    return;
  }
  if (!IsForwardable(known->name)) {
    Error("option '" + Echo(known->name) + "' is not one the game may set; it was not passed on");
    return;
  }
  UciOptionTable::Checked checked = UciOptionTable::CheckValue(*known, option);
  if (checked.error.empty() && ToLower(known->name) == "hash") {
    long long mb = *ParseInteger(checked.value);
    // On a machine with 16 GiB a request for 8192 MB is reported and lowered to 4096.
    if (mb > MaxHashMb()) {
      Error("Hash " + checked.value + " MB is more than a quarter of this machine's memory; " +
            std::to_string(MaxHashMb()) + " MB is used");
      checked.value = std::to_string(MaxHashMb());
    }
  }
  if (!checked.error.empty()) {
    Error(Echo(checked.error));
    return;
  }
  // The engine's own spelling of the name is sent, whatever case the client used.
  std::string command = "setoption name " + known->name;
  if (known->type != UciOption::Type::Button) command += " value " + checked.value;
  Send(command);
  // A button is an action and has no value to restore, so it is not repeated at the next start.
  if (known->type == UciOption::Type::Button) return;
  auto same = [&](const auto& p) { return ToLower(p.first) == ToLower(known->name); };
  // One entry per name, holding the latest value; LaunchOnce() sends the list to each new process.
  auto it = std::find_if(_forwardedOptions.begin(), _forwardedOptions.end(), same);
  if (it != _forwardedOptions.end())
    it->second = checked.value;
  else
    _forwardedOptions.emplace_back(known->name, checked.value);
}

// True means that the name belongs to this layer, even when the value was refused and an error
// sent; false leaves the option to the caller. New values are read when the next "go" is handled,
// so nothing is sent to the engine here.
bool KtEngine::HandleOwnOption(const SetOptionLine& option) {
  static const std::vector<UciOption> own = OwnOptions();
  const UciOption* match = nullptr;
  for (const UciOption& o : own)
    if (ToLower(o.name) == ToLower(option.name)) match = &o;
  if (!match) return false;
  // A cleared book file is written as an empty value or "<empty>".
  if (match->name == "Book File") {
    std::string path = option.value == "<empty>" ? "" : option.value;
    // Every change of opponent sends the book again; the same file is not read twice.
    if (path == _bookFile && !_book.Empty()) return true;
    _bookFile = path;
    _book = PolyglotBook{};
    if (!path.empty())
      if (auto loaded = _book.Load(path); !loaded) Error(Echo(loaded.error()));
    return true;
  }
  // The conversions below dereference their results without a test; they rely on this check having
  // held the value to the table's type, range or list of names.
  UciOptionTable::Checked checked = UciOptionTable::CheckValue(*match, option);
  if (!checked.error.empty()) {
    Error(Echo(checked.error));
    return true;
  }
  if (match->name == "Skill")
    _skill = static_cast<int>(*ParseInteger(checked.value));
  else if (match->name == "Auto Skill")
    _autoSkill = checked.value == "true";
  else if (match->name == "Personality")
    _personality = *ParsePersonality(checked.value);
  else if (match->name == "OwnBook")
    _ownBook = checked.value == "true";
  else if (match->name == "Book Moves")
    _bookMoves = static_cast<int>(*ParseInteger(checked.value));
  return true;
}

// Answers from the book when it can, otherwise starts a search and returns; the move then comes
// through OnEngineLine() and FinishSearch().
void KtEngine::HandleGo(const std::string& line) {
  std::string error = CheckGoLine(line, _position.position);
  if (!error.empty()) {
    Error(Echo(error));
    return;
  }
  // The last position was refused: searching the one before it would answer the wrong question.
  if (!_positionError.empty()) {
    Error("no valid position to search (" + Echo(_positionError) + ")");
    _output.Push("bestmove 0000");
    return;
  }
  // Mate or stalemate: there is no move to find, so the engine is not asked.
  if (_position.position.LegalMoves().empty()) {
    _output.Push("bestmove 0000");
    return;
  }
  // The limit counts plies, not full moves: a value of 10 covers five moves of each side.
  if (_ownBook && !_book.Empty() && _position.position.Ply() < _bookMoves) {
    const double leave =
        _position.position.Ply() >= kLeaveBookFromPly ? kLeaveSingleBookMoveChance : 0.0;
    // No move from the book means that the search below decides.
    if (std::optional<std::string> move = _book.Pick(_position.position, _random, leave)) {
      _output.Push("info string book move " + *move);
      _output.Push("bestmove " + *move);
      return;
    }
  }
  // Reset here and not in SendSearch(), which also runs after a restart and would otherwise grant
  // new restarts without end.
  _searchRestarts = 0;
  // An empty line makes GoCommand() use the level's own limits alone; the client's "infinite" is
  // then ignored too.
  _clientGo = _settings.clientSearch ? line : std::string{};
  const std::vector<std::string> t = SplitTokens(_clientGo);
  _clientInfinite = std::find(t.begin(), t.end(), "infinite") != t.end();
  SendSearch();
  // Setting the times after sending is no race: the engine's answers wait in the queue until this
  // thread returns to its loop.
  _searchStarted = std::chrono::steady_clock::now();
  _searchDeadline = _clientInfinite ? std::chrono::steady_clock::time_point::max()
                                    : _searchStarted + _settings.searchLimit;
}

// Said once for each pair of engine and reason, across restarts too. The name and the reason are
// joined by a line break, which an engine's one-line name cannot contain, so different pairs do
// not run together.
void KtEngine::SayUnrated(const std::string& lacks) {
  const std::string name = _engineName.empty() ? _enginePath : _engineName;
  const std::string said = name + "\n" + lacks;
  if (std::find(_unratedSaid.begin(), _unratedSaid.end(), said) != _unratedSaid.end()) return;
  _unratedSaid.push_back(said);
  _output.Push(std::string(kUnratedLine) + Echo(name) + ": " + lacks);
}

// [SECTION] Search

namespace {

// The engine's "info" line of its best line as a client reads it: the search's figures and a
// principal variation cut so that the line stays short.
std::string ClientInfoLine(const std::vector<std::string>& t) {
  // Only these figures, the score and the moves are copied: "info depth 12 multipv 1 score cp 34
  // pv e2e4 e7e5" becomes "info depth 12 score cp 34 pv e2e4 e7e5". A figure without a whole
  // number after it is left out.
  static const std::set<std::string> kFigures = {"depth", "seldepth", "nodes", "nps",
                                                 "time",  "hashfull", "tbhits"};
  std::string out = "info";
  for (size_t i = 1; i + 1 < t.size(); ++i) {
    if (kFigures.count(t[i]) && ParseInteger(t[i + 1])) {
      out += " " + t[i] + " " + t[i + 1];
      ++i;
    } else if (t[i] == "score" && i + 2 < t.size() && (t[i + 1] == "cp" || t[i + 1] == "mate") &&
               ParseInteger(t[i + 2])) {
      out += " score " + t[i + 1] + " " + t[i + 2];
      i += 2;
      if (i + 1 < t.size() && (t[i + 1] == "lowerbound" || t[i + 1] == "upperbound"))
        out += " " + t[++i];
    } else if (t[i] == "pv") {
      out += " pv";
      // At most 32 moves are copied. A move has at most five characters (e7e8q), so a longer word
      // ends the line.
      for (size_t j = i + 1; j < t.size() && j <= i + 32 && t[j].size() <= 5; ++j)
        out += " " + t[j];
      break;
    }
  }
  return out;
}

}  // namespace

void KtEngine::NoteNodeLimit() {
  const LevelSettings& level = SettingsForLevel(_skill);
  // Without a node budget the search says nothing about how the engine treats one, and a verdict
  // once reached stands until the next start.
  if (_ignoresNodes || level.nodes <= 0) return;
  const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now() - _searchStarted);
  // A node limit is never kept to the node; an engine far past it, or one that reports no
  // nodes and spends the whole time cap on a small budget, does not take it.
  const bool pastBudget = _reportedNodes > 4 * level.nodes + 10'000;
  // For a budget of 1,000 nodes the first test needs more than 14,000 reported. This one serves
  // engines that report none (-1): with a cap of 1000 ms, a search of 900 ms or longer counts as
  // having run to the cap.
  const bool tookTheCap =
      _reportedNodes < 0 && level.nodes <= 50'000 && took.count() >= level.movetimeMs * 9 / 10;
  if (!pastBudget && !tookTheCap) return;
  // Applies from the next search on; the move just found is still used.
  _ignoresNodes = true;
  SayUnrated("it does not keep to node limits, so the levels play on a time budget instead");
}

// Runs before each search, so a new Skill takes effect at the next "go". An option is sent only if
// the engine has it and its value differs from the one last sent to this process.
void KtEngine::ApplyLevel() {
  const LevelSettings& level = SettingsForLevel(_skill);
  auto set = [&](const char* name, int value, int& applied, const std::string& text) {
    if (applied == value || !_engineOptions.Find(name)) return;
    Send(std::string("setoption name ") + name + " value " + text);
    applied = value;
  };
  // The ladder does its own weakening; the engine always searches at its full skill, and every
  // personality of a level gets the same candidates, so none searches deeper than another.
  set("Skill Level", 20, _applied.skillLevel, "20");
  set("UCI_LimitStrength", 0, _applied.elo, "false");
  set("MultiPV", level.multiPv, _applied.multiPv, std::to_string(level.multiPv));
}

// Builds the "go" line from the level's budget, narrowed by the client's limits when there are
// any.
std::string KtEngine::GoCommand() const {
  LevelSettings level = SettingsForLevel(_skill);
  // An engine that searches on past a node budget gets the time that budget takes.
  if (_ignoresNodes && level.nodes > 0) {
    // 50,000 nodes become 100 ms; 1,000 would be 2 ms and are raised to 10. The level's own time
    // cap remains the upper bound, unless it is below 10.
    level.movetimeMs = static_cast<int>(
        std::clamp<long long>(level.nodes / kNodesPerMs, 10, std::max(10, level.movetimeMs)));
    // With 0 the level adds no node limit to the command.
    level.nodes = 0;
  }
  if (_clientGo.empty()) return GoCommandForLevel(level);
  // The level's budget is the character's strength: the client's limits only shorten it, and
  // an infinite search lifts only its time cap.
  std::vector<std::string> t = SplitTokens(_clientGo);
  // -1: the client set no such limit.
  long long nodes = -1, movetime = -1, depth = -1, mate = -1;
  std::vector<std::string> searchMoves;
  for (size_t i = 1; i < t.size(); ++i) {
    // A word without a whole number after it counts as a limit that was not set.
    const long long n = i + 1 < t.size() ? ParseInteger(t[i + 1]).value_or(-1) : -1;
    if (t[i] == "nodes") nodes = n;
    if (t[i] == "movetime") movetime = n;
    if (t[i] == "depth") depth = n;
    if (t[i] == "mate") mate = n;
    if (t[i] == "searchmoves")
      while (i + 1 < t.size() && _position.position.IsLegal(t[i + 1]))
        searchMoves.push_back(t[++i]);
  }
  // With a level of 20,000 nodes, a client asking for 5,000 gets 5,000 and one asking for 50,000
  // gets 20,000. A level without a node budget takes the client's number.
  if (nodes >= 0) level.nodes = level.nodes > 0 ? std::min(level.nodes, nodes) : nodes;
  if (_clientInfinite) level.movetimeMs = 0;
  // A level without a time cap counts as about 12 days here, so the client's time wins.
  if (movetime >= 0)
    level.movetimeMs = static_cast<int>(
        std::min<long long>(level.movetimeMs > 0 ? level.movetimeMs : 1LL << 30, movetime));
  std::string go = "go";
  // A client's limit of 0 is sent as 1, not left out, since leaving it out would lift the limit.
  if (level.nodes > 0 || nodes >= 0) go += " nodes " + std::to_string(std::max(1LL, level.nodes));
  if (level.movetimeMs > 0 || movetime >= 0)
    go += " movetime " + std::to_string(std::max(1, level.movetimeMs));
  if (depth >= 0) go += " depth " + std::to_string(std::clamp<long long>(depth, 1, 245));
  if (mate >= 0) go += " mate " + std::to_string(std::clamp<long long>(mate, 1, 250));
  // A bare "go" sets the engine no end, so without any limit a fixed depth is given unless the
  // client asked for an infinite search.
  if (go == "go") go += _clientInfinite ? " infinite" : " depth 12";
  if (!searchMoves.empty()) {
    go += " searchmoves";
    for (const std::string& m : searchMoves) go += " " + m;
  }
  return go;
}

// Used for a new search and for repeating one after a restart, so it clears all that earlier
// "info" lines left behind. Options go out before "go", while the engine is idle.
void KtEngine::SendSearch() {
  ApplyLevel();
  _candidates.clear();
  _candidateDepths.clear();
  _summary.clear();
  _reportedNodes = -1;
  Send(PositionCommand(_position));
  Send(GoCommand());
  _searching = true;
}

// Collects a search from the engine's lines: each usable "info" fills the slot of its line number,
// and "bestmove" hands over to FinishSearch().
void KtEngine::OnEngineLine(const std::string& line) {
  if (StartsWith(line, "readyok")) {
    _output.Push("readyok");
    return;
  }
  std::vector<std::string> t = SplitTokens(line);
  // Lines that arrive when no search is open have nothing to belong to and are dropped.
  if (t.empty() || !_searching) return;
  if (t[0] == "bestmove") {
    FinishSearch(t);
    return;
  }
  if (t[0] != "info") return;
  int depth = 0;
  size_t index = 1;
  std::optional<int> score;
  std::string move, reply;
  std::string summary = "info";
  for (size_t i = 1; i + 1 < t.size(); ++i) {
    if (t[i] == "depth") {
      depth = static_cast<int>(ParseInteger(t[i + 1]).value_or(0));
      summary += " depth " + t[i + 1];
    } else if (t[i] == "multipv") {
      // An engine that sends no line number is writing its only line, which is the first.
      index = static_cast<size_t>(std::max<long long>(1, ParseInteger(t[i + 1]).value_or(1)));
    } else if (t[i] == "score" && i + 2 < t.size()) {
      long long n = ParseInteger(t[i + 2]).value_or(0);
      // The clamp keeps centipawns below 20000, the value from which FinishSearch() reads a score
      // as a mate.
      if (t[i + 1] == "cp") score = static_cast<int>(std::clamp<long long>(n, -19999, 19999));
      // Mate in 3 becomes 29997 and being mated in 2 becomes -29998, so a quicker win and a slower
      // loss both compare as better. Mate 0, the side to move being mated already, gives -30000.
      if (t[i + 1] == "mate")
        score = n > 0 ? 30000 - static_cast<int>(n) : -30000 - static_cast<int>(n);
      summary += " score " + t[i + 1] + " " + t[i + 2];
    } else if (t[i] == "nodes") {
      _reportedNodes = std::max(_reportedNodes, ParseInteger(t[i + 1]).value_or(-1));
    } else if (t[i] == "pv") {
      move = t[i + 1];
      summary += " pv " + move;
      // The second move of the line is the answer the engine expects, which the human-like levels
      // need to judge what a move allows.
      if (i + 2 < t.size()) reply = t[i + 2];
      break;
    }
  }
  // Lines without a score or a move, such as progress reports, give no candidate. The bound on the
  // number keeps a stray value from growing the lists at will.
  if (!score || move.empty() || index > 64) return;
  if (index == 1 && !_clientGo.empty()) _output.Push(ClientInfoLine(t));
  if (_candidates.size() < index) {
    _candidates.resize(index);
    _candidateDepths.resize(index, 0);
  }
  // A shallower line does not replace a deeper one; at equal depth the later one wins.
  if (depth >= _candidateDepths[index - 1]) {
    _candidates[index - 1] = {move, *score, reply};
    _candidateDepths[index - 1] = depth;
  }
  if (index == 1) _summary = summary;
}

// Ends the search at the engine's "bestmove" and answers the client with the score of the move
// actually played, then the move.
void KtEngine::FinishSearch(const std::vector<std::string>& tokens) {
  _searching = false;
  _clientInfinite = false;
  // Comes before the discard test, since a dropped search shows just as well whether the engine
  // keeps to its nodes.
  NoteNodeLimit();
  if (_discardResult) {
    _discardResult = false;
    return;
  }
  // A missing move becomes the null move, which is not legal and so ends in FailSearch() below.
  std::string best = tokens.size() > 1 ? tokens[1] : "0000";
  if (!_position.position.IsLegal(best)) {
    FailSearch("the engine's move '" + Echo(best) + "' is not legal in this position; refused");
    return;
  }
  std::string chosen = ChooseMove(best);
  std::string summary = _summary;
  // When another move than the engine's is played, the kept summary would show the wrong score and
  // move, so a new one is built from that candidate.
  for (const Candidate& c : _candidates) {
    if (c.move == chosen && c.move != best) {
      // Mates are kept as +-(30000 - moves) and go out as mates.
      const int mateIn = 30000 - std::abs(c.score);
      summary = std::abs(c.score) >= 20000
                    ? "info score mate " + std::to_string(c.score > 0 ? mateIn : -mateIn)
                    : "info score cp " + std::to_string(c.score);
      summary += " pv " + c.move;
      break;
    }
  }
  if (!summary.empty()) _output.Push(summary);
  std::string reply = "bestmove " + chosen;
  // The expected reply belongs to the engine's own move and would mean nothing after a different
  // one.
  if (chosen == best && tokens.size() > 3 && tokens[2] == "ponder") reply += " ponder " + tokens[3];
  _output.Push(reply);
}

// Cleans up the collected candidates, puts the engine's move first and then chooses in one of
// three ways: like a human, by level alone, or by level and personality together. `engineBest`
// must already be known to be legal.
std::string KtEngine::ChooseMove(const std::string& engineBest) {
  const LevelSettings& level = SettingsForLevel(_skill);
  const ChessPosition& position = _position.position;
  // A line keeps its own depth: one move may stand at two places, from two iterations; the
  // deeper score counts.
  std::vector<Candidate> candidates;
  std::vector<int> depths;
  for (size_t i = 0; i < _candidates.size(); ++i) {
    const Candidate& c = _candidates[i];
    if (c.move.empty() || !position.IsLegal(c.move)) continue;
    // If e2e4 stands in slot 1 at depth 12 and in slot 3 at depth 11, one entry remains, with the
    // score from depth 12.
    auto same = std::find_if(candidates.begin(), candidates.end(),
                             [&](const Candidate& o) { return o.move == c.move; });
    if (same == candidates.end()) {
      candidates.push_back(c);
      depths.push_back(_candidateDepths[i]);
    } else if (_candidateDepths[i] > depths[static_cast<size_t>(same - candidates.begin())]) {
      *same = c;
      depths[static_cast<size_t>(same - candidates.begin())] = _candidateDepths[i];
    }
  }
  // The engine's move leads, whatever order the last partial iteration left.
  auto best = std::find_if(candidates.begin(), candidates.end(),
                           [&](const Candidate& c) { return c.move == engineBest; });
  // Without an "info" line for its move there is no score to compare the others with, so the
  // engine's move is played. Past this point the list is not empty.
  if (best == candidates.end()) return engineBest;
  // Moves the best to the front and keeps the others in order: a, b, c with c best becomes c, a,
  // b.
  std::rotate(candidates.begin(), best, best + 1);
  int lastMoveTo = -1;
  // The third and fourth characters of a move are its target square: "e4" in "e2e4". Without
  // earlier moves the value stays -1.
  if (!_position.moves.empty()) lastMoveTo = ParseSquare(_position.moves.back().substr(2, 2));
  if (level.vision.miss > 0) {
    const PersonalityStyle& style = StyleOf(_personality);
    // A style value of 2.5 counts as 25 centipawns in favour of the move.
    auto taste = [&](const std::string& move) {
      return kHumanStyleCp * StyleValue(style, position, move, lastMoveTo);
    };
    return candidates[ChooseLikeHuman(level.vision, position, candidates, lastMoveTo, _random,
                                      taste)]
        .move;
  }
  if (_personality == Personality::Default)
    return candidates[ChooseForLevel(level, candidates, _random)].move;
  // Turns the personality's move back into an index. If the move is not among the candidates, the
  // level's own choice stands.
  auto personality = [&](size_t levelChoice) {
    const std::string move = ChooseByPersonality(_personality, position, candidates,
                                                 candidates[levelChoice].move, lastMoveTo, _random);
    auto it = std::find_if(candidates.begin(), candidates.end(),
                           [&](const Candidate& c) { return c.move == move; });
    return it == candidates.end() ? levelChoice : static_cast<size_t>(it - candidates.begin());
  };
  const PersonalityStyle& style = StyleOf(_personality);
  return candidates[ChooseWithStyle(level, candidates, _random, _styleCreditCp, personality,
                                    style.lossShare, style.lossOffsetCp)]
      .move;
}

}  // namespace kt
