/*
 * Turns decibel levels into linear gains, stores the two named levels, and provides a mixer that
 * makes no sound but logs what it was asked. The null mixer sends level changes through
 * MixerLevels, while Play and Stop keep the list of playing voices and the current music voice in
 * step.
 */
#include "platform/audio/audio_mixer.h"

#include <algorithm>
#include <cmath>

namespace platform {

float GainForDb(float dB) {
  // Written as a negation so that NaN also ends up as silence.
  if (!(dB > kMinVolumeDb)) return 0.0f;
  // 0 dB lies 20 dB below full scale and gives a gain of 0.1.
  return std::pow(10.0f, (std::min(dB, kMaxVolumeDb) - kMaxVolumeDb) / 20.0f);
}

bool MixerLevels::Set(std::string_view name, float dB) {
  // NaN would poison every later read-back; it counts as silence.
  const float clamped = std::isnan(dB) ? kMinVolumeDb : std::clamp(dB, kMinVolumeDb, kMaxVolumeDb);
  if (name == kMusicVolumeParameter) {
    _music = clamped;
    return true;
  }
  if (name == kEffectsVolumeParameter) {
    _effects = clamped;
    return true;
  }
  return false;
}

std::optional<float> MixerLevels::Get(std::string_view name) const {
  if (name == kMusicVolumeParameter) return _music;
  if (name == kEffectsVolumeParameter) return _effects;
  return std::nullopt;
}

bool NullAudioMixer::SetFloat(std::string_view name, float dB) {
  if (!_levels.Set(name, dB)) return false;
  AudioRequest r;
  r.kind = AudioRequest::Kind::SetLevel;
  r.parameter = std::string(name);
  // Logs the level after clamping: a request for 50 dB is recorded as 20.
  r.dB = *_levels.Get(name);
  _requests.push_back(std::move(r));
  return true;
}

std::optional<float> NullAudioMixer::GetFloat(std::string_view name) const {
  return _levels.Get(name);
}

VoiceId NullAudioMixer::Play(const AudioClip& clip, AudioBus bus, bool loop) {
  const VoiceId voice = _next++;
  if (bus == AudioBus::Music) {
    // Replaced music leaves no Stop request. With no music `_music` is 0, an id never handed out,
    // so nothing is erased.
    std::erase(_playing, _music);
    _music = voice;
  }
  _playing.push_back(voice);
  AudioRequest r;
  r.kind = AudioRequest::Kind::Play;
  r.clip = clip.name;
  r.bus = bus;
  r.loop = loop;
  r.voice = voice;
  _requests.push_back(std::move(r));
  return voice;
}

void NullAudioMixer::Stop(VoiceId voice) {
  if (voice == 0 || std::find(_playing.begin(), _playing.end(), voice) == _playing.end()) return;
  std::erase(_playing, voice);
  if (voice == _music) _music = 0;
  AudioRequest r;
  r.kind = AudioRequest::Kind::Stop;
  r.voice = voice;
  _requests.push_back(std::move(r));
}

bool NullAudioMixer::IsPlaying(VoiceId voice) const {
  return voice != 0 && std::find(_playing.begin(), _playing.end(), voice) != _playing.end();
}

}  // namespace platform
