/*
 * Plays the short sounds and the background music through an audio mixer and turns slider values
 * into decibels. The constructor builds one clip and one source for each sound, while the rooms
 * share a single looping source whose clip PlayMusic exchanges. Sound and room values index fixed
 * tables, so a range check comes before the lookup. Volume changes go through SetLevel, and the
 * mute flags are kept beside the levels, not derived from them.
 */
#include "presentation/music_manager.h"

#include <spdlog/spdlog.h>

#include <cmath>
#include <stdexcept>

#include "platform/prefs.h"

namespace presentation {
namespace {

struct SoundRow {
  std::string_view name;
  std::string_view clip;
};

// A row's position is its SoundType value, so the rows must keep the enumeration's order:
// MoveOpponent is 2 and finds the third row. A misplaced row would play another sound without any
// error.
constexpr std::array<SoundRow, kSoundTypeCount> kSounds{{
    {"Check", "_check"},
    {"MoveSelf", "_moveSelf"},
    {"MoveOpponent", "_moveOpponent"},
    {"Capture", "_capture"},
    {"Castle", "_castle"},
    {"Promote", "_promote"},
    {"Click", "_click"},
    {"GameWin", "_gameWin"},
    {"GameWinFemale", "_gameWinFemale"},
    {"GameLoose", "_gameLoose"},
    {"GameDraw", "_gameDraw"},
    {"NewTournament", "_newTournament"},
    {"WorldChampion", "_worldChampion"},
    {"GameStart", "_gameStart"},
    {"GameEnd", "_gameEnd"},
}};

// kRoomClip holds positions in this table; moving a clip means changing the numbers there too.
constexpr std::array<std::string_view, kMusicClipCount> kMusicClips{
    "_office",     "_generalLibrary", "_library",   "_loftOffice",
    "_coffeeShop", "_concertHall",    "_classRoom",
};

// The clip of each room, by TypeEnvironment value.
constexpr std::array<int, kTypeEnvironmentCount> kRoomClip{0, 1, 2, 3, 3, 4, 5, 6, 5};

// The stored slider values the menu writes.
constexpr std::string_view kMusicVolumeKey = "MusicVolume";
constexpr std::string_view kSoundVolumeKey = "SoundVolume";

std::size_t SoundIndex(SoundType type) {
  const int value = static_cast<int>(type);
  if (value < 0 || value >= kSoundTypeCount)
    throw std::invalid_argument("SoundType " + std::to_string(value) + " is not a sound");
  return static_cast<std::size_t>(value);
}

}  // namespace

std::string_view SoundTypeName(SoundType type) {
  return kSounds[SoundIndex(type)].name;
}

std::string_view SoundClipName(SoundType type) {
  return kSounds[SoundIndex(type)].clip;
}

// The row's position is cast straight back to the enumeration. Names must match exactly, so
// "check" gives nullopt.
std::optional<SoundType> ParseSoundType(std::string_view name) {
  for (std::size_t i = 0; i < kSounds.size(); ++i)
    if (kSounds[i].name == name) return static_cast<SoundType>(i);
  return std::nullopt;
}

std::string_view RoomMusicClip(TypeEnvironment room) {
  const int value = static_cast<int>(room);
  if (value < 0 || value >= kTypeEnvironmentCount)
    throw std::invalid_argument("TypeEnvironment " + std::to_string(value) + " is not a room");
  return kMusicClips[static_cast<std::size_t>(kRoomClip[static_cast<std::size_t>(value)])];
}

float SliderToDb(float volume) {
  // log10 of zero or less is not a level: the slider's bottom is silence.
  if (!(volume > MusicManager::kMuteSliderValue)) return platform::kMinVolumeDb;
  // A slider value of 1 gives 0 dB, and 9.5 gives 20 x 0.978, about 19.6 dB.
  return 20.0f * std::log10(volume);
}

// [SECTION] AudioSource
void AudioSource::SetClip(const platform::AudioClip* clip) {
  // Pointers are compared, not names: an equal clip in another object would still stop the one
  // playing.
  if (clip == _clip) return;
  Stop();
  _clip = clip;
}

void AudioSource::Play() {
  if (!_clip) return;
  // An effect still sounding is cut off so that its repeat does not overlap it. A music voice is
  // not stopped here; PlayMusic for a room gets this far only when the source is silent.
  if (_bus != platform::AudioBus::Music) _mixer->Stop(_voice);
  _voice = _mixer->Play(*_clip, _bus, _loop);
}

void AudioSource::Stop() {
  _mixer->Stop(_voice);
  _voice = 0;
}

// [SECTION] MusicManager
MusicManager::MusicManager(platform::IAudioMixer& mixer, const std::filesystem::path& audioDir,
                           const PrefsStore& store)
    : _mixer(mixer), _store(store), _backGroundMusicSource(mixer, platform::AudioBus::Music, true) {
  _sources.reserve(kSoundTypeCount);
  for (std::size_t i = 0; i < kSounds.size(); ++i) {
    _effectClips[i] = {std::string(kSounds[i].clip),
                       audioDir / (std::string(kSounds[i].clip) + ".ogg")};
    _sources.emplace_back(mixer, platform::AudioBus::Effects, false);
    // The source keeps a pointer to this array element, so the array must stay in place as long as
    // the source is used.
    _sources.back().SetClip(&_effectClips[i]);
    _mixer.Preload(_effectClips[i]);
  }
  for (std::size_t i = 0; i < kMusicClips.size(); ++i)
    _musicClips[i] = {std::string(kMusicClips[i]),
                      audioDir / (std::string(kMusicClips[i]) + ".ogg")};
  // The starting levels are the mixer's own; the stored slider values are read only in Unmute.
  VolMusic = _mixer.GetFloat(platform::kMusicVolumeParameter).value_or(0.0f);
  VolFX = _mixer.GetFloat(platform::kEffectsVolumeParameter).value_or(0.0f);
}

AudioSource& MusicManager::Source(SoundType type) {
  return _sources[SoundIndex(type)];
}

void MusicManager::PlaySound(SoundType type) {
  // The lookup comes first so that an invalid type throws before it enters the recent list.
  AudioSource& source = Source(type);
  _recent.push_back(type);
  if (_recent.size() > kRecentSoundCount) _recent.pop_front();
  source.Play();
}

void MusicManager::StopSound(SoundType type) {
  Source(type).Stop();
}

void MusicManager::PlayMusic(TypeEnvironment environment) {
  // This call also makes the range check for the unchecked lookup below, so it must stay first.
  const std::string_view clip = RoomMusicClip(environment);
  const int index = kRoomClip[static_cast<std::size_t>(environment)];
  const platform::AudioClip* wanted = &_musicClips[static_cast<std::size_t>(index)];
  // Office and LoftOffice both give index 3 and so the same pointer, and a move between them
  // leaves the music running.
  if (_backGroundMusicSource.Clip() != wanted) {
    spdlog::debug("music: {} for {}", clip, TypeEnvironmentName(environment));
    _backGroundMusicSource.SetClip(wanted);
  }
  // StopMusic leaves the clip set, so this test is what starts the same room's music again after a
  // stop.
  if (!_backGroundMusicSource.IsPlaying()) _backGroundMusicSource.Play();
}

void MusicManager::StopMusic() {
  _backGroundMusicSource.Stop();
}

std::string MusicManager::PlayingMusicClip() const {
  const platform::AudioClip* clip = _backGroundMusicSource.Clip();
  return clip && _backGroundMusicSource.IsPlaying() ? clip->name : std::string();
}

float MusicManager::SetLevel(std::string_view parameter, float dB) {
  _mixer.SetFloat(parameter, dB);
  // Reading back keeps the level the mixer really holds; the requested one stands in if the mixer
  // reports none.
  return _mixer.GetFloat(parameter).value_or(dB);
}

void MusicManager::SetMusicVolume(float volume) {
  VolMusic = SetLevel(platform::kMusicVolumeParameter, SliderToDb(volume));
}

void MusicManager::SetSFXVolume(float volume) {
  VolFX = SetLevel(platform::kEffectsVolumeParameter, SliderToDb(volume));
}

// The stored slider values are not touched, which lets Unmute bring them back.
void MusicManager::Mute() {
  VolMusic = SetLevel(platform::kMusicVolumeParameter, platform::kMinVolumeDb);
  VolFX = SetLevel(platform::kEffectsVolumeParameter, platform::kMinVolumeDb);
  _mutedMusic = true;
  _mutedFX = true;
}

void MusicManager::Unmute() {
  // The player's own levels come back, not the mixer's maximum.
  SetMusicVolume(_store.GetFloat(kMusicVolumeKey, kDefaultSliderValue));
  SetSFXVolume(_store.GetFloat(kSoundVolumeKey, kDefaultSliderValue));
  _mutedMusic = false;
  _mutedFX = false;
}

void MusicManager::MuteMusic() {
  // SliderToDb treats this value itself as silence, so the level is the same as after Mute.
  SetMusicVolume(kMuteSliderValue);
  _mutedMusic = true;
}

void MusicManager::UnmuteMusic() {
  SetMusicVolume(kUnmuteSliderValue);
  _mutedMusic = false;
}

void MusicManager::MuteFX() {
  SetSFXVolume(kMuteSliderValue);
  _mutedFX = true;
}

void MusicManager::UnmuteFX() {
  SetSFXVolume(kUnmuteSliderValue);
  _mutedFX = false;
}

// [SECTION] SoundClick, SoundToggle
void SoundClick::Click() {
  // Without a manager the click is silent.
  if (musicManager) musicManager->PlaySound(SoundType::Click);
}

void SoundToggle::OnValueChanged(bool) {
  if (musicManager) musicManager->PlaySound(SoundType::Click);
}

}  // namespace presentation
