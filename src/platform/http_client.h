// The game's HTTP client: requests run on one worker thread (libcurl), and each answer is handed
// to the frame loop, so callbacks always run on the main loop. Safe defaults for every request:
// connect within 5 s, finish within 30 s, TLS certificates and host names verified, answers read
// up to 1 MB. A plain GET follows at most 3 redirects, only to http or https; a request with a
// body or headers follows none (its 3xx answer is the answer), so what it carries reaches no
// other address. Nothing in here logs a URL:
// addresses may carry secrets (a bot token is part of its API's path).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace platform {

class FrameLoop;

// One part of a multipart form: a text field, or a file when `fileName` is given.
struct HttpFormPart {
  std::string name;
  std::string value;  // the text, or the file's bytes
  std::string fileName;
  std::string contentType;  // of a file part; empty: application/octet-stream
};

struct HttpRequest {
  enum class Method { Get, Post };
  Method method = Method::Get;
  std::string url;
  // "Name: value" lines.
  std::vector<std::string> headers;
  // A POST's body and its type (ignored when `form` has parts).
  std::string body;
  std::string contentType;
  std::vector<HttpFormPart> form;
  double connectTimeoutSeconds = 5;
  double totalTimeoutSeconds = 30;
  std::size_t maxResponseBytes = 1024 * 1024;
};

// How a request ended.
enum class HttpOutcome {
  Answered,   // a status line came back (any status)
  NoRoute,    // no connection could be made: resolving or connecting failed
  TimedOut,   // the connect or the whole-request timeout passed
  TooLarge,   // the answer was longer than the cap
  Failed,     // any other transport failure (TLS, protocol, redirects)
  Cancelled,  // cancelled, or the client shut down
};

struct HttpResponse {
  HttpOutcome outcome = HttpOutcome::Failed;
  long status = 0;  // the HTTP status when answered
  std::string body;
  std::string error;  // what went wrong, for the log; empty when answered
  double seconds = 0;

  bool Answered() const { return outcome == HttpOutcome::Answered; }
  // Answered with a 2xx status.
  bool Succeeded() const { return Answered() && status >= 200 && status < 300; }
};

std::string_view HttpOutcomeName(HttpOutcome outcome);

class HttpClient {
 public:
  using Callback = std::function<void(const HttpResponse&)>;
  using RequestId = std::uint64_t;

  // Answers are posted to `loop`, which must outlive the client.
  explicit HttpClient(FrameLoop& loop);
  // Cancels everything in flight and joins the worker; no callback runs afterwards.
  ~HttpClient();
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  // Queues a request; `done` runs on the loop with the answer (unless cancelled first).
  RequestId Send(HttpRequest request, Callback done);
  RequestId Get(std::string url, Callback done);
  RequestId PostJson(std::string url, std::string json, Callback done);
  RequestId PostForm(std::string url, std::vector<HttpFormPart> form, Callback done);

  // The quit path, where no frame runs any more: sends `request` and blocks the calling thread
  // until it has ended or `seconds` pass (then it is cancelled and nothing is returned).
  std::optional<HttpResponse> SendAndWait(HttpRequest request, double seconds);

  // Drops the request: it is aborted if running and its callback never runs.
  void Cancel(RequestId id);
  // Cancels every request (the quit path): returns without waiting for the network.
  void CancelAll();
  // Requests queued or running, plus answers not yet delivered to the loop.
  std::size_t Pending() const;
  // Blocks the calling thread until no request is queued or running, or `seconds` pass; true
  // when idle.
  bool WaitIdle(double seconds);

 private:
  struct Job;
  struct State;
  RequestId Enqueue(std::shared_ptr<Job> job);
  static void Run(std::shared_ptr<State> state);

  FrameLoop& _loop;
  // Shared with the worker and with answers posted to the loop, which may outlive the client.
  std::shared_ptr<State> _state;
  std::thread _worker;
};

}  // namespace platform
