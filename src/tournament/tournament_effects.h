// The banners of a knock-out match (tie-break and armageddon: colour fades in place) and the
// next-round banner of a Swiss level (a slide across the screen). Each is a scene object shown
// while it plays; the UI draws it from the state here.
#pragma once

#include <functional>

#include "platform/frame_loop.h"
#include "platform/scene.h"

namespace Scripts::Tournament {

struct Colour {
  float r = 1, g = 1, b = 1, a = 1;
  bool operator==(const Colour&) const = default;
};

// The tie-break and armageddon banners: the background fades to endValue (in-back curve) over
// _duration, stays 2 s, fades back to startValue (out-back) over _duration; the text does the
// same towards endValueText, and when its return is over the banner hides.
class StageBanner : public platform::Component {
 public:
  platform::FrameLoop* loop = nullptr;
  float _duration = 0.6f;
  Colour startValue{1, 1, 1, 0};
  Colour endValue{0.05f, 0.05f, 0.08f, 0.9f};
  Colour endValueText{0.843f, 0.733f, 0.459f, 1};

  bool Loop() const { return false; }
  bool IsPlayed() const { return _isPlayed; }
  float Duration() const { return _duration; }
  // Never calls onEndEffect.
  void Play(std::function<void()> onEndEffect = {});
  void Stop();

  // The colours at `t` seconds after Play.
  Colour PopupColour(float t) const { return Fade(endValue, t); }
  Colour TextColour(float t) const { return Fade(endValueText, t); }
  // Seconds since Play (0 when not played).
  float ShownFor() const;
  // The whole effect: two fades and the rest between them.
  float Length() const { return 2 * _duration + 2.0f; }

 private:
  Colour Fade(const Colour& to, float t) const;
  bool _isPlayed = false;
  double _playedAt = 0;
  platform::Disposable _end;
};

class TayBreakEffect : public StageBanner {};
class ArmagedonEffect : public StageBanner {};

// The next-round banner: slides from its start to the middle of the screen over 1 s, rests
// Duration / 3, then slides out to the right over 1 s and is put back hidden.
class NextRoundEffect : public platform::Component {
 public:
  platform::FrameLoop* loop = nullptr;
  float width = 640;
  float startX = -320;
  std::function<float()> screenWidth = [] { return 1280.0f; };

  bool Loop() const { return false; }
  bool IsPlayed() const { return _isPlayed; }
  float Duration() const { return 3; }
  void Play(std::function<void()> onEndEffect = {});
  void Stop();
  // The banner's centre x now.
  float X() const;

 private:
  enum class Phase { Hidden, In, Rest, Out };
  Phase _phase = Phase::Hidden;
  double _phaseAt = 0;
  float _fromX = 0;
  bool _isPlayed = false;
  platform::Disposable _next;
  std::function<void()> _onEnd;
};

}  // namespace Scripts::Tournament
