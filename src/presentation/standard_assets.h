// The presentation's shared assets (piece models, the five sets' materials, the five boards'
// squares, frames and labels, the 2D sprites) and the scene objects of the customisation: five
// board models, five piece sets and nine rooms under one root.
#pragma once

#include <array>
#include <vector>

#include "platform/scene.h"
#include "presentation/asset_catalog.h"
#include "presentation/board_type.h"
#include "presentation/environment.h"
#include "presentation/figures_type.h"

namespace presentation {

class StandardAssets {
 public:
  explicit StandardAssets(AssetCatalog& catalog);

  // Both colours of a kind share its mesh.
  int PieceMesh(PieceType piece) const {
    return _pieceMeshes[static_cast<std::size_t>(KindOf(piece))];
  }
  int SpriteMesh() const { return _spriteMesh; }
  int SquareMesh() const { return _squareMesh; }
  int PieceMaterial(TypeBoard set, bool white) const;
  int SquareMaterial(TypeBoard board, bool light) const;
  int FrameMesh(TypeBoard board) const { return _frameMeshes[Index(board)]; }
  int FrameMaterial(TypeBoard board) const { return _frameMaterials[Index(board)]; }
  int LabelMaterial(TypeBoard board) const { return _labelMaterials[Index(board)]; }
  // Label strips: file letters a..h (and h..a), rank digits 8..1 (and 1..8).
  int LettersMesh() const { return _lettersMesh; }
  int DigitsMesh() const { return _digitsMesh; }
  int LettersMaterial(TypeBoard board, bool reversed) const;
  int DigitsMaterial(TypeBoard board, bool reversed) const;
  // Sprites for the twelve looks ("WhitePawn2D" ... "BlackKing2D").
  const std::vector<SwitchPiece>& Sprites2D() const { return _sprites; }
  // The soft glow under a king in check and other overlays.
  int GlowMesh() const { return _glowMesh; }
  int GlowMaterial() const { return _glowMaterial; }
  AssetCatalog& Catalog() const { return _catalog; }

  static std::size_t Index(TypeBoard t) { return static_cast<std::size_t>(t); }

 private:
  AssetCatalog& _catalog;
  std::array<int, 7> _pieceMeshes{};
  int _spriteMesh = -1, _squareMesh = -1, _lettersMesh = -1, _digitsMesh = -1;
  int _glowMesh = -1, _glowMaterial = -1;
  std::array<std::array<int, 2>, kTypeBoardCount> _pieceMaterials{};
  std::array<std::array<int, 2>, kTypeBoardCount> _squareMaterials{};
  std::array<int, kTypeBoardCount> _frameMeshes{}, _frameMaterials{}, _labelMaterials{};
  std::array<std::array<int, 4>, kTypeBoardCount> _labelStrips{};
  std::vector<SwitchPiece> _sprites;
  std::array<int, 13> _spriteByCode{};
};

// The customisation's objects in the scene.
struct CustomizationObjects {
  std::array<BoardType*, kTypeBoardCount> boards{};
  std::array<FiguresType*, kTypeBoardCount> sets{};
  std::array<Environment*, kTypeEnvironmentCount> rooms{};
  platform::SceneObject* roomsRoot = nullptr;
};

// Builds the five board models under `board` (each colouring the given squares when shown),
// the five piece sets over `pieceHolders`, and the nine rooms (each built on its first Fire).
// Everything starts hidden.
CustomizationObjects BuildCustomizationObjects(
    StandardAssets& assets, platform::Scene& scene, platform::SceneObject& board,
    const std::vector<platform::SceneObject*>& squares,
    const std::vector<platform::SceneObject*>& pieceHolders);

// Whether a square name ("a8") is a light square.
bool IsLightSquareName(const std::string& name);

}  // namespace presentation
