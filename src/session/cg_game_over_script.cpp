/*
 * Holds what the end screen shows and passes its buttons on to callbacks. The object starts
 * hidden; Initialize fills in the texts, cards and callbacks, and Fire makes it visible. Fire
 * fills in nothing itself, so Initialize has to come first. Close only hides the object and keeps
 * the contents.
 */
#include "session/cg_game_over_script.h"

#include <fmt/format.h>
#include <cmath>

void StatsReferences::SetStats(int win, int loose, int draw) {
  _win = fmt::format("WON:  <color=#D7BB75> {}", win);
  _loose = fmt::format("LOST:  <color=#D7BB75> {}", loose);
  _draw = fmt::format("DRAW:  <color=#D7BB75> {}", draw);
}

// Win and Loose each set all three flags, so a card used again keeps nothing from the last game.
void PlayerGameOverView::Win() {
  _winnerBack = true;
  _looseBack = false;
  _crown = true;
}

void PlayerGameOverView::Loose() {
  _winnerBack = false;
  _looseBack = true;
  _crown = false;
}

cgGameOverScript::cgGameOverScript(platform::SceneObject& object, ISoundPlayer& sound,
                                   InfoPopup showInfo)
    : _object(object), _musicManager(sound), _showInfo(std::move(showInfo)) {
  _object.SetActive(false);
}

void cgGameOverScript::Fire(ActiveObjectCallback callback) {
  _object.SetActive(true);
  _shown = true;
  // The callback receives the object when it is already active, and may be empty.
  if (callback) callback(_object);
}

void cgGameOverScript::Close() {
  _object.SetActive(false);
  _shown = false;
}

std::string cgGameOverScript::FormatDuration(std::chrono::duration<double> duration) {
  // Negative durations count as zero, and fractions of a second are dropped.
  const auto total = static_cast<long long>(std::floor(std::max(0.0, duration.count())));
  // Total minutes: a game past a day still shows all its time.
  const long long hours = total / 3600;
  const long long minutes = (total / 60) % 60;
  const long long seconds = total % 60;
  // Hours are folded into minutes: 3725.9 seconds give 1 hour, 2 minutes and 5 seconds, shown as
  // "62:05". The width of two is a minimum, so longer games simply print more digits.
  return fmt::format("{:02}:{:02}", hours * 60 + minutes, seconds);
}

void cgGameOverScript::Initialize(const std::string& text, bool playerWin, bool enemyWin,
                                  std::function<void()> resetBoard, std::function<void()> mainMenu,
                                  std::function<void()> reviewGame,
                                  const OpponentSummary& opponentData,
                                  std::chrono::duration<double> gameDuration,
                                  std::optional<DrawResult> result) {
  displayText = text;
  _resetBoard = std::move(resetBoard);
  _mainMenu = std::move(mainMenu);
  _reviewGame = std::move(reviewGame);
  timeGame = FormatDuration(gameDuration);
  // The record is turned round, since the opponent's losses are the player's wins: Win 2 and Lose
  // 5 show as WON 5 and LOST 2.
  PlayerStats.SetStats(opponentData.Lose, opponentData.Win, opponentData.Draw);
  Opponent._name = opponentData.Name;
  ShowDrawResult(result);
  // The two flags are judged separately, so when both are false both cards take the losing look.
  if (playerWin) {
    Player.Win();
    winEffectsPlaying = true;
  } else {
    Player.Loose();
    winEffectsPlaying = false;
  }
  if (enemyWin)
    Opponent.Win();
  else
    Opponent.Loose();
}

void cgGameOverScript::ShowDrawResult(const std::optional<DrawResult>& result) {
  _result = result;
  if (result) {
    drawResult = fmt::format("{}<sup><sprite=0></sup>", result->Value);
    buttonDraw = true;
  } else {
    // Without a result only the button flag and _result change; drawResult keeps its earlier text.
    buttonDraw = false;
  }
}

void cgGameOverScript::PressDrawButton() {
  // The second test protects the dereference below, as an empty optional must not be read.
  if (!buttonDraw || !_result) return;
  _musicManager.PlaySound(SoundType::Click);
  OpenDescriptionDraw(*_result);
}

void cgGameOverScript::OpenDescriptionDraw(const DrawResult& result) {
  _showInfo("INFO", result.Description);
}

// The three button methods do nothing while their callback is empty, as before Initialize. None of
// them hides the screen.
void cgGameOverScript::ResetBoard() {
  if (_resetBoard) _resetBoard();
}

void cgGameOverScript::MainMenu() {
  if (_mainMenu) _mainMenu();
}

void cgGameOverScript::ReviewGame() {
  if (_reviewGame) _reviewGame();
}
