// Drawing of the profile's screens: the login popup, the game's alert popup, the in-game file
// chooser and the photo scene (camera preview). Each draws the state PlayerProfile holds and
// queues the player's presses; none changes game state while it draws.
#pragma once

#include <functional>
#include <map>
#include <string>

#include "app/profile_texture.h"

class PlayerProfile;
class TextField;

class ProfileScreens {
 public:
  explicit ProfileScreens(PlayerProfile& profile) : _profile(profile) {}

  // The login popup's content inside the current window (name field, photo buttons, play).
  void DrawLogin();
  // The alert popup, centred over everything, while an alert is up.
  void DrawAlert();
  // The question popup the profile asks when no game question popup is connected.
  void DrawQuestion();
  // Scene 2 full-window: the chooser or the camera preview.
  void DrawPhotoScene();
  // Everything the profile shows this frame.
  void Draw();

  // A name field drawn with the game's filter; leaving it stores the name. `id` is the
  // widget id ("Login/_inputName").
  static void NameField(const char* id, TextField& field, float width);

  // Presses wait for the next loop step (set by the window); run at once when unset.
  std::function<void(std::function<void()>)> queue;

 private:
  void Later(std::function<void()> action);
  void DrawChooser();
  void DrawCamera();

  PlayerProfile& _profile;
  ProfileTexture _portrait;
  ProfileTexture _preview;
  std::map<std::string, ProfileTexture> _thumbnails;
  std::string _thumbnailFolder;
};
