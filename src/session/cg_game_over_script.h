#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "platform/scene.h"
#include "session/draw_result.h"
#include "session/session_hooks.h"

// Three labels of one side's record against the opponent.
struct StatsReferences {
  std::string _win;
  std::string _loose;
  std::string _draw;
  void SetStats(int win, int loose, int draw);
};

// One player's card on the end screen.
struct PlayerGameOverView {
  bool _winnerBack = false;
  bool _looseBack = false;
  bool _crown = false;
  std::string _name;
  void Win();
  void Loose();
};

// The end screen of a single game: who won, the playing time, the record against the opponent,
// the draw reason, and the restart, main-menu and review buttons.
class cgGameOverScript {
 public:
  // The question popup that explains a draw.
  using InfoPopup = std::function<void(const std::string& title, const std::string& text)>;

  cgGameOverScript(platform::SceneObject& object, ISoundPlayer& sound, InfoPopup showInfo);

  void Fire(ActiveObjectCallback callback);
  void Close();

  void Initialize(const std::string& text, bool playerWin, bool enemyWin,
                  std::function<void()> resetBoard, std::function<void()> mainMenu,
                  std::function<void()> reviewGame, const OpponentSummary& opponentData,
                  std::chrono::duration<double> gameDuration, std::optional<DrawResult> result);
  void ShowDrawResult(const std::optional<DrawResult>& result);
  void OpenDescriptionDraw(const DrawResult& drawResult);
  // The buttons.
  void ResetBoard();
  void MainMenu();
  void ReviewGame();
  void PressDrawButton();

  static std::string FormatDuration(std::chrono::duration<double> duration);

  static constexpr const char* _descriptionPattern = "{0}<sup><sprite=0></sup>";
  StatsReferences PlayerStats;
  StatsReferences OpponentStats;
  PlayerGameOverView Player;
  PlayerGameOverView Opponent;
  std::string displayText;
  std::string timeGame;
  std::string drawResult;
  bool buttonDraw = false;
  bool winEffectsPlaying = false;
  bool IsShown() const { return _shown; }

 private:
  platform::SceneObject& _object;
  ISoundPlayer& _musicManager;
  InfoPopup _showInfo;
  std::function<void()> _resetBoard;
  std::function<void()> _mainMenu;
  std::function<void()> _reviewGame;
  std::optional<DrawResult> _result;
  bool _shown = false;
};
