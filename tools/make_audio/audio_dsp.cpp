/*
 * Measures sample buffers and moves them to and from Ogg Vorbis. Both loudness functions go
 * through BlockPowers, which K-weights each channel and returns one power per window; they differ
 * in how they pick or average those windows, and stay in powers until the last step back to LUFS.
 * WriteOgg encodes into a neighbouring .part file and renames it at the end, while ReadOgg decodes
 * to the same interleaved layout. Both report failure through their result and a text in `error`;
 * the level functions give minus infinity for silence.
 */
#include "audio_dsp.h"

#include <vorbis/codec.h>
#include <vorbis/vorbisenc.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <limits>

namespace audio {
namespace {

constexpr double kPi = 3.14159265358979323846;

// One biquad section, direct form I.
struct Biquad {
  double b0, b1, b2, a1, a2;
  double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
  double Step(double x) {
    // The past outputs are subtracted, so a1 and a2 must already be divided by the denominator's
    // leading term, as KWeighting does with a0.
    const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
    x2 = x1;
    x1 = x;
    y2 = y1;
    y1 = y;
    return y;
  }
};

// The K-weighting pre-filter (a high shelf) and the RLB high-pass, designed for any rate.
std::pair<Biquad, Biquad> KWeighting(int rate) {
  const double fs = rate;
  double f0 = 1681.974450955533, G = 3.999843853973347, Q = 0.7071752369554196;
  // tan() makes up for the frequency warping of the bilinear transform, so the shelf sits at the
  // same frequency whatever the rate.
  double K = std::tan(kPi * f0 / fs);
  double Vh = std::pow(10.0, G / 20.0), Vb = std::pow(Vh, 0.4996667741545416);
  double a0 = 1.0 + K / Q + K * K;
  Biquad shelf{(Vh + Vb * K / Q + K * K) / a0, 2.0 * (K * K - Vh) / a0,
               (Vh - Vb * K / Q + K * K) / a0, 2.0 * (K * K - 1.0) / a0,
               (1.0 - K / Q + K * K) / a0};
  f0 = 38.13547087602444;
  Q = 0.5003270373238773;
  K = std::tan(kPi * f0 / fs);
  a0 = 1.0 + K / Q + K * K;
  Biquad highpass{1.0, -2.0, 1.0, 2.0 * (K * K - 1.0) / a0, (1.0 - K / Q + K * K) / a0};
  return {shelf, highpass};
}

// Mean square of the K-weighted signal in 400 ms blocks every 100 ms (summed over channels).
std::vector<double> BlockPowers(const Buffer& b) {
  const std::size_t frames = b.Frames();
  // At 48000 Hz a block is 19200 frames and a step 4800, so one second of audio gives 7
  // overlapping blocks.
  const std::size_t block = static_cast<std::size_t>(b.rate) * 4 / 10;
  const std::size_t step = static_cast<std::size_t>(b.rate) / 10;
  // Padding to at least one block means that even a clip of 0.08 s yields one power, averaged over
  // the full 400 ms.
  std::vector<double> weighted(std::max(frames, block), 0.0);
  for (int c = 0; c < b.channels; ++c) {
    // The filters remember past samples, so each channel starts with fresh ones; otherwise the end
    // of one channel would leak into the start of the next.
    auto [shelf, hp] = KWeighting(b.rate);
    for (std::size_t i = 0; i < weighted.size(); ++i) {
      const double x =
          i < frames
              ? b.samples[i * static_cast<std::size_t>(b.channels) + static_cast<std::size_t>(c)]
              : 0.0;
      const double y = hp.Step(shelf.Step(x));
      weighted[i] += y * y;
    }
  }
  std::vector<double> powers;
  for (std::size_t start = 0; start + block <= weighted.size(); start += step) {
    double sum = 0;
    for (std::size_t i = start; i < start + block; ++i) sum += weighted[i];
    powers.push_back(sum / static_cast<double>(block));
  }
  return powers;
}

double PowerToLufs(double p) {
  return p > 0 ? -0.691 + 10.0 * std::log10(p) : -std::numeric_limits<double>::infinity();
}

}  // namespace

Buffer MakeBuffer(int channels, double seconds, int rate) {
  Buffer b;
  b.channels = channels;
  b.rate = rate;
  // Rounding guards against a product that falls just short of a whole frame: 0.45 s at 48000 Hz
  // is 21600 frames, not 21599.
  b.samples.assign(
      static_cast<std::size_t>(std::lround(seconds * rate)) * static_cast<std::size_t>(channels),
      0.0f);
  return b;
}

double PeakDb(const Buffer& b) {
  float peak = 0;
  for (float s : b.samples) peak = std::max(peak, std::fabs(s));
  return peak > 0 ? 20.0 * std::log10(peak) : -std::numeric_limits<double>::infinity();
}

double RmsDb(const Buffer& b, std::size_t first, std::size_t count) {
  const std::size_t ch = static_cast<std::size_t>(b.channels);
  const std::size_t end = std::min(b.Frames(), first + count);
  double sum = 0;
  std::size_t n = 0;
  for (std::size_t i = first * ch; i < end * ch; ++i, ++n)
    sum += double(b.samples[i]) * b.samples[i];
  // n counts samples over all channels, not frames. It stays 0 when `first` lies at or past the
  // end, which would otherwise divide by zero.
  if (n == 0 || sum == 0) return -std::numeric_limits<double>::infinity();
  return 10.0 * std::log10(sum / static_cast<double>(n));
}

double MomentaryMaxLufs(const Buffer& b) {
  double best = 0;
  for (double p : BlockPowers(b)) best = std::max(best, p);
  return PowerToLufs(best);
}

double IntegratedLufs(const Buffer& b) {
  const std::vector<double> powers = BlockPowers(b);
  // Averages the powers of the blocks above the threshold, not their decibels; 0 means that no
  // block passed. With blocks at -20 and -50 LUFS the first pass gives about -23, the second
  // threshold becomes about -33, and only the -20 block counts.
  auto gatedMean = [&](double threshold) {
    double sum = 0;
    int n = 0;
    for (double p : powers)
      if (PowerToLufs(p) > threshold) {
        sum += p;
        ++n;
      }
    return n ? sum / n : 0.0;
  };
  const double absolute = gatedMean(-70.0);
  if (absolute <= 0) return -std::numeric_limits<double>::infinity();
  return PowerToLufs(gatedMean(PowerToLufs(absolute) - 10.0));
}

void Scale(Buffer& b, double gain) {
  for (float& s : b.samples) s = static_cast<float>(s * gain);
}

double DbToGain(double dB) {
  return std::pow(10.0, dB / 20.0);
}

bool WriteOgg(const std::filesystem::path& file, const Buffer& b, float quality,
              const std::vector<std::string>& tags, std::string& error) {
  // The temporary file lies beside its target, so the final rename stays within one directory.
  const std::filesystem::path partial = file.string() + ".part";
  std::FILE* out = std::fopen(partial.c_str(), "wb");
  if (!out) {
    error = "cannot write " + partial.string();
    return false;
  }
  vorbis_info vi;
  vorbis_info_init(&vi);
  if (vorbis_encode_init_vbr(&vi, b.channels, b.rate, quality) != 0) {
    vorbis_info_clear(&vi);
    std::fclose(out);
    std::filesystem::remove(partial);
    error = "the Vorbis encoder refused the format";
    return false;
  }
  vorbis_comment vc;
  vorbis_comment_init(&vc);
  vorbis_comment_add_tag(&vc, "ENCODER", "velmora-make-audio");
  for (const std::string& t : tags) vorbis_comment_add(&vc, t.c_str());
  vorbis_dsp_state vd;
  vorbis_block vb;
  vorbis_analysis_init(&vd, &vi);
  vorbis_block_init(&vd, &vb);
  ogg_stream_state os;
  // A fixed serial number keeps the files the same from one build to the next.
  ogg_stream_init(&os, 0x56656c6d);

  bool ok = true;
  // ogg_stream_pageout hands over only pages that are full enough, ogg_stream_flush whatever is
  // waiting. After a failed write `ok` stays false and nothing more is written, but the loop still
  // empties the stream.
  auto writePages = [&](bool flush) {
    ogg_page og;
    while (flush ? ogg_stream_flush(&os, &og) : ogg_stream_pageout(&os, &og)) {
      ok = ok && std::fwrite(og.header, 1, static_cast<std::size_t>(og.header_len), out) ==
                     static_cast<std::size_t>(og.header_len);
      ok = ok && std::fwrite(og.body, 1, static_cast<std::size_t>(og.body_len), out) ==
                     static_cast<std::size_t>(og.body_len);
    }
  };
  ogg_packet header, comments, codebooks;
  vorbis_analysis_headerout(&vd, &vc, &header, &comments, &codebooks);
  ogg_stream_packetin(&os, &header);
  ogg_stream_packetin(&os, &comments);
  ogg_stream_packetin(&os, &codebooks);
  // Flushing here ends the page after the three headers, as Vorbis requires the audio to begin on
  // a fresh page.
  writePages(true);

  // Must run after every vorbis_analysis_wrote: it takes each finished block through analysis and
  // bitrate management, then passes the packets to the Ogg stream.
  auto drain = [&] {
    while (vorbis_analysis_blockout(&vd, &vb) == 1) {
      vorbis_analysis(&vb, nullptr);
      vorbis_bitrate_addblock(&vb);
      ogg_packet op;
      while (vorbis_bitrate_flushpacket(&vd, &op)) {
        ogg_stream_packetin(&os, &op);
        writePages(false);
      }
    }
  };
  const std::size_t frames = b.Frames();
  const std::size_t chunk = 4096;
  for (std::size_t done = 0; done < frames; done += chunk) {
    const std::size_t n = std::min(chunk, frames - done);
    // The encoder wants one array per channel, so the interleaved samples are split up here.
    float** buffer = vorbis_analysis_buffer(&vd, static_cast<int>(n));
    for (std::size_t i = 0; i < n; ++i)
      for (int c = 0; c < b.channels; ++c)
        buffer[c][i] = b.samples[(done + i) * static_cast<std::size_t>(b.channels) +
                                 static_cast<std::size_t>(c)];
    vorbis_analysis_wrote(&vd, static_cast<int>(n));
    drain();
  }
  // The end of the stream: the encoder flushes what it still holds.
  vorbis_analysis_wrote(&vd, 0);
  // Writing zero samples marked the end, so this call fetches the last packets and the flush after
  // it writes the final, partly filled page.
  drain();
  writePages(true);
  // The block and the analysis state go before `vi`, which they were set up from.
  ogg_stream_clear(&os);
  vorbis_block_clear(&vb);
  vorbis_dsp_clear(&vd);
  vorbis_comment_clear(&vc);
  vorbis_info_clear(&vi);
  // fclose comes first in the condition so that it runs even after an error; it can also fail
  // itself when buffered data does not reach the disk.
  ok = std::fclose(out) == 0 && ok;
  if (!ok) {
    std::filesystem::remove(partial);
    error = "writing " + file.string() + " failed";
    return false;
  }
  // Readers never see half a file.
  std::error_code ec;
  std::filesystem::rename(partial, file, ec);
  if (ec) {
    error = "cannot replace " + file.string() + ": " + ec.message();
    return false;
  }
  return true;
}

std::optional<Buffer> ReadOgg(const std::filesystem::path& file, std::string& error,
                              double maxSeconds) {
  OggVorbis_File vf;
  if (ov_fopen(file.c_str(), &vf) != 0) {
    error = "not an Ogg Vorbis file: " + file.string();
    return std::nullopt;
  }
  vorbis_info* vi = ov_info(&vf, -1);
  Buffer b;
  b.channels = vi->channels;
  b.rate = static_cast<int>(vi->rate);
  // 0 stands for no limit. The limit is checked between reads of at most 4096 frames, so the
  // result can run up to 4095 frames past it.
  const std::size_t limit = maxSeconds > 0 ? static_cast<std::size_t>(maxSeconds * b.rate) : 0;
  while (limit == 0 || b.Frames() < limit) {
    float** pcm = nullptr;
    int section = 0;
    const long n = ov_read_float(&vf, &pcm, 4096, &section);
    // A negative count is an error or a gap in the data; the part decoded so far is dropped with
    // it.
    if (n < 0) {
      ov_clear(&vf);
      error = "damaged Ogg Vorbis data in " + file.string();
      return std::nullopt;
    }
    if (n == 0) break;
    for (long i = 0; i < n; ++i)
      for (int c = 0; c < b.channels; ++c) b.samples.push_back(pcm[c][i]);
  }
  ov_clear(&vf);
  return b;
}

std::vector<std::string> ReadOggTags(const std::filesystem::path& file) {
  std::vector<std::string> tags;
  OggVorbis_File vf;
  if (ov_fopen(file.c_str(), &vf) != 0) return tags;
  // The strings are copied by their stored lengths before ov_clear frees them. A file that cannot
  // be opened gives the same empty list as one without tags.
  if (vorbis_comment* vc = ov_comment(&vf, -1))
    for (int i = 0; i < vc->comments; ++i)
      tags.emplace_back(vc->user_comments[i], vc->comment_lengths[i]);
  ov_clear(&vf);
  return tags;
}

}  // namespace audio
