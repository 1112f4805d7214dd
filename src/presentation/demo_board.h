// A board of 64 squares and 32 pieces built the way the game session builds its own (squares
// named "a8" ... "h1" one unit apart, each piece with a holder of one look per kind and
// colour), for the benchmark, the demo and tests that need no game session.
#pragma once

#include <string_view>
#include <vector>

#include "platform/scene.h"

namespace presentation {

struct DemoBoard {
  platform::SceneObject* root = nullptr;
  platform::SceneObject* pieceRoot = nullptr;
  std::vector<platform::SceneObject*> squares;  // index 0 = a8 ... 63 = h1
  std::vector<platform::SceneObject*> pieces;
  std::vector<platform::SceneObject*> holders;
};

DemoBoard BuildDemoBoard(platform::Scene& scene);
// Places the pieces after a FEN placement field ("rnbqkbnr/pppppppp/8/..."): the named look of
// each is shown, pieces left over are hidden. Returns false on a malformed field.
bool PlaceDemoPieces(DemoBoard& board, std::string_view placement, bool twoD = false);
// World position of a square's centre on the board's top.
platform::Vec3 DemoSquarePosition(const DemoBoard& board, int square);

}  // namespace presentation
