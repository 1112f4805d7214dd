/*
 * Exposes one process-wide engine through C functions. gMutex guards the gEngine pointer, so calls
 * may come from several threads; pushing or pulling while no engine exists does nothing.
 */
#include "engine/kt/kt_api.h"

#include <cstring>
#include <memory>
#include <mutex>

#include "engine/kt_engine.h"

namespace {

std::mutex gMutex;
std::unique_ptr<kt::KtEngine> gEngine;

}  // namespace

extern "C" {

void run_engine() {
  std::lock_guard lock(gMutex);
  if (gEngine) return;
  gEngine = std::make_unique<kt::KtEngine>();
  gEngine->Start(kt::KtEngine::SettingsFromEnvironment());
}

void stop_engine() {
  std::unique_ptr<kt::KtEngine> engine;
  {
    std::lock_guard lock(gMutex);
    // The engine is taken out under the lock but stopped outside it, so push and pull are not held
    // up while its worker thread is joined.
    engine = std::move(gEngine);
  }
  if (engine) engine->Stop();
}

void push_uci(const char* line) {
  if (!line) return;
  std::lock_guard lock(gMutex);
  if (gEngine) gEngine->Push(line);
}

int32_t pull_uci(char* buffer, int32_t capacity) {
  if (!buffer || capacity <= 0) return 0;
  std::optional<std::string> line;
  {
    std::lock_guard lock(gMutex);
    if (gEngine) line = gEngine->Pull();
  }
  if (!line) return 0;
  // A line longer than the buffer is cut; the text is always terminated.
  size_t n = std::min(line->size(), static_cast<size_t>(capacity) - 1);
  // With a capacity of 512, at most 511 bytes are copied, which leaves room for the terminator.
  std::memcpy(buffer, line->data(), n);
  buffer[n] = '\0';
  return 1;
}

}  // extern "C"
