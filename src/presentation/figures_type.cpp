/*
 * Gives the piece holders of a board the looks of one set and shows the look that belongs to each
 * piece. Fire works in two passes: the first sets meshes and 3D materials and activates the child
 * that matches the piece, the second, for the 2D view alone, gives the sprites their materials and
 * mirrors them for a black player. Looks are found by name, so the words in the scene objects'
 * names must agree with the ones searched for here.
 */
#include "presentation/figures_type.h"

#include <spdlog/spdlog.h>

#include "platform/chess_extensions.h"

namespace presentation {

using platform::SceneObject;

std::string ExchangeColorName(const std::string& name) {
  auto replaceAll = [](std::string s, const std::string& from, const std::string& to) {
    for (std::size_t pos = s.find(from); pos != std::string::npos;
         pos = s.find(from, pos + to.size()))
      s.replace(pos, from.size(), to);
    return s;
  };
  // Only one direction may run: replacing both ways in turn would change White to Black and
  // straight back.
  if (name.find("White") != std::string::npos) return replaceAll(name, "White", "Black");
  return replaceAll(name, "Black", "White");
}

namespace {
const char* ColorName(PieceColor c) {
  return c == PieceColor::White ? "White" : c == PieceColor::Black ? "Black" : "None";
}

// The kind (1..6) a look name stands for, or 0.
int KindOfName(const std::string& name) {
  // The empty first entry makes the result fit as an index into FiguresType::meshes.
  static const char* kinds[] = {"", "Pawn", "Rook", "Knight", "Bishop", "Queen", "King"};
  for (int k = 1; k <= 6; ++k)
    if (name.find(kinds[k]) != std::string::npos) return k;
  return 0;
}
}  // namespace

void FiguresType::Fire(Dimension dimension, PieceColor pieceColor) {
  if (Type == TypeBoard::Metal || Type == TypeBoard::Plastic || Type == TypeBoard::SecondWood) {
    const std::string line = fmt::format("{0} pieceColor", ColorName(pieceColor));
    spdlog::debug("{}", ChessExtensions::Color(line, LogColor::Yellow()));
  }
  if (figures) _listFigures = figures();
  const std::string suffix = dimension == Dimension::TwoD ? "2D" : "";
  const bool exchanged = pieceColor == PieceColor::Black;
  for (SceneObject* holder : _listFigures) {
    if (!holder) continue;
    const std::string pieceName = holder->Parent() ? holder->Parent()->Name() : holder->Name();
    const std::string shown = pieceName + suffix;
    for (std::size_t i = 0; i < holder->ChildCount(); ++i) {
      SceneObject* child = holder->Child(i);
      const std::string& name = child->Name();
      // This set's look for the child, whichever set drew it before.
      if (auto* look = child->GetComponent<platform::Renderable>()) {
        const bool flat = name.find("2D") != std::string::npos;
        const int kind = KindOfName(name);
        if (!flat && kind > 0) {
          look->meshId = meshes[kind];
          const bool white = name.find("White") != std::string::npos;
          // For a black player a White look has both flags true and takes blackMaterial; for a
          // white player it takes whiteMaterial.
          look->materialId = white != exchanged ? whiteMaterial : blackMaterial;
        } else if (flat) {
          look->meshId = spriteMesh;
          look->castShadows = false;
        }
      }
      // The whole name is compared, so a "WhiteQueen" shown in 3D does not also show
      // "WhiteQueen2D".
      child->SetActive(name == shown);
    }
    holder->SetActive(true);
  }
  if (dimension != Dimension::TwoD) return;
  const float k = SpriteScale(), t = SpriteScale();
  const float s = pieceColor == PieceColor::Black ? -k : k;
  for (SceneObject* holder : _listFigures) {
    if (!holder) continue;
    for (std::size_t i = 0; i < holder->ChildCount(); ++i) {
      SceneObject* child = holder->Child(i);
      const std::string& name = child->Name();
      if (name.find("2D") == std::string::npos) continue;
      if (name.find("White") == std::string::npos && name.find("Black") == std::string::npos)
        continue;
      const std::string wanted = pieceColor == PieceColor::Black ? ExchangeColorName(name) : name;
      const SwitchPiece* sprite = nullptr;
      for (const SwitchPiece& sp : cashedPieces2D)
        if (sp.Name == wanted) sprite = &sp;
      // The child then keeps its earlier material and scale, and the other sprites are still
      // handled.
      if (!sprite) {
        spdlog::error("no 2D sprite named {}", wanted);
        continue;
      }
      if (auto* look = child->GetComponent<platform::Renderable>())
        look->materialId = sprite->Texture;
      // The black player's top view is turned half around; under a parent that mirrors the
      // board's depth the horizontal mirror turns the sprite with it. Without one the sprite
      // turns itself, or it would stand upside down.
      const bool depthMirrored = holder->Parent() && holder->Parent()->Parent() &&
                                 holder->Parent()->Parent()->WorldMatrix()[2][2] < 0;
      // A black player's wood sprite gets the scale (-1.2, 1.2, -1.2), a half turn about Y; under
      // a mirrored parent z stays 1.2 and the parent supplies the other flip.
      const float tz = s < 0 && !depthMirrored ? -t : t;
      child->SetLocalScale(platform::Vec3(s, t, tz));
    }
  }
}

// Hides the holders and leaves the state of their children alone; Fire activates the holders
// again.
void FiguresType::Close() {
  if (figures) _listFigures = figures();
  for (SceneObject* holder : _listFigures)
    if (holder) holder->SetActive(false);
}

}  // namespace presentation
