#include "app/ui/screens/tournament_view.h"

#include "app/tournament_wiring.h"
#include "app/ui/ui_services.h"

namespace ui {

namespace {

const char* kCardTitles[] = {"LOCAL", "REGIONAL", "NATIONAL", "INTERNATIONAL", "WORLD"};

}  // namespace

::TournamentView& TournamentView::Career() const {
  return *_services.tournament->view;
}

void TournamentView::Fire(ActiveObjectCallback callback) {
  Owner().SetActive(true);
  Career().Fire(callback ? std::function<void()>([this, callback] { callback(Owner()); })
                         : std::function<void()>());
  // The return from a game moves straight on to the next one, and judging may show a result:
  // the screen stays up only when the career shows it.
  Owner().SetActive(Career().IsShown());
}

void TournamentView::Close() {
  Career().Close();
  Screen::Close();
}

void TournamentView::Draw(UiFrame& ui) {
  ::TournamentView& career = Career();
  const auto& t = career.CurrentTournament();
  ui.Backdrop();
  PanelPlacement placement;
  placement.width = 1180;
  ui.BeginPanel("tournament", placement);
  ui.Label("Title", t ? TournamentTitle(t->Location) : std::string("TOURNAMENT"),
           TextStyle::TitleLarge, Align::Center);
  ui.Label("_name", Tournament::Logic::NameLabel(career.NameLabel()), TextStyle::Body,
           Align::Center);
  if (t)
    ui.Label("Difficulty", Tournament::Logic::DifficultyLabel(TournamentSkillName(t->Skill)),
             TextStyle::Dim, Align::Center);
  ui.Separator();
  const auto& cards = career.scroll.LocationViews();
  for (int i = 0; i < 5; ++i) {
    const auto& card = cards[static_cast<std::size_t>(i)];
    std::string state;
    switch (card.State()) {
      case Scripts::Locations::StateLocationView::Locked:
        state = "LOCKED";
        break;
      case Scripts::Locations::StateLocationView::Active:
        state = "<color=#D7BB75>" + card.ProgressText() + "</color>";
        break;
      case Scripts::Locations::StateLocationView::Complete:
        state = "COMPLETE";
        break;
    }
    if (i > 0) ui.SameLine(18);
    ButtonOptions o;
    o.width = 200;
    o.height = card.BorderSelected() ? 120 : 104;
    o.style = card.BorderSelected() ? ButtonStyle::Primary : ButtonStyle::Secondary;
    o.enabled = card.State() != Scripts::Locations::StateLocationView::Locked;
    ui.Button(
        "_bracket" + std::to_string(i), std::string(kCardTitles[i]) + "\n" + state,
        [&cards, i] { cards[static_cast<std::size_t>(i)].PressBracket(); }, o);
  }
  ui.Spacing(18);
  if (const OpponentData* o = career.Opponent(); o && t)
    ui.Label("Opponent", "LAST OPPONENT: <color=#D7BB75>" + o->Name + "</color>", TextStyle::Body,
             Align::Center);
  ButtonOptions primary;
  primary.style = ButtonStyle::Primary;
  primary.enabled = career.StartInteractable();
  ui.Button(
      "_start", "PLAY NEXT GAME", [&career] { career.PressStart(); }, primary);
  ButtonOptions danger;
  danger.style = ButtonStyle::Danger;
  ui.Button(
      "_leave", "RESTART CAREER", [&career] { career.PressLeave(); }, danger);
  ui.Button("_back", "BACK", [&career] { career.PressBack(); });
  ui.EndPanel();
}

}  // namespace ui
