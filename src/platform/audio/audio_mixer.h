// The game's audio mixer: effects on short channels, music on one looping stream, and two
// exposed levels in decibels ("musicVol" and "fxVol") that the volume settings drive.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The two groups the mixer levels apply to.
enum class AudioBus { Music, Effects };

// The exposed mixer levels, and their range in decibels: -80 dB is silence, +20 dB full scale.
inline constexpr std::string_view kMusicVolumeParameter = "musicVol";
inline constexpr std::string_view kEffectsVolumeParameter = "fxVol";
inline constexpr float kMinVolumeDb = -80.0f;
inline constexpr float kMaxVolumeDb = 20.0f;

// The linear gain a level gives: +20 dB is the clip's own level (the mixer keeps its headroom
// above the clips instead of amplifying them into clipping), -80 dB and below is silence.
float GainForDb(float dB);

// A sound by its file; `name` is what logs and the script's "print sound" show.
struct AudioClip {
  std::string name;
  std::filesystem::path file;
};

// A playing sound, as the mixer handed it out; 0 is "nothing".
using VoiceId = int;

class IAudioMixer {
 public:
  virtual ~IAudioMixer() = default;

  // Sets an exposed level (clamped to -80..+20 dB); false for an unknown name.
  virtual bool SetFloat(std::string_view name, float dB) = 0;
  // Reads an exposed level back; nullopt for an unknown name.
  virtual std::optional<float> GetFloat(std::string_view name) const = 0;

  // Starts `clip` from its beginning. On the music bus the stream is replaced: the old music
  // fades out (about a second) and the new one fades in. Returns 0 when the clip cannot be
  // played (a missing or unreadable file: logged once per clip).
  virtual VoiceId Play(const AudioClip& clip, AudioBus bus, bool loop) = 0;
  // Decodes an effect ahead of its first use, so that playing it costs a frame nothing.
  virtual void Preload(const AudioClip& clip) { (void)clip; }
  // Stops a voice with a short fade (no click); a finished or unknown voice is ignored.
  virtual void Stop(VoiceId voice) = 0;
  virtual bool IsPlaying(VoiceId voice) const = 0;
  // Runs once a frame on the main loop: finishes fades and hands over the music stream.
  virtual void Update() = 0;
  // "null", or the audio driver in use ("pulseaudio", "disk", ...).
  virtual std::string Name() const = 0;
};

// The levels as both mixers keep them.
class MixerLevels {
 public:
  bool Set(std::string_view name, float dB);
  std::optional<float> Get(std::string_view name) const;
  float Db(AudioBus bus) const { return bus == AudioBus::Music ? _music : _effects; }

 private:
  float _music = 0.0f;
  float _effects = 0.0f;
};

// What the null mixer was asked, in order.
struct AudioRequest {
  enum class Kind { Play, Stop, SetLevel } kind = Kind::Play;
  std::string clip;
  AudioBus bus = AudioBus::Effects;
  bool loop = false;
  VoiceId voice = 0;
  std::string parameter;
  float dB = 0.0f;
};

// Plays nothing and remembers every request. Voices count as playing until stopped (effects)
// or replaced (music), so callers behave as they would with sound.
class NullAudioMixer : public IAudioMixer {
 public:
  bool SetFloat(std::string_view name, float dB) override;
  std::optional<float> GetFloat(std::string_view name) const override;
  VoiceId Play(const AudioClip& clip, AudioBus bus, bool loop) override;
  void Stop(VoiceId voice) override;
  bool IsPlaying(VoiceId voice) const override;
  void Update() override {}
  std::string Name() const override { return "null"; }

  const std::vector<AudioRequest>& Requests() const { return _requests; }

 private:
  MixerLevels _levels;
  std::vector<AudioRequest> _requests;
  std::vector<VoiceId> _playing;
  VoiceId _music = 0;
  VoiceId _next = 1;
};

struct AudioDeviceOptions {
  int frequency = 48000;
  // Samples per device buffer: about 21 ms at 48 kHz.
  int bufferSamples = 1024;
  int effectChannels = 16;
  // Fade of the music on a change of stream and when it is stopped, and of a stopped effect.
  int musicFadeMs = 1000;
  int musicStopFadeMs = 250;
  int effectFadeMs = 12;
};

// Opens the sound device through SDL2_mixer. Without a device (or with SDL_AUDIODRIVER naming
// one that cannot open) the game runs silent: one log line, and a null mixer is returned.
std::unique_ptr<IAudioMixer> OpenAudioDevice(const AudioDeviceOptions& options = {});

}  // namespace platform
