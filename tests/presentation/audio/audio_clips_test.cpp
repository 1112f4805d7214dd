// The clips the build makes, read back from their Ogg files as the game plays them.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>

#include "audio_dsp.h"

namespace {

// The macro has to be defined by the build and name the directory that holds the Ogg files.
const std::filesystem::path kDir = VELMORA_AUDIO_DIR;

// Selects the length limits a clip has to meet; Music also has to be stereo and is excused from
// the quiet first sample.
enum class Kind { Effect, Jingle, Music };

struct ClipCase {
  const char* name;
  Kind kind;
};

// The order matters: MusicLoopTest picks its clips by index, 15 to 21. A row added or removed
// above the music rows shifts them, and those indices have to change too.
const ClipCase kClips[] = {
    {"_check", Kind::Effect},         {"_moveSelf", Kind::Effect},
    {"_moveOpponent", Kind::Effect},  {"_capture", Kind::Effect},
    {"_castle", Kind::Effect},        {"_promote", Kind::Effect},
    {"_click", Kind::Effect},         {"_gameWin", Kind::Jingle},
    {"_gameWinFemale", Kind::Jingle}, {"_gameLoose", Kind::Jingle},
    {"_gameDraw", Kind::Jingle},      {"_newTournament", Kind::Jingle},
    {"_worldChampion", Kind::Jingle}, {"_gameStart", Kind::Jingle},
    {"_gameEnd", Kind::Jingle},       {"_office", Kind::Music},
    {"_generalLibrary", Kind::Music}, {"_library", Kind::Music},
    {"_loftOffice", Kind::Music},     {"_coffeeShop", Kind::Music},
    {"_concertHall", Kind::Music},    {"_classRoom", Kind::Music},
};

// Each file is decoded once for the whole run.
const audio::Buffer& Clip(const std::string& name) {
  // Handing out references is sound because std::map does not move its elements when others are
  // added.
  static std::map<std::string, audio::Buffer> cache;
  auto it = cache.find(name);
  if (it == cache.end()) {
    std::string error;
    auto b = audio::ReadOgg(kDir / (name + ".ogg"), error);
    // EXPECT and not ASSERT, since ASSERT needs a function that returns void. After a failed read
    // an empty buffer is cached, so the failure is reported once here and callers check the frame
    // count themselves.
    EXPECT_TRUE(b) << error;
    it = cache.emplace(name, b ? std::move(*b) : audio::Buffer{}).first;
  }
  return it->second;
}

// The clip as one channel, its first `seconds`.
std::vector<double> Mono(const audio::Buffer& b, double seconds) {
  // A clip shorter than the requested time is used whole.
  const std::size_t frames = std::min(b.Frames(), static_cast<std::size_t>(seconds * b.rate));
  // Samples are interleaved: frame 3 of a stereo clip is samples 6 and 7. The channels are summed,
  // not averaged, which does not matter to the comparison below because it ignores scale.
  std::vector<double> m(frames, 0.0);
  for (std::size_t f = 0; f < frames; ++f)
    for (int c = 0; c < b.channels; ++c)
      m[f] += b.samples[f * static_cast<std::size_t>(b.channels) + static_cast<std::size_t>(c)];
  return m;
}

class AudioClipTest : public ::testing::TestWithParam<ClipCase> {};

TEST_P(AudioClipTest, LengthAndLevelFitItsUse) {
  const ClipCase c = GetParam();
  const audio::Buffer& b = Clip(c.name);
  ASSERT_GT(b.Frames(), 0u);
  EXPECT_EQ(b.rate, audio::kSampleRate);
  switch (c.kind) {
    case Kind::Effect:
      EXPECT_GE(b.Seconds(), 0.05);
      EXPECT_LE(b.Seconds(), 1.5) << "an effect must not hang over the next move";
      break;
    case Kind::Jingle:
      EXPECT_GE(b.Seconds(), 1.5);
      EXPECT_LE(b.Seconds(), 8.0);
      break;
    case Kind::Music:
      EXPECT_GE(b.Seconds(), 120.0) << "a room's music runs at least two minutes";
      EXPECT_EQ(b.channels, 2);
      break;
  }
  EXPECT_LT(audio::PeakDb(b), -0.5) << "no sample reaches full scale";
  EXPECT_GT(audio::MomentaryMaxLufs(b), -40.0) << "not silent";
  // A start from a non-zero sample would click (the music loops: the mixer fades it in).
  if (c.kind != Kind::Music) {
    // Looks at the first channel's first sample; the frame count asserted above guarantees that
    // there is one.
    EXPECT_LT(std::fabs(b.samples.front()), 0.02f);
  }
}

// The first seconds of a clip, enough to tell it from the others.
const audio::Buffer& Opening(const std::string& name) {
  // Kept apart from the cache in Clip, because these buffers hold ten seconds at most and would
  // fail the length checks on whole clips.
  static std::map<std::string, audio::Buffer> cache;
  auto it = cache.find(name);
  if (it == cache.end()) {
    std::string error;
    auto b = audio::ReadOgg(kDir / (name + ".ogg"), error, 10.0);
    EXPECT_TRUE(b) << error;
    it = cache.emplace(name, b ? std::move(*b) : audio::Buffer{}).first;
  }
  return it->second;
}

TEST_P(AudioClipTest, DiffersFromEveryOtherClip) {
  const ClipCase c = GetParam();
  const std::vector<double> mine = Mono(Opening(c.name), 10.0);
  for (const ClipCase& other : kClips) {
    // One side is a std::string, so this compares the text and not the pointers.
    if (std::string(other.name) == c.name) continue;
    const std::vector<double> theirs = Mono(Opening(other.name), 10.0);
    // Only the stretch that both clips have is compared, so the shorter one sets the length.
    const std::size_t n = std::min(mine.size(), theirs.size());
    double dot = 0, a = 0, b = 0;
    for (std::size_t i = 0; i < n; ++i) {
      dot += mine[i] * theirs[i];
      a += mine[i] * mine[i];
      b += theirs[i] * theirs[i];
    }
    // The normalised dot product: 1 means the same waveform at any volume. For a clip and its copy
    // at -2 times the level it is |-2S| / sqrt(S * 4S) = 1, as fabs also catches inverted copies.
    // A silent or empty clip gives 0 and avoids dividing by zero.
    const double similarity = a > 0 && b > 0 ? std::fabs(dot) / std::sqrt(a * b) : 0.0;
    EXPECT_LT(similarity, 0.8) << c.name << " sounds like " << other.name;
  }
}

// Runs both AudioClipTest tests for each row of the table, named after the clip without its
// leading underscore.
INSTANTIATE_TEST_SUITE_P(Clips, AudioClipTest, ::testing::ValuesIn(kClips),
                         [](const auto& info) { return std::string(info.param.name).substr(1); });

class MusicLoopTest : public ::testing::TestWithParam<ClipCase> {};

TEST_P(MusicLoopTest, EndsAsItBeginsAndCarriesItsLoop) {
  const audio::Buffer& b = Clip(GetParam().name);
  ASSERT_GT(b.Frames(), 0u);
  // 50 ms in frames, for example 2400 at a rate of 48000. The clip has to be at least this long,
  // or the unsigned subtraction for the last window would wrap.
  const std::size_t window = static_cast<std::size_t>(0.05 * b.rate);
  const double first = audio::RmsDb(b, 0, window);
  const double last = audio::RmsDb(b, b.Frames() - window, window);
  EXPECT_NEAR(first, last, 3.0) << "the loop's seam is heard";
  EXPECT_GT(first, -60.0) << "the loop point is not a gap of silence";
  const std::vector<std::string> tags =
      audio::ReadOggTags(kDir / (std::string(GetParam().name) + ".ogg"));
  EXPECT_NE(std::find(tags.begin(), tags.end(), "LOOPSTART=0"), tags.end());
  // The length is counted in frames, not in seconds or single samples. With a start of 0 it makes
  // the loop span the whole file.
  EXPECT_NE(std::find(tags.begin(), tags.end(), "LOOPLENGTH=" + std::to_string(b.Frames())),
            tags.end());
}

// These indices are the Music rows of kClips.
INSTANTIATE_TEST_SUITE_P(Music, MusicLoopTest,
                         ::testing::Values(kClips[15], kClips[16], kClips[17], kClips[18],
                                           kClips[19], kClips[20], kClips[21]),
                         [](const auto& info) { return std::string(info.param.name).substr(1); });

TEST(AudioClips, MoveSoundsAreEquallyLoud) {
  std::map<std::string, double> loudness;
  // Every pair is compared, so the quietest and the loudest of the five may differ by 2 at most.
  for (const char* name : {"_moveSelf", "_moveOpponent", "_capture", "_castle", "_promote"})
    loudness[name] = audio::MomentaryMaxLufs(Clip(name));
  for (const auto& [a, la] : loudness)
    for (const auto& [b, lb] : loudness)
      EXPECT_NEAR(la, lb, 2.0) << a << " and " << b << " are not loudness-matched";
}

}  // namespace
