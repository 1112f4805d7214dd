/*
 * Runs an httplib server on its own thread and shares two things with the test: the answers by
 * path and the log of requests. The constructor binds, starts the thread and waits for it to
 * listen. From then on each GET or POST is logged first and answered second, so a request shows in
 * the log even while its answer is still delayed. One mutex guards both the map and the log,
 * because handlers run on the server's threads while the test reads and changes them.
 */
#include "local_http_server.h"

#include <atomic>
#include <map>
#include <mutex>

#include <httplib.h>

namespace testing_http {

struct LocalHttpServer::Impl {
  httplib::Server server;
  std::thread thread;
  int port = 0;
  std::atomic<bool> stopping{false};
  mutable std::mutex mutex;
  std::map<std::string, Answer> answers;
  std::vector<Recorded> requests;

  void Handle(const httplib::Request& req, httplib::Response& res) {
    Recorded recorded{req.method, req.path, req.body, req.get_header_value("Content-Type"), {}};
    for (const auto& [name, part] : req.files)
      recorded.parts.push_back({part.name, part.content, part.filename, part.content_type});
    Answer answer;
    {
      // The answer is copied out under the lock and the delay runs after it, so a slow path holds
      // up neither SetAnswer() nor Requests().
      std::lock_guard lock(mutex);
      requests.push_back(std::move(recorded));
      if (auto it = answers.find(req.path); it != answers.end()) answer = it->second;
    }
    const auto until = std::chrono::steady_clock::now() +
                       std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                           std::chrono::duration<double>(answer.delaySeconds));
    // A slow answer ends early when the server stops, so a test never waits for it.
    while (!stopping && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    res.status = answer.status;
    if (!answer.location.empty()) res.set_header("Location", answer.location);
    res.set_content(answer.body, answer.contentType.c_str());
  }
};

LocalHttpServer::LocalHttpServer() : _impl(std::make_unique<Impl>()) {
  auto handler = [this](const httplib::Request& req, httplib::Response& res) {
    _impl->Handle(req, res);
  };
  _impl->server.Get(".*", handler);
  _impl->server.Post(".*", handler);
  // Bound before the thread starts, so Port() and Url() are right as soon as the constructor
  // returns.
  _impl->port = _impl->server.bind_to_any_port("127.0.0.1");
  _impl->thread = std::thread([this] { _impl->server.listen_after_bind(); });
  for (int i = 0; i < 500 && !_impl->server.is_running(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
}

LocalHttpServer::~LocalHttpServer() {
  Stop();
}

void LocalHttpServer::Stop() {
  // Set before the join: a handler still in its delay would otherwise keep join() waiting for it.
  _impl->stopping = true;
  if (_impl->thread.joinable()) {
    _impl->server.stop();
    _impl->thread.join();
  }
}

int LocalHttpServer::Port() const {
  return _impl->port;
}

void LocalHttpServer::SetAnswer(const std::string& path, Answer answer) {
  std::lock_guard lock(_impl->mutex);
  _impl->answers[path] = std::move(answer);
}

std::vector<Recorded> LocalHttpServer::Requests(const std::string& path) const {
  std::lock_guard lock(_impl->mutex);
  if (path.empty()) return _impl->requests;
  std::vector<Recorded> out;
  for (const auto& r : _impl->requests)
    if (r.path == path) out.push_back(r);
  return out;
}

}  // namespace testing_http
