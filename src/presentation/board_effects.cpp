/*
 * Play activates an effect's object and, when a loop is set, puts its animation or its end on the
 * loop's timers and tweens; Stop hides the object or starts its way out. The banners slide by
 * tweening the object's local x, with timers marking the rest and the end. Time since showing is
 * taken from the unscaled clock, so it runs on while the time scale is 0.
 */
#include "presentation/board_effects.h"

namespace presentation {

float EffectBase::ShownFor() const {
  return loop ? static_cast<float>(loop->GetTime().unscaledTime - _shownAt) : 0.0f;
}

void EffectBase::Show() {
  _shownAt = loop ? loop->GetTime().unscaledTime : 0;
  Owner().SetActive(true);
}

void CheckEffect::Play(std::function<void()> /*onEndEffect*/) {
  Show();
  // Dropping the earlier timer gives a replay its full time: a second check 2 seconds after the
  // first still shows for 3 seconds.
  _hide.Dispose();
  if (loop) _hide = loop->After(3, [this] { Hide(); });
}

void CheckEffect::Stop() {
  _hide.Dispose();
  Hide();
}

void CheckMate::Play(std::function<void()> /*onEndEffect*/) {
  Show();
  _isPlayed = true;
  // The timer is not cancelled by Stop: hiding an idle banner again does nothing.
  if (loop) loop->After(3.8, [this] { Stop(); });
}

void CheckMate::Stop() {
  _isPlayed = false;
  Hide();
}

void SlideBanner::OnAttach() {
  // The x at attach time is where the banner is put back after it has slid out.
  startPos = Owner().LocalPosition().x;
}

void SlideBanner::Play(std::function<void()> onEndEffect) {
  _isPlayed = true;
  Show();
  const float middle = static_cast<float>(screenWidth() / 2);
  if (!loop) {
    Owner().SetLocalPosition(platform::Vec3(middle, Owner().LocalPosition().y, 0));
    return;
  }
  // Two tweens must not write x at once. The new one reads its start from the current x, so a
  // banner caught midway carries on from there.
  _slide.Kill();
  platform::SceneObject& o = Owner();
  _slide = loop->GetTweens()
               .Float(
                   &o, [&o] { return o.LocalPosition().x; },
                   [&o](float x) { o.SetLocalPosition(platform::Vec3(x, o.LocalPosition().y, 0)); },
                   middle, 1.0f)
               .OnComplete([this, onEndEffect] {
                 // After the 1 second slide the banner rests for 3 / 3 = 1 second. onEndEffect
                 // runs as the slide out begins, not when it ends.
                 loop->After(Duration() / 3, [this, onEndEffect] {
                   Stop();
                   if (onEndEffect) onEndEffect();
                 });
               });
}

void SlideBanner::Stop() {
  platform::SceneObject& o = Owner();
  // x is the banner's centre, so it needs half its width past the edge to be out of sight: 1280 +
  // 300 = 1580 with the defaults.
  const float out = static_cast<float>(screenWidth()) + rectWidth / 2;
  if (!loop) {
    _isPlayed = false;
    o.SetLocalPosition(platform::Vec3(startPos, o.LocalPosition().y, 0));
    Hide();
    return;
  }
  _slide.Kill();
  _slide = loop->GetTweens().Float(
      &o, [&o] { return o.LocalPosition().x; },
      [&o](float x) { o.SetLocalPosition(platform::Vec3(x, o.LocalPosition().y, 0)); }, out, 1.0f);
  loop->After(1.0, [this, &o] {
    _isPlayed = false;
    o.SetLocalPosition(platform::Vec3(startPos, o.LocalPosition().y, 0));
    Hide();
  });
}

void EffectTitileWinGame::Play(std::function<void()> /*onEndEffect*/) {
  Show();
  if (_effect) _effect->SetActive(true);
}

void EffectTitileWinGame::Stop() {
  if (_effect) _effect->SetActive(false);
}

void ThinkingEffect::Play(std::function<void()> /*onEndEffect*/) {
  _anim.Dispose();
  Show();
  _dots.assign(1, '.');
  if (!loop) return;
  // Successive ticks show one, two, three and then no dots, a cycle of 2 seconds. _dots already
  // holds the next tick's dots, so it reaches four before it is cleared.
  _anim = loop->GetTimers().Every(0.5, [this] {
    if (_dots.size() > 3) _dots.clear();
    _text.assign("THINKING").append(_dots);
    _dots.push_back('.');
  });
}

void ThinkingEffect::Stop() {
  _anim.Dispose();
  _text = "THINKING";
  Hide();
}

}  // namespace presentation
