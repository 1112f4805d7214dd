// A small HTTP server on 127.0.0.1 for the services' tests: it records every request and
// answers each path as told (status, body, a delay), so a test can play a good server, a
// sign-in portal, a failing or hanging one, or none at all (Stop()).
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <httplib.h>

#include "platform/frame_loop.h"

namespace testing_http {

struct Recorded {
  std::string method;
  std::string path;  // without the query
  std::string body;
  std::string contentType;
  std::vector<httplib::MultipartFormData> parts;

  const httplib::MultipartFormData* Part(const std::string& name) const {
    for (const auto& p : parts)
      if (p.name == name) return &p;
    return nullptr;
  }
};

struct Answer {
  int status = 200;
  std::string body;
  std::string contentType = "text/plain";
  // Seconds before the answer; the wait ends early when the server stops.
  double delaySeconds = 0;
};

// Canned answers.
inline Answer NoContent() {
  return {204, "", "text/plain", 0};
}
inline Answer PortalPage() {
  return {200, "<html><body><form action=\"/login\">Sign in to use the Wi-Fi</form></body></html>",
          "text/html", 0};
}
inline Answer ServerError() {
  return {500, "internal error", "text/plain", 0};
}
inline Answer Garbage() {
  return {200, std::string("\x01\xff{not json\x00\x7f", 14), "application/json", 0};
}
inline Answer Huge() {
  return {200, std::string(10 * 1024 * 1024, 'x'), "text/plain", 0};
}
inline Answer Json(int status, std::string body) {
  return {status, std::move(body), "application/json", 0};
}

class LocalHttpServer {
 public:
  LocalHttpServer() {
    auto handler = [this](const httplib::Request& req, httplib::Response& res) {
      Handle(req, res);
    };
    _server.Get(".*", handler);
    _server.Post(".*", handler);
    _port = _server.bind_to_any_port("127.0.0.1");
    _thread = std::thread([this] { _server.listen_after_bind(); });
    for (int i = 0; i < 500 && !_server.is_running(); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  ~LocalHttpServer() { Stop(); }
  LocalHttpServer(const LocalHttpServer&) = delete;
  LocalHttpServer& operator=(const LocalHttpServer&) = delete;

  // Stops answering; the port then refuses connections.
  void Stop() {
    _stopping = true;
    if (_thread.joinable()) {
      _server.stop();
      _thread.join();
    }
  }

  int Port() const { return _port; }
  std::string Url(const std::string& path = "/") const {
    return "http://127.0.0.1:" + std::to_string(_port) + path;
  }

  // How `path` is answered (default: 200 with an empty body).
  void SetAnswer(const std::string& path, Answer answer) {
    std::lock_guard lock(_mutex);
    _answers[path] = std::move(answer);
  }

  std::vector<Recorded> Requests(const std::string& path = "") const {
    std::lock_guard lock(_mutex);
    if (path.empty()) return _requests;
    std::vector<Recorded> out;
    for (const auto& r : _requests)
      if (r.path == path) out.push_back(r);
    return out;
  }
  std::size_t Count(const std::string& path = "") const { return Requests(path).size(); }

 private:
  void Handle(const httplib::Request& req, httplib::Response& res) {
    Recorded recorded{req.method, req.path, req.body, req.get_header_value("Content-Type"), {}};
    for (const auto& [name, part] : req.files) recorded.parts.push_back(part);
    Answer answer;
    {
      std::lock_guard lock(_mutex);
      _requests.push_back(std::move(recorded));
      if (auto it = _answers.find(req.path); it != _answers.end()) answer = it->second;
    }
    const auto until = std::chrono::steady_clock::now() +
                       std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                           std::chrono::duration<double>(answer.delaySeconds));
    while (!_stopping && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    res.status = answer.status;
    res.set_content(answer.body, answer.contentType.c_str());
  }

  httplib::Server _server;
  std::thread _thread;
  int _port = 0;
  std::atomic<bool> _stopping{false};
  mutable std::mutex _mutex;
  std::map<std::string, Answer> _answers;
  std::vector<Recorded> _requests;
};

// Runs frames of `loop` (1 ms of real time apart) until `done` holds or `seconds` of real time
// pass; true when `done` held.
inline bool PumpUntil(platform::FrameLoop& loop, const std::function<bool()>& done,
                      double seconds = 10) {
  const auto deadline = std::chrono::steady_clock::now() +
                        std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                            std::chrono::duration<double>(seconds));
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    loop.Step();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// Runs frames for `seconds` of real time.
inline void PumpFor(platform::FrameLoop& loop, double seconds) {
  PumpUntil(
      loop, [] { return false; }, seconds);
}

}  // namespace testing_http
