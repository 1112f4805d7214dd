// The sound manager on the null mixer: which clip each request reaches, the music of the rooms,
// and the two volume levels.
#include "presentation/music_manager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

#include "platform/prefs.h"

namespace {

using platform::AudioRequest;
using presentation::MusicManager;
using presentation::SoundType;
using presentation::TypeEnvironment;

// Drives a MusicManager against a mixer that only records what it is asked, so the tests read
// requests, clips and decibel levels instead of hearing anything. Each test gets a fresh fixture
// with its own empty in-memory store, mixer and manager, so request indexes count from the test's
// first call. The parameterised suites add a table of rooms, sequences, sounds or slider values to
// that fixture. The last test needs no manager and checks only how decibels turn into gain.
class MusicManagerTest : public ::testing::Test {
 protected:
  // The clips of the music requests, in order.
  std::vector<std::string> MusicStarts() const {
    // Stops and effects are filtered out, so a replaced clip reads as two neighbouring names even
    // if a stop was requested between them.
    std::vector<std::string> clips;
    for (const AudioRequest& r : mixer.Requests())
      if (r.kind == AudioRequest::Kind::Play && r.bus == platform::AudioBus::Music)
        clips.push_back(r.clip);
    return clips;
  }

  // The manager's initialiser takes the mixer and the store, so both must be declared before it.
  // Destruction runs in reverse, so the manager also goes before them.
  std::unique_ptr<PrefsStore> store = PrefsStore::InMemory();
  platform::NullAudioMixer mixer;
  MusicManager manager{mixer, "/audio", *store};
};

// The clip is the bare name carried by the mixer request; the directory and the .ogg ending appear
// only in the source's file path.
struct RoomCase {
  TypeEnvironment room;
  const char* clip;
};

// WithParamInterface is used because the fixture already derives from testing::Test; TestWithParam
// would bring in a second Test base.
class RoomMusicTest : public MusicManagerTest, public ::testing::WithParamInterface<RoomCase> {};

TEST_P(RoomMusicTest, EachRoomPlaysItsClipLooping) {
  manager.PlayMusic(GetParam().room);
  // Exactly one request means that neither the constructor nor a start from silence sends anything
  // besides the Play. The assertion also guards the index below.
  ASSERT_EQ(mixer.Requests().size(), 1u);
  const AudioRequest& r = mixer.Requests()[0];
  EXPECT_EQ(r.clip, GetParam().clip);
  EXPECT_EQ(r.bus, platform::AudioBus::Music);
  EXPECT_TRUE(r.loop);
  EXPECT_EQ(manager.PlayingMusicClip(), GetParam().clip);
  EXPECT_EQ(manager.BackgroundMusicSource().Clip()->file,
            std::filesystem::path("/audio") / (std::string(GetParam().clip) + ".ogg"));
}

// Office and LoftOffice share one clip, as do ConcertHall and ConferenceHall, so nine rooms use
// seven clips. The sequence cases further down depend on these pairs.
INSTANTIATE_TEST_SUITE_P(Rooms, RoomMusicTest,
                         ::testing::Values(RoomCase{TypeEnvironment::Room, "_office"},
                                           RoomCase{TypeEnvironment::Library, "_generalLibrary"},
                                           RoomCase{TypeEnvironment::SecondLibrary, "_library"},
                                           RoomCase{TypeEnvironment::Office, "_loftOffice"},
                                           RoomCase{TypeEnvironment::LoftOffice, "_loftOffice"},
                                           RoomCase{TypeEnvironment::Caffe, "_coffeeShop"},
                                           RoomCase{TypeEnvironment::ConcertHall, "_concertHall"},
                                           RoomCase{TypeEnvironment::ClassRoom, "_classRoom"},
                                           RoomCase{TypeEnvironment::ConferenceHall,
                                                    "_concertHall"}),
                         [](const auto& info) {
                           // The result becomes part of the test's name, so it must be unique
                           // within the suite and hold only letters, digits or underscores.
                           return std::string(presentation::TypeEnvironmentName(info.param.room));
                         });

// The list of starts must not be empty, because the test reads its last element as the clip still
// playing.
struct RoomSequence {
  const char* name;
  std::vector<TypeEnvironment> rooms;
  // The music started after the rooms in order (a continued clip starts nothing).
  std::vector<std::string> starts;
};

class RoomSequenceTest : public MusicManagerTest,
                         public ::testing::WithParamInterface<RoomSequence> {};

// What counts is the clip, not the room: Office then LoftOffice starts _loftOffice once, while
// Room, Caffe, Room gives three starts because the clip changes each time.
TEST_P(RoomSequenceTest, SameClipContinuesAnotherReplacesIt) {
  for (TypeEnvironment room : GetParam().rooms) manager.PlayMusic(room);
  EXPECT_EQ(MusicStarts(), GetParam().starts);
  EXPECT_EQ(manager.PlayingMusicClip(), GetParam().starts.back());
}

INSTANTIATE_TEST_SUITE_P(
    Sequences, RoomSequenceTest,
    ::testing::Values(
        RoomSequence{"MenuThenGameRoom",
                     {TypeEnvironment::Room, TypeEnvironment::Library},
                     {"_office", "_generalLibrary"}},
        RoomSequence{"OfficeThenLoftOffice",
                     {TypeEnvironment::Office, TypeEnvironment::LoftOffice},
                     {"_loftOffice"}},
        RoomSequence{"ConferenceAndConcertHallShare",
                     {TypeEnvironment::ConferenceHall, TypeEnvironment::ConcertHall},
                     {"_concertHall"}},
        RoomSequence{
            "SameRoomTwice", {TypeEnvironment::Caffe, TypeEnvironment::Caffe}, {"_coffeeShop"}},
        RoomSequence{"BackToTheMenu",
                     {TypeEnvironment::Room, TypeEnvironment::Caffe, TypeEnvironment::Room},
                     {"_office", "_coffeeShop", "_office"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MusicManagerTest, StoppedMusicStartsAgainForTheSameRoom) {
  manager.PlayMusic(TypeEnvironment::Office);
  // Stopping has to clear the remembered clip. If it stayed, LoftOffice would look like a
  // continuation of Office's clip and the second start would be missing.
  manager.StopMusic();
  EXPECT_EQ(manager.PlayingMusicClip(), "");
  manager.PlayMusic(TypeEnvironment::LoftOffice);
  EXPECT_EQ(MusicStarts(), (std::vector<std::string>{"_loftOffice", "_loftOffice"}));
}

class SoundTypeTest : public MusicManagerTest, public ::testing::WithParamInterface<int> {};

TEST_P(SoundTypeTest, EverySoundReachesItsOwnSource) {
  const SoundType type = static_cast<SoundType>(GetParam());
  manager.PlaySound(type);
  ASSERT_EQ(mixer.Requests().size(), 1u);
  const AudioRequest& r = mixer.Requests()[0];
  EXPECT_EQ(r.clip, presentation::SoundClipName(type));
  EXPECT_EQ(r.bus, platform::AudioBus::Effects);
  EXPECT_FALSE(r.loop);
  EXPECT_TRUE(manager.Source(type).IsPlaying());
  EXPECT_EQ(presentation::ParseSoundType(presentation::SoundTypeName(type)), type);

  // Again: the source restarts from the beginning.
  manager.PlaySound(type);
  // Index 0 is the first call's Play; the second call adds a Stop and then a Play, in that order.
  ASSERT_EQ(mixer.Requests().size(), 3u);
  EXPECT_EQ(mixer.Requests()[1].kind, AudioRequest::Kind::Stop);
  EXPECT_EQ(mixer.Requests()[2].kind, AudioRequest::Kind::Play);

  manager.StopSound(type);
  EXPECT_FALSE(manager.Source(type).IsPlaying());
}

// Range leaves out its end, so the values run from 0 to kSoundTypeCount - 1 and a newly counted
// sound is tested without an edit here.
INSTANTIATE_TEST_SUITE_P(AllSounds, SoundTypeTest,
                         ::testing::Range(0, presentation::kSoundTypeCount), [](const auto& info) {
                           return std::string(
                               presentation::SoundTypeName(static_cast<SoundType>(info.param)));
                         });

TEST_F(MusicManagerTest, TheTableKeepsItsValuesAndOrder) {
  // The position in this array is the enumeration's value. The loop runs to kSoundTypeCount, so a
  // new sound needs its name here at the matching place.
  const char* names[] = {"Check",    "MoveSelf",      "MoveOpponent",  "Capture",       "Castle",
                         "Promote",  "Click",         "GameWin",       "GameWinFemale", "GameLoose",
                         "GameDraw", "NewTournament", "WorldChampion", "GameStart",     "GameEnd"};
  for (int i = 0; i < presentation::kSoundTypeCount; ++i)
    EXPECT_EQ(presentation::SoundTypeName(static_cast<SoundType>(i)), names[i]) << i;
}

TEST_F(MusicManagerTest, ValuesOutsideTheEnumerationsAreArgumentErrors) {
  // The values sit just below the range, on the first one past it, and far beyond it.
  for (int bad : {-1, presentation::kSoundTypeCount, 99}) {
    EXPECT_THROW(manager.PlaySound(static_cast<SoundType>(bad)), std::invalid_argument) << bad;
    EXPECT_THROW(manager.StopSound(static_cast<SoundType>(bad)), std::invalid_argument) << bad;
  }
  EXPECT_THROW(manager.PlayMusic(static_cast<TypeEnvironment>(9)), std::invalid_argument);
  EXPECT_THROW(manager.PlayMusic(static_cast<TypeEnvironment>(-1)), std::invalid_argument);
  // Checked after all the refused calls, so the argument must be validated before the mixer or the
  // history is touched.
  EXPECT_TRUE(mixer.Requests().empty()) << "a refused request plays nothing";
  EXPECT_TRUE(manager.RecentSounds().empty());
}

TEST_F(MusicManagerTest, RemembersTheLastTenSounds) {
  // Values 0 to 11 are played and the two oldest, Check and MoveSelf, drop out. That leaves value
  // 2, MoveOpponent, at the front and value 11, NewTournament, at the back.
  for (int i = 0; i < 12; ++i) manager.PlaySound(static_cast<SoundType>(i));
  ASSERT_EQ(manager.RecentSounds().size(), 10u);
  EXPECT_EQ(manager.RecentSounds().front(), SoundType::MoveOpponent);
  EXPECT_EQ(manager.RecentSounds().back(), SoundType::NewTournament);
}

// Within the range dB is 20 * log10(slider): 10 gives 20, 1 gives 0 and 0.1 gives -20.
struct VolumeCase {
  float slider;
  float dB;
};

class VolumeTest : public MusicManagerTest, public ::testing::WithParamInterface<VolumeCase> {};

TEST_P(VolumeTest, SliderValueBecomesDecibelsReadBack) {
  manager.SetMusicVolume(GetParam().slider);
  manager.SetSFXVolume(GetParam().slider);
  EXPECT_NEAR(manager.VolMusic, GetParam().dB, 0.01);
  EXPECT_NEAR(manager.VolFX, GetParam().dB, 0.01);
  // The mixer's own parameters must agree with the manager's fields, so a level that is stored but
  // not passed on fails here.
  EXPECT_NEAR(*mixer.GetFloat("musicVol"), GetParam().dB, 0.01);
  EXPECT_NEAR(*mixer.GetFloat("fxVol"), GetParam().dB, 0.01);
  EXPECT_TRUE(std::isfinite(manager.VolMusic));
}

INSTANTIATE_TEST_SUITE_P(
    Sliders, VolumeTest,
    ::testing::Values(VolumeCase{10.0f, 20.0f}, VolumeCase{1.0f, 0.0f}, VolumeCase{9.5f, 19.554f},
                      VolumeCase{0.1f, -20.0f}, VolumeCase{0.0001f, -80.0f},
                      // log10 of these is -inf or NaN: the bottom of the range is silence.
                      VolumeCase{0.0f, -80.0f}, VolumeCase{-3.0f, -80.0f}, VolumeCase{NAN, -80.0f},
                      // Past the top the mixer's maximum holds.
                      VolumeCase{50.0f, 20.0f}));

TEST_F(MusicManagerTest, MuteAndUnmuteEachLevel) {
  manager.SetMusicVolume(4.0f);
  manager.SetSFXVolume(2.0f);
  manager.MuteMusic();
  EXPECT_TRUE(manager.MusicMuted());
  // Muted() is already true when only one of the two levels is muted.
  EXPECT_TRUE(manager.Muted());
  EXPECT_FLOAT_EQ(manager.VolMusic, -80.0f);
  EXPECT_NEAR(manager.VolFX, 6.02f, 0.01) << "muting the music leaves the effects";
  manager.UnmuteMusic();
  EXPECT_FALSE(manager.Muted());
  // Unmuting a single level goes to slider 9.999, almost 20 dB, and not back to the 4.0 set above,
  // which would be about 12.04 dB.
  EXPECT_NEAR(manager.VolMusic, 20.0f * std::log10(9.999f), 0.01);

  manager.MuteFX();
  EXPECT_TRUE(manager.FXMuted());
  EXPECT_FLOAT_EQ(manager.VolFX, -80.0f);
  manager.UnmuteFX();
  EXPECT_FALSE(manager.FXMuted());
  EXPECT_NEAR(manager.VolFX, 20.0f * std::log10(9.999f), 0.01);
}

TEST_F(MusicManagerTest, UnmuteRestoresTheStoredVolumesNotTheMaximum) {
  // Unmute takes its levels from these two keys, unlike the single-level calls: 3.0 comes back as
  // about 9.54 dB and 0.5 as about -6.02 dB.
  store->SetFloat("MusicVolume", 3.0f);
  store->SetFloat("SoundVolume", 0.5f);
  manager.SetMusicVolume(3.0f);
  manager.SetSFXVolume(0.5f);
  manager.Mute();
  EXPECT_TRUE(manager.MusicMuted() && manager.FXMuted());
  EXPECT_FLOAT_EQ(manager.VolMusic, -80.0f);
  EXPECT_FLOAT_EQ(manager.VolFX, -80.0f);

  manager.Unmute();
  EXPECT_FALSE(manager.Muted());
  EXPECT_NEAR(manager.VolMusic, 20.0f * std::log10(3.0f), 0.01);
  EXPECT_NEAR(manager.VolFX, 20.0f * std::log10(0.5f), 0.01);
}

TEST_F(MusicManagerTest, UnmuteWithNothingStoredUsesTheDefaultSliderValue) {
  manager.Mute();
  manager.Unmute();
  // The store is still empty, so both levels fall back to slider 9.5, about 19.55 dB.
  EXPECT_NEAR(manager.VolMusic, 20.0f * std::log10(9.5f), 0.01);
  EXPECT_NEAR(manager.VolFX, 20.0f * std::log10(9.5f), 0.01);
}

// Two games' managers share no mute state: muting one leaves the other playing.
TEST_F(MusicManagerTest, MutedFlagsBelongToTheirManager) {
  platform::NullAudioMixer otherMixer;
  // Both managers share one store but have separate mixers, so a mute flag kept in the preferences
  // would show up in the other manager.
  MusicManager other(otherMixer, "/audio", *store);
  other.Mute();
  EXPECT_TRUE(other.Muted());
  EXPECT_FALSE(manager.Muted());
  // Muting this manager's effects before the other one unmutes shows that Unmute clears only its
  // own flags.
  manager.MuteFX();
  other.Unmute();
  EXPECT_TRUE(manager.FXMuted());
  EXPECT_FALSE(manager.MusicMuted());
  EXPECT_FALSE(other.Muted());
}

TEST_F(MusicManagerTest, ButtonsAndTogglesClick) {
  presentation::SoundClick click(&manager);
  presentation::SoundToggle toggle(&manager);
  click.Click();
  toggle.OnValueChanged(true);
  toggle.OnValueChanged(false);
  // The toggle clicks when switched on and when switched off, which with the button makes three.
  ASSERT_EQ(manager.RecentSounds().size(), 3u);
  for (SoundType t : manager.RecentSounds()) EXPECT_EQ(t, SoundType::Click);
  presentation::SoundClick unbound;
  unbound.Click();  // no manager: silent, not a crash
}

// Gain is 10^((dB - 20) / 20), so 0 dB gives 0.1 and 19.554 dB, slider 9.5, gives 0.95. Anything
// above 20 dB is held at 1, while -80 dB and NaN give exactly 0 rather than a tiny or invalid
// gain.
TEST(MixerGain, DecibelsMapToLinearGainWithTheTopAtFullScale) {
  EXPECT_FLOAT_EQ(platform::GainForDb(20.0f), 1.0f);
  EXPECT_NEAR(platform::GainForDb(0.0f), 0.1f, 1e-6);
  EXPECT_NEAR(platform::GainForDb(19.554f), 0.95f, 1e-3);
  EXPECT_FLOAT_EQ(platform::GainForDb(-80.0f), 0.0f);
  EXPECT_FLOAT_EQ(platform::GainForDb(40.0f), 1.0f);
  EXPECT_FLOAT_EQ(platform::GainForDb(NAN), 0.0f);
}

}  // namespace
