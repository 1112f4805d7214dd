// The script's profile commands: typing into a text field, and the portrait's two paths.
#include <chrono>
#include <thread>

#include <fmt/format.h>

#include "app/game_root.h"
#include "app/script_runner.h"
#include "app/ui/router.h"

namespace {

// The text after the command's first argument, as written (inner spaces kept).
std::string RestAfterFirstArgument(const ScriptCommand& c) {
  std::string_view line = c.text;
  std::size_t pos = line.find(c.name);
  pos = line.find(c.args[0], pos == std::string_view::npos ? 0 : pos + c.name.size());
  if (pos == std::string_view::npos) return {};
  pos += c.args[0].size();
  if (pos < line.size() && (line[pos] == ' ' || line[pos] == '\t')) ++pos;
  return std::string(line.substr(pos));
}

// The text after the command's name (a path may hold spaces).
std::string AllArguments(const ScriptCommand& c) {
  std::string_view line = c.text;
  std::size_t pos = line.find(c.name);
  pos = pos == std::string_view::npos ? 0 : pos + c.name.size();
  while (pos < line.size() && (line[pos] == ' ' || line[pos] == '\t')) ++pos;
  return std::string(line.substr(pos));
}

}  // namespace

ScriptRunner::Outcome ScriptRunner::Type(const ScriptCommand& c) {
  const std::string& id = c.args[0];
  TextField* field = _root.Profile().FindField(id);
  const std::string text = RestAfterFirstArgument(c);
  if (!field) {
    // Another screen's text field: its widget filters each character as it is set.
    for (const ui::Widget& w : _root.Router().VisibleWidgets())
      if (w.id == id && w.kind == ui::WidgetKind::TextField) {
        auto set = _root.Router().Set(id, text);
        if (!set) return {false, fmt::format("error type {}: {}", id, set.error()), {}};
        Settle();
        return {true, fmt::format("ok type {}", id), {}};
      }
    return {false, fmt::format("error type {}: no text field {}", id, id), {}};
  }
  const int offered = static_cast<int>(DecodeUtf8(text).size());
  const int accepted = _root.Profile().TypeInto(*field, text);
  Settle();
  return {true,
          fmt::format("ok type {}: {} of {} accepted, field \"{}\"", id, accepted, offered,
                      field->Text()),
          {}};
}

ScriptRunner::Outcome ScriptRunner::Photo(const ScriptCommand& c) {
  PlayerProfile& profile = _root.Profile();
  const std::string what = AllArguments(c);
  const std::size_t alertsBefore = profile.AlertHistory().size();
  if (what == "camera") {
    profile.Photos().TakePhoto();
    PhotoScene& scene = profile.Scene();
    if (profile.ActiveScene() == GameScene::Photo &&
        scene.GetState() == PhotoScene::State::CameraPreview) {
      // A real device sends its frames in real time: give the preview a few seconds.
      for (int i = 0; i < 250 && !scene.Preview(); ++i) {
        Advance(_root.Loop().FrameTime());
        if (!scene.Preview()) std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
      scene.Capture();
    }
  } else {
    profile.Photos().LoadFromGallery();
    if (profile.PickerOpen()) profile.AnswerPicker({"", {std::filesystem::path(what)}});
  }
  Settle();
  if (profile.ActiveScene() != GameScene::Board)
    return {false, fmt::format("error photo {}: the photo scene did not return", what), {}};
  if (profile.AlertHistory().size() > alertsBefore) {
    const AlertMessage& alert = profile.AlertHistory().back();
    return {true,
            fmt::format("ok photo {}: alert \"{}\" / \"{}\"", what, alert.title, alert.message),
            {}};
  }
  if (profile.Scene().Saved()) {
    return {true, fmt::format("ok photo {}: portrait {}x{}", what, kImageWidth, kImageHeight), {}};
  }
  return {true, fmt::format("ok photo {}: portrait unchanged", what), {}};
}
