/*
 * Turns the game's requests into UCI text commands and the engine's output lines back into events.
 * Commands pass through Send to the behavior, and the lines that come back reach MessageReceived,
 * which sorts them by prefix into errors, notices, a book mark or a best move. A search request
 * sets _searchPending and the reply clears it, so a reply without a move is reported only when a
 * search was asked for. The engine is configured through environment variables, which have to be
 * written before the behavior is created.
 */
#include "session/uci_provider.h"

#include <cstring>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <string_view>
#include <utility>
#include <vector>

#include <spdlog/spdlog.h>

#include "engine/kt_engine.h"
#include "platform/log.h"
#include "platform/paths.h"
#include "platform/player_notices.h"
#include "platform/settings.h"

namespace {

// The limit is a depth, not a time, so how long a reply takes depends on the position and the
// machine.
constexpr const char* kSearchCommand = "go depth 20";

// Hands a release setting to the library through its environment variable,
// unless the environment already says otherwise.
void ExportSetting(const Settings& settings, std::string_view key, const char* variable) {
  // A variable that is present but empty still counts as set, so the setting does not replace it.
  if (std::getenv(variable)) return;
  if (std::optional<std::string> setting = settings.Get(key); setting && !setting->empty())
    setenv(variable, setting->c_str(), 1);
}

// The library reads the engine program and its threads and hash from the
// environment; the app's explicit choice wins.
void ChooseEngine(const std::string& enginePath, const Settings* settings) {
  // This goes first and overwrites: the export below then finds VELMORA_ENGINE present and leaves
  // the explicit path alone. An empty path changes nothing, and the environment or the setting
  // decides.
  if (!enginePath.empty()) setenv("VELMORA_ENGINE", enginePath.c_str(), 1);
  if (!settings) return;
  ExportSetting(*settings, SettingKeys::kEnginePath, "VELMORA_ENGINE");
  ExportSetting(*settings, "engine_args", "VELMORA_ENGINE_ARGS");
  ExportSetting(*settings, "engine_threads", "VELMORA_ENGINE_THREADS");
  ExportSetting(*settings, "engine_hash", "VELMORA_ENGINE_HASH");
}

// Tries a books folder that FindAsset locates, then the assets folder with "books" appended
// without checking that it exists, and last a path relative to the working directory. The result
// is never empty.
std::string DefaultBookDirectory() {
  if (std::optional<std::filesystem::path> books = FindAsset("books")) return books->string();
  if (std::optional<std::filesystem::path> assets = AssetsDir())
    return (*assets / "books").string();
  return "books";
}

}  // namespace

UciProvider::UciProvider(UciProviderOptions options)
    : UciProvider(std::make_unique<Uci::KtLibraryTransport>(), std::move(options)) {}

UciProvider::UciProvider(std::unique_ptr<Uci::IUciTransport> transport, UciProviderOptions options)
    : _bookDirectory(options.bookDirectory.empty() ? DefaultBookDirectory()
                                                   : options.bookDirectory),
      _notices(options.notices) {
  // The transport passed in has not loaded the native library yet, since that happens on first
  // use, so variables set here are in place when the library reads them. Moving this below the
  // creation of the behavior could start the engine with the wrong program.
  ChooseEngine(options.enginePath, options.settings);
  // Reads the variable back instead of copying the option, so _enginePath holds the winner of
  // option, environment and setting, and error sentences name the program really asked for.
  if (const char* engine = std::getenv("VELMORA_ENGINE")) _enginePath = engine;
  _behavior = std::make_unique<Uci::UciBehavior>(std::move(transport));
  _messageSubscription =
      _behavior->OnMessageReceived.Add([this](const std::string& line) { MessageReceived(line); });
  SetSkillLevel(0);
  // The quit callback holds a plain pointer to the behavior, so it may run only while this
  // provider exists.
  if (options.registerQuit) {
    Uci::UciBehavior* behavior = _behavior.get();
    options.registerQuit([behavior] { behavior->Stop(); });
  }
}

UciProvider::~UciProvider() {
  // Unsubscribing comes before stopping, so a line that arrives during the stop cannot call into a
  // provider that is being destroyed.
  if (_behavior) {
    _messageSubscription.Dispose();
    _behavior->Stop();
  }
}

void UciProvider::Update() {
  _behavior->Update();
}

void UciProvider::Send(const std::string& command) {
  messageString = command;
  _behavior->SendMessage(messageString);
}

void UciProvider::SetSkillLevel(int level) {
  // Out-of-range levels are pulled to the nearest end, so 30 is stored and sent as 25, and -1 as
  // 0.
  _skillLevel = std::clamp(level, 0, 25);
  Send("setoption name Skill value " + std::to_string(_skillLevel));
}

void UciProvider::SetOption(const std::string& name, const std::string& value) {
  Send("setoption name " + name + " value " + value);
}

void UciProvider::FindNextMoveFromFen(const std::string& fen) {
  // The old error is dropped before anything is sent, so whatever FailureReason reports afterwards
  // belongs to this request. _unavailable is kept, because a new search does not prove that an
  // engine runs.
  _lastError.clear();
  Send("position fen " + fen);
  Send(kSearchCommand);
  _searchPending = true;
}

// Sends no position: the search runs on the one the engine already holds from an earlier position
// command.
void UciProvider::FindNextMoveFromLastFen() {
  _lastError.clear();
  Send(kSearchCommand);
  _searchPending = true;
}

std::string UciProvider::FailureReason() const {
  return _lastError.empty() ? std::string() : EngineProblemSentence(_lastError, _enginePath);
}

std::string UciProvider::Unavailable() const {
  return _unavailable.empty() ? std::string() : EngineProblemSentence(_unavailable, _enginePath);
}

std::string EngineProblemSentence(const std::string& error, const std::string& enginePath) {
  const bool notFound =
      error.size() > 24 && error.rfind(" is not working: not found") ==
                               error.size() - std::strlen(" is not working: not found");
  if (error.rfind("no UCI engine found", 0) == 0 || notFound)
    return enginePath.empty()
               ? "No chess engine was found (install stockfish or set the engine path)."
               : "No chess engine was found at " + CutForLog(enginePath) + ".";
  // Other errors are shown in the library's words, with a capital and a full stop: "the engine
  // stopped" becomes "The engine stopped." The empty check has to precede text[0] and back(), and
  // the unsigned char cast keeps toupper defined for bytes above 127.
  std::string text = CutForLog(error);
  if (text.empty()) return text;
  text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
  if (text.back() != '.') text += '.';
  return text;
}

void UciProvider::StartNewGameFromFen(const std::string& fen) {
  Send("position " + fen);
}

void UciProvider::SendMsg(const std::string& msg) {
  Send(msg);
}

void UciProvider::SetEngineOptions(int skill, bool autoSkill, AiPersonality personality,
                                   AiBook aibook) {
  SetSkillLevel(skill);
  SetOption("Skill", std::to_string(skill));
  SetOption("Auto Skill", autoSkill ? "True" : "False");
  SetOption("Personality", AiPersonalityName(personality));
  SetOption("OwnBook", "true");
  SetOption("Book Moves", "1000");
  // The book's file name comes from BookToString and has no extension: with the directory "books"
  // and the QuickQueen book the value is "books/quick_queen".
  SetOption("Book File", _bookDirectory + "/" + BookToString(aibook));
  spdlog::info("engine : skill - {}, personality - {}, aibook - {}", skill,
               AiPersonalityName(personality), BookToString(aibook));
}

// The behavior can be stopped here, by the quit callback and again by the destructor, so its Stop
// has to tolerate being repeated.
void UciProvider::Stop() {
  _behavior->Stop();
}

// File names are the lower-case book names, except for two whose files are spelled with a
// separator. A new book whose file differs from its lower-case name needs its own case here.
std::string UciProvider::BookToString(AiBook aiBook) {
  std::string name = AiBookName(aiBook);
  std::transform(name.begin(), name.end(), name.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (name == "quickqueen") return "quick_queen";
  if (name == "fpawner") return "f-pawner";
  return name;
}

// Each recognised prefix returns at once, so the order matters: an error or notice whose text
// happens to contain "bestmove" is used up before the move parsing below.
void UciProvider::MessageReceived(const std::string& line) {
  // The engine library reports what it refused, and a missing engine, this way;
  // the player sees it in the console instead of a game that silently waits.
  if (line.rfind("info string error", 0) == 0) {
    spdlog::error("engine: {}", CutForLog(line.substr(sizeof("info string ") - 1)));
    constexpr std::string_view kError = "info string error: ";
    // With the usual "info string error: x" this keeps "x". Without the colon and space, only the
    // 17 characters of "info string error" are cut and the rest is kept.
    _lastError = line.rfind(kError, 0) == 0 ? line.substr(kError.size()) : line.substr(17);
    // The library's words for an engine that cannot run at all.
    if (line == kt::kNoEngineLine || _lastError.find(" is not working: ") != std::string::npos ||
        _lastError.find(" stopped at every option ") != std::string::npos)
      _unavailable = _lastError;
    return;
  }
  if (line.rfind("info string book move", 0) == 0) {
    _lastMoveFromBook = true;
    return;
  }
  // The levels' measured ratings do not hold for this engine: the player is told once.
  if (line.rfind(kt::kUnratedLine, 0) == 0) {
    // The text has the form "name: reason". The name ends at the first ": " and the notice skips
    // those two characters. When there is no separator the whole text is the name, and the min
    // keeps substr from throwing by starting at the end, which gives an empty reason.
    const std::string what = line.substr(std::string_view(kt::kUnratedLine).size());
    _unratedWith = what.substr(0, what.find(": "));
    spdlog::warn("engine: unrated with {}", CutForLog(what));
    if (_notices)
      _notices->PostOnce(NoticeKind::EngineUnrated,
                         "The levels are unrated with " + _unratedWith + ": " +
                             what.substr(std::min(what.size(), _unratedWith.size() + 2)));
    OnUnrated.Raise(_unratedWith);
    return;
  }
  // Said by the library once the engine has answered its handshake.
  if (line.rfind(kt::kEngineRunningLine, 0) == 0) {
    _unavailable.clear();
    spdlog::warn("UCI engine is running: {}",
                 CutForLog(line.substr(std::string_view(kt::kEngineRunningLine).size())));
    return;
  }
  // A cheap filter that spares most lines the splitting; the exact test on the first token
  // follows.
  if (line.find("bestmove") == std::string::npos) return;
  std::vector<std::string> tokens;
  size_t start = 0;
  // Splits at every single space, so "bestmove " gives "bestmove" and an empty token, which is why
  // an empty second token is checked below. The push after the loop guarantees at least one token.
  for (size_t space; (space = line.find(' ', start)) != std::string::npos; start = space + 1)
    tokens.push_back(line.substr(start, space - start));
  tokens.push_back(line.substr(start));
  // Only a reply that starts with the word is one: an info line that mentions
  // it, or a reply naming no move, must not become a move.
  if (tokens[0] != "bestmove") return;
  // Cleared before any event is raised, so a handler that starts the next search sets the flag
  // anew and does not have it wiped afterwards.
  const bool asked = std::exchange(_searchPending, false);
  // "0000" is the null move of UCI and "(none)" is what some engines, Stockfish among them, print
  // when there is no legal move.
  if (tokens.size() < 2 || tokens[1].empty() || tokens[1] == "0000" || tokens[1] == "(none)") {
    // The answer to our own search: the caller must not wait for a move that will not come.
    if (asked) {
      spdlog::error("engine: the search ended without a move ({})", CutForLog(line));
      OnNoMoveCalculated.Raise();
    }
    return;
  }
  spdlog::debug("{}", CutForLog(line));
  Uci::Move move;
  move.whiteBestMove = tokens[1];
  move.figure = tokens.size() > 2 ? tokens[2] : "";
  move.fromBook = _lastMoveFromBook;
  // The mark counts for one move only, so it is reset before the handlers run.
  _lastMoveFromBook = false;
  OnBestMoveCalculated.Raise(move);
}
