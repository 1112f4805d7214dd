// The game's clips, made from code: modal synthesis for the wooden pieces and the clicks, and
// note data played on a General MIDI soundfont for the jingles and the rooms' music.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "audio_dsp.h"

namespace audio {

enum class ClipKind { Effect, Jingle, Music };

struct ClipSpec {
  std::string name;
  ClipKind kind;
};

// Every clip the game plays, in a fixed order.
const std::vector<ClipSpec>& AllClips();
const ClipSpec* FindClip(const std::string& name);

// A finished clip: loudness-matched, below full scale, and (music) looping without a seam.
struct MadeClip {
  Buffer audio;
  // Extra Ogg comment fields (the music's loop points).
  std::vector<std::string> tags;
};

// `soundfont` is needed by jingles and music; effects are synthesised.
std::optional<MadeClip> MakeClip(const ClipSpec& clip, const std::filesystem::path& soundfont,
                                 std::string& error);

// Loudness targets (the move sounds share one, so they stay matched).
inline constexpr double kEffectLufs = -20.0;
inline constexpr double kJingleLufs = -20.0;
inline constexpr double kMusicLufs = -24.0;
inline constexpr double kPeakCeilingDb = -1.0;

}  // namespace audio
