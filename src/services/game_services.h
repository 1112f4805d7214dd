// The services the composition root creates eagerly, in the order they depend on each other:
// the HTTP client, connectivity, crash reporting, analytics, debug mode, the rate prompt,
// sharing and log shipping. Each is inert while its settings are empty.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/frame_loop.h"
#include "platform/http_client.h"
#include "platform/prefs.h"
#include "platform/settings.h"
#include "platform/url_opener.h"
#include "services/analytics.h"
#include "services/connectivity.h"
#include "services/crash_checker.h"
#include "services/crash_reporter.h"
#include "services/debug_mode.h"
#include "services/log_shipping.h"
#include "services/question_popup.h"
#include "services/rate_us.h"
#include "services/share_view.h"

struct GameServicesOptions {
  // The data folder (queue, crash reports); empty: nothing is written.
  std::filesystem::path dataDir;
  // Where crash reports go; empty: the data folder.
  std::filesystem::path stateDir;
  // Replaces the desktop's URL opener (tests).
  IUrlOpener* urlOpener = nullptr;
  // Installs the fatal signal handler (the game does; tests that build many roots do not).
  bool fatalHandler = false;
};

class GameServices {
 public:
  GameServices(platform::FrameLoop& loop, const Settings& settings, PrefsStore& prefs,
               ConsoleCommands& console, GameServicesOptions options);
  ~GameServices();
  GameServices(const GameServices&) = delete;
  GameServices& operator=(const GameServices&) = delete;

  // The question popup the prompts and warnings use (the game's one question popup).
  void SetPopup(IQuestionPopup* popup);

  platform::HttpClient& Http() { return *_http; }
  ConnectivityVerifier& Verifier() { return *_verifier; }
  InternetReachability& Reachability() { return *_reachability; }
  ::Analytics& Analytics() { return *_analytics; }
  ::DebugMode& Debug() { return *_debug; }
  RateUs& Rate() { return *_rateUs; }
  ShareView& Share() { return *_share; }
  InGameConsole& LogShipping() { return *_console; }

  // "connectivity: ...", "analytics: N queued", "last crash report: ...", "debug mode: on|off".
  std::vector<std::string> DescribeLines() const;

 private:
  // Forwards to the popup set later, so the services can be built before the screens.
  class PopupProxy final : public IQuestionPopup {
   public:
    IQuestionPopup* target = nullptr;
    void SetData(std::string title, std::string text, PopupAnswer first,
                 std::optional<PopupAnswer> second, std::optional<PopupAnswer> third) override;
    void Fire() override;
    void Close() override;
    void AddListenerToBack(std::function<void()> onBack) override;
    void ClearBackListener() override;
  };

  PopupProxy _popup;
  std::unique_ptr<IUrlOpener> _ownedOpener;
  IUrlOpener* _urlOpener = nullptr;
  std::unique_ptr<platform::HttpClient> _http;
  std::unique_ptr<ConnectivityVerifier> _verifier;
  std::unique_ptr<InternetReachability> _reachability;
  std::unique_ptr<InternetConnection> _connection;
  std::unique_ptr<CrashReporter> _crashReporter;
  std::unique_ptr<CrashChecker> _crashChecker;
  std::unique_ptr<::Analytics> _analytics;
  std::unique_ptr<::DebugMode> _debug;
  std::unique_ptr<RateUs> _rateUs;
  std::unique_ptr<ShareView> _share;
  std::unique_ptr<InGameConsole> _console;
};
