#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/kt_engine.h"
#include "engine/uci_command_check.h"
#include "uci_characters.h"

// Speaks UCI to a client over the kt engine: the client's clock bounds every search, an
// infinite search answers only on "stop", pondering is off, and the characters of the game are
// one combo option that sets skill, personality and book together.
class UciServer {
 public:
  using Clock = std::chrono::steady_clock;
  using Output = std::function<void(const std::string&)>;

  UciServer(std::vector<UciCharacter> characters, std::string bookDirectory, Output output);
  ~UciServer();

  void Start(const kt::KtEngine::Settings& settings);
  // One line from the client. Returns false after "quit".
  bool HandleClientLine(const std::string& line);
  // Forwards engine output and stops searches whose time is up; call often.
  void Poll(std::chrono::milliseconds wait);

  // The time one search may take with the client's limits; nullopt for no limit.
  static std::optional<std::chrono::milliseconds> SearchBudget(const std::string& goLine,
                                                               bool whiteToMove);

 private:
  void Send(const std::string& line) { _output(line); }
  void HandleEngineLine(const std::string& line);
  void AnswerUci();
  void SetCharacter(const UciCharacter& character);
  bool HandleCharacterOption(const std::string& line);
  void StartSearch(const std::string& line);
  void FinishSearch(std::string move);
  std::string FallbackMove() const;

  std::vector<UciCharacter> _characters;
  std::string _bookDirectory;
  Output _output;
  kt::KtEngine _engine;
  bool _noEngine = false;

  UciCharacter _character;
  kt::CheckedPosition _position{"", {}, kt::ChessPosition::Start()};

  // The uci handshake is collected so that its lines can be rewritten.
  bool _collectingUci = false;
  std::vector<std::string> _engineOptions;

  bool _searching = false;
  bool _infinite = false;
  bool _stopSent = false;
  std::optional<Clock::time_point> _deadline;
  std::optional<std::string> _heldMove;
};
