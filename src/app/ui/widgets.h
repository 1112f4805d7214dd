// The widget set of the screens: button, label (with colour runs), slider, toggle, selector,
// text field, image, list and banner. A screen declares its widgets every time it is drawn;
// the same declarations serve the window (drawn with Dear ImGui) and the headless run (only
// recorded), so scripts and tests press the very buttons a player sees.
//
// Every widget has a stable id "Screen/name": the screen's scope, then the widget's name. A
// widget's action never runs while drawing: a click is queued and the router runs it after
// the frame, as a script's press does.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/ui/theme.h"

namespace ui {

enum class WidgetKind { Button, Label, Slider, Toggle, Selector, TextField, Image, List, Banner };
const char* WidgetKindName(WidgetKind kind);

struct Rect {
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  float CenterX() const { return (x0 + x1) / 2; }
  float CenterY() const { return (y0 + y1) / 2; }
  bool Empty() const { return x1 <= x0 || y1 <= y0; }
};

// One declared widget, as the script commands and tests see it.
struct Widget {
  std::string id;
  WidgetKind kind = WidgetKind::Label;
  // What it shows, without colour markup.
  std::string label;
  bool enabled = true;
  // A slider's number, a toggle's True/False, a selector's option, a text field's text.
  std::string value;
  // Where it was drawn (window pixels); empty headless.
  Rect rect;
  // Drawn with the keyboard's frame (the widget Space or Return would press).
  bool focused = false;
  // A button's press, a toggle's flip, a selector's next option.
  std::function<void()> press;
  // A slider's number, a selector's option (by text or index), a text field's text; false when
  // the value does not fit the widget.
  std::function<bool(const std::string&)> set;
};

enum class ButtonStyle { Primary, Secondary, Danger, Quiet };

struct ButtonOptions {
  ButtonStyle style = ButtonStyle::Secondary;
  // Pixels at 1080 p; 0: the width of the enclosing panel.
  float width = 0;
  float height = 0;
  bool enabled = true;
  // No click sound (the question popup plays its own).
  bool silent = false;
  // The label names the button for scripts only; the caller draws its face over it.
  bool hideLabel = false;
  // A label too long for the button loses its middle to "..." (its end, an extension or a date,
  // stays); scripts still read it whole.
  bool fitLabel = false;
};

enum class TextStyle { Body, Dim, Large, Title, TitleLarge, Gold, Mono };
// How a slider shows its number: to a tenth, whole, or as a share of its maximum ("95%").
enum class SliderDisplay { Tenths, Whole, Percent };
enum class Align { Left, Center, Right };

// Where a panel stands: its centre at (x, y) as fractions of the window, its size in design
// pixels (0 height: as tall as its content).
struct PanelPlacement {
  float x = 0.5f;
  float y = 0.5f;
  float width = 560;
  float height = 0;
  // 0..1: where on the panel (x, y) lies; 0.5 centres it.
  float pivotX = 0.5f;
  float pivotY = 0.5f;
  bool background = true;
  // Fully opaque: nothing behind shows through (a popup full of small text).
  bool opaque = false;
};

// Receives the widgets' click and toggle sounds.
class IClickSound {
 public:
  virtual ~IClickSound() = default;
  virtual void Click() = 0;
  virtual void Toggle() = 0;
};

class UiFrame {
 public:
  // `drawing` false: record only (headless, or the layout pass of a script command).
  UiFrame(bool drawing, const Theme& theme, IClickSound* sound = nullptr);

  bool Drawing() const { return _drawing; }
  const Theme& GetTheme() const { return _theme; }

  // The id scope: "Menu", then widgets "Menu/<name>".
  void BeginScope(const std::string& scope);
  void EndScope();

  // [SECTION] Layout (drawing only; no widget of its own)
  // A rounded panel; returns false when nothing inside needs drawing (still call EndPanel).
  void BeginPanel(const std::string& name, const PanelPlacement& placement);
  void EndPanel();
  // A full-window dimmed backdrop behind a popup.
  void Backdrop();
  void SameLine(float spacing = -1);
  void Spacing(float designPixels = 12);
  void Separator();
  // Width left in the current panel row (pixels); 0 headless.
  float AvailableWidth() const;

  // [SECTION] Widgets
  void Button(const std::string& name, const std::string& label, std::function<void()> onPress,
              const ButtonOptions& options = {});
  void Label(const std::string& name, const std::string& text, TextStyle style = TextStyle::Body,
             Align align = Align::Left);
  void Toggle(const std::string& name, const std::string& label, bool on,
              std::function<void(bool)> onChange, bool enabled = true);
  // Scripts set and read the number itself whatever `display` shows.
  void Slider(const std::string& name, const std::string& label, float value, float min, float max,
              std::function<void(float)> onChange, SliderDisplay display = SliderDisplay::Tenths);
  // Arrows either side of the chosen option's text.
  void Selector(const std::string& name, const std::string& caption,
                const std::vector<std::string>& options, int index, std::function<void()> onLeft,
                std::function<void()> onRight, std::function<void(int)> onChoose = {});
  // `accept` filters each typed character (position, character) -> keep.
  void TextField(const std::string& name, const std::string& text, const std::string& hint,
                 int maxLength, std::function<bool(int, char)> accept,
                 std::function<void(const std::string&)> onChange);
  // `texture` is a GL texture id (0: a placeholder frame of the same size).
  void Image(const std::string& name, std::uintptr_t texture, float width, float height,
             const std::string& caption = {});
  // Rows; pressing one chooses it. With `icons` (a texture per row, 0 for none) each row shows
  // its picture before the text.
  void List(const std::string& name, const std::vector<std::string>& rows, int selected,
            std::function<void(int)> onChoose, float heightDesign = 240,
            const std::vector<std::uintptr_t>& icons = {});
  // Rows of a caption and cells, each cell pressable on its own (an empty one is not): the
  // move list's "12." with white's and black's moves. A script sets "ROW,CELL".
  struct CellRow {
    std::string caption;
    std::vector<std::string> cells;
  };
  void CellList(const std::string& name, const std::vector<CellRow>& rows, int selectedRow,
                int selectedCell, std::function<void(int, int)> onChoose, float heightDesign = 240);
  // One row of a table: its cells in the body font at columns `widths` wide (design pixels; the
  // last width serves the cells past the list). Scripts read the cells joined by two spaces.
  void TableRow(const std::string& name, const std::vector<std::string>& cells,
                const std::vector<float>& widths, std::uint32_t color = colors::Text);
  // A bar filled to `fraction` (0..1).
  void Progress(const std::string& name, float fraction);
  // A small line graph of `values` (oldest first) across the panel, `designHeight` high; its
  // value is the values' count.
  void Graph(const std::string& name, const std::vector<float>& values, float designHeight = 60);
  // A wide strip of large text, for results and notices.
  void Banner(const std::string& name, const std::string& text, std::uint32_t color = colors::Gold);
  // A picture card of a scrolling strip, placed at an absolute spot of the window: the picture
  // at `scale` and `alpha`, a gold frame when selected, a check mark when checked.
  struct CardLook {
    float centerX = 0, top = 0;  // window pixels
    float size = 200;            // design pixels at scale 1
    float scale = 1, alpha = 1;
    bool selected = false, checked = false;
    // Presses are ignored (the pointer is dragging the strip).
    bool dragging = false;
  };
  void Card(const std::string& name, const std::string& label, std::uintptr_t texture,
            const CardLook& look, std::function<void()> onPress);
  // Runs `action` after the frame, as a widget's action runs (a screen's own keys, wheel and
  // drags).
  void Defer(std::function<void()> action) { Queue(std::move(action), false); }

  // The declared widgets, in declaration order.
  std::vector<Widget>& Widgets() { return _widgets; }
  // Actions clicked during this drawing frame, to run after it.
  std::vector<std::function<void()>> TakeActions();
  // Gives the keyboard to the frontmost panel with a widget to press (drawing only).
  void FocusTopPanel();

 private:
  std::string Id(const std::string& name) const;
  Widget& Declare(const std::string& name, WidgetKind kind, const std::string& label, bool enabled);
  void Queue(std::function<void()> action, bool clickSound);
  void RecordRect(Widget& widget);
  void TextRuns(const std::string& text, std::uint32_t defaultColor, bool wrap);

  bool _drawing;
  const Theme& _theme;
  IClickSound* _sound;
  std::vector<std::string> _scopes;
  std::vector<Widget> _widgets;
  std::vector<std::function<void()>> _actions;
  int _panelDepth = 0;
  // Widgets to press in the panel being declared; the frontmost panel that had some.
  int _panelWidgets = 0;
  void* _topPanel = nullptr;
  bool _hovered = false;
};

}  // namespace ui
