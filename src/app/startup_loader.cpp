#include "app/startup_loader.h"

#include <spdlog/spdlog.h>

#include <filesystem>
#include <fstream>

#include "app/ui/router.h"
#include "platform/paths.h"

StartupLoader::StartupLoader(platform::FrameLoop& loop, ui::Router& router)
    : _loop(loop), _router(router) {
  _router.Popups().Fire(PopupType::Loader);
#ifdef __EMSCRIPTEN__
  // The page's files are in memory already, and each file call of a worker thread would wait
  // for a turn of the main thread: the check is a moment's work here, done at once.
  _work = std::async(std::launch::deferred, [this] { Check(); });
  _work.wait();
#else
  _work = std::async(std::launch::async, [this] { Check(); });
#endif
  _frame = _loop.EveryFrame([this] {
    const float progress = _work.wait_for(std::chrono::seconds(0)) == std::future_status::ready
                               ? 0.9f
                               : _progress.load();
    const bool finished = _loader.Step(progress, _loop.GetTime().unscaledDeltaTime);
    if (auto* view = _router.PopupAs<ui::LoaderView>(PopupType::Loader))
      view->SetProgress(_loader.Fill());
    if (!finished) return;
    _work.get();
    for (const std::string& p : _problems) spdlog::warn("start-up: {}", p);
    _done = true;
    _frame.Dispose();
    if (_router.CurrentPopup() == PopupType::Loader) _router.Popups().Fire(PopupType::None);
  });
}

StartupLoader::~StartupLoader() {
  _frame.Dispose();
  if (_work.valid()) _work.wait();
}

void StartupLoader::Check() {
  // Every file under the asset folders the game reads at play time: opened and read through
  // once, so that a missing or unreadable one is said at start and the disk cache is warm.
  std::vector<std::filesystem::path> files;
  for (const char* folder : {"books", "opponents", "audio", "portraits", "flags"}) {
    const std::optional<std::filesystem::path> dir = FindAsset(folder);
    if (!dir) continue;
    std::error_code ec;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir->string(), ec))
      if (entry.is_regular_file(ec)) files.push_back(entry.path());
  }
  if (!FindAsset("books")) _problems.push_back("the opening books are missing");
  std::vector<char> buffer(1 << 16);
  for (std::size_t i = 0; i < files.size(); ++i) {
    std::ifstream in(files[i], std::ios::binary);
    if (!in) _problems.push_back("cannot read " + files[i].string());
    while (in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()))) {
    }
    // The load reports at most 0.9 until it is done.
    _progress = 0.9f * static_cast<float>(i + 1) / static_cast<float>(files.size());
  }
}
