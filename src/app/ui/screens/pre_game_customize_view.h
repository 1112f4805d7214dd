// The screen before a single game: the chosen opponent's portrait, name and strength, the
// player's colour, and the start. In debug mode two more colour choices give two-player games.
#pragma once

#include "app/ui/screen.h"

namespace ui {

class PreGameCustomizeView : public Screen {
 public:
  PreGameCustomizeView(platform::SceneObject& object, UiServices& services)
      : Screen(object, UIViewState::PreGameCustomize, services) {}
  void Draw(UiFrame& ui) override;

  // The header: portrait, name and the "{0} ({1})" line of classification and rating.
  void Initialization(const std::string& icon, const std::string& name, const std::string& skill);
  void PlayWhite();
  void PlayBlack();
  // The colour selector's options ("WHITE", "BLACK", and in debug mode "DEBUG BLACK",
  // "DEBUG WHITE").
  std::vector<std::string> ColorOptions() const;
  void ChooseColor(int index);
  const std::string& Skill() const { return _skill; }

 private:
  void OnFire() override;
  std::string _icon;
  std::string _name;
  std::string _skill;
  int _color = 0;
};

}  // namespace ui
