/*
 * Cleans the console log and uploads it to a bot chat. SendLog starts on the loop, hands the
 * copying and redaction to a worker thread, and the worker posts the finished text back to the
 * loop, where the upload is sent and its outcome stored. Callbacks that may arrive late hold a
 * weak pointer to their owner's _alive and do nothing once it has expired. Secrets and typed
 * arguments are removed before the text reaches the Telegram client, which sends whatever bytes it
 * is given.
 */
#include "services/log_shipping.h"

#include <ctime>
#include <regex>

#include <spdlog/spdlog.h>
#include <nlohmann/json.hpp>

#include "platform/chess_extensions.h"
#include "platform/device_info.h"
#include "platform/log.h"

namespace TSend {

Telegram::Telegram(platform::HttpClient* http, std::string apiBase)
    : _http(http), _apiBase(std::move(apiBase)) {
  while (!_apiBase.empty() && _apiBase.back() == '/') _apiBase.pop_back();
}

Telegram::~Telegram() {
  *_alive = false;
}

void Telegram::SetInfo(std::string chatId, std::string token) {
  chat_id = std::move(chatId);
  botToken = std::move(token);
}

std::string Telegram::API_URL() const {
  return _apiBase + "/bot" + botToken + "/";
}

bool Telegram::Configured() const {
  // The token becomes part of the address, so only the bot-token shape is accepted: nothing
  // in it can change the path or the query.
  static const std::regex chat("-?[0-9]{1,20}");
  static const std::regex token("[0-9]{1,20}:[A-Za-z0-9_-]{35}");
  // regex_match has to cover the whole string, so a valid token followed by a slash or a question
  // mark is refused.
  return _http && !_apiBase.empty() && chat_id != kPlaceholderChat &&
         botToken != kPlaceholderToken && std::regex_match(chat_id, chat) &&
         std::regex_match(botToken, token);
}

void Telegram::SendFile(std::string bytes, std::string filename, std::string caption,
                        std::function<void(const Outcome&)> done) {
  // Here `done` runs before SendFile returns; on the normal path it runs later, with the response.
  if (!Configured()) {
    if (done)
      done({false, "log shipping is not configured (set telegram_chat_id and telegram_token)"});
    return;
  }
  std::vector<platform::HttpFormPart> form;
  form.push_back({"chat_id", chat_id, "", ""});
  form.push_back({"caption", std::move(caption), "", ""});
  form.push_back({"document", std::move(bytes), std::move(filename), "text/plain"});
  platform::HttpRequest request;
  request.method = platform::HttpRequest::Method::Post;
  request.url = API_URL() + "sendDocument?";
  request.form = std::move(form);
  // A large log on a slow line needs longer than a plain request.
  request.totalTimeoutSeconds = 120;
  // The reply can come after this client is destroyed, so it holds only a weak pointer; `done` is
  // then not called.
  std::weak_ptr<bool> alive = _alive;
  _http->Send(std::move(request), [alive, done](const platform::HttpResponse& response) {
    if (!alive.lock() || !done) return;
    if (!response.Answered()) {
      done({false, "not sent: " + std::string(platform::HttpOutcomeName(response.outcome)) + " (" +
                       response.error + ")"});
      return;
    }
    // Exceptions are off, so a body that is not JSON yields a value that is no object. A plain web
    // page answered with status 200 is thus reported as "failed (HTTP 200, ok=missing)".
    auto json = nlohmann::json::parse(response.body, nullptr, false);
    const bool apiOk = json.is_object() && json.value("ok", false) == true;
    std::string text =
        "HTTP " + std::to_string(response.status) + ", ok=" +
        (json.is_object() && json.contains("ok") ? (apiOk ? "true" : "false") : "missing");
    if (json.is_object() && json.contains("description") && json["description"].is_string()) {
      std::string description = json["description"].get<std::string>();
      if (description.size() > 200) description.resize(200);
      text += ": " + description;
    }
    // Both the HTTP status and the API's own flag must agree before the upload counts as sent.
    const bool ok = response.Succeeded() && apiOk;
    done({ok, (ok ? "sent (" : "failed (") + text + ")"});
  });
}

}  // namespace TSend

std::string RedactLogForShipping(std::string text, const Settings& settings,
                                 const std::vector<std::string>& privateWords) {
  auto replaceAll = [&text](const std::string& word) {
    // Short values would blank out ordinary text; a secret is never that short.
    if (word.size() < 3) return;
    for (std::size_t at = 0; (at = text.find(word, at)) != std::string::npos;) {
      text.replace(at, word.size(), "<redacted>");
      // 10 is the length of "<redacted>". Stepping over the marker keeps the loop finite: the word
      // "act" occurs inside the marker and would otherwise be found and replaced there forever.
      at += 10;
    }
  };
  for (const auto& key : settings.Keys())
    if (Settings::IsSecret(key))
      if (auto value = settings.Get(key)) replaceAll(*value);
  for (const auto& word : privateWords) replaceAll(word);

  // Typed console lines are echoed as "] > command args": the arguments go.
  std::string out;
  out.reserve(text.size());
  std::size_t start = 0;
  // The comparison includes the end so that a closing line break survives. For "a\n" the first
  // pass copies "a" and the break and sets start to 2, the second adds an empty line without a
  // break, and start becomes 3. Empty text takes one pass and stays empty.
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    const std::size_t echo = line.find("] > ");
    if (echo != std::string::npos) {
      // 4 is the length of "] > ". A line ending in "] > say hello" becomes "] > say <typed text
      // removed>", while a command without a space after it is kept whole.
      const std::size_t command = echo + 4;
      const std::size_t space = line.find(' ', command);
      if (space != std::string::npos) line = line.substr(0, space) + " <typed text removed>";
    }
    out += line;
    if (end < text.size()) out += '\n';
    start = end + 1;
  }
  return out;
}

InGameConsole::InGameConsole(platform::FrameLoop& loop, platform::HttpClient* http,
                             ConsoleCommands& console, const Settings& settings)
    : _loop(loop),
      _console(console),
      _settings(settings),
      _telegram(http, settings.GetOr(SettingKeys::kTelegramApiUrl, "https://api.telegram.org")) {
  // Settings that are not set fall back to the placeholders, which Configured refuses, so SendLog
  // stops there.
  _telegram.SetInfo(
      settings.GetOr(SettingKeys::kTelegramChatId, TSend::Telegram::kPlaceholderChat),
      settings.GetOr(SettingKeys::kTelegramToken, TSend::Telegram::kPlaceholderToken));
  _commands.Add(_console.Register("sendlogs", [this](const ConsoleArgs&) { SendLog(); }));
}

InGameConsole::~InGameConsole() {
  *_alive = false;
  // The worker reaches _loop through this object, so it must end before the members go. A task it
  // has already posted then finds `alive` expired.
  if (_worker.joinable()) _worker.join();
  _commands.Dispose();
}

void InGameConsole::SendLog() {
  if (!_telegram.Configured()) {
    _lastOutcome = "log shipping is not configured (set telegram_chat_id and telegram_token)";
    spdlog::warn("sendlogs: {}", _lastOutcome);
    return;
  }
  if (_sending) {
    spdlog::info("sendlogs: an upload is already running");
    return;
  }
  // Set at once and cleared only when the upload reports back, so a second "sendlogs" is turned
  // away during the frame wait and the redaction too.
  _sending = true;
  const DeviceInfo device = ReadDeviceInfo();
  // Logged before the worker reads the log text, so the device lines are part of what is sent.
  for (const auto& line : DeviceInfoLines(device)) spdlog::info("{}", line);
  std::weak_ptr<bool> alive = _alive;
  _loop.NextFrame([this, alive, model = device.model] {
    if (!alive.lock()) return;
    // Fetched here on the loop, so the callback is not run from the worker thread.
    std::vector<std::string> privateWords =
        _privateWords ? _privateWords() : std::vector<std::string>{};
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char date[64];
    std::strftime(date, sizeof date, "%c", &local);
    // A long log takes tens of milliseconds to copy and clean: that runs beside the loop, and
    // the upload starts from the loop once the text is ready.
    if (_worker.joinable()) _worker.join();
    // Assigning to a thread that is still joinable would terminate the process, hence the join
    // first. That wait is short: _sending is cleared only after the previous worker has posted its
    // text. The worker gets its own copy of the settings and does not share _settings with the
    // loop.
    _worker = std::thread(
        [this, alive, settings = _settings, privateWords, caption = model + "\n" + date]() mutable {
          std::string log = RedactLogForShipping(ConsoleLogText(), settings, privateWords);
          // Back to the loop, since _telegram, _sending and _lastOutcome are used there without a
          // lock.
          _loop.Post([this, alive, log = std::move(log), caption = std::move(caption)]() mutable {
            if (!alive.lock()) return;
            _telegram.SendFile(
                std::move(log), "Logs.text", std::move(caption),
                [this, alive](const TSend::Telegram::Outcome& outcome) {
                  if (!alive.lock()) return;
                  _sending = false;
                  _lastOutcome = outcome.text;
                  if (outcome.ok)
                    spdlog::info("sendlogs: {}", outcome.text);
                  else
                    spdlog::warn(
                        "{}", ChessExtensions::Color("sendlogs: " + outcome.text, LogColor::Red()));
                });
          });
        });
  });
}
