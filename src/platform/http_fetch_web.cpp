// The HTTP client of the browser build: each request is the page's own fetch, started on the
// main thread, and its answer is handed to the frame loop as on the desktop. The browser
// follows redirects by itself, and an address on another origin answers only when its server
// sends CORS headers (a request it refuses ends as no route).
#include <emscripten.h>
#include <emscripten/fetch.h>
#include <emscripten/threading.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <future>
#include <map>
#include <mutex>

#include "platform/frame_loop.h"
#include "platform/http_client.h"

namespace platform {

// Lives until its fetch ends: a reference on the heap travels through the fetch's user data, so a
// cancel may drop the job from `live` in the meantime.
struct HttpClient::Job {
  RequestId id = 0;
  HttpRequest request;
  Callback done;
  std::function<void(HttpResponse)> direct;
  std::atomic<bool> cancelled{false};
  // Main-thread only: what the fetch reads while it runs.
  std::string method;
  std::string body;
  std::vector<std::string> headerText;
  std::vector<const char*> headers;
  std::chrono::steady_clock::time_point started;
  std::shared_ptr<State> state;
};

struct HttpClient::State {
  std::mutex mutex;
  std::condition_variable idle;
  std::map<RequestId, std::shared_ptr<Job>> live;
  RequestId nextId = 0;
  bool stopping = false;
  FrameLoop* loop = nullptr;
};

namespace {

// A multipart/form-data body for `form`, and its content type.
std::string FormBody(const std::vector<HttpFormPart>& form, std::string& contentType) {
  const std::string boundary =
      "----velmora" + std::to_string(reinterpret_cast<std::uintptr_t>(&form));
  contentType = "multipart/form-data; boundary=" + boundary;
  std::string body;
  // With boundary B, a text part "chat" of value "42" becomes --B, a Content-Disposition line, an
  // empty line and 42; --B-- then closes the body. The empty line is required, as it divides a
  // part's headers from its bytes.
  for (const HttpFormPart& part : form) {
    body += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + part.name + "\"";
    if (!part.fileName.empty()) {
      body += "; filename=\"" + part.fileName + "\"\r\nContent-Type: " +
              (part.contentType.empty() ? "application/octet-stream" : part.contentType);
    }
    body += "\r\n\r\n" + part.value + "\r\n";
  }
  body += "--" + boundary + "--\r\n";
  return body;
}

}  // namespace

HttpClient::HttpClient(FrameLoop& loop) : _loop(loop), _state(std::make_shared<State>()) {
  _state->loop = &loop;
}

// Running fetches are not stopped. They keep State alive through their jobs, find themselves
// cancelled when they end and hand nothing on. The loop pointer is cleared because the loop need
// not exist by then.
HttpClient::~HttpClient() {
  CancelAll();
  std::lock_guard lock(_state->mutex);
  _state->stopping = true;
  _state->loop = nullptr;
}

HttpClient::RequestId HttpClient::Send(HttpRequest request, Callback done) {
  auto job = std::make_shared<Job>();
  job->request = std::move(request);
  job->done = std::move(done);
  return Enqueue(std::move(job));
}

// The main thread delivers every answer: a wait there would wait for ever, so it gives up at
// once; another thread waits as on the desktop.
std::optional<HttpResponse> HttpClient::SendAndWait(HttpRequest request, double seconds) {
  if (emscripten_is_main_runtime_thread()) return std::nullopt;
  // std::function needs a copyable target and a promise cannot be copied, so it is shared. That
  // also keeps it there for a fetch that ends after the wait was given up.
  auto answered = std::make_shared<std::promise<HttpResponse>>();
  std::future<HttpResponse> answer = answered->get_future();
  auto job = std::make_shared<Job>();
  job->request = std::move(request);
  job->direct = [answered](HttpResponse response) { answered->set_value(std::move(response)); };
  const RequestId id = Enqueue(std::move(job));
  if (answer.wait_for(std::chrono::duration<double>(seconds)) != std::future_status::ready) {
    Cancel(id);
    return std::nullopt;
  }
  return answer.get();
}

HttpClient::RequestId HttpClient::Enqueue(std::shared_ptr<Job> job) {
  RequestId id = 0;
  {
    std::lock_guard lock(_state->mutex);
    id = ++_state->nextId;
    job->id = id;
    if (_state->stopping) return id;
    _state->live.emplace(id, job);
  }
  // Ends a fetch, whether it succeeded or not, on the main thread. Having no captures, it converts
  // to the plain function pointer the fetch takes; being static, it can be named by `start`, which
  // must not capture either.
  static auto finish = [](emscripten_fetch_t* fetch) {
    // Takes back the reference that `start` was given, so it is released on every way out of here.
    std::unique_ptr<std::shared_ptr<Job>> held(static_cast<std::shared_ptr<Job>*>(fetch->userData));
    Job& job = **held;
    HttpResponse response;
    response.seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - job.started).count();
    // Status 0 means no HTTP answer came, so the elapsed time decides: with a limit of 30 s, a
    // failure after 2 s is no route and one at 30 s or later is a timeout.
    if (fetch->status == 0) {
      response.outcome = response.seconds >= job.request.totalTimeoutSeconds ? HttpOutcome::TimedOut
                                                                             : HttpOutcome::NoRoute;
      response.error = "the browser could not reach the address (offline, refused, or no CORS)";
    } else if (static_cast<std::size_t>(fetch->numBytes) > job.request.maxResponseBytes) {
      // The whole answer is in memory by now, so the cap limits what callers receive, not what is
      // downloaded.
      response.outcome = HttpOutcome::TooLarge;
      response.status = fetch->status;
      response.error =
          "the answer is longer than " + std::to_string(job.request.maxResponseBytes) + " bytes";
    } else {
      response.outcome = HttpOutcome::Answered;
      response.status = fetch->status;
      // Copied here because closing the fetch below frees its data.
      response.body.assign(fetch->data, static_cast<std::size_t>(fetch->numBytes));
    }
    emscripten_fetch_close(fetch);
    State& state = *job.state;
    {
      std::lock_guard lock(state.mutex);
      // Finds nothing when a cancel has already removed the job.
      state.live.erase(job.id);
    }
    state.idle.notify_all();
    if (job.cancelled) return;
    if (job.direct) {
      job.direct(std::move(response));
    } else if (state.loop && job.done) {
      // Posted rather than called, so `done` runs within a frame of the loop and not inside the
      // fetch's callback.
      state.loop->Post(
          [done = std::move(job.done), response = std::move(response)] { done(response); });
    }
  };
  // On the main thread.
  static auto start = [](void* arg) {
    Job& job = **static_cast<std::shared_ptr<Job>*>(arg);
    const HttpRequest& r = job.request;
    job.started = std::chrono::steady_clock::now();
    emscripten_fetch_attr_t attr;
    emscripten_fetch_attr_init(&attr);
    job.method = r.method == HttpRequest::Method::Post ? "POST" : "GET";
    // Leaves the last byte alone; the init above zeroed it, so the text is terminated.
    std::strncpy(attr.requestMethod, job.method.c_str(), sizeof(attr.requestMethod) - 1);
    std::string contentType = r.contentType;
    if (r.method == HttpRequest::Method::Post) {
      // FormBody replaces the content type, as it alone knows the boundary. The fetch reads the
      // bytes from the job, so they must stay unchanged there until it ends.
      job.body = r.form.empty() ? r.body : FormBody(r.form, contentType);
      attr.requestData = job.body.data();
      attr.requestDataSize = job.body.size();
    }
    for (const std::string& line : r.headers) {
      // "X-Key: abc" becomes the two texts "X-Key" and "abc"; a line without a colon is left out.
      const std::size_t colon = line.find(':');
      if (colon == std::string::npos) continue;
      job.headerText.push_back(line.substr(0, colon));
      job.headerText.push_back(line.substr(line.find_first_not_of(' ', colon + 1)));
    }
    if (!contentType.empty()) {
      job.headerText.push_back("Content-Type");
      job.headerText.push_back(contentType);
    }
    // Pointers are taken only once `headerText` is complete, because a growing vector moves its
    // strings and would leave earlier pointers dangling. The fetch expects name, value, name,
    // value and a closing null.
    for (const std::string& text : job.headerText) job.headers.push_back(text.c_str());
    job.headers.push_back(nullptr);
    attr.requestHeaders = job.headers.data();
    attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
    // Only the limit for the whole request is passed on, 30 giving 30000; the connect timeout has
    // no effect in this build.
    attr.timeoutMSecs = static_cast<unsigned long>(r.totalTimeoutSeconds * 1000);
    attr.userData = arg;
    // The fetch reports a status outside 2xx as an error. Both ways lead to `finish`, so a 404
    // counts as answered, as on the desktop.
    attr.onsuccess = finish;
    attr.onerror = finish;
    emscripten_fetch(&attr, r.url.c_str());
  };
  job->state = _state;
  // Released by `finish`; the job leaves the state there, which ends their cycle.
  auto* held = new std::shared_ptr<Job>(std::move(job));
  // From another thread the call is only queued for the main one, so the id may be returned before
  // the fetch has started.
  if (emscripten_is_main_runtime_thread())
    start(held);
  else
    emscripten_async_run_in_main_runtime_thread(EM_FUNC_SIG_VI, static_cast<void (*)(void*)>(start),
                                                held);
  return id;
}

// A cancelled fetch runs to its end in the browser; its answer is dropped.
void HttpClient::Cancel(RequestId id) {
  {
    std::lock_guard lock(_state->mutex);
    auto it = _state->live.find(id);
    if (it == _state->live.end()) return;
    it->second->cancelled = true;
    // The job stops counting at once though its fetch goes on, so Pending and WaitIdle take no
    // notice of cancelled requests.
    _state->live.erase(it);
  }
  _state->idle.notify_all();
}

void HttpClient::CancelAll() {
  {
    std::lock_guard lock(_state->mutex);
    for (auto& [id, job] : _state->live) job->cancelled = true;
    _state->live.clear();
  }
  _state->idle.notify_all();
}

std::size_t HttpClient::Pending() const {
  std::lock_guard lock(_state->mutex);
  return _state->live.size();
}

bool HttpClient::WaitIdle(double seconds) {
  // Answers arrive on the main thread, so blocking it would keep them from coming. It reports the
  // present state instead and ignores `seconds`.
  if (emscripten_is_main_runtime_thread()) return Pending() == 0;
  std::unique_lock lock(_state->mutex);
  return _state->idle.wait_for(lock, std::chrono::duration<double>(seconds),
                               [this] { return _state->live.empty(); });
}

}  // namespace platform
