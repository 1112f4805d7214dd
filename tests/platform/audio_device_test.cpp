// The sound device's fallback: no device means a silent game, never a failure.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/audio/audio_mixer.h"

namespace {

TEST(AudioDevice, WithoutADeviceTheGameRunsSilentOnTheNullMixer) {
  // Has to be set before the device is opened. A driver that does not exist makes opening fail,
  // which leads to the null mixer.
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  auto mixer = platform::OpenAudioDevice();
  ASSERT_NE(mixer, nullptr);
  EXPECT_EQ(mixer->Name(), "null");
  // It still keeps its levels and answers for its voices.
  EXPECT_TRUE(mixer->SetFloat("musicVol", -10.0f));
  EXPECT_FLOAT_EQ(*mixer->GetFloat("musicVol"), -10.0f);
  EXPECT_FALSE(mixer->SetFloat("masterVol", 0.0f));
  // The null mixer hands out a voice even though this file does not exist, and the voice counts as
  // playing until it is stopped.
  const platform::VoiceId v =
      mixer->Play({"_moveSelf", "/nowhere/_moveSelf.ogg"}, platform::AudioBus::Effects, false);
  EXPECT_TRUE(mixer->IsPlaying(v));
  mixer->Stop(v);
  EXPECT_FALSE(mixer->IsPlaying(v));
}

TEST(AudioDevice, AMissingClipPlaysNothingOnTheDevice) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  auto mixer = platform::OpenAudioDevice();
  ASSERT_NE(mixer, nullptr);
  // Without the dummy driver the null mixer comes back, and that one does return a voice for a
  // missing clip.
  if (mixer->Name() == "null") GTEST_SKIP() << "no dummy audio driver in this SDL";
  // Voice 0 means nothing was started.
  EXPECT_EQ(mixer->Play({"_gone", "/nowhere/_gone.ogg"}, platform::AudioBus::Effects, false), 0);
  EXPECT_EQ(mixer->Play({"_gone", "/nowhere/_gone.ogg"}, platform::AudioBus::Music, true), 0);
  mixer->Update();
  EXPECT_FALSE(mixer->IsPlaying(0));
}

}  // namespace
