// The engine of the browser build: a Web Worker running the chess engine compiled to
// WebAssembly, which speaks UCI over postMessage. The worker belongs to the page's main thread,
// where its messages arrive; the engine thread of kt reaches it through calls proxied there.
#include <emscripten.h>
#include <emscripten/threading.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>

#include "engine/engine_process.h"

namespace kt {

namespace {

// The engine scripts, relative to the page. The threaded build searches with as many threads as
// the engine's Threads option asks for, but its memory is shared with its own workers, which
// only a cross-origin isolated page allows; the single-threaded build runs in every browser.
// The page fetches only the one it starts.
constexpr const char* kThreadedScript = "engine/stockfish-lite.js";
constexpr const char* kSingleScript = "engine/stockfish-lite-single.js";

// Asked where the caller runs: the page and its workers are isolated alike.
const char* WorkerScript() {
  const int isolated = EM_ASM_INT({
    return typeof crossOriginIsolated != "undefined" && crossOriginIsolated &&
                   typeof SharedArrayBuffer == "function"
               ? 1
               : 0;
  });
  return isolated ? kThreadedScript : kSingleScript;
}

std::mutex gWorkersMutex;
std::map<int, EngineProcess::Sink*>& Workers() {
  static std::map<int, EngineProcess::Sink*> workers;
  return workers;
}
int gNextWorker = 1;

void Deliver(int id, const std::string& line) {
  std::lock_guard lock(gWorkersMutex);
  auto it = Workers().find(id);
  if (it != Workers().end()) (*it->second)(line);
}

}  // namespace

EngineLookup FindEngine(const std::string& setting, const std::vector<std::string>& args) {
  EngineLookup found;
  // A browser starts no programs: the engine setting names nothing it can run, so the
  // built-in engine plays.
  if (!setting.empty())
    emscripten_log(EM_LOG_WARN,
                   "the engine setting has no meaning in a browser; the built-in engine plays");
  const char* script = WorkerScript();
  found.path = script;
  found.command = EngineCommand{script, args};
  return found;
}

std::string FindEngineBinary(const std::string& setting) {
  return FindEngine(setting).command->path;
}

EngineProcess::~EngineProcess() {
  Stop();
}

bool EngineProcess::Start(const std::string& path, const std::vector<std::string>&) {
  if (_pid > 0) return false;
  int id = 0;
  {
    std::lock_guard lock(gWorkersMutex);
    id = gNextWorker++;
    Workers()[id] = &_sink;
  }
  // Made on the main thread, which keeps it and receives its lines.
  const int made = MAIN_THREAD_EM_ASM_INT(
      {
        try {
          const worker = new Worker(UTF8ToString($1));
          Module.velmoraWorkers = Module.velmoraWorkers || {};
          Module.velmoraWorkers[$0] = worker;
          Module.velmoraEngineScript = UTF8ToString($1);
          const deliver = function(text) {
            const size = lengthBytesUTF8(text) + 1;
            const buffer = _malloc(size);
            stringToUTF8(text, buffer, size);
            _velmora_engine_line($0, buffer);
            _free(buffer);
          };
          worker.onmessage = function(e) {
            if (typeof e.data == "string") deliver(e.data);
          };
          worker.onerror = function(e) {
            console.error("engine worker: " + (e.message || "failed"));
            delete Module.velmoraWorkers[$0];
            worker.terminate();
            _velmora_engine_ended($0);
          };
          return 1;
        } catch (e) {
          console.error("engine worker cannot start: " + e);
          return 0;
        }
      },
      id, path.c_str());
  if (!made) {
    std::lock_guard lock(gWorkersMutex);
    Workers().erase(id);
    return false;
  }
  _pid = id;
  emscripten_log(EM_LOG_INFO, "engine: %s (%s)", path.c_str(),
                 path == kThreadedScript ? "the threaded build, the page being cross-origin isolated"
                                         : "the single-threaded build");
  return true;
}

bool EngineProcess::Send(const std::string& line) {
  if (_pid <= 0 || !IsRunning()) return false;
  // Freed on the main thread once posted.
  char* text = strdup(line.c_str());
  MAIN_THREAD_ASYNC_EM_ASM(
      {
        const worker = Module.velmoraWorkers && Module.velmoraWorkers[$0];
        if (worker) worker.postMessage(UTF8ToString($1));
        _free($1);
      },
      _pid, text);
  return true;
}

bool EngineProcess::IsRunning() {
  if (_pid <= 0) return false;
  std::lock_guard lock(gWorkersMutex);
  return Workers().count(_pid) != 0;
}

void EngineProcess::Reap(std::chrono::milliseconds) {
  if (_pid <= 0) return;
  {
    std::lock_guard lock(gWorkersMutex);
    Workers().erase(_pid);
  }
  MAIN_THREAD_ASYNC_EM_ASM(
      {
        const worker = Module.velmoraWorkers && Module.velmoraWorkers[$0];
        if (worker) worker.terminate();
        if (Module.velmoraWorkers) delete Module.velmoraWorkers[$0];
      },
      _pid);
  _pid = -1;
}

// A worker has no clean exit to wait for: "quit", then it is ended.
void EngineProcess::Stop() {
  if (_pid <= 0) return;
  Send("quit");
  Reap(kQuitGrace);
}

void EngineProcess::Kill() {
  Reap(std::chrono::milliseconds(0));
}

void EngineProcess::ReadLoop(int, int) {}

}  // namespace kt

extern "C" {

EMSCRIPTEN_KEEPALIVE void velmora_engine_line(int id, const char* text) {
  kt::Deliver(id, text);
}

// The worker failed: its output has ended, as when a process dies.
EMSCRIPTEN_KEEPALIVE void velmora_engine_ended(int id) {
  kt::Deliver(id, kt::kEndOfOutput);
  std::lock_guard lock(kt::gWorkersMutex);
  kt::Workers().erase(id);
}

}  // extern "C"
