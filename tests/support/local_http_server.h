// A small HTTP server on 127.0.0.1 for the services' tests: it records every request and
// answers each path as told (status, body, a delay), so a test can play a good server, a
// sign-in portal, a failing or hanging one, or none at all (Stop()).
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/frame_loop.h"

namespace testing_http {

// One part of a multipart form as received.
struct ReceivedPart {
  std::string name;
  std::string content;
  std::string filename;
  std::string contentType;
};

struct Recorded {
  std::string method;
  std::string path;  // without the query
  std::string body;
  std::string contentType;
  std::vector<ReceivedPart> parts;

  const ReceivedPart* Part(const std::string& name) const {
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
  // A Location header (for redirects).
  std::string location;

  Answer() = default;
  Answer(int status_, std::string body_, std::string contentType_ = "text/plain",
         double delaySeconds_ = 0, std::string location_ = {})
      : status(status_),
        body(std::move(body_)),
        contentType(std::move(contentType_)),
        delaySeconds(delaySeconds_),
        location(std::move(location_)) {}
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
  // Starts on 127.0.0.1, on a free port.
  LocalHttpServer();
  ~LocalHttpServer();
  LocalHttpServer(const LocalHttpServer&) = delete;
  LocalHttpServer& operator=(const LocalHttpServer&) = delete;

  // Stops answering; the port then refuses connections.
  void Stop();

  int Port() const;
  std::string Url(const std::string& path = "/") const {
    return "http://127.0.0.1:" + std::to_string(Port()) + path;
  }

  // How `path` is answered (default: 200 with an empty body).
  void SetAnswer(const std::string& path, Answer answer);
  std::vector<Recorded> Requests(const std::string& path = "") const;
  std::size_t Count(const std::string& path = "") const { return Requests(path).size(); }

 private:
  struct Impl;
  std::unique_ptr<Impl> _impl;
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
