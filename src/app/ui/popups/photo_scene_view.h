// The photo scene's screen: the camera's live preview with a capture button and a way back.
#pragma once

#include "app/ui/screen.h"

namespace ui {

class PhotoSceneView : public Popup {
 public:
  PhotoSceneView(platform::SceneObject& object, UiServices& services)
      : Popup(object, PopupType::PhotoScene, services) {}
  void Draw(UiFrame& ui) override;
  // The preview changes every frame while it runs.
  bool Animating() const override { return IsShown(); }

 protected:
  // Closed from outside (Escape) while the preview runs: the camera is cancelled.
  void OnClose() override;
};

}  // namespace ui
