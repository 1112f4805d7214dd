// The photo scene's file chooser: places (Pictures first), the folder's sub-folders and
// pictures a page at a time with thumbnails made off the main thread, and a way back.
#pragma once

#include <filesystem>

#include "app/ui/screen.h"

namespace ui {

class FileChooserView : public Popup {
 public:
  // Entries shown at once: a page keeps a folder of thousands as quick as a small one.
  static constexpr int kColumns = 3;
  static constexpr int kRows = 5;

  FileChooserView(platform::SceneObject& object, UiServices& services)
      : Popup(object, PopupType::FileChooser, services) {}
  void Draw(UiFrame& ui) override;
  // Thumbnails arrive while the chooser is open.
  bool Animating() const override { return IsShown(); }
  int Page() const { return _page; }

 protected:
  void OnFire() override { _page = 0; }
  // Closed from outside (Escape) while choosing: the choice is cancelled.
  void OnClose() override;

 private:
  void Open(const std::filesystem::path& folder);
  int _page = 0;
};

}  // namespace ui
