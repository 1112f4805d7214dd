// The script commands of the screens: list the visible widgets, press and set them, press
// keys, run console commands, and check the shown screen, popup and texts. In a window a press
// is a real click at the widget's drawn place.
#include <chrono>
#include <thread>

#include <fmt/format.h>

#include "app/game_root.h"
#include "app/script_runner.h"
#include "app/ui/router.h"
#include "app/window_app.h"
#include "platform/console.h"

namespace {

// Joins the words from index `from` on with single spaces: {"name", "Anna", "B"} from 1 gives
// "Anna B". When `from` is at or past the end the result is an empty string, not an error.
std::string Joined(const std::vector<std::string>& words, std::size_t from) {
  std::string out;
  for (std::size_t i = from; i < words.size(); ++i) out += (i > from ? " " : "") + words[i];
  return out;
}

}  // namespace

ScriptRunner::Outcome ScriptRunner::UiList(const ScriptCommand&) {
  ui::Router& router = _root.Router();
  // A shown question takes precedence over the router's current popup and is reported as
  // "Warning". ExpectUiNow uses the same rule, so a name printed here can be given to `expect
  // popup` as it stands.
  Outcome out{
      true,
      fmt::format("ui screen {} popup {}", UIViewStateName(router.CurrentScreen()),
                  router.QuestionShown() ? "Warning" : PopupTypeName(router.CurrentPopup())),
      {}};
  for (const ui::Widget& w : router.VisibleWidgets()) {
    std::string line = fmt::format("{}\t{}\t{}\t{}", w.id, ui::WidgetKindName(w.kind), w.label,
                                   w.enabled ? "enabled" : "disabled");
    // The value becomes a fifth tab-separated field only when it adds something to the label, so
    // readers of these rows must accept four or five fields.
    if (!w.value.empty() && w.value != w.label) line += "\t" + w.value;
    out.details.push_back(line);
  }
  return out;
}

ScriptRunner::Outcome ScriptRunner::Press(const ScriptCommand& c) {
  const std::string& id = c.args[0];
  ui::Router& router = _root.Router();
  if (_window) {
    // The widget as the window drew it last; a real click at its centre.
    _window->RenderFrame();
    // The rectangle is read after the frame above has been rendered, because an earlier command
    // may have moved or replaced widgets since the last drawing.
    const ui::Rect rect = router.DrawnRect(id);
    const std::vector<ui::Widget> shown = router.VisibleWidgets(false);
    const auto it =
        std::find_if(shown.begin(), shown.end(), [&](const ui::Widget& w) { return w.id == id; });
    if (it == shown.end()) return {false, fmt::format("error press: no visible widget {}", id), {}};
    if (!it->enabled) return {false, fmt::format("error press: {} is not enabled", id), {}};
    // A widget that is visible and enabled but has no drawn area cannot be clicked, so it falls
    // through to the router's own press below, the path headless runs take.
    if (!rect.Empty()) {
      if (const Result<Done> clicked = _window->Click(rect.CenterX(), rect.CenterY()); !clicked)
        return {false, fmt::format("error press {}: {}", id, clicked.error()), {}};
      // Runs 0.2 seconds of game time so that what the click set off can take effect before the
      // next command looks at the screens.
      Advance(0.2);
      return {true, fmt::format("ok press {}", id), {}};
    }
  }
  const cgParseResult<bool> pressed = router.Press(id);
  if (!pressed) return {false, fmt::format("error press: {}", pressed.error()), {}};
  Advance(0.2);
  return {true, fmt::format("ok press {}", id), {}};
}

ScriptRunner::Outcome ScriptRunner::SetWidget(const ScriptCommand& c) {
  // Everything after the widget id is the value, so it may contain spaces; with the id alone the
  // value is empty. The router sets it directly, in a window too.
  const std::string value = Joined(c.args, 1);
  const cgParseResult<bool> set = _root.Router().Set(c.args[0], value);
  if (!set) return {false, fmt::format("error set: {}", set.error()), {}};
  Advance(0.2);
  return {true, fmt::format("ok set {} {}", c.args[0], value), {}};
}

ScriptRunner::Outcome ScriptRunner::Key(const ScriptCommand& c) {
  const std::string& name = c.args[0];
  if (_window) {
    // A real key press through the window's events.
    if (const Result<Done> pressed = _window->Key(name); !pressed)
      return {false, fmt::format("error key {}: {}", name, pressed.error()), {}};
    Advance(0.2);
    return {true, fmt::format("ok key {}", name), {}};
  }
  // A key that nothing handles still counts as ok and only adds a note to the line. The window
  // path above cannot tell, so it never prints that note.
  const bool handled = _root.Router().Key(name);
  Advance(0.2);
  return {true, fmt::format("ok key {}{}", name, handled ? "" : " (nothing to do)"), {}};
}

ScriptRunner::Outcome ScriptRunner::ConsoleCommand(const ScriptCommand& c) {
  const std::string line = Joined(c.args, 0);
  if (!_root.Platform().Console().Has(c.args[0]))
    return {false, fmt::format("error console: no command {}", c.args[0]), {}};
  // The outcome is kept rather than returned at once, so requests started by a command that then
  // failed are still waited for below.
  const bool ran = _root.Platform().Console().Run(line);
  Advance(0.2);
  // Requests the command started (sendlogs, a share's check) answer in real time.
  platform::HttpClient& http = _root.Services().Http();
  // The wait is limited to 35 seconds of real time. Running out of it does not fail the command:
  // only `ran` decides the result.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(35);
  while (http.Pending() > 0 && !_root.Loop().QuitRequested() &&
         std::chrono::steady_clock::now() < deadline) {
    // Stepping the loop keeps the game running during the wait, and the short sleep keeps it from
    // taking a whole processor core.
    _root.Loop().Step();
    if (_window) _window->RenderFrame();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  Advance(0.1);
  if (!ran) return {false, fmt::format("error console {}: the command failed", c.args[0]), {}};
  return {true, fmt::format("ok console {}", line), {}};
}

ScriptRunner::Outcome ScriptRunner::ExpectUi(const ScriptCommand& c) {
  std::vector<std::string> args = c.args;
  const std::optional<double> within = WithinSeconds(args);
  // Drops the two trailing words, so {"screen", "Menu", "within", "5"} becomes {"screen", "Menu"}.
  // Left in, they would become part of the text that a text expectation searches for.
  if (within) args.resize(args.size() - 2);
  Outcome out = ExpectUiNow(args);
  // Engine outcomes and fades take a while: the loop runs in real time until it holds.
  if (within && !out.ok)
    AdvanceWallClock(*within, [&] {
      // Each check overwrites `out`, so after a timeout the returned failure names what was shown
      // at the last check, not at the first.
      out = ExpectUiNow(args);
      return out.ok;
    });
  return out;
}

// Checks once, without running any frames, which lets ExpectUi call it repeatedly. Screen and
// popup names must match exactly, including case.
ScriptRunner::Outcome ScriptRunner::ExpectUiNow(const std::vector<std::string>& args) {
  ui::Router& router = _root.Router();
  const std::string& what = args[0];
  if (what == "screen") {
    const std::string actual = UIViewStateName(router.CurrentScreen());
    if (actual != args[1])
      return {false, fmt::format("FAIL expect screen: expected {}, got {}", args[1], actual), {}};
    return {true, fmt::format("ok expect screen {}", actual), {}};
  }
  if (what == "popup") {
    const std::string actual =
        router.QuestionShown() ? "Warning" : PopupTypeName(router.CurrentPopup());
    if (actual != args[1])
      return {false, fmt::format("FAIL expect popup: expected {}, got {}", args[1], actual), {}};
    return {true, fmt::format("ok expect popup {}", actual), {}};
  }
  // Any first word other than screen or popup ends up here. The remaining words form one
  // case-sensitive substring, looked for in labels and values: "Check" is found in "Checkmate".
  const std::string text = Joined(args, 1);
  for (const ui::Widget& w : router.VisibleWidgets())
    if (w.label.find(text) != std::string::npos || w.value.find(text) != std::string::npos)
      return {true, fmt::format("ok expect text {}", text), {}};
  return {false, fmt::format("FAIL expect text: no visible label contains \"{}\"", text), {}};
}
