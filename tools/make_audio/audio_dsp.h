// Sample buffers and the measurements the game's clips are made and checked with: peak,
// windowed level, loudness (K-weighted, in LUFS), and Ogg Vorbis reading and writing.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace audio {

inline constexpr int kSampleRate = 48000;

// Interleaved float samples, nominally -1..1.
struct Buffer {
  int channels = 1;
  int rate = kSampleRate;
  std::vector<float> samples;

  std::size_t Frames() const { return samples.size() / static_cast<std::size_t>(channels); }
  double Seconds() const { return static_cast<double>(Frames()) / rate; }
};

Buffer MakeBuffer(int channels, double seconds, int rate = kSampleRate);

// The largest absolute sample, in dBFS (-inf for silence).
double PeakDb(const Buffer& b);
// RMS level of frames [first, first + count) over all channels, in dBFS.
double RmsDb(const Buffer& b, std::size_t first, std::size_t count);
// The loudest 400 ms window (momentary loudness, 100 ms steps); a clip shorter than the window
// is measured as padded with silence. LUFS.
double MomentaryMaxLufs(const Buffer& b);
// Integrated loudness with the absolute (-70 LUFS) and relative (-10 LU) gates. LUFS.
double IntegratedLufs(const Buffer& b);

void Scale(Buffer& b, double gain);
double DbToGain(double dB);

// Writes Ogg Vorbis at `quality` (-0.1..1). `tags` are extra comment fields ("KEY=value").
bool WriteOgg(const std::filesystem::path& file, const Buffer& b, float quality,
              const std::vector<std::string>& tags, std::string& error);
// Reads an Ogg Vorbis file (its first `maxSeconds` when above 0); nullopt with a reason on
// failure.
std::optional<Buffer> ReadOgg(const std::filesystem::path& file, std::string& error,
                              double maxSeconds = 0);
// The comment fields of an Ogg Vorbis file.
std::vector<std::string> ReadOggTags(const std::filesystem::path& file);

}  // namespace audio
