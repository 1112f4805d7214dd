#include "app/ui/screens/choose_location_tournament_view.h"

#include "app/tournament_wiring.h"
#include "app/ui/ui_services.h"

namespace ui {

void ChooseLocationTournamentView::OnFire() {
  TournamentParts& t = *_services.tournament;
  t.chooseLocation->Fire();
  // The icon row lights the stored level's icon and those before it.
  t.view->light.SelectIcon(static_cast<int>(t.view->GetLocation()));
}

void ChooseLocationTournamentView::OnClose() {
  _services.tournament->chooseLocation->Close();
}

void ChooseLocationTournamentView::Draw(UiFrame& ui) {
  TournamentParts& t = *_services.tournament;
  ::ChooseLocationTournamentView& model = *t.chooseLocation;
  model.RefreshName();
  ui.Backdrop();
  PanelPlacement placement;
  placement.width = 760;
  ui.BeginPanel("chooseLocation", placement);
  ui.Label("Title", "TOURNAMENT", TextStyle::TitleLarge, Align::Center);
  ui.Label("_name", model.NameLabel(), TextStyle::Large, Align::Center);
  ui.Label("_difficulty", model.DifficultyLabel(), TextStyle::Body, Align::Center);
  // The difficulty counts for a career that has not played a game yet.
  const auto& career = t.view->CurrentTournament();
  const bool open = !career || (career->Location == TournamentSize::Local &&
                                career->CurrentRound == 0 && career->Point.empty());
  if (open) {
    std::vector<std::string> skills;
    for (int s = 0; s < 6; ++s)
      skills.push_back(TournamentSkillName(static_cast<TournamentSkill>(s)));
    const int index = static_cast<int>(t.view->Level());
    ui.Selector(
        "Difficulty", "DIFFICULTY", skills, index,
        [&model, index] { model.ChooseSkill(static_cast<TournamentSkill>((index + 5) % 6)); },
        [&model, index] { model.ChooseSkill(static_cast<TournamentSkill>((index + 1) % 6)); },
        [&model](int i) { model.ChooseSkill(static_cast<TournamentSkill>(i)); });
  }
  ui.Separator();
  static const char* kLevels[] = {"LOCAL", "REGIONAL", "NATIONAL", "INTERNATIONAL", "WORLD"};
  std::string row;
  for (int i = 0; i < 5; ++i) {
    const bool lit = t.view->light.Icons()[static_cast<std::size_t>(i)].Selected();
    if (i) row += lit ? "<color=#D7BB75>  -  </color>" : "  -  ";
    row += lit ? std::string("<color=#D7BB75>") + kLevels[i] + "</color>" : kLevels[i];
  }
  ui.Label("Locations", row, TextStyle::Body, Align::Center);
  ui.Spacing();
  ButtonOptions primary;
  primary.style = ButtonStyle::Primary;
  ui.Button(
      "_continue", "CONTINUE", [&model] { model.PressContinue(); }, primary);
  ui.Button("_back", "BACK", [&model] { model.OnBack(); });
  ui.EndPanel();
}

}  // namespace ui
