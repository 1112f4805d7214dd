#pragma once

#include <functional>
#include <memory>
#include <string>

#include "opponents/opponent_data.h"
#include "platform/timers.h"
#include "session/uci_behavior.h"
#include "session/uci_move.h"
#include "session/uci_transport.h"

class PlayerNotices;
class Settings;

struct UciProviderOptions {
  // Folder of the opening books; empty: the "books" folder of the assets.
  std::string bookDirectory;
  // The engine program for the library to run; empty: $VELMORA_ENGINE, then
  // the engine_path setting, then stockfish. Its threads and hash (MB) come
  // from $VELMORA_ENGINE_THREADS / $VELMORA_ENGINE_HASH or the engine_threads /
  // engine_hash settings (default 1 thread, 16 MB; the hash at most a quarter
  // of the machine's memory).
  std::string enginePath;
  // Called once with the callback to run when the application quits.
  std::function<void(std::function<void()>)> registerQuit;
  // The release settings the engine is chosen from (above); none: the environment only.
  const Settings* settings = nullptr;
  // Where the player is told that the levels are unrated with this engine; none: the log only.
  PlayerNotices* notices = nullptr;
};

// Builds the UCI commands, sets an opponent's engine options and turns the
// engine's best-move replies into OnBestMoveCalculated. One exists per run;
// its constructor starts the engine. The owner calls Update() once a frame.
class UciProvider {
 public:
  // Over the native library found as KtLibraryTransport does.
  explicit UciProvider(UciProviderOptions options = {});
  UciProvider(std::unique_ptr<Uci::IUciTransport> transport, UciProviderOptions options = {});
  ~UciProvider();
  UciProvider(const UciProvider&) = delete;
  UciProvider& operator=(const UciProvider&) = delete;

  // The per-frame poll of the engine's output.
  void Update();

  void SetSkillLevel(int level);
  // The level last set, for the reply's natural delay.
  int SkillLevel() const { return _skillLevel; }
  void SetOption(const std::string& name, const std::string& value);
  void FindNextMoveFromFen(const std::string& fen);
  void FindNextMoveFromLastFen();
  void StartNewGameFromFen(const std::string& fen);
  void SendMsg(const std::string& msg);
  void SetEngineOptions(int skill, bool autoSkill, AiPersonality personality, AiBook aibook);
  void Stop();

  static std::string BookToString(AiBook aiBook);

  // Reply handling, subscribed to the behavior's OnMessageReceived.
  void MessageReceived(const std::string& line);

  // The engine's replies; disposing the subscription stops them.
  platform::Disposable SubscribeBestMove(std::function<void(const Uci::Move&)> callback) {
    return OnBestMoveCalculated.Add(std::move(callback));
  }
  // Called when a search this provider asked for ends without a move ("bestmove 0000"): the
  // engine refused its own reply, stopped, or there is none.
  platform::Disposable SubscribeNoMove(std::function<void()> callback) {
    return OnNoMoveCalculated.Add(std::move(callback));
  }
  // What the engine library last said went wrong since the last search was asked for, as a
  // sentence for the player ("The engine stopped ..."); empty when it said nothing.
  std::string FailureReason() const;
  // Why no engine runs, as a sentence for the player, while the library reports none running
  // (a missing or broken engine program); empty once one runs.
  std::string Unavailable() const;

  const std::string& BookDirectory() const { return _bookDirectory; }
  // The engine's name when it lacks what the levels need (their ratings are then shown as
  // "unrated with <name>"); empty otherwise.
  const std::string& UnratedWith() const { return _unratedWith; }

  // The provider's own behavior: the line pump to the engine library.
  Uci::UciBehavior& Behavior() { return *_behavior; }
  std::string messageString;
  Uci::UciEvent<const Uci::Move&> OnBestMoveCalculated;
  Uci::UciEvent<> OnNoMoveCalculated;
  // The engine's name, once it is known to lack what the levels need.
  Uci::UciEvent<const std::string&> OnUnrated;

 private:
  void Send(const std::string& command);

  std::unique_ptr<Uci::UciBehavior> _behavior;
  std::string _bookDirectory;
  std::string _unratedWith;
  PlayerNotices* _notices = nullptr;
  platform::Disposable _messageSubscription;
  int _skillLevel = 0;
  // The next best move is the book's (the library says so in the line before it).
  bool _lastMoveFromBook = false;
  bool _searchPending = false;
  // The engine program as the library was told it (empty: its own default).
  std::string _enginePath;
  // The library's last error text since the last search request, and the one saying why no
  // engine runs (both without the "info string error: " prefix).
  std::string _lastError;
  std::string _unavailable;
};

// The engine library's error text (no prefix) as a sentence for the player: a missing engine
// names the program looked for (`enginePath`, when one was set).
std::string EngineProblemSentence(const std::string& error, const std::string& enginePath);

namespace Uci {
using ::UciProvider;
}  // namespace Uci
