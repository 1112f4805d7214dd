/*
 * Times the match banners and the next-round banner from a FrameLoop. Play notes the start time
 * and books a callback, and colours and positions are computed from the time passed whenever they
 * are asked for, so nothing is stepped per frame here. Without a loop the clock reads 0 and
 * nothing is booked, so a banner stays up until Stop is called.
 */
#include "tournament/tournament_effects.h"

#include <algorithm>

#include "platform/tween.h"

namespace Scripts::Tournament {

namespace {
// k is not clamped: the back curves leave 0..1, and the colour then overshoots its end points.
Colour Lerp(const Colour& a, const Colour& b, float k) {
  return {a.r + (b.r - a.r) * k, a.g + (b.g - a.g) * k, a.b + (b.b - a.b) * k,
          a.a + (b.a - a.a) * k};
}
double Now(const platform::FrameLoop* loop) {
  return loop ? loop->GetTime().unscaledTime : 0.0;
}
}  // namespace

void StageBanner::Play(std::function<void()>) {
  _isPlayed = true;
  _playedAt = Now(loop);
  Owner().SetActive(true);
  // An end booked by an earlier Play is dropped, or it would cut the new showing short.
  _end.Dispose();
  if (loop) _end = loop->After(Length(), [this] { Stop(); });
}

void StageBanner::Stop() {
  _end.Dispose();
  _isPlayed = false;
  Owner().SetActive(false);
}

float StageBanner::ShownFor() const {
  return _isPlayed ? static_cast<float>(Now(loop) - _playedAt) : 0.0f;
}

Colour StageBanner::Fade(const Colour& to, float t) const {
  // With the default 0.6 s, t = 0.3 is halfway in, 0.6 to 2.6 is the rest and 2.9 is halfway back.
  // The floor of 1e-3 avoids a division by zero.
  const float d = std::max(_duration, 1e-3f);
  if (t <= d) return Lerp(startValue, to, platform::Evaluate(platform::Ease::InBack, t / d));
  if (t <= d + 2.0f) return to;
  const float back = std::min((t - d - 2.0f) / d, 1.0f);
  return Lerp(to, startValue, platform::Evaluate(platform::Ease::OutBack, back));
}

void NextRoundEffect::Play(std::function<void()> onEndEffect) {
  Owner().SetActive(true);
  _isPlayed = true;
  _onEnd = std::move(onEndEffect);
  _fromX = startX;
  _phase = Phase::In;
  _phaseAt = Now(loop);
  _next.Dispose();
  if (!loop) return;
  _next = loop->After(1.0, [this] {
    _phase = Phase::Rest;
    _phaseAt = Now(loop);
    _next = loop->After(Duration() / 3, [this] {
      Stop();
      // The callback runs as the slide out begins, not when the banner is hidden a second later.
      if (_onEnd) _onEnd();
    });
  });
}

void NextRoundEffect::Stop() {
  // X() depends on _phase and _phaseAt, so the position is taken before they change; a Stop in
  // mid-slide carries on from where the banner stands.
  _fromX = X();
  _phase = Phase::Out;
  _phaseAt = Now(loop);
  _next.Dispose();
  auto finish = [this] {
    _isPlayed = false;
    _phase = Phase::Hidden;
    Owner().SetActive(false);
  };
  if (!loop) {
    finish();
    return;
  }
  _next = loop->After(1.0, finish);
}

float NextRoundEffect::X() const {
  const float k = std::clamp(static_cast<float>(Now(loop) - _phaseAt), 0.0f, 1.0f);
  const float middle = screenWidth() / 2;
  switch (_phase) {
    case Phase::Hidden:
      return startX;
    case Phase::In:
      return _fromX + (middle - _fromX) * k;
    case Phase::Rest:
      return middle;
    case Phase::Out: {
      // The centre ends half a width past the right edge, by default at 1280 + 320 = 1600, so the
      // whole banner is off the screen.
      const float out = screenWidth() + width / 2;
      return _fromX + (out - _fromX) * k;
    }
  }
  return startX;
}

}  // namespace Scripts::Tournament
