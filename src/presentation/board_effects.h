// Short effects over the board and the result screens: the check and checkmate banners, the
// sliding win and draw banners, the glow of a won game's title and the "THINKING" indicator.
// Each is a scene object shown while it plays; the window draws them from their state.
#pragma once

#include <functional>
#include <string>

#include "platform/frame_loop.h"
#include "platform/scene.h"

namespace presentation {

class IEffect {
 public:
  virtual ~IEffect() = default;
  virtual bool Loop() const = 0;
  virtual bool IsPlayed() const = 0;
  virtual float Duration() const = 0;
  virtual void Play(std::function<void()> onEndEffect = {}) = 0;
  virtual void Stop() = 0;
};

// Common plumbing: the loop whose timers and tweens the effect runs on, and when it was shown.
class EffectBase : public platform::Component, public IEffect {
 public:
  platform::FrameLoop* loop = nullptr;
  bool IsPlayed() const override { return _isPlayed; }
  // Seconds since the effect was last shown (drives its animation).
  float ShownFor() const;

 protected:
  void Show();
  void Hide() { Owner().SetActive(false); }
  bool _isPlayed = false;
  double _shownAt = 0;
};

class CheckEffect : public EffectBase {
 public:
  bool Loop() const override { return false; }
  float Duration() const override { return 3; }
  void Play(std::function<void()> onEndEffect = {}) override;
  void Stop() override;

 private:
  platform::Disposable _hide;
};

class CheckMate : public EffectBase {
 public:
  bool Loop() const override { return false; }
  float Duration() const override { return 3.8f; }
  void Play(std::function<void()> onEndEffect = {}) override;
  void Stop() override;
};

// The win and draw banners slide in from their start, rest in the middle of the screen, and
// slide out to the right. The object's local x is the banner's centre in screen pixels.
class SlideBanner : public EffectBase {
 public:
  // Its screen rectangle's width, and the screen's width (pixels).
  float rectWidth = 600;
  std::function<int()> screenWidth = [] { return 1280; };
  float startPos = 0;

  bool Loop() const override { return false; }
  float Duration() const override { return 3; }
  void Play(std::function<void()> onEndEffect = {}) override;
  void Stop() override;

 protected:
  void OnAttach() override;

 private:
  platform::Tween _slide;
};

class WinEffect : public SlideBanner {};
class DrawEffect : public SlideBanner {};

class EffectTitileWinGame : public EffectBase {
 public:
  platform::SceneObject* _effect = nullptr;
  bool Loop() const override { return true; }
  float Duration() const override { return 0; }
  bool IsPlayed() const override { return false; }
  void Play(std::function<void()> onEndEffect = {}) override;
  void Stop() override;
};

class ThinkingEffect : public EffectBase {
 public:
  std::string _text = "THINKING";
  bool Loop() const override { return true; }
  float Duration() const override { return 0; }
  bool IsPlayed() const override { return false; }
  void Play(std::function<void()> onEndEffect = {}) override;
  void Stop() override;
  // Whether the dot animation runs.
  bool Animating() const { return !_anim.IsDisposed(); }

 private:
  platform::Disposable _anim;
  std::string _dots = ".";
};

}  // namespace presentation
