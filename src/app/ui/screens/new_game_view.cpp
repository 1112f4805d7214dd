#include "app/ui/screens/new_game_view.h"

#include <algorithm>
#include <string>

#include "app/cg_menu_script.h"
#include "app/ui/ui_services.h"
#include "platform/prefs.h"

namespace ui {

namespace {
constexpr const char* kLevelKey = "PlayPanelLevel";
}

NewGameView::NewGameView(platform::SceneObject& object, UiServices& services)
    : Screen(object, UIViewState::NewGame, services) {
  SetContinueButton([this] {
    OpponentData opponent;
    opponent.Name = "Level " + std::to_string(_level);
    opponent.Level = _level;
    Prefs().SetInt(kLevelKey, _level);
    _services.menu->SetActiveOpponent(opponent);
    _services.menu->OpenPreGameCustomization();
  });
}

void NewGameView::SetContinueButton(std::function<void()> action) {
  _continue = std::move(action);
}

void NewGameView::OnFire() {
  _level = std::clamp(Prefs().GetInt(kLevelKey, 3), 0, 25);
}

void NewGameView::Draw(UiFrame& ui) {
  cgMenuScript& menu = *_services.menu;
  PanelPlacement placement;
  placement.width = 640;
  ui.BeginPanel("newgame", placement);
  ui.Label("Title", "NEW GAME", TextStyle::Title, Align::Center);
  ui.Label("Hint", "Choose how strong your opponent plays.", TextStyle::Dim, Align::Center);
  ui.Separator();
  ui.Slider("Level", "Opponent strength (0 - 25)", static_cast<float>(_level), 0, 25,
            [this](float v) { _level = std::clamp(static_cast<int>(v + 0.5f), 0, 25); });
  ui.Label("LevelText", "<color=#D7BB75>Level " + std::to_string(_level) + "</color>",
           TextStyle::Large, Align::Center);
  ui.Spacing(8);
  ButtonOptions primary;
  primary.style = ButtonStyle::Primary;
  ui.Button("_continue", "CONTINUE", _continue, primary);
  ButtonOptions quiet;
  quiet.style = ButtonStyle::Quiet;
  ui.Button(
      "Back", "Back", [&menu] { menu.OpenMainPanel(); }, quiet);
  ui.EndPanel();
}

}  // namespace ui
