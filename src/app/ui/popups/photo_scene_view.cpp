/*
 * Shows the camera's live preview with BACK and CAPTURE, reading the picture and its version
 * afresh from the profile's photo scene at each draw and sending both buttons back to that scene.
 */
#include "app/ui/popups/photo_scene_view.h"

#include "app/player_profile.h"
#include "app/ui/ui_services.h"
#include "platform/frame_loop.h"

namespace ui {

void PhotoSceneView::OnClose() {
  PlayerProfile* profile = _services.profile;
  if (!profile || !_services.loop) return;
  if (profile->Scene().GetState() != PhotoScene::State::CameraPreview) return;
  // The cancel waits for the next frame, so it never runs inside the close in progress. The lambda
  // holds a bare profile pointer, which must stay valid until then.
  _services.loop->NextFrame([profile] { profile->Scene().CancelCamera(); });
}

void PhotoSceneView::Draw(UiFrame& ui) {
  PlayerProfile* profile = _services.profile;
  if (!profile) return;
  PhotoScene& scene = profile->Scene();
  // The photo scene covers the board scene.
  ui.Backdrop();
  PanelPlacement placement;
  placement.width = 900;
  ui.BeginPanel("camera", placement);
  ui.Label("Title", "TAKE A PHOTO", TextStyle::Title, Align::Center);
  ui.Separator();
  const RgbaImage* frame = scene.Preview();
  std::uintptr_t texture = 0;
  if (frame)
    texture = _services.scene->PixelTexture("preview", frame->width, frame->height,
                                            frame->pixels.data(), scene.PreviewVersion());
  const float width = 640;
  // Keeps the camera's aspect: a 1280 x 720 frame gives 640 * 720 / 1280 = 360. A missing frame,
  // or a width of zero that cannot divide, gives 480.
  const float height =
      frame && frame->width > 0 ? width * static_cast<float>(frame->height) / frame->width : 480;
  ui.Image("_preview", texture, width, height,
           frame ? scene.CameraName() : "Waiting for the camera");
  ui.Spacing(8);
  ButtonOptions half;
  half.width = 300;
  ui.Button(
      "_back", "BACK", [&scene] { scene.CancelCamera(); }, half);
  ui.SameLine();
  ButtonOptions capture = half;
  capture.style = ButtonStyle::Primary;
  capture.enabled = frame != nullptr;
  ui.Button(
      "_capture", "CAPTURE", [&scene] { scene.Capture(); }, capture);
  ui.EndPanel();
}

}  // namespace ui
