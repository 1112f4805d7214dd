// Whether the machine is online. The verifier fetches one configured page and accepts only its
// known answer, so a network behind a sign-in portal (which answers 200 with its login page)
// does not count as online. InternetReachability is the one the game consults;
// InternetConnection runs plain probes and shows the connection warning.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/event.h"
#include "platform/frame_loop.h"
#include "platform/http_client.h"
#include "platform/settings.h"
#include "services/question_popup.h"

enum class ConnectivityStatus {
  Offline = 0,
  PendingVerification = 1,
  Error = 2,
  Mismatch = 3,
  NetVerified = 4
};

std::string_view ConnectivityStatusName(ConnectivityStatus status);

struct VerifierOptions {
  // Empty: never checks and requests nothing; the status stays PendingVerification and the
  // game counts the connection as not checked (see InternetReachability::NotChecked).
  std::string url;
  long expectedStatus = 204;
  // Compared exactly (trailing line breaks ignored); empty expects an empty body.
  std::string expectedBody;
  // Seconds between scheduled checks (unscaled time), and for one check to answer.
  double recheckSeconds = 60;
  double timeoutSeconds = 10;
};

// Reads the verifier's options from the release settings.
VerifierOptions VerifierOptionsFromSettings(const Settings& settings);

class ConnectivityVerifier {
 public:
  using StatusChanged = std::function<void(ConnectivityStatus)>;

  // `http` may be null (no network at all: the status stays where it is set).
  ConnectivityVerifier(platform::FrameLoop& loop, platform::HttpClient* http,
                       VerifierOptions options);
  ~ConnectivityVerifier();
  ConnectivityVerifier(const ConnectivityVerifier&) = delete;
  ConnectivityVerifier& operator=(const ConnectivityVerifier&) = delete;

  ConnectivityStatus Status() const { return _status; }
  // Sets the status; listeners hear of a change.
  void SetStatus(ConnectivityStatus status);
  // Starts a check now unless one is running; `onDone` (optional) runs on the loop when that
  // check has ended (at once on the next frame when there is nothing to check).
  void Check(std::function<void()> onDone = {});
  bool Checking() const { return _request != 0; }
  bool Configured() const { return !_options.url.empty(); }

  // Every change of the status; disposing the subscription ends it.
  platform::Disposable AddStatusChanged(StatusChanged listener);

  // The status an answer means.
  static ConnectivityStatus Judge(const platform::HttpResponse& response,
                                  const VerifierOptions& options);

 private:
  platform::FrameLoop& _loop;
  platform::HttpClient* _http;
  VerifierOptions _options;
  ConnectivityStatus _status = ConnectivityStatus::PendingVerification;
  platform::HttpClient::RequestId _request = 0;
  platform::Disposable _schedule;
  std::vector<std::function<void()>> _waiting;
  platform::Event<ConnectivityStatus> _statusChanged;
};

// The game's view of connectivity: one instance for the run, over one verifier.
class InternetReachability {
 public:
  // The first instance becomes the single one: it forces the verifier's status to
  // PendingVerification and logs every change. A later instance while one exists touches
  // nothing and answers through the first.
  explicit InternetReachability(ConnectivityVerifier& verifier);
  ~InternetReachability();
  InternetReachability(const InternetReachability&) = delete;
  InternetReachability& operator=(const InternetReachability&) = delete;

  // The single instance, or null.
  static InternetReachability* Instance();
  bool IsSingleInstance() const { return Instance() == this; }

  ConnectivityStatus Status() const;
  bool NetVerified() const { return Status() == ConnectivityStatus::NetVerified; }
  // Also true while the first check is pending (the rate prompt relies on that).
  bool Reachable() const {
    return NetVerified() || Status() == ConnectivityStatus::PendingVerification;
  }
  // Returns Reachable(); the flag has no effect.
  bool CheckConnection(bool showAlert = false) const;
  // No address to check is set: the status can never be verified, so what asks for a verified
  // connection does not wait for it (the rate prompt, sharing), and nothing is said to be lost.
  bool NotChecked() const;
  // Verified, or never to be checked: what a feature that needs the connection may go ahead on.
  bool MayGoAhead() const { return NetVerified() || NotChecked(); }

  // Passes straight through to the verifier.
  platform::Disposable OnStatusChanged(ConnectivityVerifier::StatusChanged listener);

  ConnectivityVerifier& Verifier() { return *_verifier; }

 private:
  ConnectivityVerifier* _verifier;
  platform::Disposable _logListener;
};

// Plain connectivity probes: once at start, and when a feature asks.
class InternetConnection {
 public:
  // What a check is for.
  enum class Target { RateUs = 1, Sharing = 2 };

  // Starts the start-up probe at once (`probeUrl` empty: it reports false on the next frame).
  InternetConnection(platform::FrameLoop& loop, platform::HttpClient* http, std::string probeUrl,
                     IQuestionPopup* warning);
  ~InternetConnection();
  InternetConnection(const InternetConnection&) = delete;
  InternetConnection& operator=(const InternetConnection&) = delete;

  // False until the start-up probe completes, then its result.
  bool IsInternetConnectionFromStart() const { return _fromStart; }
  bool StartProbeDone() const { return _startDone; }

  // One probe; `action` runs on the loop with true when the request completed without a
  // transport error (the answer itself is not inspected).
  void CheckInternetConnection(std::function<void(bool)> action);
  // A probe for one purpose. Sharing: on success closes the warning and runs `onConnect`; on
  // failure shows the connection warning, whose "Try again" repeats this check with the same
  // data; without a probe address nothing is checked and `onConnect` runs on the next frame.
  // RateUs: does nothing. Any other value throws std::out_of_range ("target").
  void CheckInternetConnection(Target target, std::string data, std::function<void()> onConnect);

 private:
  platform::FrameLoop& _loop;
  platform::HttpClient* _http;
  std::string _probeUrl;
  IQuestionPopup* _warning;
  bool _fromStart = false;
  bool _startDone = false;
  std::vector<platform::HttpClient::RequestId> _requests;
  // Answers and next-frame actions end with the object.
  std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};
