// A board model: its mesh, the four edge-label objects, and the extent on the ground plane that
// a dragged piece stays inside.
#pragma once

#include <functional>

#include "platform/render/mesh_data.h"
#include "platform/scene.h"
#include "presentation/customization_types.h"
#include "rules/piece_types.h"

namespace presentation {

class BoardType : public platform::Component {
 public:
  TypeBoard Type = TypeBoard::Glass;
  // The object drawing the board's mesh, and that mesh's vertices.
  platform::SceneObject* MeshFilter = nullptr;
  const platform::MeshData* Mesh = nullptr;
  // Rank digits and file letters along the edges, one pair per side.
  platform::SceneObject* WhiteDigit = nullptr;
  platform::SceneObject* WhiteLetters = nullptr;
  platform::SceneObject* BlackDigit = nullptr;
  platform::SceneObject* BlackLetters = nullptr;

  platform::Vec3 RightUpperPoint{0, 0, 0};
  platform::Vec3 LeftDownPoint{0, 0, 0};

  // Computes the extent, calls `callback` (when given) with the model's object, shows it.
  void Fire(const std::function<void(platform::SceneObject&)>& callback = {});
  void Close();
  // White: the black side's labels only; Black: the white side's only; None: all four.
  void RotateMarkup(PieceColor color);
  void FindBounds();

  // The extent rule on its own: corners picked in vertex order (a vertex replaces the upper
  // corner when both its x and z exceed it, else the lower one when both are below), then
  // placed by the mesh object's position and scale (its rotation is not applied), y = 0.
  static void FindBounds(const platform::MeshData& mesh, const platform::Vec3& meshPosition,
                         const platform::Vec3& meshScale, platform::Vec3& rightUpper,
                         platform::Vec3& leftDown);
};

}  // namespace presentation
