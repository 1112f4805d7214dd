// velmora-services-bench: what the services cost the main loop.
//   1. The longest frame while "sendlogs" ships a 5 MB log to a local server, against the
//      longest frame of the same loop with nothing sent.
//   2. Start-up: building every service with all of them configured, against none.
// Everything talks to a server on 127.0.0.1 that the tool starts itself.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <thread>
#include <vector>

#include "local_http_server.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "services/game_services.h"

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

Settings SettingsFrom(std::map<std::string, std::string> env) {
  return Settings::Load({}, nullptr, [env](const std::string& name) -> std::optional<std::string> {
    auto it = env.find(name);
    if (it == env.end()) return std::nullopt;
    return it->second;
  });
}

// Runs frames at 60 per second for `seconds` or until `done`; returns the longest Step().
double LongestFrame(platform::FrameLoop& loop, double seconds, const std::function<bool()>& done) {
  double longest = 0;
  const auto end = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                      std::chrono::duration<double>(seconds));
  while (Clock::now() < end && !(done && done())) {
    const auto start = Clock::now();
    loop.Step();
    longest = std::max(longest, Ms(Clock::now() - start));
    std::this_thread::sleep_until(start + std::chrono::microseconds(16667));
  }
  return longest;
}

}  // namespace

int main() {
  LogOptions quiet;
  quiet.toStderr = false;
  quiet.ringLines = 60000;
  InitLog(quiet);
  const std::unique_ptr<PrefsStore> prefs = PrefsStore::InMemory();
  namespace fs = std::filesystem;
  const fs::path data =
      fs::temp_directory_path() / ("velmora-services-bench-" + std::to_string(getpid()));
  fs::create_directories(data);

  testing_http::LocalHttpServer server;
  const std::string token = "123456789:AAbbCCddEEffGGhhIIjjKKllMMnnOOppQQr";
  server.SetAnswer("/bot" + token + "/sendDocument", testing_http::Json(200, R"({"ok":true})"));
  const std::map<std::string, std::string> all = {
      {"VELMORA_CONNECTIVITY_URL", server.Url("/generate_204")},
      {"VELMORA_STORE_URL", "https://store.example/?id="},
      {"VELMORA_PACKAGE_ID", "org.velmora.chess"},
      {"VELMORA_ANALYTICS_URL", server.Url("/batch")},
      {"VELMORA_ANALYTICS_KEY", "0123456789abcdef0123456789abcdef"},
      {"VELMORA_CRASH_URL", server.Url("/crash")},
      {"VELMORA_TELEGRAM_API_URL", server.Url("")},
      {"VELMORA_TELEGRAM_CHAT_ID", "-1001234567890"},
      {"VELMORA_TELEGRAM_TOKEN", token}};
  server.SetAnswer("/generate_204", testing_http::NoContent());

  // [1] frames during a 5 MB log upload
  {
    Settings settings = SettingsFrom(all);
    platform::FrameLoop loop(platform::ClockMode::Real);
    ConsoleCommands console;
    GameServicesOptions options;
    options.dataDir = data;
    GameServices services(loop, settings, *prefs, console, options);
    LongestFrame(loop, 0.5, {});  // start-up probes settle
    const double idle = LongestFrame(loop, 3, {});
    // 5 MB of log lines in the console's ring.
    const std::string filler(90, 'x');
    for (int i = 0; i < 52000; ++i) spdlog::info("line {} {}", i, filler);
    const std::size_t bytes = ConsoleLogText().size();
    console.Run("sendlogs");
    const auto start = Clock::now();
    const double busy = LongestFrame(loop, 30, [&] { return !services.LogShipping().Sending(); });
    const double took = Ms(Clock::now() - start);
    std::printf("log upload: %.1f MB sent in %.0f ms, outcome: %s\n", bytes / 1e6, took,
                services.LogShipping().LastOutcome().c_str());
    std::printf("longest frame without upload: %.2f ms; during the upload: %.2f ms (+%.2f ms)\n",
                idle, busy, busy - idle);
  }

  // [2] start-up with every service configured against none
  auto timeStartup = [&](const Settings& settings, int runs) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
      platform::FrameLoop loop;
      ConsoleCommands console;
      GameServicesOptions options;
      options.dataDir = data;
      const auto start = Clock::now();
      {
        GameServices services(loop, settings, *prefs, console, options);
        times.push_back(Ms(Clock::now() - start));
      }
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
  };
  const Settings none = SettingsFrom({});
  const Settings configured = SettingsFrom(all);
  timeStartup(none, 3);
  const double noneMs = timeStartup(none, 21);
  const double allMs = timeStartup(configured, 21);
  std::printf(
      "start-up (median of 21): none configured %.2f ms; all configured %.2f ms (+%.2f ms)\n",
      noneMs, allMs, allMs - noneMs);
  fs::remove_all(data);
  return 0;
}
