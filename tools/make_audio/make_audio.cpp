// velmora-make-audio: makes the game's sound effects and music as Ogg Vorbis files.
//   velmora-make-audio --out DIR [--soundfont SF2] [--clip NAME]... [--list]
// Without --clip every clip is made. Each file is written whole or not at all.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "audio_dsp.h"
#include "synth.h"

int main(int argc, char** argv) {
  std::filesystem::path out;
  std::filesystem::path soundfont = "/usr/share/sounds/sf2/TimGM6mb.sf2";
  std::vector<std::string> names;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--list") {
      for (const audio::ClipSpec& c : audio::AllClips()) std::printf("%s\n", c.name.c_str());
      return 0;
    }
    if (i + 1 >= argc) {
      std::fprintf(stderr, "velmora-make-audio: %s needs a value\n", a.c_str());
      return 2;
    }
    if (a == "--out") {
      out = argv[++i];
    } else if (a == "--soundfont") {
      soundfont = argv[++i];
    } else if (a == "--clip") {
      names.emplace_back(argv[++i]);
    } else {
      std::fprintf(stderr, "velmora-make-audio: unknown option %s\n", a.c_str());
      return 2;
    }
  }
  if (out.empty()) {
    std::fprintf(stderr,
                 "usage: velmora-make-audio --out DIR [--soundfont SF2] [--clip NAME]...\n");
    return 2;
  }
  if (names.empty())
    for (const audio::ClipSpec& c : audio::AllClips()) names.push_back(c.name);
  std::error_code ec;
  std::filesystem::create_directories(out, ec);
  for (const std::string& name : names) {
    const audio::ClipSpec* clip = audio::FindClip(name);
    if (!clip) {
      std::fprintf(stderr, "velmora-make-audio: no clip named %s\n", name.c_str());
      return 2;
    }
    const auto started = std::chrono::steady_clock::now();
    std::string error;
    auto made = audio::MakeClip(*clip, soundfont, error);
    const std::filesystem::path file = out / (name + ".ogg");
    // Effects are short and heard up close: a higher quality costs little.
    const float quality = clip->kind == audio::ClipKind::Music ? 0.3f : 0.6f;
    if (!made || !audio::WriteOgg(file, made->audio, quality, made->tags, error)) {
      std::fprintf(stderr, "velmora-make-audio: %s: %s\n", name.c_str(), error.c_str());
      return 1;
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::printf("%s: %.1f s of audio, peak %.1f dBFS, made in %.2f s\n", name.c_str(),
                made->audio.Seconds(), audio::PeakDb(made->audio), seconds);
  }
  return 0;
}
