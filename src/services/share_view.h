// Sharing on the desktop: the screen as drawn at the end of the frame is written as a PNG into
// the user's Pictures folder, the boast text goes onto the clipboard, and the folder is opened.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/console.h"
#include "platform/frame_loop.h"
#include "platform/paths.h"
#include "platform/url_opener.h"
#include "services/connectivity.h"
#include "services/question_popup.h"

// What only a window can do. Without one (headless) sharing has nothing to capture.
struct ShareSurface {
  // Writes the frame being drawn to `file` as PNG once it is complete, then calls `done` with
  // an empty text, or with what went wrong.
  std::function<void(const std::filesystem::path& file, std::function<void(std::string)> done)>
      capturePng;
  std::function<bool(const std::string& text)> setClipboardText;
};

class ShareView {
 public:
  // Registers the console command "share".
  ShareView(platform::FrameLoop& loop, InternetReachability* reachability, IQuestionPopup* popup,
            IUrlOpener* urlOpener, ConsoleCommands& console);
  ~ShareView();
  ShareView(const ShareView&) = delete;
  ShareView& operator=(const ShareView&) = delete;

  std::string shareMessage = "I'm the world chess champion!";

  // With a verified connection: closes the popup and shares the screen at the end of the
  // frame. Otherwise shows the connection warning, whose "Try again" calls Share again.
  void Share();

  void SetSurface(ShareSurface surface) { _surface = std::move(surface); }
  void SetPopup(IQuestionPopup* popup) { _popup = popup; }
  // Where the pictures go (default PicturesDir()).
  void SetFolder(std::filesystem::path folder) { _folder = std::move(folder); }
  // The last picture written.
  const std::optional<std::filesystem::path>& LastShared() const { return _lastShared; }

 private:
  void ShareNow();

  platform::FrameLoop& _loop;
  InternetReachability* _reachability;
  IQuestionPopup* _popup;
  IUrlOpener* _urlOpener;
  ConsoleCommands& _console;
  // This object's console commands, removed with it.
  platform::CompositeDisposable _commands;
  ShareSurface _surface;
  std::filesystem::path _folder;
  std::optional<std::filesystem::path> _lastShared;
  std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

// A link button's action: opens `URL` with the platform's URL opener.
class OpenURL {
 public:
  explicit OpenURL(IUrlOpener* opener, std::string url = {})
      : URL(std::move(url)), _opener(opener) {}
  std::string URL;
  // False when nothing could be opened (no address, no opener, refused).
  bool OpenWebSite();

 private:
  IUrlOpener* _opener;
};
