/*
 * Fetches a configured page on a schedule, turns each answer into a status and tells listeners
 * when that status changes. A check passes through Check, the HTTP answer, Judge and SetStatus in
 * that order, and callers that arrive meanwhile share the running request. A file-wide pointer to
 * the first InternetReachability makes later ones read the status through its verifier.
 * InternetConnection is independent of that status: it sends its own probes, accepts any completed
 * answer, and drives the warning popup when a Sharing probe fails.
 */
#include "services/connectivity.h"

#include <charconv>
#include <stdexcept>

#include <spdlog/spdlog.h>

#include "platform/settings.h"

std::string_view ConnectivityStatusName(ConnectivityStatus status) {
  switch (status) {
    case ConnectivityStatus::Offline:
      return "Offline";
    case ConnectivityStatus::PendingVerification:
      return "PendingVerification";
    case ConnectivityStatus::Error:
      return "Error";
    case ConnectivityStatus::Mismatch:
      return "Mismatch";
    case ConnectivityStatus::NetVerified:
      return "NetVerified";
  }
  // Reached only by a value cast from outside the enum.
  return "Error";
}

VerifierOptions VerifierOptionsFromSettings(const Settings& settings) {
  VerifierOptions options;
  options.url = settings.GetOr(SettingKeys::kConnectivityUrl);
  const std::string status = settings.GetOr(SettingKeys::kConnectivityStatus);
  if (!status.empty()) {
    long value = 0;
    auto [end, ec] = std::from_chars(status.data(), status.data() + status.size(), value);
    // The whole text must be a number in range: "204" is taken, "204x" stops the parser before the
    // end, and "99" or "600" parse but fall outside 100 to 599. A rejected value leaves the
    // default in place.
    if (ec == std::errc() && end == status.data() + status.size() && value >= 100 && value < 600)
      options.expectedStatus = value;
    else
      spdlog::warn("settings: connectivity_status \"{}\" is not an HTTP status; using {}", status,
                   options.expectedStatus);
  }
  options.expectedBody = settings.GetOr(SettingKeys::kConnectivityBody);
  return options;
}

// [SECTION] ConnectivityVerifier

ConnectivityVerifier::ConnectivityVerifier(platform::FrameLoop& loop, platform::HttpClient* http,
                                           VerifierOptions options)
    : _loop(loop), _http(http), _options(std::move(options)) {
  // Without a client or an address no timer is started, so the status changes only through an
  // outside SetStatus.
  if (!_http || _options.url.empty()) return;
  _schedule = _loop.GetTimers().Every(
      _options.recheckSeconds, [this] { Check(); }, true);
  Check();
}

// The timer and the request both hold a bare `this`, so both must be ended before the members go.
ConnectivityVerifier::~ConnectivityVerifier() {
  _schedule.Dispose();
  if (_http && _request) _http->Cancel(_request);
}

void ConnectivityVerifier::SetStatus(ConnectivityStatus status) {
  // A recheck that gives the same result as the last one is silent; listeners hear only real
  // changes.
  if (status == _status) return;
  _status = status;
  // A listener may unsubscribe while it runs.
  _statusChanged.Raise(status);
}

void ConnectivityVerifier::Check(std::function<void()> onDone) {
  if (!_http || _options.url.empty()) {
    if (onDone) _loop.NextFrame(std::move(onDone));
    return;
  }
  // Queued before the running-request test, so a caller that arrives during a check is told when
  // that check ends instead of starting a second one.
  if (onDone) _waiting.push_back(std::move(onDone));
  if (_request) return;
  platform::HttpRequest request;
  request.url = _options.url;
  // A few kilobytes tell a portal page from the real answer.
  request.maxResponseBytes = 64 * 1024;
  request.totalTimeoutSeconds = _options.timeoutSeconds;
  _request = _http->Send(std::move(request), [this](const platform::HttpResponse& response) {
    // Cleared first, so a waiting callback that calls Check again can start a new request.
    _request = 0;
    SetStatus(Judge(response, _options));
    // The list is moved out before it is run, because a callback may call Check and append to
    // _waiting during the loop.
    auto waiting = std::move(_waiting);
    _waiting.clear();
    for (auto& done : waiting) done();
  });
}

ConnectivityStatus ConnectivityVerifier::Judge(const platform::HttpResponse& response,
                                               const VerifierOptions& options) {
  switch (response.outcome) {
    case platform::HttpOutcome::NoRoute:
      return ConnectivityStatus::Offline;
    case platform::HttpOutcome::Answered:
      break;
    case platform::HttpOutcome::TooLarge:
      // Far longer than the known answer: something else answered in its place.
      return ConnectivityStatus::Mismatch;
    default:
      return ConnectivityStatus::Error;
  }
  // A server failure says nothing about who answered, so it counts as Error and not as Mismatch.
  if (response.status >= 500) return ConnectivityStatus::Error;
  std::string_view body = response.body;
  while (!body.empty() && (body.back() == '\n' || body.back() == '\r')) body.remove_suffix(1);
  // Status and body must both match. With 204 and an empty body expected, a portal's 200 login
  // page is a Mismatch; with "ok" expected, "ok\r\n" still passes because the line breaks were cut
  // above.
  if (response.status != options.expectedStatus || body != options.expectedBody)
    return ConnectivityStatus::Mismatch;
  return ConnectivityStatus::NetVerified;
}

platform::Disposable ConnectivityVerifier::AddStatusChanged(StatusChanged listener) {
  return _statusChanged.Add(std::move(listener));
}

// [SECTION] InternetReachability

namespace {
InternetReachability* gReachability = nullptr;
}  // namespace

InternetReachability::InternetReachability(ConnectivityVerifier& verifier) : _verifier(&verifier) {
  if (gReachability) return;
  gReachability = this;
  // Set before the log listener is added, so this forced change is not logged by it.
  _verifier->SetStatus(ConnectivityStatus::PendingVerification);
  _logListener = _verifier->AddStatusChanged([](ConnectivityStatus status) {
    spdlog::info("netStatusChanged: new IRVerifier.Status = {}", ConnectivityStatusName(status));
  });
}

InternetReachability::~InternetReachability() {
  // Only the instance that registered itself clears the pointer; destroying a later one leaves the
  // first in service.
  if (gReachability != this) return;
  _logListener.Dispose();
  gReachability = nullptr;
}

InternetReachability* InternetReachability::Instance() {
  return gReachability;
}

ConnectivityStatus InternetReachability::Status() const {
  // A later instance reads the first one's verifier, even if it was built over another.
  const InternetReachability* single = gReachability ? gReachability : this;
  return single->_verifier->Status();
}

bool InternetReachability::CheckConnection(bool) const {
  return Reachable();
}

bool InternetReachability::NotChecked() const {
  const InternetReachability* single = gReachability ? gReachability : this;
  return !single->_verifier->Configured();
}

platform::Disposable InternetReachability::OnStatusChanged(
    ConnectivityVerifier::StatusChanged listener) {
  return _verifier->AddStatusChanged(std::move(listener));
}

// [SECTION] InternetConnection

InternetConnection::InternetConnection(platform::FrameLoop& loop, platform::HttpClient* http,
                                       std::string probeUrl, IQuestionPopup* warning)
    : _loop(loop), _http(http), _probeUrl(std::move(probeUrl)), _warning(warning) {
  CheckInternetConnection([this](bool connected) {
    _fromStart = connected;
    _startDone = true;
  });
}

InternetConnection::~InternetConnection() {
  *_alive = false;
  if (_http)
    for (auto id : _requests) _http->Cancel(id);
}

void InternetConnection::CheckInternetConnection(std::function<void(bool)> action) {
  // The callbacks hold only a weak pointer; it stops locking once the object is destroyed, and
  // they then return without touching `this`.
  std::weak_ptr<bool> alive = _alive;
  if (!_http || _probeUrl.empty()) {
    _loop.NextFrame([alive, action = std::move(action)] {
      if (alive.lock() && action) action(false);
    });
    return;
  }
  platform::HttpRequest request;
  request.url = _probeUrl;
  request.maxResponseBytes = 64 * 1024;
  request.totalTimeoutSeconds = 10;
  // The id is known only after Send returns, yet the callback needs it to remove itself from
  // _requests, so both share it through this pointer.
  auto id = std::make_shared<platform::HttpClient::RequestId>(0);
  *id = _http->Send(std::move(request),
                    [this, alive, id, action = std::move(action)](const platform::HttpResponse& r) {
                      if (!alive.lock()) return;
                      std::erase(_requests, *id);
                      // The body is not inspected: any answer means the request completed.
                      if (action) action(r.Answered());
                    });
  _requests.push_back(*id);
}

void InternetConnection::CheckInternetConnection(Target target, std::string data,
                                                 std::function<void()> onConnect) {
  switch (target) {
    case Target::RateUs:
      return;
    case Target::Sharing:
      break;
    default:
      throw std::out_of_range("target");
  }
  // Unlike the plain overload, which reports false without an address, this one lets the feature
  // go ahead.
  if (!_http || _probeUrl.empty()) {
    std::weak_ptr<bool> alive = _alive;
    _loop.NextFrame([alive, onConnect] {
      if (alive.lock() && onConnect) onConnect();
    });
    return;
  }
  // Capturing `this` is enough here, since the plain overload checks that the object is alive
  // before it runs the action.
  CheckInternetConnection([this, data, onConnect](bool connected) {
    if (connected) {
      // The warning may still be open from an earlier failed try.
      if (_warning) _warning->Close();
      if (onConnect) onConnect();
      return;
    }
    // With no popup to show, a failed check ends here and `onConnect` does not run.
    if (!_warning) return;
    _warning->SetData(ConnectionWarning::Title, ConnectionWarning::Message,
                      PopupAnswer{[this, data, onConnect] {
                                    CheckInternetConnection(Target::Sharing, data, onConnect);
                                  },
                                  ConnectionWarning::TryAgain});
    _warning->Fire();
  });
}
