// The loading bar at start: a worker checks what the game needs from disk (the opening books,
// the generated pictures and sounds) while the bar fills by the work done and a minimum
// display time; then the main menu shows.
#pragma once

#include <atomic>
#include <future>
#include <string>
#include <vector>

#include "app/ui/popups/loader_view.h"
#include "platform/frame_loop.h"

namespace ui {
class Router;
}

class StartupLoader {
 public:
  StartupLoader(platform::FrameLoop& loop, ui::Router& router);
  ~StartupLoader();
  StartupLoader(const StartupLoader&) = delete;
  StartupLoader& operator=(const StartupLoader&) = delete;

  bool Done() const { return _done; }

 private:
  void Check();

  platform::FrameLoop& _loop;
  ui::Router& _router;
  ui::Loader _loader;
  std::atomic<float> _progress{0};
  std::future<void> _work;
  std::vector<std::string> _problems;
  platform::Disposable _frame;
  bool _done = false;
};
