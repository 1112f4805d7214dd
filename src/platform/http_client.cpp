/*
 * Runs HTTP requests on one worker thread that drives a libcurl multi handle. Callers put a job
 * into the shared State under its mutex and wake the worker, which empties the queue, starts the
 * transfers and polls them. A finished job goes to the frame loop as a posted callback or, for a
 * blocking send, straight to the waiting thread. The `live` map decides whether a posted answer
 * still counts: once a cancel has taken its job out, the callback is dropped. Under Emscripten
 * only the outcome names and the Get and Post shorthands are compiled here.
 */
#include "platform/http_client.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>

// The browser build sends its requests with the page's fetch (http_fetch_web.cpp).
#ifndef __EMSCRIPTEN__
#include <curl/curl.h>
#endif

#include "platform/frame_loop.h"

namespace platform {

#ifndef __EMSCRIPTEN__
namespace {

std::once_flag gCurlInit;

}  // namespace

struct HttpClient::Job {
  RequestId id = 0;
  HttpRequest request;
  Callback done;
  // Set for SendAndWait: runs on the worker with the answer instead of `done` on the loop.
  std::function<void(HttpResponse)> direct;
  // Set by callers under the state mutex but read by the worker without it, hence atomic.
  std::atomic<bool> cancelled{false};
  // Worker-only from here on.
  CURL* easy = nullptr;
  curl_slist* headers = nullptr;
  curl_mime* mime = nullptr;
  std::string body;
  bool tooLarge = false;
  std::chrono::steady_clock::time_point started;

  // Frees the form and the header list before the easy handle that was given them. The worker has
  // taken the handle out of the multi by then, so the last reference may drop on the loop's
  // thread.
  ~Job() {
    if (mime) curl_mime_free(mime);
    if (headers) curl_slist_free_all(headers);
    if (easy) curl_easy_cleanup(easy);
  }
};

struct HttpClient::State {
  std::mutex mutex;
  std::condition_variable idle;
  std::deque<std::shared_ptr<Job>> queued;
  std::map<RequestId, std::shared_ptr<Job>> live;  // queued, running or awaiting delivery
  // Jobs taken from `queued` and not yet finished; a cancelled transfer counts until the worker
  // drops it.
  std::size_t running = 0;
  RequestId nextId = 0;
  bool stopping = false;
  CURLM* multi = nullptr;
  FrameLoop* loop = nullptr;
};

namespace {

// What WriteBody needs of a job: where to append, how to report an overlong answer, and the cap.
struct WriteTarget {
  std::string* body;
  bool* tooLarge;
  std::size_t cap;
};

}  // namespace

#endif  // __EMSCRIPTEN__

std::string_view HttpOutcomeName(HttpOutcome outcome) {
  switch (outcome) {
    case HttpOutcome::Answered:
      return "answered";
    case HttpOutcome::NoRoute:
      return "no route";
    case HttpOutcome::TimedOut:
      return "timed out";
    case HttpOutcome::TooLarge:
      return "answer too large";
    case HttpOutcome::Failed:
      return "failed";
    case HttpOutcome::Cancelled:
      return "cancelled";
  }
  // Reached only by a value outside the enum. The switch has no default, so a compiler can warn
  // when a new outcome is left out.
  return "failed";
}

#ifndef __EMSCRIPTEN__
HttpClient::HttpClient(FrameLoop& loop) : _loop(loop), _state(std::make_shared<State>()) {
  // libcurl's global setup has to come before the first curl_multi_init and runs once per process,
  // however many clients are made.
  std::call_once(gCurlInit, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
  _state->multi = curl_multi_init();
  _state->loop = &loop;
  _worker = std::thread(Run, _state);
}

// The order matters: the cancel empties `live`, so answers already posted find nothing to run; the
// wake-up ends a long poll; and the multi handle is freed only after the worker, which uses it,
// has been joined.
HttpClient::~HttpClient() {
  CancelAll();
  {
    std::lock_guard lock(_state->mutex);
    _state->stopping = true;
  }
  curl_multi_wakeup(_state->multi);
  if (_worker.joinable()) _worker.join();
  curl_multi_cleanup(_state->multi);
  _state->multi = nullptr;
}

HttpClient::RequestId HttpClient::Send(HttpRequest request, Callback done) {
  auto job = std::make_shared<Job>();
  job->request = std::move(request);
  job->done = std::move(done);
  return Enqueue(std::move(job));
}

std::optional<HttpResponse> HttpClient::SendAndWait(HttpRequest request, double seconds) {
  struct Waiter {
    std::mutex mutex;
    std::condition_variable answered;
    std::optional<HttpResponse> response;
  };
  // Shared with the job, since after a timeout the worker may still write an answer when this call
  // has returned.
  auto waiter = std::make_shared<Waiter>();
  auto job = std::make_shared<Job>();
  job->request = std::move(request);
  job->direct = [waiter](HttpResponse response) {
    std::lock_guard lock(waiter->mutex);
    waiter->response = std::move(response);
    waiter->answered.notify_all();
  };
  const RequestId id = Enqueue(std::move(job));
  std::unique_lock lock(waiter->mutex);
  // The predicate covers an answer that came before the wait began, and spurious wake-ups.
  if (!waiter->answered.wait_for(lock, std::chrono::duration<double>(seconds),
                                 [&] { return waiter->response.has_value(); })) {
    // Cancel takes the state mutex; letting go of the waiter's first means the two are not held
    // together.
    lock.unlock();
    Cancel(id);
    return std::nullopt;
  }
  return waiter->response;
}

HttpClient::RequestId HttpClient::Enqueue(std::shared_ptr<Job> job) {
  RequestId id = 0;
  {
    std::lock_guard lock(_state->mutex);
    // Ids count from 1, so 0 names no request. A stopping client still gives out an id, but the
    // job is dropped and its callback does not run.
    id = ++_state->nextId;
    job->id = id;
    if (_state->stopping) return id;
    _state->queued.push_back(job);
    _state->live.emplace(id, job);
  }
  // A wake-up sent while the worker is not polling makes its next poll return at once, so a job
  // queued just before the poll does not sit out the poll's timeout.
  curl_multi_wakeup(_state->multi);
  return id;
}

#endif  // __EMSCRIPTEN__

HttpClient::RequestId HttpClient::Get(std::string url, Callback done) {
  HttpRequest request;
  request.url = std::move(url);
  return Send(std::move(request), std::move(done));
}

HttpClient::RequestId HttpClient::PostJson(std::string url, std::string json, Callback done) {
  HttpRequest request;
  request.method = HttpRequest::Method::Post;
  request.url = std::move(url);
  request.body = std::move(json);
  request.contentType = "application/json";
  return Send(std::move(request), std::move(done));
}

HttpClient::RequestId HttpClient::PostForm(std::string url, std::vector<HttpFormPart> form,
                                           Callback done) {
  HttpRequest request;
  request.method = HttpRequest::Method::Post;
  request.url = std::move(url);
  // The content type is left to the sending code, because it has to name the boundary between the
  // parts.
  request.form = std::move(form);
  return Send(std::move(request), std::move(done));
}

#ifndef __EMSCRIPTEN__
void HttpClient::Cancel(RequestId id) {
  {
    std::lock_guard lock(_state->mutex);
    auto it = _state->live.find(id);
    if (it == _state->live.end()) return;
    // A job still queued is gone with this. One already running stays with the worker, which sees
    // the flag after the wake-up and aborts the transfer. An id that has ended or is unknown
    // changes nothing.
    it->second->cancelled = true;
    std::erase(_state->queued, it->second);
    _state->live.erase(it);
  }
  // The emptied queue can be what WaitIdle is waiting for.
  _state->idle.notify_all();
  curl_multi_wakeup(_state->multi);
}

void HttpClient::CancelAll() {
  {
    std::lock_guard lock(_state->mutex);
    for (auto& [id, job] : _state->live) job->cancelled = true;
    _state->live.clear();
    _state->queued.clear();
  }
  _state->idle.notify_all();
  curl_multi_wakeup(_state->multi);
}

std::size_t HttpClient::Pending() const {
  std::lock_guard lock(_state->mutex);
  return _state->live.size();
}

bool HttpClient::WaitIdle(double seconds) {
  std::unique_lock lock(_state->mutex);
  // Answers may still wait on the loop when this holds: Pending counts those, this does not.
  return _state->idle.wait_for(lock, std::chrono::duration<double>(seconds),
                               [this] { return _state->queued.empty() && _state->running == 0; });
}

namespace {

// libcurl calls this for each piece of the body. The check comes before the append, so the body
// never grows past the cap: with a cap of 1048576 and 1048000 bytes held, a piece of 576 still
// fits and one of 577 ends the transfer.
size_t WriteBody(char* data, size_t size, size_t count, void* user) {
  auto* target = static_cast<WriteTarget*>(user);
  const std::size_t n = size * count;
  if (target->body->size() + n > target->cap) {
    *target->tooLarge = true;
    return 0;  // aborts the transfer with a write error
  }
  target->body->append(data, n);
  return n;
}

HttpOutcome OutcomeOf(CURLcode code, bool tooLarge) {
  switch (code) {
    case CURLE_OK:
      return HttpOutcome::Answered;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_CONNECT:
      return HttpOutcome::NoRoute;
    case CURLE_OPERATION_TIMEDOUT:
      return HttpOutcome::TimedOut;
    case CURLE_WRITE_ERROR:
      // A refusal by WriteBody comes back as a write error; the flag tells it from any other.
      return tooLarge ? HttpOutcome::TooLarge : HttpOutcome::Failed;
    default:
      return HttpOutcome::Failed;
  }
}

// A request with a body or headers of its own may carry a secret (an API key, a chat id, a log):
// it goes only to the address it was sent to, and a redirect comes back as its 3xx answer. On a
// followed 301/302 a POST would also turn into a GET without its body and look sent.
bool FollowsRedirects(const HttpRequest& r) {
  return r.method == HttpRequest::Method::Get && r.headers.empty();
}

// Cuts off below a millisecond: 2.5 gives 2500, 0.0004 gives 0, which libcurl takes as no limit
// for the whole request and as its own default for connecting.
long Millis(double seconds) {
  return static_cast<long>(seconds * 1000.0);
}

}  // namespace

// The worker's loop: take queued jobs, start them, drop cancelled ones, let libcurl move data,
// finish what has ended, then sleep in the poll. `running` belongs to this thread alone and needs
// no lock; what callers also touch is in `state`.
void HttpClient::Run(std::shared_ptr<State> state) {
  // Running jobs by their easy handle; each job's write target lives here beside it.
  struct Running {
    std::shared_ptr<Job> job;
    std::unique_ptr<WriteTarget> target;
  };
  std::map<CURL*, Running> running;

  auto deliver = [&state](const std::shared_ptr<Job>& job, HttpResponse response) {
    const RequestId id = job->id;
    if (job->direct) {
      {
        std::lock_guard lock(state->mutex);
        state->live.erase(id);
      }
      // Called with the state mutex released, as it takes the waiter's own.
      job->direct(std::move(response));
      return;
    }
    // The job stays in `live` until the loop runs this, so a cancel made after the transfer ended
    // still stops the callback. `done` runs outside the lock and may itself send or cancel
    // requests.
    state->loop->Post([state, id, response = std::move(response)] {
      std::shared_ptr<Job> owner;
      {
        std::lock_guard lock(state->mutex);
        auto it = state->live.find(id);
        if (it == state->live.end()) return;
        owner = it->second;
        state->live.erase(it);
      }
      if (!owner->cancelled && owner->done) owner->done(response);
    });
  };

  auto start = [&](const std::shared_ptr<Job>& job) {
    const HttpRequest& r = job->request;
    job->easy = curl_easy_init();
    CURL* e = job->easy;
    auto target =
        std::make_unique<WriteTarget>(WriteTarget{&job->body, &job->tooLarge, r.maxResponseBytes});
    curl_easy_setopt(e, CURLOPT_URL, r.url.c_str());
    // Keeps libcurl from using signals for its timeouts, which do not work in a program with
    // several threads.
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, Millis(r.connectTimeoutSeconds));
    curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, Millis(r.totalTimeoutSeconds));
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, FollowsRedirects(r) ? 1L : 0L);
    curl_easy_setopt(e, CURLOPT_MAXREDIRS, 3L);
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    // The loopback never goes through a proxy the environment names.
    curl_easy_setopt(e, CURLOPT_NOPROXY, "127.0.0.1,localhost,::1");
    curl_easy_setopt(e, CURLOPT_USERAGENT, "VelmoraChess");
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, WriteBody);
    // The pointer stays good when the unique_ptr moves into `running` below, since the target
    // itself does not move.
    curl_easy_setopt(e, CURLOPT_WRITEDATA, target.get());
    for (const auto& header : r.headers)
      job->headers = curl_slist_append(job->headers, header.c_str());
    if (r.method == HttpRequest::Method::Post) {
      if (!r.form.empty()) {
        job->mime = curl_mime_init(e);
        for (const auto& part : r.form) {
          curl_mimepart* p = curl_mime_addpart(job->mime);
          curl_mime_name(p, part.name.c_str());
          curl_mime_data(p, part.value.data(), part.value.size());
          if (!part.fileName.empty()) {
            curl_mime_filename(p, part.fileName.c_str());
            curl_mime_type(p, part.contentType.empty() ? "application/octet-stream"
                                                       : part.contentType.c_str());
          }
        }
        curl_easy_setopt(e, CURLOPT_MIMEPOST, job->mime);
      } else {
        curl_easy_setopt(e, CURLOPT_POST, 1L);
        // libcurl keeps this pointer without copying the bytes. The body belongs to the job, which
        // `running` holds until the transfer ends. The explicit size lets it contain zero bytes.
        curl_easy_setopt(e, CURLOPT_POSTFIELDS, r.body.data());
        curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(r.body.size()));
        if (!r.contentType.empty())
          job->headers =
              curl_slist_append(job->headers, ("Content-Type: " + r.contentType).c_str());
      }
    }
    if (job->headers) curl_easy_setopt(e, CURLOPT_HTTPHEADER, job->headers);
    // Time spent in the queue does not count towards the answer's `seconds`.
    job->started = std::chrono::steady_clock::now();
    curl_multi_add_handle(state->multi, e);
    running.emplace(e, Running{job, std::move(target)});
  };

  auto finish = [&](CURL* easy, CURLcode code) {
    auto it = running.find(easy);
    if (it == running.end()) return;
    std::shared_ptr<Job> job = it->second.job;
    // The handle leaves the multi before delivery, because afterwards the loop's thread may be the
    // one that destroys the job.
    curl_multi_remove_handle(state->multi, easy);
    running.erase(it);
    HttpResponse response;
    response.outcome = OutcomeOf(code, job->tooLarge);
    response.seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - job->started).count();
    if (response.outcome == HttpOutcome::Answered) {
      curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &response.status);
      response.body = std::move(job->body);
    } else if (response.outcome == HttpOutcome::TooLarge) {
      // The status came ahead of the body, so it is known even here; the partial body is not
      // handed over.
      curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &response.status);
      response.error =
          "the answer is longer than " + std::to_string(job->request.maxResponseBytes) + " bytes";
    } else {
      response.error = curl_easy_strerror(code);
    }
    if (!job->cancelled) deliver(job, std::move(response));
    {
      // Lowered only after delivery, so WaitIdle does not turn true before a finished answer is
      // posted or given to its waiter.
      std::lock_guard lock(state->mutex);
      --state->running;
    }
    state->idle.notify_all();
  };

  for (;;) {
    std::vector<std::shared_ptr<Job>> fresh;
    {
      std::lock_guard lock(state->mutex);
      if (state->stopping) break;
      while (!state->queued.empty()) {
        fresh.push_back(std::move(state->queued.front()));
        state->queued.pop_front();
      }
      // Counted under the same lock that empties the queue, so WaitIdle cannot see a taken job as
      // neither queued nor running.
      state->running += fresh.size();
    }
    for (auto& job : fresh) start(job);

    // Cancelled transfers are dropped at once rather than left to run out their timeout.
    std::vector<CURL*> dropped;
    // Collected first, because `finish` erases from the map walked here.
    for (auto& [easy, entry] : running)
      if (entry.job->cancelled) dropped.push_back(easy);
    // The code passed is not seen by callers: these jobs are flagged cancelled, so `finish` cleans
    // up and counts them without delivering.
    for (CURL* easy : dropped) finish(easy, CURLE_ABORTED_BY_CALLBACK);

    int stillRunning = 0;
    curl_multi_perform(state->multi, &stillRunning);
    int left = 0;
    while (CURLMsg* msg = curl_multi_info_read(state->multi, &left)) {
      // Both values are copied into the call, since removing the handle makes `msg` invalid.
      if (msg->msg == CURLMSG_DONE) finish(msg->easy_handle, msg->data.result);
    }
    // New work and cancels wake the poll at once; idle, the worker sleeps long.
    curl_multi_poll(state->multi, nullptr, 0, running.empty() ? 1000 : 100, nullptr);
  }

  // When stopping, transfers are cut off wherever they are. Their handles must leave the multi
  // before clearing `running` can destroy the jobs.
  for (auto& [easy, entry] : running) curl_multi_remove_handle(state->multi, easy);
  {
    std::lock_guard lock(state->mutex);
    state->running = 0;
  }
  running.clear();
  state->idle.notify_all();
}

#endif  // __EMSCRIPTEN__

}  // namespace platform
