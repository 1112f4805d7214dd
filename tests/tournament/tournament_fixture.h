// A small catalogue and a controller with no UI, engine or board: the career's rules alone.
#pragma once

#include <memory>
#include <optional>

#include <fmt/format.h>
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/prefs.h"
#include "platform/scene.h"
#include "tournament/tournament_career_model.h"

inline std::vector<OpponentData> Catalogue(int count) {
  std::vector<OpponentData> c;
  for (int i = 0; i < count; ++i) {
    OpponentData d(fmt::format("Player{}", i), AiPersonality::Default, AiBook::Classical, 5,
                   fmt::format("icon{}", i), fmt::format("flag{}", i), "Male");
    c.push_back(d);
  }
  return c;
}

// A field member with the given results, for hand-made standings.
inline OpponentData Member(std::string name, std::vector<float> points, bool met = false) {
  OpponentData d(std::move(name), AiPersonality::Default, AiBook::Classical, 5, {}, {}, "Male");
  d.TournamentPoints = std::move(points);
  d.IsPlayerEnemy = met;
  return d;
}

// The fixture is the career's game: it records the engine levels, the restored boards and the
// analytics events, and gives the player's colour and name.
struct CareerFixture : ITournamentGame {
  std::unique_ptr<PrefsStore> store = PrefsStore::InMemory();
  ConsoleCommands console;
  platform::Scene scene{"test"};
  PieceColor colour = PieceColor::White;
  std::vector<std::string> events;
  std::vector<int> engineLevels;
  int restoredBoards = 0;
  std::unique_ptr<TournamentCareerModel> view;

  TournamentServices Services(bool persist = true) {
    TournamentServices s;
    s.console = &console;
    s.persist = persist;
    s.game = this;
    return s;
  }

  void SetEngineOptions(int level, AiPersonality, AiBook) override { engineLevels.push_back(level); }
  std::string PlayerName() const override { return "Hero"; }
  void LogEvent(std::string_view event) override { events.emplace_back(event); }
  std::optional<PieceColor> PlayerColor() const override { return colour; }
  bool LoadTournamentBoard() override {
    ++restoredBoards;
    return true;
  }

  TournamentCareerModel& Make(int catalogue = 20, unsigned seed = 1, bool persist = true) {
    view.reset();
    view = std::make_unique<TournamentCareerModel>(*store, Catalogue(catalogue), Services(persist), seed);
    return *view;
  }

  // Plays one game of the career from the start button to the return to the tournament screen.
  void Play(float points) {
    view->StartTournament();
    view->UpdateTournament(points);
    view->LeaveBoard();
    view->Fire([] {});
  }
};
