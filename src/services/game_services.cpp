/*
 * Builds the services in dependency order, handing later ones raw pointers to earlier ones, and
 * takes them down in reverse. Prompts and warnings are given the popup proxy, which can be wired
 * before a real popup exists and passes calls on to whatever SetPopup last stored. DescribeLines
 * reads the finished services for a short status text.
 */
#include "services/game_services.h"

#include <spdlog/spdlog.h>

GameServices::GameServices(platform::FrameLoop& loop, const Settings& settings, PrefsStore& prefs,
                           ConsoleCommands& console, GameServicesOptions options) {
  // A supplied opener stays the caller's and must outlive the services that hold the pointer; only
  // the desktop default is owned here.
  if (options.urlOpener) {
    _urlOpener = options.urlOpener;
  } else {
    _ownedOpener = std::make_unique<DesktopUrlOpener>();
    _urlOpener = _ownedOpener.get();
  }
  _http = std::make_unique<platform::HttpClient>(loop);

  _verifier = std::make_unique<ConnectivityVerifier>(loop, _http.get(),
                                                     VerifierOptionsFromSettings(settings));
  _reachability = std::make_unique<InternetReachability>(*_verifier);
  _connection = std::make_unique<InternetConnection>(
      loop, _http.get(), settings.GetOr(SettingKeys::kConnectivityUrl), &_popup);

  // Reports go to stateDir, or to dataDir when stateDir is empty; analytics below uses dataDir
  // either way.
  _crashReporter = std::make_unique<CrashReporter>(
      loop, _http.get(),
      CrashReporterOptionsFromSettings(
          settings, options.stateDir.empty() ? options.dataDir : options.stateDir));
  // Installed before the remaining services are built, so a fatal signal raised while constructing
  // them is already reported.
  if (options.fatalHandler) _crashReporter->InstallFatalHandler();
  _crashChecker =
      std::make_unique<CrashChecker>(loop, prefs, console, [] { CrashReporter::Crash(); });

  _analytics = std::make_unique<::Analytics>(
      loop, _http.get(), AnalyticsOptionsFromSettings(settings, options.dataDir));
  _debug = std::make_unique<::DebugMode>(console);

  RateUsServices rate;
  rate.loop = &loop;
  rate.prefs = &prefs;
  rate.reachability = _reachability.get();
  rate.popup = &_popup;
  rate.urlOpener = _urlOpener;
  // The callback keeps a raw pointer to the checker, which is why the destructor resets _rateUs
  // before _crashChecker.
  CrashChecker* checker = _crashChecker.get();
  rate.openedAfterCrash = [checker] { return checker->OpenedAfterCrash(); };
  rate.storePage = StorePageFromSettings(settings);
  _rateUs = std::make_unique<RateUs>(std::move(rate));

  _share = std::make_unique<ShareView>(loop, _reachability.get(), &_popup, _urlOpener, console);
  _console = std::make_unique<InGameConsole>(loop, _http.get(), console, settings);
}

GameServices::~GameServices() {
  // Nothing answers into services that are gone.
  _http->CancelAll();
  // The order is the reverse of construction, because the services hold plain pointers to each
  // other. Resetting _console first also joins its log worker while the loop and the HTTP client
  // still exist.
  _console.reset();
  _share.reset();
  _rateUs.reset();
  _debug.reset();
  _analytics.reset();
  _crashChecker.reset();
  _crashReporter.reset();
  _connection.reset();
  _reachability.reset();
  _verifier.reset();
  _http.reset();
}

void GameServices::SetPopup(IQuestionPopup* popup) {
  // The popup is not owned. Passing null detaches it, which has to happen before the popup is
  // destroyed if these services live on.
  _popup.target = popup;
}

std::vector<std::string> GameServices::DescribeLines() const {
  std::vector<std::string> lines;
  const std::string connectivity = _verifier->Configured()
                                       ? std::string(ConnectivityStatusName(_verifier->Status()))
                                       : std::string("not checked (connectivity_url not set)");
  lines.push_back("connectivity: " + connectivity);
  std::string analytics = std::to_string(_analytics->Queued()) + " queued";
  if (!_analytics->CanSendEvent()) analytics += " (off: analytics_url or analytics_key not set)";
  lines.push_back("analytics: " + analytics);
  auto last = _crashReporter->LastReport();
  lines.push_back("last crash report: " + (last ? last->filename().string() : std::string("none")));
  lines.push_back(std::string("debug mode: ") + (_debug->Active() ? "on" : "off"));
  return lines;
}

void GameServices::PopupProxy::SetData(std::string title, std::string text, PopupAnswer first,
                                       std::optional<PopupAnswer> second,
                                       std::optional<PopupAnswer> third) {
  // With no target the answers are discarded along with their callbacks, so no OnAnswer runs and
  // the caller is not told.
  if (target)
    target->SetData(std::move(title), std::move(text), std::move(first), std::move(second),
                    std::move(third));
  else
    spdlog::info("popup (not shown, no screens): {}", title);
}

void GameServices::PopupProxy::Fire() {
  if (target) target->Fire();
}

void GameServices::PopupProxy::Close() {
  if (target) target->Close();
}

void GameServices::PopupProxy::AddListenerToBack(std::function<void()> onBack) {
  // A listener added while there is no target is dropped; SetPopup does not replay it.
  if (target) target->AddListenerToBack(std::move(onBack));
}

void GameServices::PopupProxy::ClearBackListener() {
  if (target) target->ClearBackListener();
}
