// The profile popup: wins, draws, losses, games played, different opponents and playing time.
#pragma once

#include <functional>
#include <string>

#include "app/ui/screen.h"

namespace ui {

class StatisticView : public Popup {
 public:
  StatisticView(platform::SceneObject& object, UiServices& services)
      : Popup(object, PopupType::Profile, services) {}
  void Draw(UiFrame& ui) override;
  // Refills the labels from the stored record.
  void Fill();

  std::string wins, draws, loses, games, bots, time;
  // The player's portrait texture and name, and the photo choice (the profile sets them).
  std::function<std::uintptr_t()> portrait;
  std::function<std::string()> playerName;
  std::function<void()> choosePhoto;

 private:
  void OnFire() override;
};

}  // namespace ui
