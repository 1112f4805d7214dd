// The question the player gets when the engine gave no move on its turn: what failed, a try
// again, and a way on without the engine.
#pragma once

#include <functional>
#include <string>

class GameRoot;

// Shows the question popup with `reason`: "Try again" runs `tryAgain`; the second answer takes
// back the player's last move in a single game ("Take back"), or leaves the game for the menu
// with the game kept to continue later ("Leave the game": a tournament game, or a single game
// with no move of the player's to take back).
void AskAfterEngineFailure(GameRoot& root, const std::string& reason,
                           std::function<void()> tryAgain);

// Once at start, when no engine can run: a notice on the main menu saying so.
class EngineMissingNotice {
 public:
  // Called every frame; says it the first time the main menu stands alone on the screen.
  void Update(GameRoot& root);

 private:
  bool _told = false;
};
