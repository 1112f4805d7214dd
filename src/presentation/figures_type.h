// A piece set. Every piece object of the board has one holder child with one look per piece
// kind and colour: "WhiteQueen" (the 3D model) and "WhiteQueen2D" (the flat sprite). Firing a
// set gives those looks the set's meshes, materials and sprites and shows the one that matches
// each piece.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/scene.h"
#include "presentation/customization_types.h"
#include "rules/piece_types.h"

namespace presentation {

// A flat sprite (a material id) for the 2D look `Name` ("WhiteQueen2D").
struct SwitchPiece {
  int Texture = -1;
  std::string Name;
};

class FiguresType : public platform::Component {
 public:
  TypeBoard Type = TypeBoard::Glass;
  // The piece holders, one per piece object (the holder's parent is the piece object).
  std::vector<platform::SceneObject*> _listFigures;
  // The holders as the scene has them now: pieces come and go with the positions shown, so
  // when set, the list is read from it before every fire and close.
  std::function<std::vector<platform::SceneObject*>()> figures;
  std::vector<SwitchPiece> cashedPieces2D;
  // The set's models: mesh id per kind (index 1..6), the two materials, and the sprite mesh.
  int meshes[7] = {-1, -1, -1, -1, -1, -1, -1};
  int whiteMaterial = -1;
  int blackMaterial = -1;
  int spriteMesh = -1;

  // Shows every piece in `dimension`, seen by a player of `pieceColor` (a black player's army
  // is the abstract white one: its 3D models take the dark material and its 2D sprites are the
  // exchanged colours, mirrored so that they stand upright in the view turned for black).
  void Fire(Dimension dimension, PieceColor pieceColor);
  void Close();
  // The 2D scale factor and its sign rule (the wood set's sprites are drawn larger).
  float SpriteScale() const { return Type == TypeBoard::Wood ? 1.2f : 1.0f; }
};

// "White" <-> "Black" in a look name.
std::string ExchangeColorName(const std::string& name);

}  // namespace presentation
