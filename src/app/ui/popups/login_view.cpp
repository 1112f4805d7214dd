#include "app/ui/popups/login_view.h"

#include "app/ui/popups/statistic_view.h"

#include "app/player_profile.h"
#include "app/ui/router.h"
#include "app/ui/ui_services.h"
#include "profile/name_filter.h"

namespace ui {

std::uintptr_t PortraitTexture(UiServices& services) {
  if (!services.profile) return 0;
  const auto& sprite = services.profile->Photos().UserSprite();
  if (!sprite || !sprite->texture) return 0;
  const RgbaImage& image = *sprite->texture;
  return services.scene->PixelTexture("portrait", image.width, image.height, image.pixels.data(),
                                      sprite->version);
}

void LoginView::OnFire() {
  if (_services.profile) _services.profile->LoginNameField().Enable();
}

void LoginView::OnClose() {
  if (_services.profile) _services.profile->LoginNameField().Disable();
}

void LoginView::Draw(UiFrame& ui) {
  PlayerProfile* profile = _services.profile;
  if (!profile) return;
  ui.Backdrop();
  PanelPlacement placement;
  placement.width = 560;
  ui.BeginPanel("login", placement);
  ui.Label("Title", "PROFILE", TextStyle::Title, Align::Center);
  ui.Separator();
  ui.Image("_icon", PortraitTexture(_services), 200, 200, "Your portrait");
  ButtonOptions quiet;
  quiet.style = ButtonStyle::Quiet;
  ui.Button(
      "_iconButton", "CHANGE PORTRAIT", [profile] { profile->Photos().ChooseVartiantPhoto(); },
      quiet);
  ButtonOptions half;
  half.width = 240;
  ui.Button(
      "_takePhoto", "TAKE A PHOTO", [profile] { profile->Photos().TakePhoto(); }, half);
  ui.SameLine();
  ui.Button(
      "_pickGallery", "UPLOAD IMAGE", [profile] { profile->Photos().LoadFromGallery(); }, half);
  ui.Spacing(8);
  ui.Label("NameTitle", "YOUR NAME", TextStyle::Dim);
  TextField& field = profile->LoginNameField();
  ui.TextField(
      "_inputName", field.Text(), std::string(kDefaultPlayerName), static_cast<int>(kMaxNameLength),
      [](int length, char c) {
        // The rule looks only at how long the text is before this character.
        return ValidateInput(std::string(static_cast<std::size_t>(length), 'x'), length,
                             static_cast<unsigned char>(c)) != U'\0';
      },
      [profile, &field](const std::string& text) {
        field.SetText(text);
        profile->Names().InputNameHandler(text);
      });
  // What the field drops as it is typed (spaces, accents, signs) is said, not done silently.
  ui.Label("NameRule",
           "Letters A-Z and digits 0-9 only, up to " + std::to_string(kMaxNameLength) +
               "; no spaces or accents.",
           TextStyle::Dim);
  if (_services.progress) {
    ui.Spacing(8);
    DrawPlayerRating(ui, *_services.progress);
  }
  ui.Spacing(8);
  ButtonOptions primary;
  primary.style = ButtonStyle::Primary;
  // Over the main menu the popup only edits the profile: its button closes it. Shown on the
  // way into a tournament, it lets the player go on and play.
  const bool fromMenu = _services.router && _services.router->CurrentScreen() == UIViewState::Menu;
  ui.Button(
      "_play", fromMenu ? "DONE" : "PLAY", [profile] { profile->Play(); }, primary);
  ui.EndPanel();
}

}  // namespace ui
