#include "app/ui/popups/file_chooser_view.h"

#include <algorithm>

#include "app/player_profile.h"
#include "app/ui/ui_services.h"
#include "platform/frame_loop.h"

namespace ui {

void FileChooserView::OnClose() {
  PlayerProfile* profile = _services.profile;
  if (!profile || !profile->PickerOpen() || !_services.loop) return;
  // Not while the popup machine is still firing: the answer fires popups of its own.
  _services.loop->NextFrame([profile] {
    if (profile->PickerOpen()) profile->AnswerPicker({});
  });
}

void FileChooserView::Open(const std::filesystem::path& folder) {
  if (_services.profile->Chooser().Open(folder)) _page = 0;
}

void FileChooserView::Draw(UiFrame& ui) {
  PlayerProfile* profile = _services.profile;
  if (!profile) return;
  FileChooser& chooser = profile->Chooser();
  // The photo scene covers the board scene.
  ui.Backdrop();
  PanelPlacement placement;
  placement.width = 1100;
  ui.BeginPanel("chooser", placement);
  ui.Label("Title", "UPLOAD IMAGE", TextStyle::Title, Align::Center);
  ui.Label("_folder", chooser.Folder().string(), TextStyle::Dim, Align::Center);
  ui.Separator();

  ButtonOptions place;
  place.width = 200;
  place.style = ButtonStyle::Quiet;
  int i = 0;
  for (const ChooserEntry& p : FileChooser::Places()) {
    if (i) ui.SameLine();
    ui.Button(
        "_place" + std::to_string(i++), p.name, [this, path = p.path] { Open(path); }, place);
  }
  ui.SameLine();
  ui.Button(
      "_up", "UP", [this, &chooser] { Open(chooser.Folder().parent_path()); }, place);

  const auto& entries = chooser.Entries();
  const int perPage = kColumns * kRows;
  const int pages = std::max(1, (static_cast<int>(entries.size()) + perPage - 1) / perPage);
  _page = std::clamp(_page, 0, pages - 1);
  const std::size_t first = static_cast<std::size_t>(_page * perPage);
  const std::size_t last = std::min(entries.size(), first + static_cast<std::size_t>(perPage));
  if (entries.empty()) ui.Label("_empty", "No folders or pictures here.", TextStyle::Dim);
  for (std::size_t k = first; k < last; ++k) {
    const ChooserEntry& e = entries[k];
    const std::string name = "_entry" + std::to_string(k - first);
    const bool rowStart = (k - first) % kColumns == 0;
    if (!rowStart) ui.SameLine();
    std::uintptr_t texture = 0;
    if (!e.folder) {
      // Asking for the thumbnail starts it on the worker; it shows once it is ready.
      const RgbaImage* thumb = chooser.Thumbnail(e.path);
      if (thumb && _services.scene.pixelTexture)
        texture = _services.scene.pixelTexture("thumb:" + e.path.string(), thumb->width,
                                               thumb->height, thumb->pixels.data(), 1);
    }
    const std::string label = e.name.size() > 16 ? e.name.substr(0, 15) + "~" : e.name;
    ButtonOptions cell;
    cell.width = 200;
    cell.style = e.folder ? ButtonStyle::Secondary : ButtonStyle::Quiet;
    if (e.folder) {
      ui.Button(
          name, "[" + label + "]", [this, path = e.path] { Open(path); }, cell);
    } else {
      ui.Image(name + "_thumb", texture, 96, 96);
      ui.SameLine(2);
      ui.Button(
          name, label,
          [profile, path = e.path] {
            profile->AnswerPicker({"", {path}});
          },
          cell);
    }
  }
  ui.Spacing(8);
  ButtonOptions nav;
  nav.width = 200;
  nav.enabled = _page > 0;
  ui.Button(
      "_previous", "PREVIOUS", [this] { --_page; }, nav);
  ui.SameLine();
  ui.Label("_page", std::to_string(_page + 1) + " / " + std::to_string(pages), TextStyle::Dim);
  ui.SameLine();
  nav.enabled = _page + 1 < pages;
  ui.Button(
      "_next", "NEXT", [this] { ++_page; }, nav);
  ui.SameLine();
  ButtonOptions cancel;
  cancel.width = 200;
  ui.Button(
      "_cancel", "CANCEL", [profile] { profile->AnswerPicker({}); }, cancel);
  ui.EndPanel();
}

}  // namespace ui
