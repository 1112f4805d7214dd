/*
 * Builds one frame of the interface in two forms: a list of Widget records that can be read,
 * pressed or set without a window, and, when drawing, the matching ImGui items. A widget method
 * declares its record first, stops there if nothing is drawn, and otherwise draws the item and
 * notes its rectangle. Presses and edits made on the drawn items are queued until TakeActions
 * hands them over, while a record's own `press` and `set` call the callbacks directly. BeginPanel
 * and EndPanel must be paired, since one pops the styles the other pushed.
 */
#include "app/ui/widgets.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <utility>

#include "app/ui/rich_text.h"
#include "core/decimal_text.h"

namespace ui {

namespace {

// Colours are packed as 0xRRGGBBAA: 0xFF800040 becomes red 1.0, green about 0.5, blue 0 and alpha
// about 0.25.
ImVec4 ToVec4(std::uint32_t rgba) {
  return ImVec4(((rgba >> 24) & 0xFF) / 255.0f, ((rgba >> 16) & 0xFF) / 255.0f,
                ((rgba >> 8) & 0xFF) / 255.0f, (rgba & 0xFF) / 255.0f);
}

// Going through GetColorU32 multiplies in the ImGui style's current alpha, so shapes drawn by hand
// fade together with the widgets around them.
ImU32 ToU32(std::uint32_t rgba) {
  return ImGui::GetColorU32(ToVec4(rgba));
}

std::optional<float> ParseFloat(const std::string& text) {
  const std::optional<float> value = ParseDecimal<float>(text);
  // NaN has to be refused here: both range comparisons in Slider's `set` are false for it, so it
  // would pass as a value in range.
  if (!value || !std::isfinite(*value)) return std::nullopt;
  return value;
}

std::uint32_t StyleColor(TextStyle style) {
  switch (style) {
    case TextStyle::Dim:
      return colors::TextDim;
    case TextStyle::Gold:
    case TextStyle::Title:
    case TextStyle::TitleLarge:
      return colors::Gold;
    default:
      return colors::Text;
  }
}

// Gold picks a size as well as a colour: it shares the larger body font with Large, while Dim
// differs from the default in colour alone.
Font StyleFont(TextStyle style) {
  switch (style) {
    case TextStyle::Large:
    case TextStyle::Gold:
      return Font::BodyLarge;
    case TextStyle::Title:
      return Font::Title;
    case TextStyle::TitleLarge:
      return Font::TitleLarge;
    case TextStyle::Mono:
      return Font::Mono;
    default:
      return Font::Body;
  }
}

// `text` cut in the middle with "..." to fit `width` pixels of the current font, keeping up to
// twelve characters of its end.
std::string Elided(const std::string& text, float width) {
  auto fits = [width](const std::string& s) { return ImGui::CalcTextSize(s.c_str()).x <= width; };
  if (fits(text)) return text;
  // A text of 30 characters keeps its last 12, one of 10 its last 5, so a short text still has a
  // head to cut.
  const std::size_t tail = std::min<std::size_t>(12, text.size() / 2);
  // The head starts as everything before the tail and loses one character a pass, so the first cut
  // that fits is the one with the longest head. Each pass measures the text again.
  for (std::size_t head = text.size() - tail; head > 0; --head) {
    std::string cut = text.substr(0, head) + "..." + text.substr(text.size() - tail);
    if (fits(cut)) return cut;
  }
  // With no room for a head the tail is kept all the same, so the result can be wider than
  // `width`.
  return "..." + text.substr(text.size() - tail);
}

// The fonts are loaded for the window's scale at start; the theme's scale follows resizes.
float FontScale(const Theme& theme) {
  ImFont* body = theme.GetFont(Font::Body);
  // A body font 20 pixels high counts as scale 1. Loaded at 30 pixels it gives 1.5, and at a theme
  // scale of 1.8 the text is then stretched by 1.2. Without a body font the theme's scale is used
  // as it is.
  const float loaded = body ? body->FontSize / 20.0f : 1.0f;
  return loaded > 0 ? theme.Scale() / loaded : 1.0f;
}

}  // namespace

const char* WidgetKindName(WidgetKind kind) {
  // There is no default case, so a compiler can point out a kind added without a name; the return
  // after the switch covers a value outside the enumeration.
  switch (kind) {
    case WidgetKind::Button:
      return "button";
    case WidgetKind::Label:
      return "label";
    case WidgetKind::Slider:
      return "slider";
    case WidgetKind::Toggle:
      return "toggle";
    case WidgetKind::Selector:
      return "selector";
    case WidgetKind::TextField:
      return "text";
    case WidgetKind::Image:
      return "image";
    case WidgetKind::List:
      return "list";
    case WidgetKind::Banner:
      return "banner";
  }
  return "widget";
}

// Drawing needs a current ImGui context as well as the request for it. Without one the frame only
// records widgets, and the `_drawing` tests keep every ImGui call from being reached. `sound` may
// be null.
UiFrame::UiFrame(bool drawing, const Theme& theme, IClickSound* sound)
    : _drawing(drawing && ImGui::GetCurrentContext() != nullptr), _theme(theme), _sound(sound) {}

void UiFrame::BeginScope(const std::string& scope) {
  _scopes.push_back(scope);
}
void UiFrame::EndScope() {
  if (!_scopes.empty()) _scopes.pop_back();
}

// Only the innermost scope counts: inside "a" and then "b", the name "ok" becomes "b/ok". The
// result also serves as the ImGui id, so a name must not repeat within its scope.
std::string UiFrame::Id(const std::string& name) const {
  return _scopes.empty() ? name : _scopes.back() + "/" + name;
}

// The returned reference is to the newest record in `_widgets`; the methods here finish with it
// before another widget is declared. The label is stored as plain text, so a method that draws
// coloured runs has to keep using its own `text` argument.
Widget& UiFrame::Declare(const std::string& name, WidgetKind kind, const std::string& label,
                         bool enabled) {
  Widget w;
  w.id = Id(name);
  w.kind = kind;
  w.label = PlainText(label);
  w.enabled = enabled;
  _widgets.push_back(std::move(w));
  return _widgets.back();
}

// The sound plays at once, even when there is no action, while the action waits for TakeActions.
// Running it here could change the interface while its panels are still being built.
void UiFrame::Queue(std::function<void()> action, bool clickSound) {
  if (clickSound && _sound) _sound->Click();
  if (action) _actions.push_back(std::move(action));
}

// Reads ImGui's last item, so it must be called before another item is submitted; drawing into the
// window's draw list in between does no harm. `press` and `set` must already be assigned, because
// they decide whether the widget counts as one the panel can be operated by.
void UiFrame::RecordRect(Widget& widget) {
  if (!_drawing) return;
  const ImVec2 a = ImGui::GetItemRectMin();
  const ImVec2 b = ImGui::GetItemRectMax();
  widget.rect = {a.x, a.y, b.x, b.y};
  if (ImGui::IsItemHovered()) _hovered = true;
  if (widget.enabled && (widget.press || widget.set)) ++_panelWidgets;
  const ImGuiContext& g = *ImGui::GetCurrentContext();
  // Focused means that the keyboard's frame is visible on this very item. The test for a zero
  // NavId matters because plain text has item id 0 and would otherwise match whenever nothing is
  // selected.
  widget.focused = (g.IO.ConfigFlags & ImGuiConfigFlags_NavEnableKeyboard) && g.NavId != 0 &&
                   ImGui::GetItemID() == g.NavId && !g.NavDisableHighlight;
}

// Uses the panel last noted by EndPanel, so it has an effect only once such a panel has been
// closed. A panel with nothing to press or set is not noted, and the focus goes to the latest one
// that has something.
void UiFrame::FocusTopPanel() {
  if (_drawing && _topPanel) ImGui::FocusWindow(static_cast<ImGuiWindow*>(_topPanel));
}

// The queue is left empty as it is handed over, so an action is given out once and anything queued
// while the caller runs them lands in a fresh list.
std::vector<std::function<void()>> UiFrame::TakeActions() {
  return std::exchange(_actions, {});
}

// [SECTION] Layout

void UiFrame::BeginPanel(const std::string& name, const PanelPlacement& p) {
  // The depth is counted without drawing too, so the nesting reads the same in both modes.
  ++_panelDepth;
  if (!_drawing) return;
  const ImGuiIO& io = ImGui::GetIO();
  // A panel never comes closer than 24 design pixels to the window's width: at scale 1 in a window
  // 800 pixels wide, a panel asking for 900 gets 776.
  const float width = std::min(_theme.Px(p.width), io.DisplaySize.x - _theme.Px(24));
  // The position is a fraction of the window and the pivot a fraction of the panel: 0.5 for both
  // centres it. Being set on every frame, it follows a resize.
  ImGui::SetNextWindowPos(ImVec2(io.DisplaySize.x * p.x, io.DisplaySize.y * p.y), ImGuiCond_Always,
                          ImVec2(p.pivotX, p.pivotY));
  // A given height is fixed. Otherwise equal lower and upper widths pin the width, and the height
  // follows the contents up to 96% of the window, which needs the auto-resize flag added below.
  if (p.height > 0)
    ImGui::SetNextWindowSize(ImVec2(width, std::min(_theme.Px(p.height), io.DisplaySize.y)));
  else
    ImGui::SetNextWindowSizeConstraints(ImVec2(width, 0), ImVec2(width, io.DisplaySize.y * 0.96f));
  // Five style variables and three colours are pushed from here on; EndPanel pops exactly these
  // numbers, so a push added here needs its count changed there.
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(_theme.Px(28), _theme.Px(22)));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, _theme.Px(12));
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(_theme.Px(12), _theme.Px(12)));
  ImGui::PushStyleVar(ImGuiStyleVar_FrameRounding, _theme.Px(8));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, p.background ? 1.0f : 0.0f);
  // The alpha is the lowest byte of a packed colour, so OR with 0xFF makes the panel's colour
  // fully opaque and leaves red, green and blue alone.
  ImGui::PushStyleColor(ImGuiCol_WindowBg, !p.background ? ImVec4(0, 0, 0, 0)
                                           : p.opaque    ? ToVec4(colors::Panel | 0xFFu)
                                                         : ToVec4(colors::Panel));
  ImGui::PushStyleColor(ImGuiCol_Border, ToVec4(p.background ? colors::GoldDim : 0));
  // The keyboard's frame on a widget, in the theme's gold.
  ImGui::PushStyleColor(ImGuiCol_NavHighlight, ToVec4(colors::Gold));
  ImGuiWindowFlags flags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                           ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoFocusOnAppearing |
                           ImGuiWindowFlags_NoBringToFrontOnFocus;
  if (p.height <= 0) flags |= ImGuiWindowFlags_AlwaysAutoResize;
  // Everything after "##" is hidden but still forms the window's identity, so panels of the same
  // name in two scopes are two windows.
  ImGui::Begin(("##" + Id(name)).c_str(), nullptr, flags);
  // The count starts over for the panel now open, and EndPanel reads it to tell whether the panel
  // can take the focus.
  _panelWidgets = 0;
  // What is declared later stands in front: a popup over its screen, the question popup over
  // both, whatever was clicked last.
  ImGui::BringWindowToDisplayFront(ImGui::GetCurrentWindow());
  ImGui::SetWindowFontScale(FontScale(_theme));
  // The whole panel counts as hovered, not just its widgets, and child windows such as a list's
  // scrolling area belong to it.
  if (ImGui::IsWindowHovered(ImGuiHoveredFlags_ChildWindows)) _hovered = true;
}

void UiFrame::EndPanel() {
  if (_panelDepth > 0) --_panelDepth;
  if (!_drawing) return;
  // This has to come before End, after which the current window is no longer this panel. Later
  // panels overwrite the note, so the frontmost usable one remains.
  if (_panelWidgets > 0) _topPanel = ImGui::GetCurrentWindow();
  ImGui::End();
  ImGui::PopStyleColor(3);
  ImGui::PopStyleVar(5);
}

// Call it before the popup's BeginPanel: both bring their window to the front, and the later call
// ends up on top.
void UiFrame::Backdrop() {
  if (!_drawing) return;
  // A window of its own over everything declared before it: it dims the screen behind a
  // popup and takes the presses meant for nothing in front.
  ImGui::SetNextWindowPos(ImVec2(0, 0));
  ImGui::SetNextWindowSize(ImGui::GetIO().DisplaySize);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0.0f);
  ImGui::PushStyleColor(ImGuiCol_WindowBg, ToVec4(colors::Backdrop));
  // In the scope "menu" the window is "##backdrop/menu/", so each scope has a backdrop of its own.
  // Without NoNav the keyboard could move into this empty window.
  ImGui::Begin(("##backdrop/" + Id("")).c_str(), nullptr,
               ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                   ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoFocusOnAppearing |
                   ImGuiWindowFlags_NoBringToFrontOnFocus | ImGuiWindowFlags_NoNav);
  ImGui::BringWindowToDisplayFront(ImGui::GetCurrentWindow());
  ImGui::End();
  ImGui::PopStyleColor();
  ImGui::PopStyleVar(2);
}

void UiFrame::SameLine(float spacing) {
  // A negative spacing is passed on as -1, which ImGui takes as the style's item spacing; zero
  // makes the two items touch.
  if (_drawing) ImGui::SameLine(0, spacing < 0 ? -1.0f : _theme.Px(spacing));
}

void UiFrame::Spacing(float designPixels) {
  // The dummy is an item itself, so the item spacing is added on both sides of it: inside a panel,
  // Spacing(10) parts two widgets by about 10 + 2 * 12 = 34 design pixels.
  if (_drawing) ImGui::Dummy(ImVec2(1, _theme.Px(designPixels)));
}

void UiFrame::Separator() {
  if (!_drawing) return;
  ImGui::PushStyleColor(ImGuiCol_Separator, ToVec4(colors::GoldDim));
  ImGui::Separator();
  ImGui::PopStyleColor();
}

// Without drawing the width is 0, so a layout worked out from it must cope with zero.
float UiFrame::AvailableWidth() const {
  return _drawing ? ImGui::GetContentRegionAvail().x : 0;
}

void UiFrame::TextRuns(const std::string& text, std::uint32_t defaultColor, bool wrap) {
  std::vector<TextRun> runs = ParseRichText(text);
  // An empty text is still submitted, because the caller's RecordRect would otherwise read the
  // rectangle of the item before it.
  if (runs.empty()) {
    ImGui::TextUnformatted("");
    return;
  }
  // Only a text of a single run wraps, at the panel's right edge. Texts of several colours take
  // the path below, which breaks lines at their own line breaks alone.
  if (runs.size() == 1 && wrap) {
    ImGui::PushStyleColor(ImGuiCol_Text, ToVec4(runs[0].color.value_or(defaultColor)));
    ImGui::PushTextWrapPos(0);
    ImGui::TextUnformatted(runs[0].text.c_str());
    ImGui::PopTextWrapPos();
    ImGui::PopStyleColor();
    return;
  }
  // The group makes all the runs one item, so RecordRect gets the rectangle around the whole text
  // and not just its last piece.
  ImGui::BeginGroup();
  for (std::size_t i = 0; i < runs.size(); ++i) {
    // A run's own line breaks start new lines; runs on one line follow each other.
    std::string_view rest = runs[i].text;
    bool first = true;
    while (true) {
      const std::size_t nl = rest.find('\n');
      // A run "one\ntwo" gives "one" and then "two". On the last piece `nl` is npos, so substr
      // takes all that is left and the loop ends after drawing it.
      std::string_view part = rest.substr(0, nl);
      if (!first) ImGui::NewLine();
      if (i > 0 && first) ImGui::SameLine(0, 0);
      ImGui::PushStyleColor(ImGuiCol_Text, ToVec4(runs[i].color.value_or(defaultColor)));
      // A view is not zero-terminated at its own end, so both ends are passed; otherwise the rest
      // of the run would be drawn too.
      ImGui::TextUnformatted(part.data(), part.data() + part.size());
      ImGui::PopStyleColor();
      first = false;
      if (nl == std::string_view::npos) break;
      rest = rest.substr(nl + 1);
    }
  }
  ImGui::EndGroup();
}

// [SECTION] Widgets

void UiFrame::Button(const std::string& name, const std::string& label,
                     std::function<void()> onPress, const ButtonOptions& options) {
  Widget& w = Declare(name, WidgetKind::Button, label, options.enabled);
  // A disabled button carries its `press` as well; whoever uses the record has to look at
  // `enabled` first.
  w.press = onPress;
  if (!_drawing) return;
  std::uint32_t base = colors::Button, hover = colors::ButtonHover;
  if (options.style == ButtonStyle::Primary) base = colors::Primary, hover = colors::PrimaryHover;
  if (options.style == ButtonStyle::Danger) base = colors::Danger, hover = colors::DangerHover;
  if (options.style == ButtonStyle::Quiet) base = 0x00000000, hover = colors::ButtonHover;
  ImGui::PushStyleColor(ImGuiCol_Button, ToVec4(base));
  ImGui::PushStyleColor(ImGuiCol_ButtonHovered, ToVec4(hover));
  ImGui::PushStyleColor(ImGuiCol_ButtonActive, ToVec4(colors::ButtonActive));
  ImFont* font = _theme.GetFont(options.style == ButtonStyle::Quiet ? Font::Body : Font::BodyLarge);
  // The font has to be pushed before the label is cut, since Elided measures with the current
  // font.
  if (font) ImGui::PushFont(font);
  const float width =
      options.width > 0 ? _theme.Px(options.width) : ImGui::GetContentRegionAvail().x;
  const float height = options.height > 0 ? _theme.Px(options.height) : _theme.ButtonHeight();
  ImGui::BeginDisabled(!options.enabled);
  std::string face = options.hideLabel ? "" : PlainText(label);
  if (options.fitLabel) face = Elided(face, width - 2 * ImGui::GetStyle().FramePadding.x);
  // ImGui hides what follows "##", so the widget's id keeps buttons with the same or an empty face
  // apart without being seen.
  const std::string text = face + "##" + w.id;
  const bool clicked = ImGui::Button(text.c_str(), ImVec2(width, height));
  ImGui::EndDisabled();
  if (font) ImGui::PopFont();
  ImGui::PopStyleColor(3);
  // The drawn button is still the last item here, and the hover frame below relies on that as
  // well.
  RecordRect(w);
  if (options.enabled && ImGui::IsItemHovered()) {
    const float thickness = ImGui::IsItemActive() ? 2.5f : 1.5f;
    ImGui::GetWindowDrawList()->AddRect(ImGui::GetItemRectMin(), ImGui::GetItemRectMax(),
                                        ToU32(colors::Gold), ImGui::GetStyle().FrameRounding, 0,
                                        thickness);
  }
  if (clicked && options.enabled) Queue(onPress, !options.silent);
}

void UiFrame::Label(const std::string& name, const std::string& text, TextStyle style,
                    Align align) {
  Widget& w = Declare(name, WidgetKind::Label, text, true);
  // The value is the plain text, the same string that is measured below, so colour markup adds
  // nothing to the width.
  w.value = w.label;
  if (!_drawing) return;
  ImFont* font = _theme.GetFont(StyleFont(style));
  if (font) ImGui::PushFont(font);
  // A text wider than its panel wraps rather than running out of the panel.
  bool wrap = align == Align::Left;
  if (align != Align::Left) {
    const float textWidth = ImGui::CalcTextSize(w.label.c_str()).x;
    const float avail = ImGui::GetContentRegionAvail().x;
    if (textWidth < avail) {
      // With 400 pixels available and a text of 100, centring moves it by 150 and right alignment
      // by 300.
      const float offset = align == Align::Center ? (avail - textWidth) / 2 : avail - textWidth;
      ImGui::SetCursorPosX(ImGui::GetCursorPosX() + offset);
    } else {
      wrap = true;
    }
  }
  TextRuns(text, StyleColor(style), wrap);
  if (font) ImGui::PopFont();
  RecordRect(w);
}

void UiFrame::Toggle(const std::string& name, const std::string& label, bool on,
                     std::function<void(bool)> onChange, bool enabled) {
  Widget& w = Declare(name, WidgetKind::Toggle, label, enabled);
  w.value = on ? "True" : "False";
  // The new value is fixed when the widget is declared: pressing the same record twice sends the
  // same value twice, not on and off.
  w.press = [onChange, on] {
    if (onChange) onChange(!on);
  };
  // Takes a few exact spellings and refuses all others. A value equal to the present one is still
  // passed on and counts as success.
  w.set = [onChange](const std::string& v) {
    if (v != "True" && v != "False" && v != "true" && v != "false" && v != "on" && v != "off")
      return false;
    if (onChange) onChange(v == "True" || v == "true" || v == "on");
    return true;
  };
  if (!_drawing) return;
  // A switch: a rounded track with a knob, the label beside it.
  ImDrawList* draw = ImGui::GetWindowDrawList();
  const float h = _theme.Px(30), trackW = _theme.Px(58);
  // The position is read before the button is submitted, because submitting it moves the cursor to
  // the next line.
  const ImVec2 p = ImGui::GetCursorScreenPos();
  ImGui::BeginDisabled(!enabled);
  // The invisible button spans the whole row, so a press on the label switches it too.
  const bool clicked =
      ImGui::InvisibleButton(("##" + w.id).c_str(), ImVec2(ImGui::GetContentRegionAvail().x, h));
  ImGui::EndDisabled();
  const bool hovered = ImGui::IsItemHovered();
  draw->AddRectFilled(p, ImVec2(p.x + trackW, p.y + h),
                      ToU32(on ? colors::Primary : colors::Button), h / 2);
  if (hovered) draw->AddRect(p, ImVec2(p.x + trackW, p.y + h), ToU32(colors::Gold), h / 2, 0, 1.5f);
  // The knob stays half a track height from either end: with a height of 30 and a width of 58, its
  // centre is at 15 when off and 43 when on.
  const float knobX = on ? p.x + trackW - h / 2 : p.x + h / 2;
  draw->AddCircleFilled(ImVec2(knobX, p.y + h / 2), h / 2 - _theme.Px(4), ToU32(colors::Text));
  const ImVec2 textSize = ImGui::CalcTextSize(w.label.c_str());
  draw->AddText(ImVec2(p.x + trackW + _theme.Px(14), p.y + (h - textSize.y) / 2),
                ToU32(enabled ? colors::Text : colors::TextDim), w.label.c_str());
  RecordRect(w);
  if (clicked && enabled) {
    // The switch has its own sound, hence the false that keeps Queue from adding a click.
    if (_sound) _sound->Toggle();
    Queue([onChange, on] { onChange(!on); }, false);
  }
}

void UiFrame::Slider(const std::string& name, const std::string& label, float value, float min,
                     float max, std::function<void(float)> onChange, SliderDisplay display) {
  Widget& w = Declare(name, WidgetKind::Slider, label, true);
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%g", value);
  w.value = buffer;
  // Takes a number in the slider's own units, even when percentages are shown. One outside the
  // range is refused, whereas dragging clamps it.
  w.set = [onChange, min, max](const std::string& text) {
    std::optional<float> v = ParseFloat(text);
    if (!v || *v < min || *v > max) return false;
    if (onChange) onChange(*v);
    return true;
  };
  if (!_drawing) return;
  ImGui::TextColored(ToVec4(colors::TextDim), "%s", w.label.c_str());
  // A percentage slides over the same range scaled to 0..100.
  const float shown = display == SliderDisplay::Percent && max > 0 ? 100.0f / max : 1.0f;
  float edited = value * shown;
  ImGui::PushStyleColor(ImGuiCol_SliderGrab, ToVec4(colors::Gold));
  ImGui::PushStyleColor(ImGuiCol_SliderGrabActive, ToVec4(colors::PrimaryHover));
  ImGui::PushStyleColor(ImGuiCol_FrameBg, ToVec4(colors::Button));
  ImGui::SetNextItemWidth(ImGui::GetContentRegionAvail().x);
  const char* format = display == SliderDisplay::Percent ? "%.0f%%"
                       : display == SliderDisplay::Whole ? "%.0f"
                                                         : "%.1f";
  const bool changed = ImGui::SliderFloat(("##" + w.id).c_str(), &edited, min * shown, max * shown,
                                          format, ImGuiSliderFlags_AlwaysClamp);
  ImGui::PopStyleColor(3);
  RecordRect(w);
  // The edited number is divided back to the slider's units, 25 / 50 = 0.5 in the example above.
  // Rounding in that division can step just past an end, so the result is clamped again.
  if (changed && onChange)
    Queue([onChange, v = std::clamp(edited / shown, min, max)] { onChange(v); }, false);
}

void UiFrame::Selector(const std::string& name, const std::string& caption,
                       const std::vector<std::string>& options, int index,
                       std::function<void()> onLeft, std::function<void()> onRight,
                       std::function<void(int)> onChoose) {
  // An index outside the options is allowed: the record's value is then empty and the middle shows
  // "-".
  const bool valid = index >= 0 && index < static_cast<int>(options.size());
  Widget& w = Declare(name, WidgetKind::Selector, caption, !options.empty());
  w.value = valid ? options[static_cast<std::size_t>(index)] : "";
  // Pressing the record as a whole steps to the right; the left arrow can be reached only on the
  // drawn widget.
  w.press = onRight;
  // The text of an option is tried before its position, so with the options "4" and "2", the input
  // "2" picks the second by its text. A position must be the entire input: "1x" is refused. The
  // options are copied because the record outlives this call.
  w.set = [options, onChoose](const std::string& v) {
    if (!onChoose) return false;
    for (std::size_t i = 0; i < options.size(); ++i)
      if (options[i] == v) {
        onChoose(static_cast<int>(i));
        return true;
      }
    int n = -1;
    auto [ptr, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
    if (ec == std::errc() && ptr == v.data() + v.size() && n >= 0 &&
        n < static_cast<int>(options.size())) {
      onChoose(n);
      return true;
    }
    return false;
  };
  if (!_drawing) return;
  ImGui::TextColored(ToVec4(colors::TextDim), "%s", w.label.c_str());
  const float h = _theme.ButtonHeight() * 0.8f;
  const float arrow = h * 1.1f;
  const float avail = ImGui::GetContentRegionAvail().x;
  ImGui::PushStyleColor(ImGuiCol_Button, ToVec4(colors::Button));
  ImGui::PushStyleColor(ImGuiCol_ButtonHovered, ToVec4(colors::ButtonHover));
  const bool left = ImGui::Button(("<##l" + w.id).c_str(), ImVec2(arrow, h));
  const ImVec2 a = ImGui::GetItemRectMin();
  ImGui::SameLine();
  // The middle takes what the two arrows and two gaps leave: 500 available, arrows of 44 and gaps
  // of 12 give 388. The lower bound keeps the width positive in a narrow panel.
  const float middle = std::max(10.0f, avail - 2 * arrow - 2 * ImGui::GetStyle().ItemSpacing.x);
  // The middle is a button only for its looks: its result is ignored, and one colour for all three
  // states keeps it from reacting to the pointer.
  ImGui::PushStyleColor(ImGuiCol_Button, ToVec4(colors::PanelLight));
  ImGui::PushStyleColor(ImGuiCol_ButtonHovered, ToVec4(colors::PanelLight));
  ImGui::PushStyleColor(ImGuiCol_ButtonActive, ToVec4(colors::PanelLight));
  ImGui::PushStyleColor(ImGuiCol_Text, ToVec4(colors::Gold));
  ImGui::Button(((valid ? w.value : std::string("-")) + "##v" + w.id).c_str(), ImVec2(middle, h));
  ImGui::PopStyleColor(4);
  ImGui::SameLine();
  const bool right = ImGui::Button((">##r" + w.id).c_str(), ImVec2(arrow, h));
  const ImVec2 b = ImGui::GetItemRectMax();
  ImGui::PopStyleColor(2);
  // RecordRect would see the right arrow alone, so the rectangle is put together from the left
  // arrow's start to the right arrow's end, and the widget is counted for the panel by hand.
  w.rect = {a.x, a.y, b.x, b.y};
  ++_panelWidgets;
  if (left) Queue(onLeft, true);
  if (right) Queue(onRight, true);
}

void UiFrame::TextField(const std::string& name, const std::string& text, const std::string& hint,
                        int maxLength, std::function<bool(int, char)> accept,
                        std::function<void(const std::string&)> onChange) {
  Widget& w = Declare(name, WidgetKind::TextField, hint, true);
  w.value = text;
  // Filters as it copies, and `accept` is given the position in the kept text, not in the input.
  // With a limit of 3 and a filter refusing "-", "a-bcd" becomes "abc". Dropped characters do not
  // make it fail.
  w.set = [onChange, maxLength, accept](const std::string& v) {
    std::string kept;
    for (char c : v) {
      if (maxLength > 0 && static_cast<int>(kept.size()) >= maxLength) break;
      if (!accept || accept(static_cast<int>(kept.size()), c)) kept += c;
    }
    if (onChange) onChange(kept);
    return true;
  };
  if (!_drawing) return;
  struct Filter {
    std::function<bool(int, char)>* accept;
  };
  // The ImGui callback below is a plain function pointer and cannot capture, so the filter reaches
  // it through this static. One is enough, since each field sets it just before its own input
  // call.
  static std::function<bool(int, char)> current;
  current = accept;
  char buffer[256];
  std::strncpy(buffer, text.c_str(), sizeof buffer - 1);
  // strncpy writes no terminating zero when the text fills the space, so a text of 255 bytes or
  // more is cut here and closed by hand.
  buffer[sizeof buffer - 1] = 0;
  ImGui::PushStyleColor(ImGuiCol_FrameBg, ToVec4(colors::PanelLight));
  ImGui::SetNextItemWidth(ImGui::GetContentRegionAvail().x);
  // The size given to ImGui includes the terminating zero: a limit of 8 characters needs 9 bytes.
  // It must never exceed the buffer.
  const int limit = maxLength > 0 ? std::min(maxLength + 1, static_cast<int>(sizeof buffer)) : 256;
  const bool changed = ImGui::InputTextWithHint(
      ("##" + w.id).c_str(), hint.c_str(), buffer, static_cast<std::size_t>(limit),
      ImGuiInputTextFlags_CallbackCharFilter, [](ImGuiInputTextCallbackData* data) -> int {
        if (!current) return 0;
        // Characters beyond ASCII do not fit the filter's `char`, so they all reach it as 0x7F.
        // Returning 1 drops the typed character.
        const char c = data->EventChar < 128 ? static_cast<char>(data->EventChar) : '\x7f';
        return current(data->BufTextLen, c) ? 0 : 1;
      });
  ImGui::PopStyleColor();
  RecordRect(w);
  // The text is copied into the action because `buffer` is gone by the time the action runs.
  if (changed && onChange) Queue([onChange, s = std::string(buffer)] { onChange(s); }, false);
}

void UiFrame::Image(const std::string& name, std::uintptr_t texture, float width, float height,
                    const std::string& caption) {
  Widget& w = Declare(name, WidgetKind::Image, caption, true);
  w.value = texture ? "texture" : "none";
  if (!_drawing) return;
  const ImVec2 size(_theme.Px(width), _theme.Px(height));
  if (!caption.empty()) {
    // A captioned picture stands centred in its panel.
    const float avail = ImGui::GetContentRegionAvail().x;
    if (size.x < avail) ImGui::SetCursorPosX(ImGui::GetCursorPosX() + (avail - size.x) / 2);
  }
  // Without a texture a framed box of the same size is drawn, so the layout does not move when the
  // picture is absent.
  if (texture) {
    ImGui::Image(reinterpret_cast<ImTextureID>(texture), size);
  } else {
    const ImVec2 p = ImGui::GetCursorScreenPos();
    ImGui::Dummy(size);
    ImGui::GetWindowDrawList()->AddRectFilled(p, ImVec2(p.x + size.x, p.y + size.y),
                                              ToU32(colors::PanelLight), _theme.Px(8));
    ImGui::GetWindowDrawList()->AddRect(p, ImVec2(p.x + size.x, p.y + size.y),
                                        ToU32(colors::GoldDim), _theme.Px(8));
  }
  RecordRect(w);
}

void UiFrame::Card(const std::string& name, const std::string& label, std::uintptr_t texture,
                   const CardLook& look, std::function<void()> onPress) {
  Widget& w = Declare(name, WidgetKind::Button, label, true);
  w.press = onPress;
  // A card both selected and checked reports "selected" only, though both marks are drawn.
  w.value = look.selected ? "selected" : (look.checked ? "beaten" : "");
  if (!_drawing) return;
  const float side = _theme.Px(look.size) * look.scale;
  // A scaled card stays centred in its full-size slot: a size of 100 at scale 0.8 gives a side of
  // 80, starting 10 below `top`. `centerX` and `top` are screen pixels, while `size` is in design
  // pixels.
  const ImVec2 a(look.centerX - side / 2, look.top + (_theme.Px(look.size) - side) / 2);
  const ImVec2 b(a.x + side, a.y + side);
  ImGui::SetCursorScreenPos(a);
  const bool clicked = ImGui::InvisibleButton(("##" + w.id).c_str(), ImVec2(side, side));
  RecordRect(w);
  ImDrawList* draw = ImGui::GetWindowDrawList();
  const float rounding = _theme.Px(12) * look.scale;
  // Only the picture takes the alpha; the plain box, the frame and the badge keep their own
  // colours.
  const ImU32 tint = IM_COL32(255, 255, 255, static_cast<int>(look.alpha * 255));
  if (texture)
    draw->AddImageRounded(reinterpret_cast<ImTextureID>(texture), a, b, ImVec2(0, 0), ImVec2(1, 1),
                          tint, rounding);
  else
    draw->AddRectFilled(a, b, ToU32(colors::PanelLight), rounding);
  const bool hovered = ImGui::IsItemHovered() && !look.dragging;
  if (look.selected || hovered)
    draw->AddRect(a, b, ToU32(colors::Gold), rounding, 0, _theme.Px(look.selected ? 4 : 2));
  if (look.checked) {
    // The badge follows the card's side: at 100 its radius is 12, with the centre 15.6 in from the
    // right and upper edges.
    const float r = side * 0.12f;
    const ImVec2 c(b.x - r * 1.3f, a.y + r * 1.3f);
    draw->AddCircleFilled(c, r, ToU32(colors::Gold));
    const ImVec2 points[3] = {ImVec2(c.x - r * 0.5f, c.y), ImVec2(c.x - r * 0.1f, c.y + r * 0.45f),
                              ImVec2(c.x + r * 0.55f, c.y - r * 0.4f)};
    draw->AddPolyline(points, 3, IM_COL32(30, 24, 16, 255), 0, r * 0.28f);
  }
  // A press that ends while the cards are being dragged chooses nothing, so scrolling through them
  // cannot pick one by accident.
  if (clicked && !look.dragging) Queue(onPress, true);
}

void UiFrame::List(const std::string& name, const std::vector<std::string>& rows, int selected,
                   std::function<void(int)> onChoose, float heightDesign,
                   const std::vector<std::uintptr_t>& icons) {
  Widget& w = Declare(name, WidgetKind::List, std::to_string(rows.size()) + " rows", true);
  w.value = selected >= 0 && selected < static_cast<int>(rows.size())
                ? rows[static_cast<std::size_t>(selected)]
                : "";
  // Rows are tried in order, each by its plain text and then by its position, and the first match
  // wins: with the rows "1" and "2", the input "1" picks the first row, not the one at position 1.
  w.set = [onChoose, rows](const std::string& v) {
    for (std::size_t i = 0; i < rows.size(); ++i)
      if (PlainText(rows[i]) == v || std::to_string(i) == v) {
        if (onChoose) onChoose(static_cast<int>(i));
        return true;
      }
    return false;
  };
  if (!_drawing) return;
  ImGui::PushStyleColor(ImGuiCol_ChildBg, ToVec4(colors::PanelLight));
  ImGui::BeginChild(("##" + w.id).c_str(), ImVec2(0, _theme.Px(heightDesign)), true);
  // Zero stands for a list without pictures and also leaves the rows at ImGui's default height.
  const float icon = icons.empty() ? 0 : _theme.Px(44);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const bool isSelected = static_cast<int>(i) == selected;
    ImGui::PushStyleColor(ImGuiCol_Header, ToVec4(colors::Primary));
    const ImVec2 start = ImGui::GetCursorScreenPos();
    if (icon > 0) {
      // The text sits beside the picture, centred on it; the whole row is pressable.
      ImGui::PushStyleVar(ImGuiStyleVar_SelectableTextAlign, ImVec2(0, 0.5f));
      ImGui::SetCursorScreenPos(ImVec2(start.x + icon + _theme.Px(12), start.y));
    }
    // The position after "##" keeps rows with equal text apart; without it they would share one
    // id.
    if (ImGui::Selectable((PlainText(rows[i]) + "##" + std::to_string(i)).c_str(), isSelected, 0,
                          ImVec2(0, icon)) &&
        onChoose)
      Queue([onChoose, i] { onChoose(static_cast<int>(i)); }, true);
    if (icon > 0) {
      ImGui::PopStyleVar();
      const ImVec2 a = start, b(start.x + icon, start.y + icon);
      // `icons` may be shorter than `rows` or hold a zero; such a row gets a plain square, and its
      // text stays in line with the others.
      if (i < icons.size() && icons[i])
        ImGui::GetWindowDrawList()->AddImageRounded(reinterpret_cast<ImTextureID>(icons[i]), a, b,
                                                    ImVec2(0, 0), ImVec2(1, 1), IM_COL32_WHITE,
                                                    _theme.Px(6));
      else
        ImGui::GetWindowDrawList()->AddRectFilled(a, b, ToU32(colors::PanelLight), _theme.Px(6));
    }
    ImGui::PopStyleColor();
    // Scrolling only on the frame the list appears brings the selected row into view once and then
    // leaves the player's scrolling alone.
    if (isSelected && ImGui::IsWindowAppearing()) ImGui::SetScrollHereY();
  }
  ImGui::EndChild();
  ImGui::PopStyleColor();
  // After EndChild the last item is the child window, so the rectangle covers the whole list.
  RecordRect(w);
}

void UiFrame::CellList(const std::string& name, const std::vector<CellRow>& rows, int selectedRow,
                       int selectedCell, std::function<void(int, int)> onChoose,
                       float heightDesign) {
  Widget& w = Declare(name, WidgetKind::List, std::to_string(rows.size()) + " rows", true);
  const bool anySelected =
      selectedRow >= 0 && selectedRow < static_cast<int>(rows.size()) && selectedCell >= 0 &&
      selectedCell < static_cast<int>(rows[static_cast<std::size_t>(selectedRow)].cells.size());
  w.value = anySelected ? rows[static_cast<std::size_t>(selectedRow)]
                              .cells[static_cast<std::size_t>(selectedCell)]
                        : "";
  // Takes "row,cell", both counted from zero: "3,1" is the second cell of the fourth row. Missing
  // commas, text that is no number and positions out of range are refused, and so is an empty
  // cell, which cannot be pressed when drawn either.
  w.set = [onChoose, rows](const std::string& v) {
    const std::size_t comma = v.find(',');
    if (comma == std::string::npos) return false;
    int row = -1, cell = -1;
    try {
      row = std::stoi(v.substr(0, comma));
      cell = std::stoi(v.substr(comma + 1));
    } catch (const std::exception&) {
      return false;
    }
    if (row < 0 || row >= static_cast<int>(rows.size()) || cell < 0) return false;
    const auto& cells = rows[static_cast<std::size_t>(row)].cells;
    if (cell >= static_cast<int>(cells.size()) || cells[static_cast<std::size_t>(cell)].empty())
      return false;
    if (onChoose) onChoose(row, cell);
    return true;
  };
  if (!_drawing) return;
  ImGui::PushStyleColor(ImGuiCol_ChildBg, ToVec4(colors::PanelLight));
  ImGui::BeginChild(("##" + w.id).c_str(), ImVec2(0, _theme.Px(heightDesign)), true);
  // Columns from where the rows start: the caption, then the cells side by side.
  const float left = ImGui::GetCursorPosX();
  const float gap = _theme.Px(6);
  // The caption column is as wide as "000." whatever the captions are, so the cells line up in all
  // rows.
  const float captionWidth = ImGui::CalcTextSize("000.").x + gap;
  // Two cells share the width left by the caption: with 400 available, a caption column of 40 and
  // a gap of 6, each gets 360 / 2 - 6 = 174.
  const float cellWidth =
      std::max(_theme.Px(40), (ImGui::GetContentRegionAvail().x - captionWidth) / 2 - gap);
  ImGui::PushStyleColor(ImGuiCol_Header, ToVec4(colors::Primary));
  for (std::size_t r = 0; r < rows.size(); ++r) {
    ImGui::PushStyleColor(ImGuiCol_Text, ToVec4(colors::TextDim));
    ImGui::TextUnformatted(rows[r].caption.c_str());
    ImGui::PopStyleColor();
    for (std::size_t c = 0; c < rows[r].cells.size(); ++c) {
      ImGui::SameLine(left + captionWidth + static_cast<float>(c) * (cellWidth + gap));
      const std::string& text = rows[r].cells[c];
      const bool isSelected =
          static_cast<int>(r) == selectedRow && static_cast<int>(c) == selectedCell;
      // An empty cell gets a space for its face and keeps its place as a disabled item. Row and
      // cell number make the id unique, since the same text can occur in many cells.
      const std::string id = (text.empty() ? std::string(" ") : text) + "##" + std::to_string(r) +
                             "_" + std::to_string(c);
      const int flags = text.empty() ? ImGuiSelectableFlags_Disabled : 0;
      if (ImGui::Selectable(id.c_str(), isSelected, flags, ImVec2(cellWidth, 0)) && onChoose)
        Queue([onChoose, r, c] { onChoose(static_cast<int>(r), static_cast<int>(c)); }, true);
      // Follows the selection when it moves, and leaves the scrolling to the player otherwise.
      if (isSelected) {
        ImGuiStorage* seen = ImGui::GetStateStorage();
        const ImGuiID key = ImGui::GetID("##followed");
        // Numbers the cells for the comparison below: row 3, cell 1 is 7. The numbers are distinct
        // as long as a row has at most two cells.
        const int now = static_cast<int>(r * 2 + c);
        // The storage belongs to the child window and lasts between frames. The default of -1
        // matches no cell, so the first selection is scrolled to as well.
        if (seen->GetInt(key, -1) != now) {
          ImGui::SetScrollHereY();
          seen->SetInt(key, now);
        }
      }
    }
  }
  ImGui::PopStyleColor();
  ImGui::EndChild();
  ImGui::PopStyleColor();
  RecordRect(w);
}

void UiFrame::TableRow(const std::string& name, const std::vector<std::string>& cells,
                       const std::vector<float>& widths, std::uint32_t color) {
  std::string joined;
  // The record sees the row as one text with two spaces between the cells: "1", "draw" and "3"
  // become "1  draw  3".
  for (std::size_t i = 0; i < cells.size(); ++i) joined += (i ? "  " : "") + cells[i];
  Widget& w = Declare(name, WidgetKind::Label, joined, true);
  w.value = w.label;
  if (!_drawing) return;
  ImGui::BeginGroup();
  const float left = ImGui::GetCursorPosX();
  float x = 0;
  ImGui::PushStyleColor(ImGuiCol_Text, ToVec4(color));
  for (std::size_t i = 0; i < cells.size(); ++i) {
    if (i > 0) ImGui::SameLine(left + x);
    ImGui::TextUnformatted(cells[i].c_str());
    // The last width serves all further cells: widths of 40 and 200 start four cells at 0, 40, 240
    // and 440. The test for an empty list is needed because size() - 1 would wrap around.
    if (!widths.empty()) x += _theme.Px(widths[std::min(i, widths.size() - 1)]);
  }
  ImGui::PopStyleColor();
  ImGui::EndGroup();
  RecordRect(w);
}

void UiFrame::Progress(const std::string& name, float fraction) {
  Widget& w = Declare(name, WidgetKind::Label, "", true);
  // The percentage is cut, not rounded, so 0.999 reads "99%" and "100%" appears only at a full
  // 1.0.
  w.value = std::to_string(static_cast<int>(std::clamp(fraction, 0.0f, 1.0f) * 100)) + "%";
  if (!_drawing) return;
  ImGui::PushStyleColor(ImGuiCol_PlotHistogram, ToVec4(colors::Gold));
  ImGui::PushStyleColor(ImGuiCol_FrameBg, ToVec4(colors::PanelLight));
  // The empty overlay keeps ImGui from writing its own percentage on the bar.
  ImGui::ProgressBar(std::clamp(fraction, 0.0f, 1.0f), ImVec2(-1, _theme.Px(14)), "");
  ImGui::PopStyleColor(2);
  RecordRect(w);
}

void UiFrame::Graph(const std::string& name, const std::vector<float>& values,
                    float designHeight) {
  Widget& w = Declare(name, WidgetKind::Label, "", true);
  w.value = std::to_string(values.size());
  if (!_drawing) return;
  const ImVec2 origin = ImGui::GetCursorScreenPos();
  const ImVec2 size(ImGui::GetContentRegionAvail().x, _theme.Px(designHeight));
  // The dummy reserves the space for the lines drawn by hand and is the item that RecordRect reads
  // at the end.
  ImGui::Dummy(size);
  ImDrawList* draw = ImGui::GetWindowDrawList();
  draw->AddRectFilled(origin, ImVec2(origin.x + size.x, origin.y + size.y),
                      ImGui::ColorConvertFloat4ToU32(ToVec4(colors::PanelLight)), _theme.Px(4));
  // One value makes no line, and the division by size() - 1 below needs at least two.
  if (values.size() >= 2) {
    const auto [low, high] = std::minmax_element(values.begin(), values.end());
    // The floor of 1 avoids dividing by zero when all values are equal, which then lie along the
    // bottom, and keeps differences smaller than 1 from filling the whole height.
    const float span = std::max(*high - *low, 1.0f);
    const float pad = _theme.Px(6);
    std::vector<ImVec2> points;
    for (std::size_t i = 0; i < values.size(); ++i) {
      const float x = origin.x + pad + (size.x - 2 * pad) * i / (values.size() - 1);
      // Screen y grows downwards, so a higher value is subtracted from the bottom edge: for 10, 20
      // and 15 the last point lies halfway up.
      const float y = origin.y + size.y - pad - (size.y - 2 * pad) * (values[i] - *low) / span;
      points.emplace_back(x, y);
    }
    draw->AddPolyline(points.data(), static_cast<int>(points.size()),
                      ImGui::ColorConvertFloat4ToU32(ToVec4(colors::Gold)), ImDrawFlags_None,
                      _theme.Px(2));
  }
  RecordRect(w);
}

void UiFrame::Banner(const std::string& name, const std::string& text, std::uint32_t color) {
  Widget& w = Declare(name, WidgetKind::Banner, text, true);
  w.value = w.label;
  if (!_drawing) return;
  ImFont* font = _theme.GetFont(Font::Title);
  if (font) ImGui::PushFont(font);
  const float textWidth = ImGui::CalcTextSize(w.label.c_str()).x;
  const float avail = ImGui::GetContentRegionAvail().x;
  // A text wider than the panel starts at the left edge, and as wrapping is off below, it stays on
  // its line.
  if (textWidth < avail) ImGui::SetCursorPosX(ImGui::GetCursorPosX() + (avail - textWidth) / 2);
  TextRuns(text, color, false);
  if (font) ImGui::PopFont();
  RecordRect(w);
}

}  // namespace ui
