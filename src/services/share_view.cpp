/*
 * Saves a picture of the screen and opens the folder it went to, once the connection check allows
 * it. The console command and the warning's "Try again" both enter through Share, which either
 * goes on to ShareNow or puts up the warning. ShareNow only picks the file name and asks the
 * surface for the capture; the rest of the work happens in the capture's callback. Callbacks that
 * can run later hold a weak pointer to _alive, so they do nothing once the view is gone.
 */
#include "services/share_view.h"

#include <cstdlib>
#include <ctime>
#include <system_error>

#include <spdlog/spdlog.h>

namespace fs = std::filesystem;

ShareView::ShareView(platform::FrameLoop& loop, InternetReachability* reachability,
                     IQuestionPopup* popup, IUrlOpener* urlOpener, ConsoleCommands& console)
    : _loop(loop),
      _reachability(reachability),
      _popup(popup),
      _urlOpener(urlOpener),
      _console(console) {
  _commands.Add(_console.Register("share", [this](const ConsoleArgs&) { Share(); }));
}

ShareView::~ShareView() {
  *_alive = false;
  _commands.Dispose();
}

void ShareView::Share() {
  // The callbacks test whether this pointer has expired, not the bool behind it. It expires when
  // the view's members are destroyed.
  std::weak_ptr<bool> alive = _alive;
  // The picture is written here and sent nowhere: without an address to check there is no
  // connection to wait for.
  if (_reachability && _reachability->MayGoAhead()) {
    if (_popup) _popup->Close();
    ShareNow();
    return;
  }
  if (!_popup) {
    spdlog::warn("share: no verified internet connection");
    return;
  }
  // "Try again" asks the verifier afresh rather than reading a status up to a minute old.
  _popup->SetData(ConnectionWarning::Title, ConnectionWarning::Message,
                  PopupAnswer{[this, alive] {
                                // With no reachability service there is no verifier to ask, so the
                                // retry goes straight back through Share and ends in the warning
                                // again.
                                if (!_reachability) return Share();
                                _reachability->Verifier().Check([this, alive] {
                                  if (alive.lock()) Share();
                                });
                              },
                              ConnectionWarning::TryAgain});
  _loop.NextFrame([this, alive] {
    if (alive.lock()) _popup->Fire();
  });
}

void ShareView::ShareNow() {
  if (!_surface.capturePng) {
    spdlog::warn("share: there is no window to capture");
    return;
  }
  const fs::path folder = _folder.empty() ? PicturesDir() : _folder;
  std::error_code ec;
  fs::create_directories(folder, ec);
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  fs::path file = folder / ("screenshot-" + std::string(stamp) + ".png");
  // The stamp counts whole seconds, so a second picture within the same second finds its name
  // taken and becomes "-2", the next "-3", up to "-99".
  for (int n = 2; fs::exists(file, ec) && n < 100; ++n)
    file = folder / ("screenshot-" + std::string(stamp) + "-" + std::to_string(n) + ".png");
  std::weak_ptr<bool> alive = _alive;
  _surface.capturePng(file, [this, alive, file, folder](std::string error) {
    if (!alive.lock()) return;
    if (!error.empty()) {
      spdlog::warn("share: the screenshot could not be written: {}", error);
      return;
    }
    _lastShared = file;
    // The clipboard is optional: without it, or when it refuses the text, the picture still counts
    // as shared and the folder still opens.
    const bool copied = _surface.setClipboardText && _surface.setClipboardText(shareMessage);
    spdlog::info("share: {} written{}", file.filename().string(),
                 copied ? "; the text is on the clipboard" : "");
    if (_urlOpener) _urlOpener->Open("file://" + folder.string());
  });
}

bool OpenURL::OpenWebSite() {
  if (URL.empty() || !_opener) return false;
  return _opener->Open(URL);
}
