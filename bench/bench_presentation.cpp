// The sound's cost on the main loop: one frame of the music manager while the room's music
// streams and effects start, on the real SDL mixer (the dummy driver where no device is set).
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <thread>

#include "platform/paths.h"
#include "platform/prefs.h"
#include "presentation/music_manager.h"

namespace {

double ProcessCpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

double ThreadCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

void BM_SoundFrame(benchmark::State& state) {
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  auto mixer = platform::OpenAudioDevice();
  const auto dir = FindAsset("audio");
  if (!dir) {
    state.SkipWithError("no generated audio (build the audio target)");
    return;
  }
  const auto store = PrefsStore::InMemory();
  presentation::MusicManager manager(*mixer, *dir, *store);
  manager.SetMusicVolume(9.5f);
  manager.SetSFXVolume(9.5f);
  manager.PlayMusic(presentation::TypeEnvironment::Caffe);
  // A move sound every `effectEvery` frames (0: none). The loop runs far faster than the sound,
  // so after the first sixteen the channels are full and a start is refused: this is the
  // update's own cost; BM_MixerThreadLoad measures frames in real time.
  const int effectEvery = state.range(0);
  int frame = 0;
  const double cpuBefore = ProcessCpuSeconds();
  for (auto _ : state) {
    if (effectEvery > 0 && frame % effectEvery == 0)
      manager.PlaySound(frame % (2 * effectEvery) ? presentation::SoundType::MoveOpponent
                                                  : presentation::SoundType::Capture);
    manager.Update();
    ++frame;
  }
  state.counters["process_cpu_s"] = ProcessCpuSeconds() - cpuBefore;
  state.SetLabel(mixer->Name());
}
BENCHMARK(BM_SoundFrame)->Arg(0)->Arg(30)->Arg(1)->Unit(benchmark::kMicrosecond);

// Two seconds of 60 frames a second with the music streaming and a move sound every half
// second: the main thread's time per frame, and the whole process's CPU (the mixing thread
// included) as a fraction of one core.
void BM_MixerThreadLoad(benchmark::State& state) {
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  auto mixer = platform::OpenAudioDevice();
  const auto dir = FindAsset("audio");
  if (!dir) {
    state.SkipWithError("no generated audio (build the audio target)");
    return;
  }
  const auto store = PrefsStore::InMemory();
  presentation::MusicManager manager(*mixer, *dir, *store);
  manager.SetMusicVolume(9.5f);
  manager.SetSFXVolume(9.5f);
  manager.PlayMusic(presentation::TypeEnvironment::ConcertHall);
  double load = 0;
  double mainSeconds = 0;
  double slowest = 0;
  int frame = 0;
  for (auto _ : state) {
    const double before = ProcessCpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() - start < std::chrono::seconds(2)) {
      // The main thread's share of a frame: the sound requests and the mixer's update.
      const double t0 = ThreadCpuSeconds();
      if (frame % 30 == 0)
        manager.PlaySound(frame % 60 ? presentation::SoundType::MoveSelf
                                     : presentation::SoundType::Capture);
      manager.Update();
      const double spent = ThreadCpuSeconds() - t0;
      mainSeconds += spent;
      slowest = std::max(slowest, spent);
      ++frame;
      std::this_thread::sleep_for(std::chrono::milliseconds(16));
    }
    load = (ProcessCpuSeconds() - before) / 2.0;
  }
  state.counters["cores"] = load;
  state.counters["main_ms_per_frame"] = frame ? mainSeconds * 1000.0 / frame : 0.0;
  state.counters["main_ms_slowest"] = slowest * 1000.0;
  state.SetLabel(mixer->Name());
}
BENCHMARK(BM_MixerThreadLoad)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
