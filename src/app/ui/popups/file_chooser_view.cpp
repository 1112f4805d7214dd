#include "app/ui/popups/file_chooser_view.h"

#include <algorithm>
#include <cctype>

#ifdef __EMSCRIPTEN__
#include "app/browser_files.h"
#endif
#include "app/player_profile.h"
#include "app/ui/router.h"
#include "app/ui/ui_services.h"
#include "platform/frame_loop.h"

namespace ui {

FileChooserView::FileChooserView(platform::SceneObject& object, UiServices& services)
    : Popup(object, PopupType::FileChooser, services) {}

FileChooserView::~FileChooserView() = default;

void FileChooserView::Ask(Request request) {
#ifdef __EMSCRIPTEN__
  // The browser's file input brings a file in; what is saved into a folder is downloaded.
  if (request.chooseFolder) {
    request.done(DownloadsFolder());
    OfferDownloads();
    return;
  }
  if (_services.loop) {
    PickBrowserFile(request.extension, *_services.loop, std::move(request.done));
    return;
  }
#endif
  if (!_files) _files = std::make_unique<FileChooser>();
  std::string extension = request.extension;
  _files->SetFileFilter([extension](const std::filesystem::path& file) {
    std::string ext = file.extension().string();
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return !extension.empty() && ext == extension;
  });
  Cancel();  // a request still open is answered first
  _request = std::move(request);
  if (_services.router) _services.router->Popups().Fire(PopupType::FileChooser);
  const std::filesystem::path start =
      _request->places.empty() ? FileChooser::Places().front().path : _request->places.front().path;
  if (!_files->Open(start)) _files->Open("/");
  _page = 0;
}

void FileChooserView::OnFire() {
  _page = 0;
#ifdef __EMSCRIPTEN__
  // The portrait's picture comes through the browser's own file picker.
  PlayerProfile* profile = _services.profile;
  if (_request || !profile || !profile->PickerOpen() || !_services.loop) return;
  PickBrowserFile(".png,.jpg,.jpeg,.bmp", *_services.loop,
                  [profile](std::optional<std::filesystem::path> file) {
                    if (!file) {
                      profile->AnswerPicker({});
                      return;
                    }
                    profile->AnswerPicker({"", {*file}});
                    // The portrait keeps its own copy.
                    std::error_code ec;
                    std::filesystem::remove(*file, ec);
                  });
#endif
}

// Without a request this needs the profile, which Draw checks before calling.
FileChooser& FileChooserView::Shown() {
  return _request && _files ? *_files : _services.profile->Chooser();
}

void FileChooserView::Answer(std::optional<std::filesystem::path> choice) {
  if (!_request) return;
  // The callback is moved out and the request cleared before the popup closes, so OnClose finds no
  // request and cannot answer a second time. The callback runs last, when it is free to make a new
  // request.
  auto done = std::move(_request->done);
  _request.reset();
  if (_services.router && IsShown()) _services.router->Popups().Fire(PopupType::None);
  if (done) done(std::move(choice));
}

void FileChooserView::Cancel() {
  Answer(std::nullopt);
}

void FileChooserView::OnClose() {
  if (_request) {
    Cancel();
    return;
  }
  PlayerProfile* profile = _services.profile;
  if (!profile || !profile->PickerOpen() || !_services.loop) return;
  // Not while the popup machine is still firing: the answer fires popups of its own.
  _services.loop->NextFrame([profile] {
    // Checked again because the picker may have been answered between the close and this frame.
    if (profile->PickerOpen()) profile->AnswerPicker({});
  });
}

void FileChooserView::Open(const std::filesystem::path& folder) {
  // The page is kept when the folder does not open.
  if (Shown().Open(folder)) _page = 0;
}

void FileChooserView::Draw(UiFrame& ui) {
  PlayerProfile* profile = _services.profile;
  if (!profile && !_request) return;
#ifdef __EMSCRIPTEN__
  if (!_request && profile) {
    // The browser's picker is open; a way back stays here should it not answer.
    ui.Backdrop();
    PanelPlacement placement;
    placement.width = 620;
    ui.BeginPanel("browser", placement);
    ui.Label("Title", "UPLOAD IMAGE", TextStyle::Title, Align::Center);
    ui.Label("Text", "Choose a picture in your browser's file window.", TextStyle::Body,
             Align::Center);
    ui.Button("_cancel", "CANCEL", [profile] { profile->AnswerPicker({}); });
    ui.EndPanel();
    return;
  }
#endif
  FileChooser& chooser = Shown();
  // The photo scene covers the board scene.
  ui.Backdrop();
  PanelPlacement placement;
  placement.width = 1100;
  placement.opaque = true;
  ui.BeginPanel("chooser", placement);
  ui.Label("Title", _request ? _request->title : "UPLOAD IMAGE", TextStyle::Title, Align::Center);
  ui.Label("_folder", chooser.Folder().string(), TextStyle::Dim, Align::Center);
  ui.Separator();

  ButtonOptions place;
  place.width = 200;
  place.style = ButtonStyle::Quiet;
  int i = 0;
  for (const ChooserEntry& p : _request ? _request->places : FileChooser::Places()) {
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
  // The cells share the panel's width (design pixels; a fixed width headless).
  const Theme& theme = ui.GetTheme();
  const float thumb = _request ? 0.0f : 96.0f;
  float column = _request ? 340 : 300;
  if (ui.Drawing())
    column = std::max(
        120.0f, (ui.AvailableWidth() - (kColumns - 1) * theme.Px(12)) / kColumns / theme.Scale());
  // A picture's name stands beside its thumbnail; a folder takes the whole cell.
  const float nameWidth = thumb > 0 ? column - thumb - 2 : column;
  if (entries.empty())
    ui.Label("_empty",
             _request ? "No folders or " + _request->extension + " files here."
                      : "No folders or pictures here.",
             TextStyle::Dim);
  for (std::size_t k = first; k < last; ++k) {
    const ChooserEntry& e = entries[k];
    const std::string name = "_entry" + std::to_string(k - first);
    const bool rowStart = (k - first) % kColumns == 0;
    if (!rowStart) ui.SameLine();
    std::uintptr_t texture = 0;
    if (!e.folder && !_request) {
      // Asking for the thumbnail starts it on the worker; it shows once it is ready.
      const RgbaImage* thumb = chooser.Thumbnail(e.path);
      if (thumb)
        texture = _services.scene->PixelTexture("thumb:" + e.path.string(), thumb->width,
                                                thumb->height, thumb->pixels.data(), 1);
    }
    // A long name loses its middle to "..." where it is drawn, keeping its end (the extension,
    // a date).
    const std::string& label = e.name;
    ButtonOptions cell;
    cell.width = e.folder ? column : nameWidth;
    cell.fitLabel = true;
    cell.style = e.folder ? ButtonStyle::Secondary : ButtonStyle::Quiet;
    if (e.folder) {
      ui.Button(
          name, "[" + label + "]", [this, path = e.path] { Open(path); }, cell);
    } else if (_request) {
      // A file to open is chosen by a press; saving lists the files already there.
      cell.enabled = !_request->chooseFolder;
      ui.Button(
          name, label, [this, path = e.path] { Answer(path); }, cell);
    } else {
      ui.Image(name + "_thumb", texture, thumb, thumb);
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
      "_cancel", "CANCEL",
      [this, profile] {
        if (_request)
          Cancel();
        else
          profile->AnswerPicker({});
      },
      cancel);
  if (_request && _request->chooseFolder) {
    ui.SameLine();
    ButtonOptions save;
    save.width = 200;
    save.style = ButtonStyle::Primary;
    ui.Button(
        "_saveHere", "SAVE HERE", [this, &chooser] { Answer(chooser.Folder()); }, save);
  }
  ui.EndPanel();
}

}  // namespace ui
