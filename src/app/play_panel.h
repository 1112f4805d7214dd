// The play panel at the window's left edge: start a game as white or black against an engine
// of a chosen level, continue the stored game, and during a game ask for a hint, take back,
// resign or go back for a new game; after the game it shows the result. It drives the game
// through the same menu steps as the script runner (app/play_actions.h).
#pragma once

#include <functional>
#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "app/play_actions.h"

class GameRoot;
struct ImFont;

class PlayPanel {
 public:
  enum class Phase { Setup, Playing, Finished };
  // The engine level the player chose last, kept in the preference store.
  static constexpr std::string_view kLevelKey = "PlayPanelLevel";
  static constexpr int kDefaultLevel = 3;

  explicit PlayPanel(GameRoot& root);

  // Draws the panel inside the frame's user-interface pass. A pressed button's action runs at
  // the start of the next loop step, with the game's other input, not while the frame is drawn.
  void Draw();

  Phase CurrentPhase() const;
  int Level() const { return _level; }
  // Sets (clamped) and remembers the engine level of the next game.
  void SetLevel(int level);

  // The buttons' actions (queued as Draw queues them).
  void PlayAs(PieceColor colour);
  void ContinueStored();
  void Hint();
  void TakeBack();
  void Resign();
  void NewGame();
  void Promote(char piece);
  // An action is queued and has not run yet.
  bool ActionPending() const { return _pending; }

  // The result as the panel shows it: a headline ("You won!") and a line with the reason and
  // the score ("Checkmate · 1-0"); both empty while no game has ended.
  static std::string ResultHeadline(const play::GameResult& result);
  static std::string ResultDetail(const play::GameResult& result);

  // Window-pixel rectangles of the last drawn frame: the panel, and a button by its label.
  struct Rect {
    float x = 0;
    float y = 0;
    float width = 0;
    float height = 0;
    bool Contains(float px, float py) const {
      return px >= x && py >= y && px < x + width && py < y + height;
    }
  };
  std::optional<Rect> PanelRect() const { return _panelRect; }
  std::optional<Rect> ButtonRect(std::string_view label) const;

 private:
  void Queue(std::function<void()> action);
  void ChooseButtonFont(std::initializer_list<const char*> labels, float width);
  bool Button(const char* label, float width, float height, bool enabled);
  void DrawSetup(float width, float scale);
  void DrawPlaying(float width, float scale);
  void DrawFinished(float width, float scale);
  void DrawPromotion(float width, float scale);

  GameRoot& _root;
  int _level = kDefaultLevel;
  bool _pending = false;
  bool _confirmResign = false;
  ImFont* _buttonFont = nullptr;
  std::optional<Rect> _panelRect;
  std::map<std::string, Rect, std::less<>> _buttons;
};
