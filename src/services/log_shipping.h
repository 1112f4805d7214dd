// Log shipping for testers: "sendlogs" uploads the console's log, with secrets and typed text
// removed, as a document to a bot chat. Inert until a real chat and token are configured.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/console.h"
#include "platform/frame_loop.h"
#include "platform/http_client.h"
#include "platform/settings.h"

namespace TSend {

// The bot API client for one chat.
class Telegram {
 public:
  // The placeholders in place until SetInfo gives real values; with them nothing is sent.
  static constexpr const char* kPlaceholderChat = "0000000000000";
  static constexpr const char* kPlaceholderToken = "000000000:AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA";

  // `apiBase` e.g. "https://api.telegram.org" (no trailing slash needed).
  Telegram(platform::HttpClient* http, std::string apiBase);
  ~Telegram();

  std::string chat_id = kPlaceholderChat;
  std::string botToken = kPlaceholderToken;

  void SetInfo(std::string chatId, std::string token);
  // The base address for the stored token: "{api}/bot{token}/".
  std::string API_URL() const;
  // A real chat (an optional "-" and digits) and a token of the bot-token shape, not the
  // placeholders, and an API address: only then is anything sent.
  bool Configured() const;

  // How an upload ended, as the console shows it.
  struct Outcome {
    bool ok = false;
    std::string text;
  };
  // Posts one multipart form ("chat_id", "caption", "document") to API_URL + "sendDocument?".
  // `done` runs on the loop with the outcome: the HTTP status and the API's "ok" field.
  void SendFile(std::string bytes, std::string filename, std::string caption,
                std::function<void(const Outcome&)> done);

 private:
  platform::HttpClient* _http;
  std::string _apiBase;
  std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

}  // namespace TSend

// The log text fit to leave the machine: every secret setting's value and the player's name
// replaced by "<redacted>", and the arguments of typed console lines ("> ...") removed.
std::string RedactLogForShipping(std::string text, const Settings& settings,
                                 const std::vector<std::string>& privateWords);

class InGameConsole {
 public:
  // Calls SetInfo with the configured chat and token and registers "sendlogs".
  InGameConsole(platform::FrameLoop& loop, platform::HttpClient* http, ConsoleCommands& console,
                const Settings& settings);
  ~InGameConsole();
  InGameConsole(const InGameConsole&) = delete;
  InGameConsole& operator=(const InGameConsole&) = delete;

  // Prints the device information into the log, then on the next frame sends the log as
  // "Logs.text" with the device model and the date as its caption; the console shows the
  // outcome.
  void SendLog();

  // Words that must not leave the machine besides the secrets (the player's name).
  void SetPrivateWords(std::function<std::vector<std::string>()> words) {
    _privateWords = std::move(words);
  }
  TSend::Telegram& Telegram() { return _telegram; }
  // The outcome of the last upload (empty before one ended).
  const std::string& LastOutcome() const { return _lastOutcome; }
  bool Sending() const { return _sending; }

 private:
  platform::FrameLoop& _loop;
  ConsoleCommands& _console;
  // This object's console commands, removed with it.
  platform::CompositeDisposable _commands;
  const Settings& _settings;
  TSend::Telegram _telegram;
  std::function<std::vector<std::string>()> _privateWords;
  std::string _lastOutcome;
  bool _sending = false;
  std::thread _worker;
  std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};
