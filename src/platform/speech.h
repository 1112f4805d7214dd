// Text spoken through the desktop's speech service (speech-dispatcher), for players who listen
// to the game instead of watching it.
#pragma once

#include <memory>
#include <string>

class SpeechService {
 public:
  // Connects to the speech service; never fails: without one, Available() is false and
  // Problem() says what is missing in words a player can act on.
  static std::unique_ptr<SpeechService> Connect();
  // A service that only remembers what it was asked to say (tests, headless runs).
  static std::unique_ptr<SpeechService> Recording();
  ~SpeechService();
  SpeechService(const SpeechService&) = delete;
  SpeechService& operator=(const SpeechService&) = delete;

  bool Available() const { return _connection != nullptr || _recording; }
  const std::string& Problem() const { return _problem; }
  // Says `text`, cutting off what is still being said; nothing without a service.
  void Say(const std::string& text);

 private:
  SpeechService() = default;
  void* _connection = nullptr;
  bool _recording = false;
  std::string _problem;
  std::string _lastSaid;
};
