#pragma once

#include <memory>
#include <string>

#include "rules/piece_types.h"

class cgSimpleMove;

// What the board needs from the game scene when a real move promotes a pawn. The session
// implements it and attaches it with cgBoard::SetSceneHooks. Without hooks the board treats
// those steps exactly like a legality test.
class IBoardSceneHooks {
 public:
  virtual ~IBoardSceneHooks() = default;

  // The colour the human chose for the current game (None when the session has no tournament).
  virtual PieceColor FirstMoveInCurrentGame() const = 0;
  // Opens the promotion popup for the player's pawn that reached the top row.
  virtual void PromotionInvoke(const std::shared_ptr<cgSimpleMove>& move, bool white) = 0;
  // The live scene piece standing on the named square, or null.
  virtual IScenePiece* GetPieceOn(const std::string& squareName) = 0;
  // Gives a scene piece a new code and look in the game screen's current dimension.
  virtual void SetPieceType(IScenePiece* piece, PieceType type, bool promoted, bool white) = 0;
  // Plays the promotion sound.
  virtual void PlayPromotionSound() = 0;
};
