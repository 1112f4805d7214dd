// The customisation screen: the board model, the piece set and the room, chosen live on the
// 3D scene. The choices are stored ("Select_Board", "Select_Figures", "Select_Environment")
// and applied again at every start.
#pragma once

#include "app/ui/persisted_controls.h"
#include "app/ui/screen.h"

namespace ui {

class CustomizeView : public Screen {
 public:
  CustomizeView(platform::SceneObject& object, UiServices& services);
  void Draw(UiFrame& ui) override;

  // Applies the stored choices (at start, and when a window attaches its scene).
  void LoadSelections() { _selects.OnEnable(); }
  UI::Select& Board() { return _board; }
  UI::Select& Pieces() { return _pieces; }
  UI::Select& Room() { return _room; }
  // The chosen room's TypeEnvironment value.
  int RoomType() const { return _room.Index(); }

 private:
  void OnClose() override;
  void DrawSelect(UiFrame& ui, const std::string& name, UI::Select& select);

  UI::Select _board{Platform(_services).Prefs(), "Board", "BOARD"};
  UI::Select _pieces{Platform(_services).Prefs(), "Figures", "PIECES"};
  UI::Select _room{Platform(_services).Prefs(), "Environment", "ROOM"};
  UI::SelectController _selects;
};

}  // namespace ui
