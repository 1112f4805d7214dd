// The native library as the game loads it: by path, entry points by name.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>

#include "engine/engine_process.h"

namespace {

using namespace std::chrono_literals;

struct Library {
  void* handle = nullptr;
  void (*run)() = nullptr;
  void (*stop)() = nullptr;
  void (*push)(const char*) = nullptr;
  int32_t (*pull)(char*, int32_t) = nullptr;
};

// Polls like the game does, one line at a time, until `prefix` or a generous timeout.
std::string PullUntil(const Library& kt, const std::string& prefix, char* buffer, int32_t size) {
  auto deadline = std::chrono::steady_clock::now() + 30s;
  while (std::chrono::steady_clock::now() < deadline) {
    if (kt.pull(buffer, size)) {
      std::string line(buffer);
      if (line.rfind(prefix, 0) == 0) return line;
    } else {
      std::this_thread::sleep_for(5ms);
    }
  }
  return "";
}

TEST(KtLibraryTest, EntryPointsWorkThroughDlopen) {
  if (kt::FindEngineBinary("").empty()) GTEST_SKIP() << "stockfish is not installed";
  std::string path = std::string(VELMORA_BINARY_DIR) + "/lib/libkt.so";
  Library kt;
  kt.handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(kt.handle, nullptr) << dlerror();
  kt.run = reinterpret_cast<void (*)()>(dlsym(kt.handle, "run_engine"));
  kt.stop = reinterpret_cast<void (*)()>(dlsym(kt.handle, "stop_engine"));
  kt.push = reinterpret_cast<void (*)(const char*)>(dlsym(kt.handle, "push_uci"));
  kt.pull = reinterpret_cast<int32_t (*)(char*, int32_t)>(dlsym(kt.handle, "pull_uci"));
  ASSERT_TRUE(kt.run && kt.stop && kt.push && kt.pull);
  // Nothing but the four entry points is visible.
  EXPECT_EQ(dlsym(kt.handle, "_ZN2kt8KtEngine5StartERKNS0_8SettingsE"), nullptr);

  char buffer[512];
  EXPECT_EQ(kt.pull(buffer, sizeof buffer), 0);  // not started: nothing pending
  kt.push(nullptr);
  kt.run();
  kt.run();  // a second start keeps the one engine
  kt.push("isready");
  EXPECT_EQ(PullUntil(kt, "readyok", buffer, sizeof buffer), "readyok");
  kt.push("position startpos moves e2e4");
  kt.push("setoption name Skill value 1");
  kt.push("go depth 20");
  EXPECT_EQ(PullUntil(kt, "bestmove", buffer, sizeof buffer).rfind("bestmove ", 0), 0u);
  // A line longer than the buffer is cut and still terminated.
  kt.push("isready");
  std::memset(buffer, 'x', sizeof buffer);
  EXPECT_EQ(PullUntil(kt, "rea", buffer, 4), "rea");
  EXPECT_EQ(kt.pull(buffer, 0), 0);
  EXPECT_EQ(kt.pull(nullptr, 512), 0);
  kt.stop();
  kt.stop();
  // Started again after a stop, it answers again.
  kt.run();
  kt.push("isready");
  EXPECT_EQ(PullUntil(kt, "readyok", buffer, sizeof buffer), "readyok");
  kt.stop();
}

}  // namespace
