// The profile popup: wins, draws, losses, games played, different opponents and playing time.
#pragma once

#include <functional>
#include <string>

#include "app/ui/screen.h"

class PlayerProgress;

namespace ui {

class UiFrame;

// The player's rating with its deviation, a graph of the last 50 rated games and how many had
// take-backs or hints (the statistics and the profile show it).
void DrawPlayerRating(UiFrame& ui, PlayerProgress& progress);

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
