#pragma once

#include <string>

#include "platform/input.h"
#include "platform/math.h"
#include "platform/scene.h"
#include "rules/piece_types.h"

class cgChessBoardScript;

enum class SquareColor { Black = 0, White = 1 };

// One of the 64 scene squares: its name on the abstract board, its colours and the tap that
// reaches the controller.
class cgSquareScript : public platform::Component,
                       public platform::IPointerHandler,
                       public ISceneSquare {
 public:
  std::string uniqueName;
  platform::Vec4 startColor{1, 1, 1, 1};
  platform::Vec4 recentMoveColor{1, 0, 0, 1};
  platform::Vec4 legalMoveToColor{1, 0, 1, 1};
  ::SquareColor SquareColor = ::SquareColor::Black;
  cgChessBoardScript* _board = nullptr;
  // Draws the square; its colour is the square's current colour.
  platform::Renderable* mainSprite = nullptr;

  const platform::Vec4& CurrentColor() const;
  void changeColor(const platform::Vec4& color);
  void highlightTemporarily(const platform::Vec4& hightlightColor);
  void ChangeSprite(int spriteId);

  void OnPointerDown(const platform::PointerEventData& event) override;

 protected:
  void OnAttach() override;
};
