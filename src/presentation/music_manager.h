// The game's sound: the fifteen short sounds, the music of the room the board stands in, and
// the two volume settings applied to the audio mixer. One instance lives as long as the board
// scene; buttons and toggles click through SoundClick and SoundToggle.
#pragma once

#include <array>
#include <deque>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/audio/audio_mixer.h"
#include "presentation/customization_types.h"

class PrefsStore;

namespace presentation {

// The sound effects, each with its own source. The values are stable: callers and scripts
// name them.
enum class SoundType {
  Check = 0,
  MoveSelf = 1,
  MoveOpponent = 2,
  Capture = 3,
  Castle = 4,
  Promote = 5,
  Click = 6,
  GameWin = 7,
  GameWinFemale = 8,
  GameLoose = 9,
  GameDraw = 10,
  NewTournament = 11,
  WorldChampion = 12,
  GameStart = 13,
  GameEnd = 14,
};
inline constexpr int kSoundTypeCount = 15;

std::string_view SoundTypeName(SoundType type);
std::optional<SoundType> ParseSoundType(std::string_view name);
// The clip name of a sound ("_moveSelf"), the name of its file without ".ogg".
std::string_view SoundClipName(SoundType type);

// The music clips; several rooms share one.
inline constexpr int kMusicClipCount = 7;
// The clip of a room: Office and LoftOffice share "_loftOffice", ConcertHall and
// ConferenceHall "_concertHall".
std::string_view RoomMusicClip(TypeEnvironment room);

// A clip on a mixer bus, started and stopped as one unit.
class AudioSource {
 public:
  AudioSource(platform::IAudioMixer& mixer, platform::AudioBus bus, bool loop)
      : _mixer(&mixer), _bus(bus), _loop(loop) {}

  // Giving another clip stops the one playing.
  void SetClip(const platform::AudioClip* clip);
  const platform::AudioClip* Clip() const { return _clip; }
  // Starts from the beginning (a playing source restarts).
  void Play();
  void Stop();
  bool IsPlaying() const { return _mixer->IsPlaying(_voice); }

 private:
  platform::IAudioMixer* _mixer;
  platform::AudioBus _bus;
  bool _loop;
  const platform::AudioClip* _clip = nullptr;
  platform::VoiceId _voice = 0;
};

class MusicManager {
 public:
  // Clips are read from `audioDir` ("<name>.ogg"); a missing file plays nothing.
  // The player's volume levels are read from `store`.
  MusicManager(platform::IAudioMixer& mixer, const std::filesystem::path& audioDir,
               const PrefsStore& store);

  // Starts or stops a sound's source; a value outside SoundType throws std::invalid_argument.
  void PlaySound(SoundType type);
  void StopSound(SoundType type);

  // The room's music; the same clip again keeps playing without a restart. A value outside
  // TypeEnvironment throws std::invalid_argument.
  void PlayMusic(TypeEnvironment environment);
  void StopMusic();
  void PlayMusic(AudioSource& source) { source.Play(); }
  void StopMusic(AudioSource& source) { source.Stop(); }

  // The sliders' listeners: 20 x log10(volume) dB; a value at or below 0.0001 is -80 dB.
  void SetMusicVolume(float volume);
  void SetSFXVolume(float volume);

  void Mute();
  // Back to the stored slider values ("MusicVolume", "SoundVolume", default 9.5).
  void Unmute();
  void MuteMusic();
  void UnmuteMusic();
  void MuteFX();
  void UnmuteFX();
  bool Muted() const { return _mutedMusic || _mutedFX; }
  bool MusicMuted() const { return _mutedMusic; }
  bool FXMuted() const { return _mutedFX; }

  // Runs once a frame: the mixer's fades and stream changes.
  void Update() { _mixer.Update(); }

  // The levels last read back from the mixer (dB).
  float VolMusic = 0.0f;
  float VolFX = 0.0f;

  // The last ten sounds asked for, oldest first, and the music clip playing (empty if none).
  const std::deque<SoundType>& RecentSounds() const { return _recent; }
  std::string PlayingMusicClip() const;

  AudioSource& Source(SoundType type);
  AudioSource& BackgroundMusicSource() { return _backGroundMusicSource; }
  platform::IAudioMixer& Mixer() { return _mixer; }

  static constexpr std::size_t kRecentSoundCount = 10;
  static constexpr float kDefaultSliderValue = 9.5f;
  static constexpr float kMuteSliderValue = 0.0001f;
  static constexpr float kUnmuteSliderValue = 9.999f;

 private:
  float SetLevel(std::string_view parameter, float dB);

  platform::IAudioMixer& _mixer;
  const PrefsStore& _store;
  std::array<platform::AudioClip, kSoundTypeCount> _effectClips;
  std::array<platform::AudioClip, kMusicClipCount> _musicClips;
  std::vector<AudioSource> _sources;
  AudioSource _backGroundMusicSource;
  std::deque<SoundType> _recent;
  // The game's one manager lives as long as the game; each game has its own flags.
  bool _mutedMusic = false;
  bool _mutedFX = false;
};

// A slider value as a mixer level: 20 x log10(v) dB, -80 dB at or below 0.0001 (and for NaN).
float SliderToDb(float volume);

// A button's click sound.
class SoundClick {
 public:
  explicit SoundClick(MusicManager* manager = nullptr) : musicManager(manager) {}
  void Click();
  MusicManager* musicManager;
};

// A toggle's click sound: every change of its value clicks.
class SoundToggle {
 public:
  explicit SoundToggle(MusicManager* manager = nullptr) : musicManager(manager) {}
  void OnValueChanged(bool value);
  MusicManager* musicManager;
};

}  // namespace presentation
