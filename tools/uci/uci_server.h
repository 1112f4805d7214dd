#pragma once

#include <chrono>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/kt_engine.h"
#include "engine/uci_command_check.h"
#include "uci_characters.h"

// Speaks UCI to a client over the kt engine: every command is answered in the order it came
// (a command that must wait for an answer, a search or the handshake waits in turn), every
// "go" gets exactly one "bestmove", the client's clock and limits bound every search, an
// infinite search answers only on "stop", pondering is off, and the characters of the game are
// one combo option that sets skill, personality and book together.
class UciServer {
 public:
  using Clock = std::chrono::steady_clock;
  using Output = std::function<void(const std::string&)>;

  // `character` names the one that plays until the client picks another; empty: the strongest.
  UciServer(std::vector<UciCharacter> characters, std::string bookDirectory, Output output,
            const std::string& character = "");
  ~UciServer();

  // The character named `name` (any letter case); nullptr when there is none.
  static const UciCharacter* FindCharacter(const std::vector<UciCharacter>& characters,
                                           const std::string& name);

  void Start(kt::KtEngine::Settings settings);
  // One line from the client. Returns false after "quit".
  bool HandleClientLine(const std::string& line);
  // The client's input has ended: what it sent is still answered, and a search that only a
  // "stop" could end is stopped.
  void EndOfInput();
  // True when every command has been answered and no search runs.
  bool Idle() const;
  // Forwards engine output and stops searches whose time is up; call often.
  void Poll(std::chrono::milliseconds wait);

  // The time one search may take with the client's limits; nullopt for no limit.
  static std::optional<std::chrono::milliseconds> SearchBudget(const std::string& goLine,
                                                               bool whiteToMove);

 private:
  void Send(const std::string& line) { _output(line); }
  // Handles waiting commands in order until one has to wait for an answer.
  void HandlePending();
  bool MustWait(const std::string& command) const;
  void HandleCommand(const std::string& line);
  void HandleEngineLine(const std::string& line);
  void AnswerUci();
  void AnswerReady();
  void SetCharacter(const UciCharacter& character);
  bool HandleCharacterOption(const std::string& line);
  void StartSearch(const std::string& line);
  void StopSearch();
  void FinishSearch(std::string move);
  std::string FallbackMove() const;
  // An info line at least once a second while a search runs, so a client sees it alive.
  void KeepInfoFlowing();

  std::vector<UciCharacter> _characters;
  std::string _bookDirectory;
  Output _output;
  kt::KtEngine _engine;
  bool _noEngine = false;

  UciCharacter _character;
  kt::CheckedPosition _position{"", {}, kt::ChessPosition::Start()};
  // Why the last "position" was refused; a search is then answered "bestmove 0000".
  std::string _positionError;

  std::deque<std::string> _pending;
  bool _inputEnded = false;
  // The uci handshake is collected so that its lines can be rewritten.
  bool _collectingUci = false;
  std::vector<std::string> _engineOptions;
  int _readyPending = 0;

  bool _searching = false;
  bool _infinite = false;
  bool _stopSent = false;
  Clock::time_point _searchStarted;
  std::optional<Clock::time_point> _deadline;
  std::optional<std::string> _heldMove;
  std::string _lastInfo;
  Clock::time_point _lastInfoAt;
};
