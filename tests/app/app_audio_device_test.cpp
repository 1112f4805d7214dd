// The game on a real sound device: SDL's disk driver writes every sample it is given to a file,
// which the test reads back.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <thread>

#include <unistd.h>

#include "app/game_root.h"
#include "platform/prefs.h"
#include "rules/cg_notation.h"

namespace {

namespace fs = std::filesystem;

constexpr int kRate = 48000;
constexpr std::size_t kFrameBytes = 4;  // 16-bit stereo

class AudioDeviceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    file =
        fs::temp_directory_path() / ("velmora_disk_audio_" + std::to_string(::getpid()) + ".raw");
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
    platform.Prefs().SetFloat("MusicVolume", musicSlider);
    platform.Prefs().SetFloat("SoundVolume", sfxSlider);
    GameRootOptions options;
    options.startEngine = false;
    options.clock = platform::ClockMode::Real;
    options.audioDevice = true;
    options.audioDir = fs::path(VELMORA_BINARY_DIR) / "assets" / "audio";
    root = std::make_unique<GameRoot>(platform, options);
  }
  void TearDown() override {
    root.reset();
    fs::remove(file);
  }

  // Runs the loop in real time.
  void Run(double seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
      root->Loop().Step();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
  // Where the device has got to in the file, in frames.
  std::size_t Written() const {
    std::error_code ec;
    const auto size = fs::file_size(file, ec);
    return ec ? 0 : static_cast<std::size_t>(size) / kFrameBytes;
  }
  void Play(const char* uci) {
    cgChessBoardScript& board = root->Board();
    auto m = cgNotation::ParseCoordinateMove(board.AbstractBoard(), uci);
    ASSERT_TRUE(m) << uci;
    board.MakeMove(*m, true, false, false, false);
  }

  // The stored slider values the game starts with.
  float musicSlider = 9.5f;
  float sfxSlider = 9.5f;
  fs::path file;
  PlatformContext platform;
  std::unique_ptr<GameRoot> root;
};

// The menu's music is not what this one measures: it starts with the music slider at the bottom.
class AudioDeviceMovesTest : public AudioDeviceTest {
 protected:
  void SetUp() override {
    musicSlider = 0.0f;
    AudioDeviceTest::SetUp();
  }
};

class AudioDeviceMusicTest : public AudioDeviceTest {
 protected:
  void SetUp() override {
    sfxSlider = 0.0f;
    AudioDeviceTest::SetUp();
  }
};

std::vector<std::int16_t> ReadSamples(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::int16_t> samples(bytes.size() / 2);
  std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
  return samples;
}

// The loudest 16-bit sample in frames [first, last).
int Peak(const std::vector<std::int16_t>& s, std::size_t first, std::size_t last) {
  int peak = 0;
  for (std::size_t i = first * 2; i < std::min(s.size(), last * 2); ++i)
    peak = std::max(peak, std::abs(static_cast<int>(s[i])));
  return peak;
}

TEST_F(AudioDeviceMovesTest, MovesAreHeardWhenPlayedAndMutingWritesSilence) {
  if (root->AudioMixer().Name() != "disk") GTEST_SKIP() << "no disk audio driver in this SDL";
  Run(0.1);
  // The start sound is not what is measured here either.
  root->Sound().StopSound(presentation::SoundType::GameStart);
  Run(0.3);
  const std::size_t quietFrom = Written();
  Run(0.4);
  const std::size_t moveAt = Written();
  Play("e2e4");
  Run(0.7);
  const std::size_t captureFrom = Written();
  Play("d7d5");
  Run(0.7);
  const std::size_t captureAt = Written();
  Play("e4d5");
  Run(0.8);
  root->Menu().SetVolumeFX(0.0f);
  Run(0.1);
  const std::size_t mutedAt = Written();
  Play("d8d5");
  Run(0.8);
  const std::size_t end = Written();
  root.reset();  // closes the device: the file is complete

  const std::vector<std::int16_t> s = ReadSamples(file);
  ASSERT_GE(s.size() / 2, end);
  const std::size_t latency = kRate / 4;  // a device buffer or two
  EXPECT_LT(Peak(s, quietFrom, moveAt), 30) << "silence before the first move";
  EXPECT_GT(Peak(s, moveAt, moveAt + latency), 2000) << "the move is heard when it is made";
  EXPECT_GT(Peak(s, captureFrom, captureFrom + latency), 2000) << "the reply is heard";
  EXPECT_GT(Peak(s, captureAt, captureAt + latency), 2000) << "the capture is heard";
  EXPECT_LT(Peak(s, captureAt - kRate / 5, captureAt), 30) << "the reply has faded before";
  EXPECT_LT(Peak(s, mutedAt, end), 30) << "a muted move writes silence";
}

TEST_F(AudioDeviceMusicTest, RoomMusicPlaysAtTheMusicLevel) {
  if (root->AudioMixer().Name() != "disk") GTEST_SKIP() << "no disk audio driver in this SDL";
  Run(1.6);  // the music fades in over a second
  const std::size_t from = Written();
  Run(0.5);
  const std::size_t to = Written();
  root.reset();
  const std::vector<std::int16_t> s = ReadSamples(file);
  EXPECT_GT(Peak(s, from, to), 500) << "the menu's music is playing";
}

class AudioDeviceLoudestTest : public AudioDeviceTest {
 protected:
  void SetUp() override {
    musicSlider = sfxSlider = 10.0f;
    AudioDeviceTest::SetUp();
  }
};

// Both sliders at the top, the music and a capture's sounds together stay under -1 dBFS.
TEST_F(AudioDeviceLoudestTest, TheMixStaysUnderOneDecibelBelowFullScale) {
  if (root->AudioMixer().Name() != "disk") GTEST_SKIP() << "no disk audio driver in this SDL";
  Run(1.6);  // the music has faded in
  for (const char* m : {"e2e4", "d7d5", "e4d5", "d8d5", "b1c3", "d5e5", "f1e2", "e5e2"}) {
    Play(m);
    Run(0.5);
  }
  const std::size_t end = Written();
  root.reset();
  const std::vector<std::int16_t> s = ReadSamples(file);
  const int peak = Peak(s, 0, end);
  EXPECT_GT(peak, 2000) << "the game was heard";
  EXPECT_LT(peak, static_cast<int>(32767 * std::pow(10.0, -1.0 / 20))) << "peak " << peak;
}

// RMS of frames [first, first + count), in dB of full scale.
double RmsDb(const std::vector<std::int16_t>& s, std::size_t first, std::size_t count) {
  double sum = 0;
  std::size_t n = 0;
  for (std::size_t i = first * 2; i < std::min(s.size(), (first + count) * 2); ++i, ++n)
    sum += static_cast<double>(s[i]) * s[i];
  return n && sum > 0 ? 10.0 * std::log10(sum / static_cast<double>(n) / (32768.0 * 32768.0))
                      : -120.0;
}

TEST_F(AudioDeviceMusicTest, ARoomChangeFadesTheMusicOverInsteadOfCuttingIt) {
  if (root->AudioMixer().Name() != "disk") GTEST_SKIP() << "no disk audio driver in this SDL";
  Run(1.8);
  const std::size_t changeAt = Written();
  root->Sound().PlayMusic(presentation::TypeEnvironment::Caffe);
  Run(2.2);
  const std::size_t end = Written();
  EXPECT_EQ(root->Sound().PlayingMusicClip(), "_coffeeShop");
  root.reset();
  const std::vector<std::int16_t> s = ReadSamples(file);
  ASSERT_GE(s.size() / 2, end);
  const std::size_t window = kRate / 20;
  const double before = RmsDb(s, changeAt - window, window);
  EXPECT_GT(before, -45.0) << "the menu's music was playing";
  // A cut would drop at once; the fade keeps the old music going for a while.
  EXPECT_GT(RmsDb(s, changeAt + kRate / 10, window), before - 8.0);
  // About a second later the old music is gone and the new one is only beginning.
  double quietest = 0;
  for (std::size_t at = changeAt + kRate * 7 / 10; at < changeAt + kRate * 3 / 2; at += kRate / 100)
    quietest = std::min(quietest, RmsDb(s, at, kRate / 50));
  EXPECT_LT(quietest, before - 15.0) << "the hand-over between the two pieces";
  EXPECT_GT(RmsDb(s, end - kRate / 2, kRate / 2), -45.0) << "the cafe's music plays";
}

}  // namespace
