/*
 * Shows the chosen opponent and lets the player pick a colour before a single game starts. OnFire
 * fills the header from the menu's active opponent and picks a starting colour; colour choices are
 * then sent to the menu script at once, while _color remembers which one to highlight. PLAY
 * therefore passes no colour of its own. ColorOptions and the switch in ChooseColor share one
 * index order and must be changed together.
 */
#include "app/ui/screens/pre_game_customize_view.h"

#include <fmt/format.h>

#include "app/cg_menu_script.h"
#include "app/ui/ui_services.h"

namespace ui {

void PreGameCustomizeView::OnFire() {
  const OpponentData& o = _services.menu->activeOpponent;
  Initialization(o.Icon, o.Name,
                 fmt::format("{} ({})", AiClassificationName(o.Clasification), o.Rating));
  // A game from a position: the player takes the side to move there.
  const std::string& start = _services.menu->StartPosition();
  // In a FEN string the side to move stands between spaces after the pieces, so
  // "4k3/8/8/8/8/8/8/4K3 b - - 0 1" selects black. Anything else selects white. This runs each
  // time the view fires, so a colour picked on an earlier visit is not kept.
  ChooseColor(start.find(" b ") != std::string::npos ? 1 : 0);
}

void PreGameCustomizeView::Initialization(const std::string& icon, const std::string& name,
                                          const std::string& skill) {
  _icon = icon;
  _name = name;
  _skill = skill;
}

// Sets the highlight and the menu's colour together; changing just one would show a choice that
// the game does not use.
void PreGameCustomizeView::PlayWhite() {
  _color = 0;
  _services.menu->SetWhiteColorPlayer(false, false, true);
}

void PreGameCustomizeView::PlayBlack() {
  _color = 1;
  _services.menu->SetBlackColorPlayer(false, false);
}

std::vector<std::string> PreGameCustomizeView::ColorOptions() const {
  std::vector<std::string> options = {"WHITE", "BLACK"};
  // The debug entries come last, so WHITE and BLACK keep indices 0 and 1 in either mode.
  if (_services.debugMode && _services.debugMode()) {
    options.push_back("DEBUG BLACK");
    options.push_back("DEBUG WHITE");
  }
  return options;
}

void PreGameCustomizeView::ChooseColor(int index) {
  const int count = static_cast<int>(ColorOptions().size());
  // Wraps both ways. The remainder of a negative number is negative in C++, hence the added count:
  // with 4 options, -1 becomes 3 and 4 becomes 0. With the usual two options, the result never
  // reaches the debug cases.
  _color = ((index % count) + count) % count;
  switch (_color) {
    case 0:
      PlayWhite();
      break;
    case 1:
      PlayBlack();
      break;
    case 2:
      _services.menu->SetBlackAndWhiteColorPlayer();
      break;
    default:
      _services.menu->SetWhiteAndBlackColorPlayer();
      break;
  }
}

void PreGameCustomizeView::Draw(UiFrame& ui) {
  cgMenuScript& menu = *_services.menu;
  PanelPlacement placement;
  placement.x = 0.05f;
  placement.pivotX = 0.0f;
  placement.width = 480;
  ui.BeginPanel("pregame", placement);
  ui.Label("Header", "YOUR OPPONENT", TextStyle::Dim, Align::Center);
  // No icon means texture 0 without a lookup in the scene.
  const std::uintptr_t texture = !_icon.empty() ? _services.scene->Texture(_icon) : 0;
  ui.Image("_icon", texture, 160, 160, _name);
  ui.Label("_name", _name, TextStyle::Title, Align::Center);
  ui.Label("_skill", "<color=#D7BB75>" + _skill + "</color>", TextStyle::Large, Align::Center);
  ui.Separator();
  ui.Label("ColorTitle", "PLAY AS", TextStyle::Dim, Align::Center);
  ButtonOptions half;
  half.width = 206;
  // The same options object serves both buttons, so its style is set again before each. With a
  // debug colour chosen, neither button is highlighted.
  half.style = _color == 0 ? ButtonStyle::Primary : ButtonStyle::Secondary;
  ui.Button(
      "PlayWhite", "WHITE", [this] { PlayWhite(); }, half);
  ui.SameLine();
  half.style = _color == 1 ? ButtonStyle::Primary : ButtonStyle::Secondary;
  ui.Button(
      "PlayBlack", "BLACK", [this] { PlayBlack(); }, half);
  const std::vector<std::string> options = ColorOptions();
  // The plain buttons cover two colours; the selector appears once debug mode adds more.
  if (options.size() > 2)
    ui.Selector(
        "_color", "Colour", options, _color, [this] { ChooseColor(_color - 1); },
        [this] { ChooseColor(_color + 1); }, [this](int i) { ChooseColor(i); });
  ui.Spacing(8);
  ButtonOptions play;
  play.style = ButtonStyle::Primary;
  ui.Button(
      "Play", "PLAY", [&menu] { menu.Play(false); }, play);
  ButtonOptions quiet;
  quiet.style = ButtonStyle::Quiet;
  ui.Button(
      "Back", "Back", [&menu] { menu.OpenNewGamePanel(); }, quiet);
  ui.EndPanel();
}

}  // namespace ui
