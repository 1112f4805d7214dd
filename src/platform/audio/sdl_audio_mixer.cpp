// The sound device through SDL2_mixer. Every call runs on the main loop; SDL_mixer mixes on
// its own audio thread and locks the device around each of its calls.
#include <SDL.h>
#include <SDL_mixer.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <vector>

#include "platform/audio/audio_mixer.h"
#ifdef __EMSCRIPTEN__
#include "platform/audio/page_files.h"
#endif

namespace platform {
namespace {

// The buses meet in one 16-bit stream: each plays 6 dB under its level, so that the music and
// a sound or two at their loudest together stay under -1 dBFS (a clip peaks at -1 dBFS alone).
constexpr float kMixHeadroom = 0.5f;

int MixVolume(float gain) {
  return static_cast<int>(
      std::lround(std::clamp(gain, 0.0f, 1.0f) * kMixHeadroom * MIX_MAX_VOLUME));
}

class SdlAudioMixer : public IAudioMixer {
 public:
  // The device must be open and its channels allocated already, because ApplyLevels sets their
  // volumes.
  explicit SdlAudioMixer(const AudioDeviceOptions& options) : _options(options) {
    _channelVoice.assign(static_cast<std::size_t>(options.effectChannels), 0);
    ApplyLevels();
  }

  ~SdlAudioMixer() override {
    // Playback halts before the sounds are freed, and they are freed before the device closes. The
    // last calls undo the setup made in OpenAudioDevice.
    Mix_HaltChannel(-1);
    Mix_HaltMusic();
    for (auto& [path, chunk] : _chunks)
      if (chunk) Mix_FreeChunk(chunk);
    for (auto& [path, music] : _music)
      if (music) Mix_FreeMusic(music);
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }

  bool SetFloat(std::string_view name, float dB) override {
    if (!_levels.Set(name, dB)) return false;
    ApplyLevels();
    return true;
  }
  std::optional<float> GetFloat(std::string_view name) const override { return _levels.Get(name); }

  VoiceId Play(const AudioClip& clip, AudioBus bus, bool loop) override {
    return bus == AudioBus::Music ? PlayMusic(clip, loop) : PlayEffect(clip, loop);
  }

  void Stop(VoiceId voice) override {
    if (voice == 0) return;
    if (voice == _musicVoice || voice == _pendingVoice) {
      if (voice == _pendingVoice) {
        _pending = nullptr;
        _pendingVoice = 0;
#ifdef __EMSCRIPTEN__
        _awaited.reset();
#endif
      }
      if (voice == _musicVoice) {
        _musicVoice = 0;
        if (Mix_PlayingMusic()) Mix_FadeOutMusic(_options.musicStopFadeMs);
      }
      return;
    }
    for (std::size_t ch = 0; ch < _channelVoice.size(); ++ch)
      if (_channelVoice[ch] == voice) {
        FadeChannel(static_cast<int>(ch));
        _channelVoice[ch] = 0;
      }
  }

  bool IsPlaying(VoiceId voice) const override {
    if (voice == 0) return false;
    // Waiting music counts as playing although it is not heard until the old stream has faded.
    if (voice == _pendingVoice) return true;
    if (voice == _musicVoice) return Mix_PlayingMusic() != 0;
    // A slot keeps its id after the sound ends by itself, so the channel has to be asked as well.
    for (std::size_t ch = 0; ch < _channelVoice.size(); ++ch)
      if (_channelVoice[ch] == voice) return Mix_Playing(static_cast<int>(ch)) != 0;
    return false;
  }

  void Update() override {
#ifdef __EMSCRIPTEN__
    // The awaited clip is here (or will never be): it takes its turn as the waiting stream.
    if (_awaited && !PageFileArriving(_awaited->file)) {
      const AudioClip clip = *_awaited;
      _awaited.reset();
      _pending = Music(clip);
      if (!_pending) _pendingVoice = 0;
    }
#endif
    // The old music has faded out: the waiting stream takes over.
    if (_pending && !Mix_PlayingMusic()) {
      Mix_Music* next = _pending;
      _pending = nullptr;
      if (Mix_FadeInMusic(next, _pendingLoop ? -1 : 1, _options.musicFadeMs) == 0) {
        _musicVoice = _pendingVoice;
      } else {
        spdlog::warn("audio: music did not start: {}", Mix_GetError());
        _musicVoice = 0;
      }
      _pendingVoice = 0;
    }
  }

  std::string Name() const override {
    const char* driver = SDL_GetCurrentAudioDriver();
    return driver ? driver : "sdl";
  }

 private:
  void ApplyLevels() {
    Mix_VolumeMusic(MixVolume(GainForDb(_levels.Db(AudioBus::Music))));
    Mix_Volume(-1, MixVolume(GainForDb(_levels.Db(AudioBus::Effects))));
  }

  // A stop mid-waveform clicks; a few milliseconds of fade do not.
  void FadeChannel(int channel) {
    if (Mix_Playing(channel)) Mix_FadeOutChannel(channel, _options.effectFadeMs);
  }

  void LogMissing(const AudioClip& clip) {
    // `second` is true only for a path not seen before, which limits the warning to one per file.
    if (_missing.insert(clip.file.string()).second)
      spdlog::warn("audio: cannot play {} ({}): {}", clip.name, clip.file.string(), Mix_GetError());
  }

  void Preload(const AudioClip& clip) override { Chunk(clip); }

  // Loads a file on first use and keeps it until the destructor frees it. A failed load is kept as
  // null, so a missing file is not tried again at each play.
  Mix_Chunk* Chunk(const AudioClip& clip) {
    const std::string key = clip.file.string();
    auto it = _chunks.find(key);
    if (it == _chunks.end()) it = _chunks.emplace(key, Mix_LoadWAV(key.c_str())).first;
    if (!it->second) LogMissing(clip);
    return it->second;
  }

  VoiceId PlayEffect(const AudioClip& clip, bool loop) {
    Mix_Chunk* chunk = Chunk(clip);
    if (!chunk) return 0;
    // -1 asks for any free channel; when all are busy the effect is dropped and the caller gets 0.
    const int channel = Mix_PlayChannel(-1, chunk, loop ? -1 : 0);
    if (channel < 0 || channel >= static_cast<int>(_channelVoice.size())) {
      spdlog::debug("audio: no free channel for {}", clip.name);
      return 0;
    }
    // A fade-out in progress leaves the channel at a lowered level; the new sound starts at the
    // effects level.
    Mix_Volume(channel, MixVolume(GainForDb(_levels.Db(AudioBus::Effects))));
    const VoiceId voice = _next++;
    // Overwrites the id of the sound that used this channel before, so a late Stop with that old
    // id cannot cut off the new one.
    _channelVoice[static_cast<std::size_t>(channel)] = voice;
    return voice;
  }

  Mix_Music* Music(const AudioClip& clip) {
    const std::string key = clip.file.string();
    auto it = _music.find(key);
    if (it == _music.end()) it = _music.emplace(key, Mix_LoadMUS(key.c_str())).first;
    if (!it->second) LogMissing(clip);
    return it->second;
  }

  VoiceId PlayMusic(const AudioClip& clip, bool loop) {
#ifdef __EMSCRIPTEN__
    // Silence until the clip has come: the music playing fades out as for any change.
    _awaited.reset();
    if (!_music.contains(clip.file.string()) && PageFileArriving(clip.file)) {
      _awaited = clip;
      _pending = nullptr;
      _pendingVoice = _next++;
      _pendingLoop = loop;
      _musicVoice = 0;
      if (Mix_PlayingMusic()) Mix_FadeOutMusic(_options.musicFadeMs);
      return _pendingVoice;
    }
#endif
    Mix_Music* music = Music(clip);
    if (!music) return 0;
    const VoiceId voice = _next++;
    _pending = music;
    _pendingVoice = voice;
    _pendingLoop = loop;
    _musicVoice = 0;
    if (Mix_PlayingMusic()) Mix_FadeOutMusic(_options.musicFadeMs);
    Update();
    return voice;
  }

  AudioDeviceOptions _options;
  MixerLevels _levels;
  std::map<std::string, Mix_Chunk*> _chunks;
  std::map<std::string, Mix_Music*> _music;
  std::set<std::string> _missing;
  std::vector<VoiceId> _channelVoice;
  VoiceId _musicVoice = 0;
  Mix_Music* _pending = nullptr;
  VoiceId _pendingVoice = 0;
  bool _pendingLoop = true;
#ifdef __EMSCRIPTEN__
  // The clip of the waiting stream while it downloads.
  std::optional<AudioClip> _awaited;
#endif
  VoiceId _next = 1;
};

}  // namespace

// Each failure path undoes only the steps that succeeded before it. Once the mixer exists, its
// destructor takes over the shutdown.
std::unique_ptr<IAudioMixer> OpenAudioDevice(const AudioDeviceOptions& options) {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    spdlog::warn("audio: no sound device ({}); the game runs silent", SDL_GetError());
    return std::make_unique<NullAudioMixer>();
  }
  Mix_Init(MIX_INIT_OGG);
  if (Mix_OpenAudio(options.frequency, AUDIO_S16SYS, 2, options.bufferSamples) != 0) {
    spdlog::warn("audio: no sound device ({}); the game runs silent", Mix_GetError());
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return std::make_unique<NullAudioMixer>();
  }
  // Must precede the constructor, which sizes its slots from the same count and sets the volume of
  // the channels allocated so far.
  Mix_AllocateChannels(options.effectChannels);
  auto mixer = std::make_unique<SdlAudioMixer>(options);
  spdlog::info("audio: {} at {} Hz", mixer->Name(), options.frequency);
  return mixer;
}

}  // namespace platform
