// The controller of the tournament career and the state of the tournament screen: it begins a
// career, starts each game, records its result, judges the level, moves on to the next level or
// ends the career, and keeps the career in the preference store under "TournamentKEY".
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "opponents/opponent_data.h"
#include "platform/timers.h"
#include "rules/piece_types.h"
#include "session/session_hooks.h"
#include "tournament/brackest.h"
#include "tournament/locations.h"
#include "tournament/skill_matrix.h"
#include "tournament/tournament_model.h"
#include "tournament/tournament_result.h"
#include "tournament/tournament_total_game_timer.h"

class ConsoleCommands;
class GameSession;
class PrefsStore;

// The menu controller's operations a career needs.
class ITournamentMenu {
 public:
  virtual ~ITournamentMenu() = default;
  virtual void ResetTournamentBoard(bool hasTournamentKey) = 0;
  // Sets the player's colour for the next tournament game (random or the chosen one).
  virtual void SetRandomColorPlayer(bool ignoreFirst) = 0;
  // Shows the gameplay screen for the tournament game on the board.
  virtual void PlayTournament() = 0;
  virtual void OpenMainPanel() = 0;
  virtual void SetStateBackground(bool state) = 0;
  // The result screens set the menu's ActiveMenu flag.
  virtual void SetActiveMenu() {}
};

// The screens and popups a career shows, and the UI's side of showing them. Showing a screen
// hides the others, as the screen machine does.
enum class TournamentScreen {
  Tournament,
  NewTournament,
  ChooseLocationTournament,
  ResultTournament,
  Gameplay,
};
enum class TournamentPopup { None, Login, Brackest, VisualBrackest, ResultWorldTournament };

class ITournamentUi {
 public:
  virtual ~ITournamentUi() = default;
  virtual void ShowScreen(TournamentScreen screen) = 0;
  virtual bool IsScreenShown(TournamentScreen screen) const = 0;
  virtual void ShowPopup(TournamentPopup popup) = 0;
  // The question popup with two answers; each answer closes it after its action.
  virtual void Ask(const std::string& title, const std::string& text, const std::string& yes,
                   std::function<void()> onYes, const std::string& no,
                   std::function<void()> onNo) = 0;
};

// The game around a career: the engine, the board's room, the gameplay screen, the profile and
// the analytics. This base does nothing and leaves the board's colour and the saved-game store
// to the controller; it stands in where the career runs alone.
class ITournamentGame {
 public:
  virtual ~ITournamentGame() = default;
  virtual void SetEngineOptions(int /*level*/, AiPersonality, AiBook) {}
  // Puts the room of a level on the board.
  virtual void PutRoom(TournamentSize) {}
  // The opponent's portrait and name on the gameplay screen.
  virtual void SetOpponent(const OpponentPicture& /*icon*/, const std::string& /*name*/) {}
  virtual std::string PlayerName() const { return {}; }
  virtual void LogEvent(std::string_view /*event*/) {}
  // The player's colour in the current tournament game; nullopt: the board's.
  virtual std::optional<PieceColor> PlayerColor() const { return std::nullopt; }
  // Restores the stored tournament game on the board; false: the saved-game store does.
  virtual bool LoadTournamentBoard() { return false; }
};

// The result of a game at a level score, settled by colour.
enum class TayBreakWinner { White = 0, Black = 1, None = 2 };

// Who the controller talks to. Everything is optional: a controller with none of them runs the
// career's rules alone (tests, simulations).
struct TournamentServices {
  // The game's front; null: no board (tests, simulations).
  GameSession* session = nullptr;
  ITournamentMenu* menu = nullptr;
  ITournamentUi* ui = nullptr;
  // Where the level jumps and ClearPrefs are registered (debug aids); null: nowhere.
  ConsoleCommands* console = nullptr;
  // False keeps the career in memory only (simulations).
  bool persist = true;
  // Null: the do-nothing ITournamentGame.
  ITournamentGame* game = nullptr;
  // The result screen to fill and the champion's popup to show.
  Tournament::Logic::ResultTournamentModel* result = nullptr;
  OpponentPicture playerPhoto;
  OpponentPicture playerFlag;
};

class TournamentCareerModel : public ITournamentHooks {
 public:
  static constexpr std::string_view TournamentProgress = "TournamentKEY";

  // The career is kept in `store`.
  TournamentCareerModel(PrefsStore& store, std::vector<OpponentData> catalogue,
                 TournamentServices services = {}, unsigned seed = std::random_device{}());
  ~TournamentCareerModel() override;

  // [SECTION] Screen
  // Without a callback: shown from a menu. With one: the return from a finished tournament game.
  void Fire(std::function<void()> callback = {});
  void Close();
  bool IsShown() const { return _shown; }
  // The screen's buttons: start, leave (the restart question), back.
  void PressStart();
  void PressLeave();
  void PressBack();
  bool StartInteractable() const { return _startInteractable; }
  const std::string& NameLabel() const { return _nameLabel; }

  // [SECTION] Career
  // The difficulty of the next career. A career that has not played a game yet (the local level
  // made when none was under way) takes it too, so the choice made before the first game counts.
  void SetLevel(TournamentSkill level);
  TournamentSkill Level() const { return _skill; }
  // The difficulty of the career under way (as stored), else the one chosen for the next.
  TournamentSkill CareerLevel() const { return tournament ? tournament->Skill : _skill; }
  void StartTournament();
  void WinPart() override { UpdateTournament(1.0f); }
  void DrawPart() override { UpdateTournament(0.5f); }
  void LosePart() override { UpdateTournament(0.0f); }
  void UpdateTournament(float points);
  void LeaveBoard() override;
  void CheckResults();
  bool LoseTournament();
  void Save(bool letReset) override;
  std::optional<BaseTournament> Load();
  TournamentSize GetLocation();
  void OnNextTournament() { Save(false); }
  void OpenBrackets(bool isContinue);
  void OpenSwissBrackets(bool isContinue);
  // The knock-out tree; after a game (`isContinue`) its button lets the game go on.
  void OpenKnockOutBrackets(bool isContinue = false);
  // The Swiss table's closing: the board takes input again when a game is on, the popup goes.
  void BreakBrackets();
  // The table's continue button after a game: closes it and lets the game go on (the engine
  // moves when it is its turn, and the next-round banner shows).
  void ContinueBrackets();
  // The player's name in the standings; "YOU" while the player has none.
  std::string PlayerLabel() const;
  // The portrait a field member's place in the knock-out tree shows; its name when it has none.
  OpponentPicture PortraitOf(const OpponentData& member) const;
  // Begins a career at `_skill` when none is under way.
  void BeginCareer();
  // The restart question.
  void AskRestart();

  // [SECTION] Pairing
  void SetPlayers(int level, int count);
  void PickOppenent();
  int FindPotentialOpponent() const;
  void SetOpponentPoints();
  void SetInternationalOpponentPoints();

  // [SECTION] Queries
  bool IsStarted() const override { return _isStarted; }
  bool IsLocal() const { return Is(TournamentSize::Local); }
  bool IsInternational() const { return Is(TournamentSize::International); }
  bool IsWorldWideChampionship() const { return Is(TournamentSize::WorldChampionship); }
  bool CheckNextRound() const;
  bool CheckPoints() const;
  bool WinInternationalCondition() const;
  bool LooseInternationalCondition() const;
  TayBreakWinner IsTayBreakBlackWin() const;
  bool WorldWideConditionPlayer() const;
  bool WorldWideConditionBot() const;
  TayBreakWinner IsWorldTayBreakBlackWin() const;
  bool IsTayBreak() const { return LevelScore(1.5f); }
  bool IsAemageddon() const { return LevelScore(3.5f); }
  bool IsWorldTayBreak() const { return LevelScore(2.5f); }
  bool IsWorldAemageddon() const { return LevelScore(4.5f); }
  int TieBreakBanner() const override;

  // [SECTION] Results shown without a career step (controls, previews)
  void OpenWin();
  void OpenLose();
  void TotalWin();

  // [SECTION] Developer commands
  void OpenNational() { OpenLevel(TournamentSize::National); }
  void OpenWorld() { OpenLevel(TournamentSize::WorldChampionship); }
  void OpenInternational() { OpenLevel(TournamentSize::International); }
  void ClearPrefs();

  void PauseTimer() override { GameTimer.Pause(); }
  void ResumeTimer() override { GameTimer.Play(); }

  const std::optional<BaseTournament>& CurrentTournament() const { return tournament; }
  // The field member of the current or last game; null when none.
  const OpponentData* Opponent() const;
  int OpponentIndex() const { return _opponent; }
  bool IsMatchEnded() const { return tournament && tournament->IsMatchEnded; }

  TournamentTotalGameTimer GameTimer;
  Scripts::Locations::LocationScroller scroll;
  Scripts::Locations::LocationLight light;
  Tournament::Brackest::BrackestModel brackest;
  Tournament::Brackest::Visual::VisualBrackestModel visualBrackest;
  // The knock-out tree was opened after a game: closing it resumes the game.
  bool knockOutContinue = false;
  std::vector<OpponentData> Data;
  TournamentServices services;
  // The last result shown, for scripts and tests.
  std::optional<Tournament::Logic::TournamentResult> lastResult;
  // The champion's popup was shown for the career that just ended, with these texts (taken
  // before the career is cleared).
  bool championShown = false;
  struct ChampionTexts {
    std::string name;
    std::string level;
    std::string time;
  };
  std::optional<ChampionTexts> champion;

  // The level the controller works on (for tests and simulations).
  std::optional<BaseTournament> tournament;
  // The store the career is kept in.
  PrefsStore& Store() const { return _store; }
  // The game the services name, else the do-nothing one.
  ITournamentGame& Game() const;

 private:
  bool Is(TournamentSize size) const { return tournament && tournament->Location == size; }
  bool LevelScore(float value) const;
  float PlayerTotal() const;
  float OpponentTotal() const;
  OpponentData* MutableOpponent();
  void PutRoom(TournamentSize size);
  void NextLevel(TournamentSize size);
  void ShowResult(const Tournament::Logic::TournamentResult& result);
  void RefreshStrip();
  void LogEvent(std::string_view event);
  PieceColor PlayerColor() const;
  void OpenLevel(TournamentSize size);

  PrefsStore& _store;
  // The debug commands registered with the console, removed with the controller.
  platform::CompositeDisposable _consoleCommands;
  int _opponent = -1;
  TournamentSkill _skill = TournamentSkill::Beginner;
  bool _isStarted = false;
  bool _shown = false;
  bool _startInteractable = true;
  std::string _nameLabel;
  Tournament::Skill::SkillRandom _random;
};
