// The file chooser: places, a folder's sub-folders and files a page at a time, and a way back.
// The photo scene's asks for a picture (Pictures first, thumbnails made off the main thread);
// other screens ask it for a file of their kind to open, or for a folder to save into.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/ui/screen.h"
#include "profile/file_chooser.h"

namespace ui {

class FileChooserView : public Popup {
 public:
  // Entries shown at once: a page keeps a folder of thousands as quick as a small one.
  static constexpr int kColumns = 3;
  static constexpr int kRows = 5;

  // A choice asked for by a screen rather than the photo scene.
  struct Request {
    std::string title;
    std::vector<ChooserEntry> places;  // the first is where the chooser opens
    std::string extension;             // the files listed (".pgn")
    // A "SAVE HERE" button answers with the folder shown; the files are only listed.
    bool chooseFolder = false;
    // The file or folder chosen; nullopt when the choice was cancelled.
    std::function<void(std::optional<std::filesystem::path>)> done;
  };

  FileChooserView(platform::SceneObject& object, UiServices& services);
  ~FileChooserView() override;
  void Draw(UiFrame& ui) override;
  // Thumbnails arrive while the chooser is open.
  bool Animating() const override { return IsShown(); }
  // Shows the chooser for `request`.
  void Ask(Request request);

 protected:
  void OnFire() override;
  // Closed from outside (Escape) while choosing: the choice is cancelled.
  void OnClose() override;

 private:
  FileChooser& Shown();
  void Open(const std::filesystem::path& folder);
  void Answer(std::optional<std::filesystem::path> choice);
  void Cancel();

  int _page = 0;
  std::optional<Request> _request;
  // The files of requests; made at the first one (it runs a thumbnail thread of its own).
  std::unique_ptr<FileChooser> _files;
};

}  // namespace ui
