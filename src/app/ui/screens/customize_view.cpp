/*
 * Fills three selects with the boards, piece sets and rooms, and draws them in a side panel.
 * Choosing an entry runs its callback, which shows that item on the scene straight away. The
 * constructor also registers the selects with one controller, through which LoadSelections()
 * applies the stored choices.
 */
#include "app/ui/screens/customize_view.h"

#include "app/cg_menu_script.h"
#include "app/ui/ui_services.h"
#include "presentation/customization_types.h"

namespace ui {

CustomizeView::CustomizeView(platform::SceneObject& object, UiServices& services)
    : Screen(object, UIViewState::Customize, services) {
  using presentation::TypeBoard;
  using presentation::TypeEnvironment;
  // Wood first: the board and pieces a new player starts with.
  for (TypeBoard type : {TypeBoard::Wood, TypeBoard::SecondWood, TypeBoard::Glass, TypeBoard::Metal,
                         TypeBoard::Plastic}) {
    // The callback keeps the enum's own value, so the order of this list may differ from the order
    // of the enum.
    const int i = static_cast<int>(type);
    const std::string caption(presentation::TypeBoardTitle(type));
    UI::SelectedContainer board([this, i] { _services.scene->ShowBoard(i); }, caption);
    _board.AddContainer(&board);
    UI::SelectedContainer pieces([this, i] { _services.scene->ShowPieces(i); }, caption);
    _pieces.AddContainer(&pieces);
  }
  // Rooms are added by rising enum value from 0 because RoomType() returns the select's index as
  // the TypeEnvironment value; another order would break that match.
  for (int i = 0; i <= static_cast<int>(TypeEnvironment::ConferenceHall); ++i) {
    UI::SelectedContainer room(
        [this, i] { _services.scene->ShowRoom(i); },
        std::string(presentation::TypeEnvironmentTitle(static_cast<TypeEnvironment>(i))));
    _room.AddContainer(&room);
  }
  _selects.Selects = {&_board, &_pieces, &_room};
}

void CustomizeView::OnClose() {
  // Leaving the screen stops the free camera turn it allowed; the player's lock is not touched.
  _services.scene->StopRotation();
}

// The callbacks hold the select by reference, so it has to outlive the frame; the members passed
// in by Draw do.
void CustomizeView::DrawSelect(UiFrame& ui, const std::string& name, UI::Select& select) {
  ui.Selector(
      name, select.NameSelector(), select.Texts(), select.Index(), [&select] { select.Left(); },
      [&select] { select.Right(); }, [&select](int i) { select.Choose(i); });
}

void CustomizeView::Draw(UiFrame& ui) {
  PanelPlacement placement;
  placement.x = 0.97f;
  placement.pivotX = 1.0f;
  placement.width = 440;
  ui.BeginPanel("customize", placement);
  ui.Label("Title", "CUSTOMIZE", TextStyle::Title, Align::Center);
  ui.Label("Hint", "Drag with the right button to look around.", TextStyle::Dim, Align::Center);
  ui.Separator();
  DrawSelect(ui, "Board", _board);
  DrawSelect(ui, "Figures", _pieces);
  DrawSelect(ui, "Environment", _room);
  ui.Spacing(8);
  ButtonOptions primary;
  primary.style = ButtonStyle::Primary;
  ui.Button(
      "Back", "DONE", [this] { _services.menu->OpenMainPanel(); }, primary);
  ui.EndPanel();
}

}  // namespace ui
